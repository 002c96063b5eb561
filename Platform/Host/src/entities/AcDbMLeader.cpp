// The multileader's scale, the leader's style, dimension variables, arrowhead and spline flags, and the
// feature control frame.
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbFiler.h>

#include "db/ObjectFiling.h"
#include "dimstyle/DimValues.h"

#include <cmath>

Acad::ErrorStatus AcDbMLeader::setScale(double scale) {
  // A new object is its maker's to write; a resident one must be open for write.
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale) || scale <= 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_scale = scale;
  return Acad::eOk;
}

namespace {

using kvs::standin::host::DimKind;
using kvs::standin::host::DimVar;

// The kind of a variable, from the one table.
constexpr DimKind KindOf(DimVar variable) {
  switch (variable) {
#define KVS_HOST_LEADER_KIND(NAME, stem, KIND, DEFAULT) \
  case DimVar::NAME:                                    \
    return DimKind::KIND;
    KVS_HOST_DIM_VARIABLES(KVS_HOST_LEADER_KIND)
#undef KVS_HOST_LEADER_KIND
  }
  return DimKind::Int;
}

// Whether the leader takes the value of the variable: as a dimension does, but DIMSCALE not below 0 and
// any arrowhead id.
template <DimVar V, class T>
bool LeaderAccepts(const T& value) {
  if constexpr (V == DimVar::DIMSCALE) {
    if (!(value >= 0.0)) return false;
  }
  if constexpr (KindOf(V) == DimKind::Arrow)
    return true;
  else
    return kvs::standin::host::DimAccepts<KindOf(V)>(value);
}

}  // namespace

#define KVS_HOST_LEADER_DIM_DEFINE(NAME, stem)                                                           \
  Acad::ErrorStatus AcDbLeader::setDim##stem(const decltype(kvs::standin::host::DimValues::stem)& value) { \
    if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;                       \
    if (!LeaderAccepts<DimVar::NAME>(value)) return Acad::eInvalidInput;                                \
    assertWriteEnabled();                                                                               \
    m_dimValues.stem = value;                                                                           \
    return Acad::eOk;                                                                                   \
  }
KVS_HOST_LEADER_DIM_VARIABLES(KVS_HOST_LEADER_DIM_DEFINE)
#undef KVS_HOST_LEADER_DIM_DEFINE

Acad::ErrorStatus AcDbLeader::setDimensionStyle(const AcDbObjectId& styleId) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_dimensionStyle = styleId;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setToSplineLeader() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_splined = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::setToStraightLeader() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_splined = false;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::enableArrowHead() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_arrowHead = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::disableArrowHead() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  assertWriteEnabled();
  m_arrowHead = false;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbCurve::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeDouble(m_dimValues.scale);
  filer->writeHardPointerId(m_dimValues.ldrblk);
  filer->writeBool(m_arrowHead);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbCurve::dwgInFields(filer); }, [&] {
    double scale = 1.0;
    AcDbObjectId arrowBlock;
    bool arrowHead = true;
    filer->readDouble(&scale);
    filer->readHardPointerId(&arrowBlock);
    filer->readBool(&arrowHead);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!std::isfinite(scale) || scale < 0.0) return Unreadable(*filer);
    m_dimValues.scale = scale;
    m_dimValues.ldrblk = arrowBlock;
    m_arrowHead = arrowHead;
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbFcf::setLocation(const AcGePoint3d& location) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(location.x) || !std::isfinite(location.y) || !std::isfinite(location.z))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  m_location = location;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFcf::setDimscale(double scale) {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!std::isfinite(scale) || scale < 0.0) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_dimscale = scale;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFcf::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents(m_location, m_location);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFcf::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writePoint3d(m_location);
  filer->writeDouble(m_dimscale);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbFcf::dwgInFields(AcDbDwgFiler* filer) {
  using namespace kvs::standin::host;
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    AcGePoint3d location;
    double scale = 1.0;
    filer->readPoint3d(&location);
    filer->readDouble(&scale);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!std::isfinite(location.x) || !std::isfinite(location.y) || !std::isfinite(location.z) ||
        !std::isfinite(scale) || scale < 0.0)
      return Unreadable(*filer);
    m_location = location;
    m_dimscale = scale;
    return Acad::eOk;
  });
}
