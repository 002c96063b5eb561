// Tests of the native view's zoom, of making objects and bounds visible, and of its render mode.
#include "GateObjects/EntityFactoryRows.h"
#include "NativeViewFixture.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using kvs::testing::gate::NativeViewTest;

// Checks how the view turns bounds and factors into the centre and size of the model-space record
// or of the current paper-space viewport, and how it reduces a visual style to a render-mode
// number. The fixture registers objects with known boxes, calls m_view, and reads the outcome back
// from the drawing as short text such as "15,1 15 3". Objects made by the helper stay in the
// global object manager, so TearDown takes them out before the base fixture goes down. Tests that
// make an open fail clear the faults before they go on.
class NativeViewZoomTest : public NativeViewTest {
 protected:
  void TearDown() override {
    for (const kvsWorkID& id : m_registered) gpKvObjManager->UnregisterObject(id);
    NativeViewTest::TearDown();
  }
  void SetUp() override {
    NativeViewTest::SetUp();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0), S_OK);
  }
  // A registered entity whose TestShape gives the box (its own answer, and a line across it in its
  // list); with boxed false a bare entity without a shape, which gives no bound block. Its id.
  kvsWorkID AddEntity(const KvGePoint3d& from, const KvGePoint3d& to, bool boxed = true) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(boxed ? kvs::testing::CLSID_TestShape : CLSID_CKvDbEntityFactory, &made),
              S_OK);
    // The pointer takes over the reference from CreateObject before the null check, so both
    // returns below leave its release to the pointer.
    MObjPtr<IKvObject> entity;
    entity.Attach(made);
    if (!made) return kvsWorkID();
    // The cast answers null for the bare entity, so with boxed false the two points are ignored
    // and no box is set.
    if (kvs::testing::TestShape* shape = kvs::testing::testShapeOf(made)) {
      shape->box = kvsBoundBlock(from, to);
      shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(from, to)));
    }
    EXPECT_EQ(gpKvObjManager->RegisterObject(made), S_OK);
    m_registered.push_back(made->getWorkID());
    return made->getWorkID();
  }
  // Centre, width and height of "*Active".
  std::string Active() const {
    // The record has to be closed again before returning, because a record left open for read
    // would make a later open for write fail.
    AcDbViewportTableRecord* record = OpenActive(AcDb::kForRead);
    if (!record) return "none";
    const std::string text = kvs::testing::num(record->centerPoint().x) + "," +
                             kvs::testing::num(record->centerPoint().y) + " " + kvs::testing::num(record->width()) +
                             " " + kvs::testing::num(record->height());
    record->close();
    return text;
  }
  // View centre and view height of a viewport entity.
  static std::string Viewport(const AcDbObjectId& id) {
    AcDbViewport* viewport = OpenViewport(id, AcDb::kForRead);
    if (!viewport) return "none";
    const std::string text = kvs::testing::num(viewport->viewCenter().x) + "," +
                             kvs::testing::num(viewport->viewCenter().y) + " " +
                             kvs::testing::num(viewport->viewHeight());
    viewport->close();
    return text;
  }

  std::vector<kvsWorkID> m_registered;
};

TEST_F(NativeViewZoomTest, ObjectsAreShownByTheirMergedBoundBlocks) {
  KvsArray<kvsWorkID> ids;
  // The boxes (0,-2)..(30,4) merge to centre 15,1 and size 30 x 6, and factor 2 halves that to 15
  // x 3. The shapeless entity and the unregistered id add nothing and do not fail the call; had
  // the entity's -100..100 extent counted, the centre would be 0,0.
  ids.Add(AddEntity(KvGePoint3d(0.0, 0.0, 0.0), KvGePoint3d(10.0, 4.0, 1.0)));
  ids.Add(AddEntity(KvGePoint3d(20.0, -2.0, 0.0), KvGePoint3d(30.0, 2.0, 0.0)));
  ids.Add(AddEntity(KvGePoint3d(-100.0, -100.0, 0.0), KvGePoint3d(100.0, 100.0, 0.0), false));
  ids.Add(kvs::testing::gate::NewWorkId());
  ASSERT_EQ(m_view->makeObjectsVisible(ids, 2.0), S_OK);
  EXPECT_EQ(Active(), "15,1 15 3");
  EXPECT_THAT(Gfx(), ElementsAre("setCurrentView 15,1 15 3"));

  // The second box alone spans 20..30 and -2..2, and factor 1 keeps its size of 10 x 4.
  ASSERT_EQ(m_view->makeObjectVisible(ids[1], 1.0), S_OK);
  EXPECT_EQ(Active(), "25,0 10 4");

  // Nothing gives a bound block: nothing is shown.
  KvsArray<kvsWorkID> none;
  none.Add(ids[2]);
  none.Add(ids[3]);
  EXPECT_EQ(m_view->makeObjectsVisible(none, 1.0), E_FAIL);
  EXPECT_EQ(m_view->makeObjectsVisible(KvsArray<kvsWorkID>(), 1.0), E_FAIL);
  // The view of the last successful call stays, so both refusals come before any write to the
  // record.
  EXPECT_EQ(Active(), "25,0 10 4");
}

