// The gate's viewports through contours: the outline mover, the viewport of the current layout with
// and without a new outline, the viewport of a sheet document, the refit of plain and extended
// viewports, and a sheet with such a viewport written as DXF.
#include <Host/AcDbLayout.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <IKvExtViewport.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/MonitorSamples.h>
#include <KvxCtl/Testing/ViewportSamples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "DocumentTestFixture.h"
#include "EntCvt/CEntCvtFillers.h"
#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/CVPContourMover.h"
#include "KVSHostGate/ModuleState.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestExtViewport;
using kvs::testing::TestPolyline;

kvsPline3d Rect(double x0, double y0, double x1, double y1) {
  kvsPline3d contour;
  contour.addVertex(KvGePoint3d(x0, y0, 0));
  contour.addVertex(KvGePoint3d(x1, y0, 0));
  contour.addVertex(KvGePoint3d(x1, y1, 0));
  contour.addVertex(KvGePoint3d(x0, y1, 0));
  contour.setClosed(true);
  return contour;
}

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::round(value * 1e6) / 1e6 + 0.0);
  return text;
}

// A lightweight polyline's vertices as "x,y x,y ...".
std::string PointsOf(const AcDbObjectId& id) {
  AcDbPolyline* polyline = nullptr;
  if (acdbOpenObject(polyline, id, AcDb::kForRead) != Acad::eOk) return "unreadable";
  std::string text;
  for (unsigned i = 0; i < polyline->numVerts(); ++i) {
    AcGePoint2d point;
    polyline->getPointAt(i, point);
    text += (i ? " " : "") + Num(point.x) + "," + Num(point.y);
  }
  polyline->close();
  return text;
}

// What a viewport holds, read once.
struct ViewportState {
  double width = 0, height = 0, customScale = 0;
  AcGePoint3d center;
  AcGePoint2d viewCenter;
  AcGeVector3d direction;
  AcDbObjectId clip;
  bool clipOn = false, locked = false, on = false;
  int standardScale = -1;
};
ViewportState Read(const AcDbObjectId& id) {
  ViewportState s;
  AcDbViewport* viewport = nullptr;
  if (acdbOpenObject(viewport, id, AcDb::kForRead) != Acad::eOk) {
    ADD_FAILURE() << "viewport unreadable";
    return s;
  }
  s.width = viewport->width();
  s.height = viewport->height();
  s.customScale = viewport->customScale();
  s.center = viewport->centerPoint();
  s.viewCenter = viewport->viewCenter();
  s.direction = viewport->viewDirection();
  s.clip = viewport->nonRectClipEntityId();
  s.clipOn = viewport->isNonRectClipOn();
  s.locked = viewport->isLocked();
  s.on = viewport->isOn();
  s.standardScale = viewport->standardScale();
  viewport->close();
  return s;
}

class GateViewports : public kvs::testing::gate::TopDocumentTest {
 protected:
  void SetUp() override {
    TopDocumentTest::SetUp();
    kvs::testing::registerViewportSamples();
    kvs::testing::kvtyp::objManager().setAddObjectHandler(
        [this](IKvObject* object) { return AddOutline(object); });
    ASSERT_TRUE(KvSetDrawingShort(m_db, u"TILEMODE", 0));
    ASSERT_TRUE(KvSetDrawingShort(m_db, u"CVPORT", 1));
  }
  void TearDown() override {
    kvs::testing::kvtyp::objManager().setAddObjectHandler({});
    kvs::testing::kvtyp::setEntityMonitorFactory({});
    for (TestPolyline* outline : m_outlines) outline->Release();
    TopDocumentTest::TearDown();
  }

