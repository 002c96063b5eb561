// Small functions of the entity monitor's unit used across the module.
#include <EntityMonitor/KvMonitorFunctions.h>

#include <EntCvt/CEntCvt.h>
#include <KVSHostGate/KvGetEntityStyle.h>
#include <Styles/KvGetSysVarInt.h>

#include <Host/AcDb.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The variable's value when the host gives it as a 16-bit integer; false otherwise (a text copy the host
// made is freed).
bool ReadShort(const WCHAR* name, resbuf& value) {
  value = resbuf{};
  if (!name || acedGetVar(name, &value) != RTNORM) return false;
  if (value.restype == RTSHORT) return true;
  if (value.restype == RTSTR) acutDelString(value.resval.rstring);
  return false;
}

}  // namespace

std::int32_t KvGetSysVarInt(const WCHAR* name, std::int32_t /*reserved*/) {
  resbuf value;
  return ReadShort(name, value) ? value.resval.rint : 0;
}

std::int32_t KvSetSysVarInt(const WCHAR* name, std::int32_t value) {
  resbuf current;
  if (!ReadShort(name, current)) return 0;
  const std::int32_t old = current.resval.rint;
  if (old == value) return old;
  current.resval.rint = static_cast<Adesk::Int16>(value);
  // The platform's value: a refusal keeps the variable's own, reported.
  LOGERRIF(acedSetVar(name, &current) != RTNORM, E_FAIL);
  return old;
}

HRESULT KvGetEntityStyle(KvsEntityGeometry& style, AcDbEntity* entity) {
  if (!entity) return E_FAIL;
  KvsEntityGeometry geometry;
  if (FAILED(CEntCvt::GetEntityGeometry(geometry, entity))) return E_FAIL;
  geometry.setColor(CEntCvt::ColorFromAc(entity->color()));
  geometry.setLineWeight(CEntCvt::LineWeightFromAc(entity->lineWeight()));
  geometry.setLinetypeCode(CEntCvt::GetLinetypeCode(entity->linetypeId()));
  style = geometry;
  return S_OK;
}

double KvNormalizeAngle(double angle) {
  // fmod instead of repeated steps of 2pi, which never end for a huge angle; same results otherwise.
  if (!std::isfinite(angle)) return angle;
  if (angle > kTwoPi) {
    angle = std::fmod(angle, kTwoPi);
    if (angle == 0.0) angle = kTwoPi;
  }
  if (angle < 0.0) {
    angle = std::fmod(angle, kTwoPi);
    if (angle < 0.0) angle += kTwoPi;
  }
  return angle;
}

double KvAngleOfPoints(const KvGePoint3d& from, const KvGePoint3d& to) {
  return std::atan2(to.y - from.y, to.x - from.x);
}

KvGePoint3d KvPointAtAngle(const KvGePoint3d& base, double angle, double distance) {
  return KvGePoint3d(base.x + distance * std::cos(angle), base.y + distance * std::sin(angle), 0.0);
}