TEST_F(NativeViewZoomTest, ABoundIsShownInModelOrPaperSpace) {
  // In plan the box is 8 x 6 around 6,4, and its depth of 3 plays no part. Factor 0.5 doubles the
  // size to 16 x 12.
  const kvsBoundBlock bound(KvGePoint3d(2.0, 1.0, 0.0), KvGePoint3d(10.0, 7.0, 3.0));
  ASSERT_EQ(m_view->makeBoundVisible(bound, 0.5), S_OK);
  EXPECT_EQ(Active(), "6,4 16 12");

  // Paper space: the current viewport (12 x 9) shows the bound's width.
  const AcDbObjectId viewport = EnterPaperSpace(3);
  ASSERT_EQ(m_view->makeBoundVisible(bound, 1.0), S_OK);
  // Width 8 in a 12 x 9 viewport needs a view height of 8 * 9 / 12 = 6.
  EXPECT_EQ(Viewport(viewport), "6,4 6");
  EXPECT_EQ(Active(), "6,4 16 12") << "model space untouched";

  // A size the host refuses (a zero factor) changes nothing; no working drawing fails.
  EXPECT_EQ(m_view->makeBoundVisible(bound, 0.0), E_FAIL);
  EXPECT_EQ(Viewport(viewport), "6,4 6");
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_view->makeBoundVisible(bound, 1.0), E_FAIL);
  // The refused size above also answers E_FAIL, so the logged expression is what shows that the
  // call stopped at the null database.
  EXPECT_TRUE(Logged("ERROR(80004005) 'RETERRIF marco, expr: !pBase '"));
}

TEST_F(NativeViewZoomTest, ZoomInModelSpaceScalesActiveAroundItsCentreWithBalancedWrites) {
  const std::string before = Active();
  ASSERT_EQ(before, "6,4.5 12 9");
  ASSERT_EQ(m_view->zoom(2.0), S_OK);
  // The factor divides both sizes, 12 x 9 to 6 x 4.5, and the centre stays.
  EXPECT_EQ(Active(), "6,4.5 6 4.5");
  // The viewports are copied to the table, the changed table is copied back, and the pair runs
  // once more, all between pause and resume. Each copy to the table has its counterpart, which the
  // two counters below confirm.
  EXPECT_THAT(Gfx(), ElementsAre("updateDisplayPause 1", "vports2VportTableRecords", "vportTableRecords2Vports",
                                 "vports2VportTableRecords", "vportTableRecords2Vports", "updateDisplayPause 0"));
  EXPECT_EQ(kvs::testing::host::viewportWrites().toTable, 2);
  EXPECT_EQ(kvs::testing::host::viewportWrites().toViewports, 2);
  EXPECT_EQ(kvs::testing::host::displayPauses().open, 0);

  // A record that does not open still resumes the display.
  AcDbViewportTable* table = nullptr;
  ASSERT_EQ(m_db->getViewportTable(table, AcDb::kForRead), Acad::eOk);
  AcDbObjectId active;
  // The fault is tied to one object id, so the id of the active record is looked up first, and the
  // table is closed before zoom has to open it.
  ASSERT_EQ(table->getAt(u"*Active", active), Acad::eOk);
  table->close();
  kvs::testing::host::failOpen(active, Acad::eWasOpenForWrite);
  EXPECT_EQ(m_view->zoom(2.0), E_FAIL);
  kvs::testing::faults().clear();
  // Checked both by the pause balance and by the host's own flag, since an early return between
  // pause and resume would leave the display frozen.
  EXPECT_EQ(kvs::testing::host::displayPauses().open, 0);
  EXPECT_FALSE(acedIsUpdateDisplayPaused());
}