  // The object manager's add: the outline's host polyline in paper space, whose work id the outline
  // takes; the manager then holds the outline under it.
  HRESULT AddOutline(IKvObject* object) {
    if (FAILED(m_addAnswer)) return m_addAnswer;
    auto* outline = dynamic_cast<TestPolyline*>(object);
    if (!outline) return S_OK;
    auto* host = new AcDbPolyline;
    EXPECT_EQ(kvs::gate::FillPolyline(host, outline->contour), S_OK);
    const AcDbObjectId id = Append(host, m_db->paperSpaceId());
    outline->m_ID = gIdsManager.getKvsIdByAcadId(id, true);
    kvs::testing::kvtyp::objManager().RegisterObject(outline);
    outline->AddRef();  // the test reads it after the gate let it go
    m_outlines.push_back(outline);
    if (m_onAdded) m_onAdded(id);
    return S_OK;
  }
  // A viewport of paper space (centre, size, view centre, custom scale); its id.
  AcDbObjectId AddViewport(const AcGePoint3d& center, double width, double height,
                           const AcGePoint2d& viewCenter, double scale) {
    auto* viewport = new AcDbViewport;
    viewport->setWidth(width);
    viewport->setHeight(height);
    viewport->setCenterPoint(center);
    viewport->setViewCenter(viewCenter);
    viewport->setCustomScale(scale);
    return Append(viewport, m_db->paperSpaceId());
  }
  AcDbObjectId AddClip(const kvsPline3d& contour) {
    auto* host = new AcDbPolyline;
    EXPECT_EQ(kvs::gate::FillPolyline(host, contour), S_OK);
    return Append(host, m_db->paperSpaceId());
  }
  static void SetClip(const AcDbObjectId& viewportId, const AcDbObjectId& clip) {
    AcDbViewport* viewport = nullptr;
    ASSERT_EQ(acdbOpenObject(viewport, viewportId, AcDb::kForWrite), Acad::eOk);
    viewport->setNonRectClipEntityId(clip);
    viewport->setNonRectClipOn();
    viewport->close();
  }
  // The paper-space viewports other than those given, in order.
  std::vector<AcDbObjectId> NewViewports(const std::vector<AcDbObjectId>& old) const {
    std::vector<AcDbObjectId> ids;
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_db->paperSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : space->kvsEntityIds()) {
      AcDbViewport* viewport = nullptr;
      if (acdbOpenObject(viewport, id, AcDb::kForRead) != Acad::eOk) continue;
      viewport->close();
      if (std::find(old.begin(), old.end(), id) == old.end()) ids.push_back(id);
    }
    space->close();
    return ids;
  }
  IKvDocumentPtr PaperDocument() const { return gKvDocManager.GetSpaceDocument(m_db->paperSpaceId(), false); }
  // The monitor the context hands out: scripted hovers, clicks and escapes.
  static void UseScriptedMonitor() {
    using kvs::testing::host::Click;
    using kvs::testing::host::Escape;
    using kvs::testing::host::Hover;
    kvs::testing::kvtyp::setEntityMonitorFactory([] {
      return static_cast<IEntityMonitor*>(new kvs::testing::ScriptedEntityMonitor(
          kvs::testing::scriptedMonitorReader<Hover, Click, Escape>()));
    });
  }

  HRESULT m_addAnswer = S_OK;
  std::function<void(const AcDbObjectId&)> m_onAdded;
  std::vector<TestPolyline*> m_outlines;  // one reference each, released at the end
  CKvNativeGate m_gate;
};

// Each point moves the outline by the offset from the last one: the same point twice moves it once.
TEST_F(GateViewports, ContourMoverMovesByTheOffsetFromTheLastPoint) {
  auto* outline = new TestPolyline;
  MObjPtr<IKvPolyline, &IID_IKvPolyline> held;
  held = static_cast<IKvPolyline*>(outline);
  outline->contour = Rect(0, 0, 2, 1);
  CVPContourMover mover;
  mover.m_pContour = held.p;
  mover.m_lastPoint = KvGePoint3d(1, 1, 0);
  EM_Entity event;
  event.point = KvGePoint3d(4, 5, 0);
  mover.OnEntity(&event, nullptr);
  mover.OnEntity(&event, nullptr);
  ASSERT_EQ(outline->transforms.size(), 2u);
  EXPECT_EQ(outline->transforms[0], KvGeMatrix3d::translation(KvGeVector3d(3, 4, 0)));
  EXPECT_EQ(outline->transforms[1], KvGeMatrix3d());
  EXPECT_EQ(outline->updates, 2);
  EXPECT_EQ(outline->contour.vertexAt(0), KvGePoint3d(3, 4, 0));
  EXPECT_EQ(mover.m_lastPoint, event.point);
}

