// The commands "sm" and "zoom".
#include "SuperMonitor/SmoothZoomCommand.h"

#include "EventsCaller/SuperMonitor.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"
#include "SuperMonitor/CSuperMonitor.h"
#include "SuperMonitor/SuperMonitorDecision.h"

#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvsIds.h>
#include <KvTyp/KvTypServices.h>

#include <Host/AcDbCurves.h>
#include <Host/AcEd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The platform's drawing format class: zoomed to without a margin.
constexpr CLSID kDrawingFormatClass = KvsPlatformGuid(0xF000001C, KVS_GUID_GROUP_0004);
constexpr int kZoomSteps = 40;
constexpr double kMargin = 1.1;
// 5 / 1.1: the window five times the object.
constexpr double kFiveTimes = 4.545454545454545;

struct Target {
  KvGePoint3d centre;
  double width = 0.0;
  double height = 0.0;
};

// The view already shows the target: centres within 10 % and the dominant dimension within 10 %.
bool ViewShows(const KvGePoint3d& view, double a, double c, const Target& target) {
  if (!(std::fabs((view.x - target.centre.x) / view.x) < 0.1)) return false;
  if (!(std::fabs((view.y - target.centre.y) / view.y) < 0.1)) return false;
  if (target.width / a > target.height / c) return std::fabs((a - target.width) / a) < 0.1;
  return std::fabs((c - target.height) / c) < 0.1;
}

// The host extents of the target's entity; false for a line, circle or arc, or without extents.
bool AddExtents(const kvsWorkID& workId, kvsBoundBlock& block) {
  AcDbObjectId hostId;
  if (!gIdsManager.LookupByKvsId(workId, hostId)) return false;
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, hostId, AcDb::kForRead) != Acad::eOk) return false;
  AcDbExtents extents;
  const bool added = !AcDbLine::cast(entity) && !AcDbCircle::cast(entity) && !AcDbArc::cast(entity) &&
                     entity->getGeomExtents(extents) == Acad::eOk;
  entity->close();
  if (!added) return false;
  const AcGePoint3d& low = extents.minPoint();
  const AcGePoint3d& high = extents.maxPoint();
  block.extend(kvsBoundBlock(KvGePoint3d(low.x, low.y, low.z), KvGePoint3d(high.x, high.y, high.z)));
  return true;
}

Target TargetOf(const kvsBoundBlock& block) {
  KvGePoint3d low, high;
  block.getMinMaxPoints(low, high);
  return Target{block.center(), high.x - low.x, high.y - low.y};
}

// The format object the platform places at the point, as its box in the drawing; false for none.
bool FormatAt(const KvGePoint3d& point, Target& target) {
  if (!gpKvFormatManager) return false;
  IKvObject* found = gpKvFormatManager->FindFormatObject(point, 0, 0, true);
  if (!found) return false;
  MObjPtr<IKvObject> format(found);
  found->Release();
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> object(format.p);
  kvsBoundBlock block;
  KvGeMatrix3d matrix;
  if (!object || !object->m_pSink || FAILED(object->m_pSink->getBoundingBox(block)) || !block.isValid())
    return false;
  if (FAILED(object->m_pSink->getMatrix(matrix))) matrix.setToIdentity();
  block.setToBox(true);
  block.transformBy(matrix);
  target = TargetOf(block);
  return true;
}

int Variable(const ACHAR* name) {
  resbuf value{};
  return acedGetVar(name, &value) == RTNORM ? value.resval.rint : 0;
}

void SetVariable(const ACHAR* name, int value) {
  resbuf buffer{};
  buffer.restype = RTSHORT;
  buffer.resval.rint = static_cast<Adesk::Int16>(value);
  // 0, or the value the host had before.
  (void)acedSetVar(name, &buffer);
}