TEST_F(NativeViewZoomTest, ZoomInPaperSpaceAndRefusedScales) {
  const AcDbObjectId viewport = EnterPaperSpace(2);
  ASSERT_EQ(m_view->zoom(3.0), S_OK);
  // The view height goes from 9 to 3, and the centre stays.
  EXPECT_EQ(Viewport(viewport), "6,4.5 3");
  EXPECT_EQ(kvs::testing::host::displayPauses().paused, 0);

  kvs::testing::journal("host.gfx").clear();
  // NaN and positive infinity both compare false in a plain "rScale < tolerance" test, so refusing
  // them takes more than that one comparison.
  for (double scale : {0.00005, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(m_view->zoom(scale), E_INVALIDARG) << scale;
  EXPECT_EQ(Viewport(viewport), "6,4.5 3");
  EXPECT_TRUE(Gfx().empty());
  EXPECT_TRUE(Logged("ERROR(80070057) 'RETERRIF marco, expr: rScale < DEF_TOL '"));

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_view->zoom(2.0), E_FAIL);
  EXPECT_TRUE(Logged("ERROR(80004005) 'RETERRIF marco, expr: !pBase '"));
}

TEST_F(NativeViewZoomTest, RenderModeFollowsTheVisualStyle) {
  using S = AcGiVisualStyle;
  using F = AcGiFaceStyle;
  using E = AcGiEdgeStyle;
  // In the first seven rows the type alone decides: 2D wireframe stays 1 although its faces are
  // Phong and its edges visible. In the others the type gives no answer, and lighting, edge model
  // and edge flags do. Phong faces with obscured edges give 1, 7 or 4 for isolines, facets or no
  // edges, while adding the visible flag to the isolines turns 1 into 6.
  struct Row {
    const char* what;
    S::Type type;
    F::LightingModel lighting;
    E::EdgeModel model;
    unsigned long styles;
    std::int32_t mode;
  } rows[] = {
      {"Gouraud", S::kGouraud, F::kInvisible, E::kFacetEdges, E::kSilhouette, 4},
      {"Gouraud with edges", S::kGouraudWithEdges, F::kPhong, E::kNoEdges, E::kVisible, 6},
      {"2D wireframe", S::k2DWireframe, F::kPhong, E::kNoEdges, E::kVisible, 1},
      {"3D wireframe", S::k3DWireframe, F::kPhong, E::kNoEdges, E::kVisible, 2},
      {"hidden", S::kHidden, F::kPhong, E::kNoEdges, E::kVisible, 7},
      {"shaded with edges", S::kShadedWithVisibleEdges, F::kPhong, E::kNoEdges, E::kVisible, 5},
      {"shaded", S::kShaded, F::kPhong, E::kNoEdges, E::kVisible, 3},
      {"Phong, obscured, isolines", S::kCustom, F::kPhong, E::kIsolines, E::kObscured, 1},
      {"Phong, obscured, facets", S::kRealistic, F::kPhong, E::kFacetEdges, E::kObscured, 7},
      {"Phong, obscured, no edges", S::kFlat, F::kPhong, E::kNoEdges, E::kObscured, 4},
      {"Phong, obscured and visible", S::kCustom, F::kPhong, E::kIsolines, E::kObscured | E::kVisible, 6},
      {"silhouette only", S::kConceptual, F::kConstant, E::kNoEdges, E::kSilhouette, 7},
      {"Phong, silhouette only", S::kCustom, F::kPhong, E::kIsolines, E::kSilhouette, 7},
      {"facet edges", S::kBasic, F::kGooch, E::kFacetEdges, E::kVisible, 7},
      {"invisible faces", S::kCustom, F::kInvisible, E::kIsolines, E::kVisible, 2},
      {"edges", S::kCustom, F::kConstant, E::kIsolines, E::kVisible, 6},
      {"no edges", S::kFlatWithEdges, F::kConstant, E::kNoEdges, E::kVisible | E::kSilhouette, 4},
  };
  // One view serves the whole table, and the rows change nothing but its style.
  AcGsView& view = kvs::testing::host::addGsView(ActiveNumber());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(view.setVisualStyle(AddVisualStyle(row.type, row.lighting, row.model, row.styles)));
    EXPECT_EQ(m_view->getViewRenderMode(), row.mode);
  }
  EXPECT_TRUE(MonitorLines().empty());

  // A style that cannot be read, and none, give 2D wireframe.
  kvs::testing::host::failOpen(view.visualStyle(), Acad::eWasOpenForWrite);
  EXPECT_EQ(m_view->getViewRenderMode(), 1);
  // Cleared before the next step, so that the null style id, and not the failing open, is what
  // leads to 1.
  kvs::testing::faults().clear();
  ASSERT_TRUE(view.setVisualStyle(AcDbObjectId()));
  EXPECT_EQ(m_view->getViewRenderMode(), 1);
  EXPECT_TRUE(MonitorLines().empty());
}

TEST_F(NativeViewZoomTest, RenderModeWithoutAViewOrInPaperSpace) {
  // Without a graphics view for the active viewport the answer is 2D wireframe, as for an
  // unreadable style, but here an error is logged.
  EXPECT_EQ(m_view->getViewRenderMode(), 1);
  EXPECT_THAT(NewLines(), ElementsAre("ERROR(80004005) 'RETERRIF3 marco, expr: !pGsV '"));

  EnterPaperSpace(4);
  kvs::testing::host::addGsView(4);
  // Paper space answers 2, not 1, although a graphics view exists for viewport 4.
  EXPECT_EQ(m_view->getViewRenderMode(), 2);
  EXPECT_THAT(NewLines(), ElementsAre("ERROR(80004001) 'LOGERR marco'", "ERROR(80004005) 'LOGERR marco'"));

  SetVariable(u"CVPORT", 9);  // no viewport of that number
  EXPECT_EQ(m_view->getViewRenderMode(), 2);
  // With no viewport of that number the E_NOTIMPL line no longer appears, and the fallback value
  // stays 2.
  EXPECT_THAT(NewLines(), ElementsAre("ERROR(80004005) 'LOGERR marco'"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