// Slot 35 refuses a model document and no document with the steps' texts; in a sheet the viewport
// takes the contour's frame, the model point and the scale, clipped by the outline and locked.
TEST_F(GateViewports, SheetViewportThroughAContour) {
  const kvsPline3d contour = Rect(10, 10, 14, 13);
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
  ASSERT_TRUE(model);
  EXPECT_EQ(m_gate.CreateViewportContour(contour, KvGePoint2d(100, 200), 0.5, nullptr, model), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDoc.p || pDoc.p->isModel() "));
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_gate.CreateViewportContour(contour, KvGePoint2d(100, 200), 0.5, nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDoc.p "));
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_TRUE(m_outlines.empty());

  IKvDocumentPtr sheet = PaperDocument();
  ASSERT_TRUE(sheet);
  kvsWorkID id;
  ASSERT_EQ(m_gate.CreateViewportContour(contour, KvGePoint2d(100, 200), 0.5, &id, sheet), S_OK);
  ASSERT_EQ(m_outlines.size(), 1u);
  const std::vector<AcDbObjectId> made = NewViewports({});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(gIdsManager.getIdByKvsId(id), made[0]);
  const ViewportState v = Read(made[0]);
  EXPECT_EQ(v.width, 4);
  EXPECT_EQ(v.height, 3);
  EXPECT_EQ(v.center, AcGePoint3d(12, 11.5, 0));
  EXPECT_EQ(v.viewCenter, AcGePoint2d(100, 200));
  EXPECT_DOUBLE_EQ(v.customScale, 0.5);
  EXPECT_EQ(v.clip, gIdsManager.getIdByKvsId(m_outlines[0]->getWorkID()));
  EXPECT_TRUE(v.clipOn);
  EXPECT_TRUE(v.locked);
  EXPECT_TRUE(v.on);
  EXPECT_EQ(v.direction, AcGeVector3d::kZAxis);
  EXPECT_EQ(PointsOf(v.clip), "10,10 14,10 14,13 10,13");

  // The document add refused: its code with the step's text, no viewport.
  m_addAnswer = E_ACCESSDENIED;
  EXPECT_EQ(m_gate.CreateViewportContour(contour, KvGePoint2d(0, 0), 1.0, nullptr, sheet), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:gpKvObjManager->addToDocument(pPoly, pDoc) "));
  EXPECT_EQ(NewViewports(made).size(), 0u);
}

// The sheet's space refusing the new viewport: the viewport is dropped and the outline removed again.
TEST_F(GateViewports, SheetViewportNotAppendedRemovesTheOutline) {
  IKvDocumentPtr sheet = PaperDocument();
  ASSERT_TRUE(sheet);
  m_onAdded = [this](const AcDbObjectId&) {
    kvs::testing::host::failOpen(m_db->paperSpaceId(), Acad::eOutOfMemory);
  };
  kvs::testing::journal("kvtyp.objmgr").clear();
  EXPECT_EQ(m_gate.CreateViewportContour(Rect(0, 0, 1, 1), KvGePoint2d(0, 0), 1.0, nullptr, sheet), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_TRUE(Logged("ERRRET marco"));
  ASSERT_EQ(m_outlines.size(), 1u);
  const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "RemoveObject " + kvs::testing::gate::IdText(m_outlines[0]->getWorkID())),
            lines.end());
  EXPECT_EQ(NewViewports({}).size(), 0u);
}

// Slot 36 on a plain viewport: scale 0 only reshapes the clip outline from the contour; scale 2
// doubles the size and the outline about the centre. The viewport's platform object is marked changed.
TEST_F(GateViewports, RefitOfAPlainViewport) {
  const AcDbObjectId viewport = AddViewport(AcGePoint3d(2, 1, 0), 4, 2, AcGePoint2d(50, 50), 1.0);
  const AcDbObjectId clip = AddClip(Rect(0, 0, 4, 2));
  SetClip(viewport, clip);
  const kvsWorkID id = gIdsManager.getKvsIdByAcadId(viewport, true);
  auto* platform = new TestPolyline;
  platform->m_ID = id;
  kvs::testing::kvtyp::objManager().RegisterObject(static_cast<IKvDbEntity*>(platform));

  const kvsPline3d reshaped = Rect(-1, -1, 5, 3);
  EXPECT_EQ(m_gate.RefreshViewport(id, 0.0, &reshaped), S_OK);
  ViewportState v = Read(viewport);
  EXPECT_EQ(v.width, 4);
  EXPECT_EQ(v.height, 2);
  EXPECT_EQ(PointsOf(clip), "-1,-1 5,-1 5,3 -1,3");
  EXPECT_EQ(platform->getObjChangesFlags() & 0x100, 0x100);

  EXPECT_EQ(m_gate.RefreshViewport(id, 2.0, nullptr), S_OK);
  v = Read(viewport);
  EXPECT_EQ(v.width, 8);
  EXPECT_EQ(v.height, 4);
  EXPECT_EQ(v.center, AcGePoint3d(2, 1, 0));
  EXPECT_EQ(PointsOf(clip), "-4,-3 8,-3 8,5 -4,5");

  EXPECT_EQ(m_gate.RefreshViewport(kvs::testing::gate::NewWorkId(), 2.0, nullptr), E_FAIL);
}

// Slot 36 on an extended viewport: the view comes from the viewport its contour lies over, scale 0
// counts as 1, and the contour is scaled by scale / source scale and moved onto the viewport.
TEST_F(GateViewports, RefitOfAnExtendedViewport) {
  AddViewport(AcGePoint3d(50, 50, 0), 100, 100, AcGePoint2d(500, 500), 0.5);  // the source
  const AcDbObjectId target = AddViewport(AcGePoint3d(20, 20, 0), 10, 10, AcGePoint2d(0, 0), 1.0);
  const AcDbObjectId clip = AddClip(Rect(15, 15, 25, 25));
  SetClip(target, clip);
  auto* extended = new TestExtViewport;
  extended->workId = kvs::testing::gate::NewWorkId();
  extended->contour = Rect(40, 40, 44, 42);
  extended->viewportId = gIdsManager.getKvsIdByAcadId(target, true);
  kvs::testing::kvtyp::objManager().RegisterObject(extended);

  EXPECT_EQ(m_gate.RefreshViewport(extended->workId, 0.0, nullptr), S_OK);
  const ViewportState v = Read(target);
  EXPECT_EQ(v.width, 8);
  EXPECT_EQ(v.height, 4);
  EXPECT_DOUBLE_EQ(v.customScale, 1.0);
  EXPECT_EQ(v.center, AcGePoint3d(20, 20, 0));
  EXPECT_EQ(v.viewCenter, AcGePoint2d(484, 482));
  EXPECT_EQ(PointsOf(clip), "16,18 24,18 24,22 16,22");

  extended->hasContour = false;
  EXPECT_EQ(m_gate.RefreshViewport(extended->workId, 1.0, nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pEV->getContour(contour) "));
}

// A refit the host refuses answers E_FAIL and leaves the viewport and its clip as they were: an
// extended viewport refit to a flat contour (a height of 0), a plain viewport scaled by infinity.
TEST_F(GateViewports, RefusedRefitPutsTheOldValuesBackAndLeavesTheClip) {
  AddViewport(AcGePoint3d(50, 50, 0), 100, 100, AcGePoint2d(500, 500), 0.5);  // the source
  const AcDbObjectId target = AddViewport(AcGePoint3d(20, 20, 0), 10, 10, AcGePoint2d(0, 0), 1.0);
  const AcDbObjectId targetClip = AddClip(Rect(15, 15, 25, 25));
  SetClip(target, targetClip);
  auto* extended = new TestExtViewport;
  extended->workId = kvs::testing::gate::NewWorkId();
  extended->contour = Rect(40, 40, 44, 40);  // flat
  extended->viewportId = gIdsManager.getKvsIdByAcadId(target, true);
  kvs::testing::kvtyp::objManager().RegisterObject(extended);

  const AcDbObjectId plain = AddViewport(AcGePoint3d(2, 1, 0), 4, 2, AcGePoint2d(50, 50), 1.0);
  const AcDbObjectId plainClip = AddClip(Rect(0, 0, 4, 2));
  SetClip(plain, plainClip);
  const kvsWorkID plainId = gIdsManager.getKvsIdByAcadId(plain, true);

  struct Row {
    const char* name;
    std::function<HRESULT()> refit;
    AcDbObjectId viewport, clip;
    double width, height;
    const char* clipPoints;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {"extended, flat contour", [&] { return m_gate.RefreshViewport(extended->workId, 1.0, nullptr); }, target,
       targetClip, 10, 10, "15,15 25,15 25,25 15,25"},
      {"plain, infinite scale", [&] { return m_gate.RefreshViewport(plainId, inf, nullptr); }, plain, plainClip, 4, 2,
       "0,0 4,0 4,2 0,2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ViewportState before = Read(row.viewport);
    EXPECT_EQ(row.refit(), E_FAIL);
    const ViewportState v = Read(row.viewport);
    EXPECT_EQ(v.width, row.width);
    EXPECT_EQ(v.height, row.height);
    EXPECT_EQ(v.customScale, before.customScale);
    EXPECT_EQ(v.center, before.center);
    EXPECT_EQ(v.viewCenter, before.viewCenter);
    EXPECT_EQ(PointsOf(row.clip), row.clipPoints);
  }
}

// Slot 34: outside paper space nothing is made; without a viewport under the contour the message is
// shown; the outline is dragged (hovers, then a click) to the clicked point and the viewport takes
// the source's view at the given scale; a cancelled drag removes the outline and answers the input.
TEST_F(GateViewports, CurrentLayoutViewportThroughADraggedOutline) {
  const kvsPline3d contour = Rect(10, 10, 14, 13);  // centre (12, 11.5), 4 x 3
  kvsWorkID id;
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"TILEMODE", 1));
  EXPECT_EQ(m_gate.CreateViewport(id, contour, 2.0, false, u"VP"), S_FALSE);
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"TILEMODE", 0));
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"CVPORT", 1));

  kvs::testing::journal("win.msgbox").clear();
  kvs::testing::script().push(std::make_unique<kvs::testing::MessageBoxAnswer>(IDOK));
  EXPECT_EQ(m_gate.CreateViewport(id, contour, 2.0, false, u"VP"), E_FAIL);
  const std::vector<std::string> boxes = kvs::testing::journal("win.msgbox").lines();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Error: viewport not found"), std::string::npos) << boxes[0];
  EXPECT_TRUE(m_outlines.empty());

  const AcDbObjectId source = AddViewport(AcGePoint3d(12, 11.5, 0), 40, 40, AcGePoint2d(100, 100), 0.5);
  UseScriptedMonitor();
  using kvs::testing::host::Click;
  using kvs::testing::host::Escape;
  using kvs::testing::host::Hover;
  kvs::testing::script().add(Escape());
  EXPECT_EQ(m_gate.CreateViewport(id, contour, 2.0, false, u"VP"), E_ABORT);
  ASSERT_EQ(m_outlines.size(), 1u);
  EXPECT_EQ(m_outlines[0]->updates, 1) << "updated once it was removed";
  EXPECT_TRUE(NewViewports({source}).empty());

  kvs::testing::script().add(Hover(AcGePoint3d(20, 20, 0)));
  kvs::testing::script().add(Hover(AcGePoint3d(25, 30, 0)));
  kvs::testing::script().add(Click(AcGePoint3d(30, 40, 0)));
  ASSERT_EQ(m_gate.CreateViewport(id, contour, 2.0, false, u"VP"), S_OK);
  ASSERT_EQ(m_outlines.size(), 2u);
  TestPolyline* outline = m_outlines[1];
  // Taken to sheet size (1 / 0.5, then 2, about the centre: 16 x 12) and dragged to the click.
  EXPECT_EQ(outline->contour.vertexAt(0), KvGePoint3d(22, 34, 0));
  EXPECT_EQ(outline->contour.vertexAt(2), KvGePoint3d(38, 46, 0));
  const std::vector<AcDbObjectId> made = NewViewports({source});
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(gIdsManager.getIdByKvsId(id), made[0]);
  const ViewportState v = Read(made[0]);
  EXPECT_EQ(v.width, 16);
  EXPECT_EQ(v.height, 12);
  EXPECT_DOUBLE_EQ(v.customScale, 2.0);
  EXPECT_EQ(v.center, AcGePoint3d(30, 40, 0));
  EXPECT_EQ(v.viewCenter, AcGePoint2d(100, 100));
  EXPECT_EQ(v.clip, gIdsManager.getIdByKvsId(outline->getWorkID()));
  EXPECT_TRUE(v.clipOn);
  EXPECT_TRUE(v.locked);
  EXPECT_TRUE(v.on);
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, made[0], AcDb::kForRead), Acad::eOk);
  ACHAR* layer = entity->layer();
  EXPECT_EQ(kvs::standin::ToUtf8(layer), "VP") << "the missing layer was made";
  acutDelString(layer);
  entity->close();
}

