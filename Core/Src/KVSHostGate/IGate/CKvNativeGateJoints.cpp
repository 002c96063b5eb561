// The native gate's joint placement along a picked path (slot 3).
//
// Implementation notes: the path's two points come from the entity monitor through the selector
// sink; the platform lists the objects inside the path's box, and the path (as a temporary host line)
// is intersected with each listed host entity that accepts joints. The joints run from the point
// nearest the path's start to each further intersection in turn.
#include "IGate/CKvNativeGate.h"

#include "EntCvt/CEntCvt.h"
#include "IGate/CJointPathSelector.h"
#include "KVSHostGate/ResourceHandleScope.h"
#include "Managers/IdLinkMap.h"
#include "Managers/ObjManagerModeScope.h"

#include <Host/AcDbCurves.h>
#include <Host/AcEdResources.h>
#include <Host/AcGeArrays.h>
#include <IKvEntityMonitor.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypPlotRequest.h>
#include <KvTyp/KvTypValues.h>
#include <MFC/Afx.h>

#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kJointQueryMode = 42;
// The monitor's filter of a pick that takes a point only.
constexpr DWORD kPointOnly = 1;
// The object manager's mode while the path is intersected with an object.
constexpr DWORD kIntersectMode = 512;
// Intersections nearer than this count once.
constexpr double kSamePoint = 0.1;
constexpr double kFarAway = 999999999.0;
// The default placement: two joints of these lengths from the path's start.
constexpr double kFirstLength = 30.0;
constexpr double kSecondLength = 25.0;
constexpr GUID kJointClasses[] = {
    KvsPlatformGuid(0x00000004, KVS_GUID_GROUP_FOREIGN_ENTITIES),
    IID_IKvBlockRef,
    IID_IKvEntity,
};

// The user's two points into the selector; false when either pick is cancelled.
bool PickPath(IEntityMonitor* monitor, CJointPathSelector& selector) {
  if (FAILED(monitor->SetOptions(&selector, nullptr))) return false;
  const WCHAR* prompts[] = {u"First point of the path", u"Second point of the path"};
  for (std::int32_t stage = 0; stage < 2; ++stage) {
    selector.m_stage = stage;
    EM_Entity result;
    if (monitor->PickEntity(prompts[stage], kPointOnly, result, 0, nullptr) != S_OK) return false;
    selector.OnEntity(&result, nullptr);
  }
  return true;
}

// The objects the platform lists inside the box of the path.
KvsArray<kvsWorkID> ListedObjects(const KvGePoint3d& p1, const KvGePoint3d& p2) {
  KvsArray<kvsWorkID> ids;
  if (!gpKvObjManager) return ids;
  PlotRequest request;
  request.mode = kJointQueryMode;
  for (const GUID& classId : kJointClasses) request.classIds.Add(classId);
  request.bounds.extend(p1);
  request.bounds.extend(p2);
  if (FAILED(gpKvObjManager->ListObjects(ids, request))) ids.RemoveAll();
  return ids;
}

// Adds the point unless one kept is within kSamePoint of it.
void KeepOnce(std::vector<KvGePoint3d>& points, const KvGePoint3d& point) {
  for (const KvGePoint3d& kept : points)
    if (kept.distanceTo(point) < kSamePoint) return;
  points.push_back(point);
}

// The intersections of the path with the listed entities that accept joints, each kept once.
std::vector<KvGePoint3d> Intersections(const KvsArray<kvsWorkID>& ids, const KvGePoint3d& p1,
                                       const KvGePoint3d& p2) {
  std::vector<KvGePoint3d> points;
  const auto path = std::make_unique<AcDbLine>(AcGePoint3d(p1.x, p1.y, p1.z), AcGePoint3d(p2.x, p2.y, p2.z));
  for (int i = 0; i < ids.GetSize(); ++i) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, gIdsManager.getIdByKvsId(ids[i]), AcDb::kForRead) != Acad::eOk) continue;
    AcGePoint3dArray found;
    if (AcceptsJointPlacement(entity)) {
      ObjManagerModeScope mode(kIntersectMode);
      path->intersectWith(entity, AcDb::kOnBothOperands, found);
    }
    entity->close();
    for (int j = 0; j < found.length(); ++j)
      KeepOnce(points, KvGePoint3d(found[j].x, found[j].y, found[j].z));
  }
  return points;
}

KvsJointPlacement Joint(const KvGePoint3d& position, const KvGeVector3d& direction, double length) {
  KvsJointPlacement joint;
  joint.position = position;
  joint.direction = direction;
  joint.length = length;
  joint.flag1 = 0;
  return joint;
}

// The joints from the intersection nearest p1 to each further one, nearest first.
void PlaceAlong(std::vector<KvGePoint3d> points, const KvGePoint3d& p1, const KvGeVector3d& direction,
                KvsArray<KvsJointPlacement>& placements) {
  auto takeNearest = [&] {
    std::size_t nearest = 0;
    double best = kFarAway;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double distance = points[i].distanceTo(p1);
      if (distance < best) {
        best = distance;
        nearest = i;
      }
    }
    const KvGePoint3d point = points[nearest];
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(nearest));
    return point;
  };
  placements.RemoveAll();
  KvGePoint3d current = takeNearest();
  while (!points.empty()) {
    const KvGePoint3d next = takeNearest();
    placements.Add(Joint(current, direction, next.distanceTo(p1)));
    current = next;
  }
}

void PlaceDefault(const KvGePoint3d& p1, const KvGeVector3d& direction,
                  KvsArray<KvsJointPlacement>& placements) {
  placements.RemoveAll();
  placements.Add(Joint(p1, direction, kFirstLength));
  placements.Add(Joint(p1 + direction * kFirstLength, direction, kSecondLength));
}

}  // namespace

HRESULT CKvNativeGate::GetJointPlacement(KvsArray<KvsJointPlacement>& placements) {
  const ResourceHandleScope resources(acedGetAcadResourceInstance());
  CJointPathSelector selector;
  {
    IEntityMonitor* created = GetEntityMonitor();
    if (!created) return E_FAIL;
    MObjPtr<IEntityMonitor> monitor;
    monitor.Attach(created);
    if (!PickPath(monitor.p, selector)) return S_FALSE;
  }
  const KvGePoint3d p1 = selector.m_pt1, p2 = selector.m_pt2;
  KvGeVector3d direction = p2 - p1;
  if (direction.length() == 0.0) {
    PlaceDefault(p1, KvGeVector3d(0, -1, 0), placements);
    return S_OK;
  }
  direction.normalize();
  const std::vector<KvGePoint3d> points = Intersections(ListedObjects(p1, p2), p1, p2);
  if (points.empty()) {
    PlaceDefault(p1, direction, placements);
    return S_OK;
  }
  PlaceAlong(points, p1, direction, placements);
  return S_OK;
}
