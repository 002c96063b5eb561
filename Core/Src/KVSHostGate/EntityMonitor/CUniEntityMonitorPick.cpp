// The entity monitor's point or entity input: the platform's own pick when the options ask for it and
// object snaps are off, the monitor's interactive input otherwise.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <Styles/KvGetSysVarInt.h>

#include <KvTyp/KvTyp.h>

namespace {

constexpr DWORD kDefaultFilter = 0x7FFF03;
constexpr DWORD kFilterPointOnly = 1;
// filter bit under which a line or an arc of a polyline stays accepted.
constexpr DWORD kFilterPolyline = 0x1000;
// OSMODE bit that turns every running object snap off.
constexpr std::int32_t kOsnapSuppressed = 0x4000;
// The object manager's selection mode of a pick of one object.
constexpr std::int32_t kPickOneObject = 1;
// The object manager's answer for an empty input.
constexpr HRESULT kNothingPicked = 1;

bool InFilter(std::int32_t kind, DWORD filter) { return (static_cast<DWORD>(kind) & filter) != 0; }

bool ObjectSnapsOff() {
  const std::int32_t osmode = KvGetSysVarInt(u"OSMODE");
  return osmode == 0 || (osmode & kOsnapSuppressed) != 0;
}

}  // namespace

HRESULT CUniEntityMonitor::PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result, DWORD /*flags*/,
                                      void* /*reserved*/) {
  if (filter == 0) filter = kDefaultFilter;
  if (!(m_options.mode & EM_MODE_PLATFORM_PICK) || filter == kFilterPointOnly || !ObjectSnapsOff() ||
      !gpKvObjManager)
    return GetEntity(prompt, filter, result);

  KvsArray<kvsWorkID> ids;
  KvGePoint3d point;
  KvsEntityGeometry picked;
  const HRESULT answer = gpKvObjManager->SelectObjects(ids, kPickOneObject, prompt, &point, &picked);
  if (FAILED(answer) || (ids.GetSize() == 0 && answer != kNothingPicked)) return E_FAIL;
  if (answer == kNothingPicked) {
    result.point = result.rawPoint = KvGePoint3d();
    result.id = result.topId = kvsWorkID();
    result.geometry = KvsEntityGeometry(KvGePoint3d());
    result.kind = result.geometry.geometryType();
    return S_FALSE;
  }
  result.point = result.rawPoint = point;
  result.geometry = KvsEntityGeometry(point);
  if (ids.GetSize() > 0) {
    const std::int32_t kind = picked.geometryType();
    const bool polylinePiece =
        (filter & kFilterPolyline) && (kind == KvsEntityGeometry::kLine || kind == KvsEntityGeometry::kCircArc);
    if (!InFilter(kind, filter) && !polylinePiece) return E_FAIL;
    if (const KvGeCurve3d* curve = picked.asCurve()) result.point = curve->evalPoint(curve->paramOf(point));
    result.id = ids[0];
    result.geometry = picked;
  }
  result.kind = result.geometry.geometryType();
  if (m_pSink) {
    bool accept = true;
    m_pSink->OnEntity(&result, &accept);
  }
  return S_OK;
}