std::u16string Corner(double x, double y) {
  char text[128];
  std::snprintf(text, sizeof text, "%f,%f", x, y);
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The 41 window zooms from the view (centre, width a, height c) to the target.
void RunZoom(const KvGePoint3d& view, double a, double c, const Target& target) {
  const int cmdecho = Variable(u"CMDECHO");
  const int autosnap = Variable(u"AUTOSNAP");
  SetVariable(u"CMDECHO", 0);
  SetVariable(u"AUTOSNAP", 0);
  const bool byWidth = target.width / a > target.height / c;
  for (int i = 0; i <= kZoomSteps; ++i) {
    double halfWidth = 0.0, halfHeight = 0.0;
    if (byWidth) {
      halfWidth = ((target.width - a) / kZoomSteps * i + a) * 0.5;
      halfHeight = halfWidth / (a / c);
    } else {
      halfHeight = ((target.height - c) / kZoomSteps * i + c) * 0.5;
      halfWidth = halfHeight / (c / a);
    }
    const double share = static_cast<double>(i) / kZoomSteps;
    const double x = view.x + (target.centre.x - view.x) * share;
    const double y = view.y + (target.centre.y - view.y) * share;
    const std::u16string low = Corner(x - halfWidth, y - halfHeight);
    const std::u16string high = Corner(x + halfWidth, y + halfHeight);
    acedCommandS(RTSTR, u"_zoom", RTSTR, u"_w", RTSTR, low.c_str(), RTSTR, high.c_str(), RTNONE);
  }
  SetVariable(u"AUTOSNAP", autosnap);
  SetVariable(u"CMDECHO", cmdecho);
}

KvsArray<kvsWorkID>& NoTargets() {
  static KvsArray<kvsWorkID> none;
  none.RemoveAll();
  return none;
}

}  // namespace

KvsArray<kvsWorkID>& ZoomTargetList() {
  return ModuleObjectsAttached() ? gSuperMonitor.ZoomTargets() : NoTargets();
}

void ToggleSuperMonitorCommand(void*) { ToggleSuperMonitor(); }

void SmoothZoomCommand(void*) {
  if (!ModuleObjectsAttached()) return;
  KvsArray<kvsWorkID>& list = ZoomTargetList();
  if (list.GetSize() == 0) return;

  const KvGePoint3d& corner1 = gSuperMonitor.ViewCorner1();
  const KvGePoint3d& corner2 = gSuperMonitor.ViewCorner2();
  const double a = std::fabs(corner2.x - corner1.x);
  const double c = std::fabs(corner2.y - corner1.y);
  KvGePoint3d view((corner1.x + corner2.x) / 2, (corner1.y + corner2.y) / 2, (corner1.z + corner2.z) / 2);
  Target target{gSuperMonitor.CursorPoint()};

  kvsBoundBlock block;
  MObjPtr<IKvObject> single;
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    MObjPtr<IKvObject> object = PlatformObjectOf(list[i]);
    if (!object) continue;
    AddExtents(list[i], block);
  }
  if (list.GetSize() == 1) single = PlatformObjectOf(list[0]);
  list.RemoveAll();

  const bool format = single && PlatformObjectIs(single.p, kDrawingFormatClass);
  bool zoom = false;
  if (block.isValid()) {
    block.setToBox(true);
    target = TargetOf(block);
    if (!format) {
      target.width *= kMargin;
      target.height *= kMargin;
    }
    zoom = !ViewShows(view, a, c, target);
    if (!zoom && format) {
      target.width *= 3;
      target.height *= 3;
      zoom = true;
    }
  }
  if (!zoom) {
    if (FormatAt(target.centre, target)) {
      zoom = true;
    } else if (std::fabs(target.width) > 1e-4 && std::fabs(target.height) > 1e-4) {
      target.width *= kFiveTimes;
      target.height *= kFiveTimes;
      zoom = true;
    }
  }
  if (zoom && !ViewShows(view, a, c, target)) {
    AcGeMatrix3d ucs;
    acedGetCurrentUCS(ucs);
    const AcGeMatrix3d toUcs = ucs.inverse();
    AcGePoint3d t(target.centre.x, target.centre.y, target.centre.z), v(view.x, view.y, view.z);
    t.transformBy(toUcs);
    v.transformBy(toUcs);
    target.centre = KvGePoint3d(t.x, t.y, t.z);
    view = KvGePoint3d(v.x, v.y, v.z);
    RunZoom(view, a, c, target);
  }
  ZoomTargetList().RemoveAll();
}