// Slot 34: a scale below 1e-4 (0, negative) counts as 1, as in the refit; a contour without height
// gives a viewport height the host refuses: viewport and outline are removed, E_FAIL and no id.
TEST_F(GateViewports, CurrentLayoutViewportReadsATinyScaleAsOneAndRemovesARefusedViewport) {
  const AcDbObjectId source = AddViewport(AcGePoint3d(12, 11.5, 0), 40, 40, AcGePoint2d(100, 100), 0.5);
  UseScriptedMonitor();
  using kvs::testing::host::Click;
  std::vector<AcDbObjectId> known{source};
  for (const double scale : {0.0, -2.0, 5e-5}) {
    SCOPED_TRACE(scale);
    kvs::testing::script().add(Click(AcGePoint3d(30, 40, 0)));
    kvsWorkID id;
    ASSERT_EQ(m_gate.CreateViewport(id, Rect(10, 10, 14, 13), scale, false, u"VP"), S_OK);
    const std::vector<AcDbObjectId> made = NewViewports(known);
    ASSERT_EQ(made.size(), 1u);
    known.push_back(made[0]);
    const ViewportState v = Read(made[0]);
    EXPECT_EQ(v.width, 8);  // 4 / 0.5 at scale 1
    EXPECT_EQ(v.height, 6);
    EXPECT_DOUBLE_EQ(v.customScale, 1.0);
    EXPECT_EQ(v.center, AcGePoint3d(30, 40, 0));
    EXPECT_EQ(m_outlines.back()->contour.vertexAt(0), KvGePoint3d(26, 37, 0));
  }

  kvs::testing::journal("kvtyp.objmgr").clear();
  kvs::testing::script().add(Click(AcGePoint3d(30, 40, 0)));
  kvsWorkID id;
  EXPECT_EQ(m_gate.CreateViewport(id, Rect(10, 11.5, 14, 11.5), 2.0, false, u"VP"), E_FAIL);
  EXPECT_TRUE(Logged("RETERR marco"));
  EXPECT_TRUE(NewViewports(known).empty()) << "the viewport is erased";
  EXPECT_TRUE(id.isNull());
  const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "RemoveObject " + kvs::testing::gate::IdText(m_outlines.back()->getWorkID())),
            lines.end());
}

// Slot 35 with values the host refuses for the viewport (a scale of 0 or below, a contour without
// height or width): E_FAIL, the viewport erased and the outline removed.
TEST_F(GateViewports, SheetViewportWithRefusedValuesLeavesNothing) {
  IKvDocumentPtr sheet = PaperDocument();
  ASSERT_TRUE(sheet);
  struct Row {
    const char* name;
    kvsPline3d contour;
    double scale;
  };
  const Row rows[] = {
      {"scale 0", Rect(10, 10, 14, 13), 0.0},
      {"negative scale", Rect(10, 10, 14, 13), -1.0},
      {"no height", Rect(10, 10, 14, 10), 1.0},
      {"no width", Rect(10, 10, 10, 13), 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("kvtyp.objmgr").clear();
    kvsWorkID id;
    EXPECT_EQ(m_gate.CreateViewportContour(row.contour, KvGePoint2d(0, 0), row.scale, &id, sheet), E_FAIL);
    EXPECT_TRUE(Logged("ERRRET marco"));
    EXPECT_TRUE(id.isNull());
    EXPECT_TRUE(NewViewports({}).empty());
    const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "RemoveObject " + kvs::testing::gate::IdText(m_outlines.back()->getWorkID())),
              lines.end());
  }
}

// A damaged source viewport whose custom scale is 0 (a height of 1e-200 over a view height of 1e200)
// or infinite (the reverse) is refused by slots 34 and 36 before any size is divided by it.
TEST_F(GateViewports, ASourceScaleOfZeroOrInfinityIsRefused) {
  const kvsPline3d contour = Rect(10, 10, 14, 13);  // centre (12, 11.5)
  const AcDbObjectId target = AddViewport(AcGePoint3d(100, 100, 0), 10, 10, AcGePoint2d(0, 0), 1.0);
  auto* extended = new TestExtViewport;
  extended->workId = kvs::testing::gate::NewWorkId();
  extended->contour = contour;
  extended->viewportId = gIdsManager.getKvsIdByAcadId(target, true);
  kvs::testing::kvtyp::objManager().RegisterObject(extended);
  UseScriptedMonitor();
  for (const double height : {1e-200, 1e200}) {
    SCOPED_TRACE(height);
    const AcDbObjectId source = AddViewport(AcGePoint3d(12, 11.5, 0), 40, 40, AcGePoint2d(100, 100), 1.0);
    AcDbViewport* viewport = nullptr;
    ASSERT_EQ(acdbOpenObject(viewport, source, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(viewport->setHeight(height), Acad::eOk);
    ASSERT_EQ(viewport->setViewHeight(1.0 / height), Acad::eOk);
    const double scale = viewport->customScale();
    viewport->close();
    ASSERT_TRUE(scale == 0.0 || std::isinf(scale)) << scale;

    kvsWorkID id;
    EXPECT_EQ(m_gate.CreateViewport(id, contour, 2.0, false, u"VP"), E_FAIL);
    EXPECT_TRUE(m_outlines.empty()) << "no outline placed";
    EXPECT_EQ(NewViewports({source, target}).size(), 0u);

    EXPECT_EQ(m_gate.RefreshViewport(extended->workId, 1.0, nullptr), E_FAIL);
    const ViewportState v = Read(target);
    EXPECT_EQ(v.width, 10);
    EXPECT_EQ(v.height, 10);
    EXPECT_DOUBLE_EQ(v.customScale, 1.0);

    ASSERT_EQ(acdbOpenObject(viewport, source, AcDb::kForWrite), Acad::eOk);
    viewport->erase();
    viewport->close();
  }
}

// With a new outline the view centre is the model extents' centre and the scale is to fit; a viewport
// that cannot be opened again answers E_FAIL with its id given.
TEST_F(GateViewports, CurrentLayoutViewportWithANewOutline) {
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 20, 0)));
  Append(new AcDbLine(AcGePoint3d(30, -4, 0), AcGePoint3d(40, 0, 0)));
  kvsWorkID id;
  ASSERT_EQ(m_gate.CreateViewport(id, Rect(10, 10, 14, 13), 2.0, true, u"0"), S_OK);
  std::vector<AcDbObjectId> made = NewViewports({});
  ASSERT_EQ(made.size(), 1u);
  const ViewportState v = Read(made[0]);
  EXPECT_EQ(v.center, AcGePoint3d(12, 11.5, 0));
  EXPECT_EQ(v.viewCenter, AcGePoint2d(20, 8));
  EXPECT_EQ(v.standardScale, AcDbViewport::kScaleToFit);
  EXPECT_FALSE(v.locked);
  EXPECT_TRUE(v.clipOn);

  // The next handle after the outline's host polyline is the viewport's.
  m_onAdded = [](const AcDbObjectId& outline) {
    const std::string name = kvs::testing::host::idName(outline);
    const std::size_t colon = name.find(':');
    char next[64];
    std::snprintf(next, sizeof next, "%s%llX", name.substr(0, colon + 1).c_str(),
                  std::stoull(name.substr(colon + 1), nullptr, 16) + 1);
    kvs::testing::faults().failAlways("host.open", Acad::eOutOfMemory, next);
  };
  kvsWorkID unconfigured;
  EXPECT_EQ(m_gate.CreateViewport(unconfigured, Rect(0, 0, 1, 1), 1.0, true, u"0"), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_TRUE(Logged("RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pVP, idVP, AcDb::kForWrite) "));
  made = NewViewports(made);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(gIdsManager.getIdByKvsId(unconfigured), made[0]) << "the caller can remove it";
}

// A sheet with a slot 35 viewport, written as DXF, passes the outside check: the paper-space VIEWPORT
// has the frame and view given and its clipping boundary is the outline's polyline.
TEST_F(GateViewports, SheetViewportInDxf) {
  IKvDocumentPtr sheet = PaperDocument();
  ASSERT_TRUE(sheet);
  ASSERT_EQ(m_gate.CreateViewportContour(Rect(10, 10, 14, 13), KvGePoint2d(100, 200), 0.5, nullptr, sheet),
            S_OK);
  ASSERT_EQ(m_outlines.size(), 1u);
  const AcDbObjectId outline = gIdsManager.getIdByKvsId(m_outlines[0]->getWorkID());
  char handle[24];
  std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(outline.handle().value()));

  const std::filesystem::path file = kvs::testing::scratch() / "sheet.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  const std::string expected = std::string("viewport Layout1 center=(12,11.5,0) width=4 height=3 ") +
                               "view_center=(100,200,0) view_height=6 status=81920 clip=" + handle;
  EXPECT_NE(std::find(check.lines.begin(), check.lines.end(), expected), check.lines.end()) << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
