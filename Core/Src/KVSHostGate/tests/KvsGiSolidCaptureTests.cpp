// The capture of a host 3D solid drawing itself: what each flag keeps of its faces and edges, one image
// per face or edge with its code, the deviation taken from the solid's extents or the view, and the
// traits taken from the solid.
#include "Documents/CKvDocument.h"
#include "GateHostFixture.h"
#include "HostSolidSamples.h"
#include "acad3dSrvImpl/KvsGiWorldDraw.h"

#include <KVSTypes.h>
#include <KvTyp/KvTypImage.h>
#include <ikavrix.h>

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>
#include <Host/AcGi.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::SampleBox;
using kvs::testing::gate::SampleCylinder;

// A native view whose pixel size the test sets; the points asked are kept.
struct SizedView : IKvsNativeView {
  double getPixelSize(const KvGePoint3d& point) override {
    asked = point;
    return size;
  }
  double size = 0.25;
  std::optional<KvGePoint3d> asked;
};
MObjPtr<SizedView> gSizedView;

class SolidCaptureTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    gSizedView = MObjPtr<SizedView>(new SizedView);
    m_previousHook = CKvDocument::SetCreateViewHook([](CKvDocument&, IKvsNativeViewPtr& view) {
      view = gSizedView.p;
      return view.p ? S_OK : E_FAIL;
    });
  }
  void TearDown() override {
    CKvDocument::SetCreateViewHook(m_previousHook);
    gSizedView.Release();
    GateHostTest::TearDown();
  }

  // The two passes of a body's drawing: faces at regen type 4, edges at regen type 2 with 6664
  // isolines.
  static void DrawBoth(KvsGiWorldDraw& draw, AcDb3dSolid& solid) {
    draw.beginEntity(&solid);
    draw.setRegenType(kAcGiShadedDisplay);
    EXPECT_TRUE(solid.worldDraw(&draw));
    draw.setRegenType(kAcGiStandardDisplay);
    draw.setNumberOfIsolines(6664);
    EXPECT_TRUE(solid.worldDraw(&draw));
  }

  CxImage m_picture;
  CKvDocument::CreateViewHook m_previousHook = nullptr;
};

// Flag 1 keeps the shells of the faces, flag 2 the edges; with flag 4 each face and edge has its own
// image, coded 4k + 1 for a face and 4k + 2 for an edge.
TEST_F(SolidCaptureTest, FlagsKeepFacesEdgesAndImagesPerMarker) {
  const auto box = SampleBox(AcGePoint3d(2, 3, 4));
  struct Row {
    std::uint32_t flags;
    int images;
    bool faces;
    bool edges;
  } rows[] = {{1, 1, true, false}, {2, 1, false, true},  {3, 1, true, true},
              {5, 6, true, false}, {6, 12, false, true}, {7, 18, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    m_picture.clear();
    KvsGiWorldDraw draw(kvsWorkID(), m_db, &m_picture, 0.1, row.flags);
    DrawBoth(draw, *box);
    ASSERT_EQ(m_picture.get3dImagesCount(), row.images);
    bool faces = false, edges = false;
    for (std::int32_t i = 0; i < row.images; ++i) {
      faces = faces || m_picture.get3dImage(i)->hasFaces();
      edges = edges || m_picture.get3dImage(i)->hasPolylines();
      if (row.images > 1) {
        // One kind per image under flag 4.
        EXPECT_NE(m_picture.get3dImage(i)->hasFaces(), m_picture.get3dImage(i)->hasPolylines());
      }
    }
    EXPECT_EQ(faces, row.faces);
    EXPECT_EQ(edges, row.edges);
    if (!(row.flags & 4)) continue;
    // Every face n (marker 4n + 1) and edge n (4n + 2) has an image coded after its place.
    for (Adesk::LongPtr n = 1; n <= 12; ++n) {
      for (Adesk::LongPtr kind : {1, 2}) {
        const Adesk::LongPtr marker = 4 * n + kind;
        const bool drawn = (kind == 1 ? n <= 6 && (row.flags & 1) : (row.flags & 2)) != 0;
        Kv3dImagePtr image = draw.imageForMarker(marker, false);
        EXPECT_EQ(image.p != nullptr, drawn) << marker;
        if (!drawn) {
          EXPECT_EQ(draw.codeOfMarker(marker), -1);
          continue;
        }
        std::int32_t k = 0;
        while (k < m_picture.get3dImagesCount() && m_picture.get3dImage(k) != image.p) ++k;
        EXPECT_EQ(draw.codeOfMarker(marker), 4 * (k + 1) + kind) << marker;
      }
    }
  }
}

// A negative deviation becomes the extents' diagonal / 500 at beginEntity: a cylinder 500 across is
// sampled at 1, its rims leaving no chord more than 1 from the circle.
TEST_F(SolidCaptureTest, DeviationFromTheExtents) {
  const double radius = 100.0;
  const auto cylinder = SampleCylinder(radius, std::sqrt(500.0 * 500.0 - 2 * 200.0 * 200.0));
  KvsGiWorldDraw draw(kvsWorkID(), m_db, &m_picture, -1.0, 2);
  draw.beginEntity(cylinder.get());
  EXPECT_NEAR(draw.deviation(kAcGiMaxDevForCurve, AcGePoint3d::kOrigin), 1.0, 1e-6);
  draw.setRegenType(kAcGiStandardDisplay);
  EXPECT_TRUE(cylinder->worldDraw(&draw));
  EXPECT_FALSE(gSizedView->asked.has_value()) << "the view is not asked";
  ASSERT_EQ(m_picture.get3dImagesCount(), 1);
  const Kv3dImage* image = m_picture.get3dImage(0);
  const auto& points = image->polylinePoints();
  const auto& counts = image->polylineCounts();
  int rims = 0;
  for (std::int32_t i = 0, first = 0; i < counts.GetSize(); first += counts[i], ++i) {
    const KvGePoint3d start = points[first];
    const double height = start.z;
    if (std::fabs(KvGeVector3d(start.x, start.y, 0).length() - radius) > 1e-6) continue;
    if (std::fabs(points[first + counts[i] - 1].z - height) > 1e-9) continue;
    ++rims;
    double worst = 0.0;
    for (std::int32_t j = first; j + 1 < first + counts[i]; ++j) {
      const KvGePoint3d mid((points[j].x + points[j + 1].x) / 2, (points[j].y + points[j + 1].y) / 2, height);
      worst = std::max(worst, radius - KvGeVector3d(mid.x, mid.y, 0).length());
    }
    EXPECT_LE(worst, 1.0 + 1e-6);
    EXPECT_GT(worst, 0.5) << "no finer than asked";
  }
  EXPECT_EQ(rims, 2);
}

// A stored deviation is answered as it is; a negative one without extents comes from the view's pixel
// size at the point, and stays negative without a document or view.
TEST_F(SolidCaptureTest, DeviationFromTheStoredValueOrTheView) {
  KvsGiWorldDraw stored(kvsWorkID(), m_db, &m_picture, 0.5, 3);
  stored.beginEntity(SampleBox(AcGePoint3d(300, 400, 0.5)).get());
  EXPECT_EQ(stored.deviation(kAcGiMaxDevForCurve, AcGePoint3d::kOrigin), 0.5) << "kept over the extents";

  AcDb3dSolid empty;  // no body, no extents
  KvsGiWorldDraw fromView(kvsWorkID(), m_db, &m_picture, -1.0, 3);
  fromView.beginEntity(&empty);
  EXPECT_EQ(fromView.deviation(kAcGiMaxDevForCurve, AcGePoint3d(1, 2, 3)), 0.25);
  ASSERT_TRUE(gSizedView->asked.has_value());
  EXPECT_EQ(gSizedView->asked->y, 2.0);

  gSizedView.Release();  // no view
  EXPECT_EQ(fromView.deviation(kAcGiMaxDevForCurve, AcGePoint3d::kOrigin), -1.0);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);  // no document
  EXPECT_EQ(fromView.deviation(kAcGiMaxDevForCurve, AcGePoint3d::kOrigin), -1.0);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
}

// beginEntity takes the entity's layer, colour index, linetype and lineweight.
TEST_F(SolidCaptureTest, TraitsFromTheEntity) {
  auto box = SampleBox(AcGePoint3d(1, 1, 1));
  box->setColorIndex(3);
  box->setLineWeight(AcDb::kLnWt050);
  const AcDbObjectId id = Append(box.release());
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  KvsGiWorldDraw draw(kvsWorkID(), m_db, &m_picture, 0.1, 3);
  draw.beginEntity(entity);
  const AcGiSubEntityTraits& traits = draw.subEntityTraits();
  EXPECT_EQ(traits.layerId(), entity->layerId());
  EXPECT_FALSE(traits.layerId().isNull());
  EXPECT_EQ(traits.color(), 3);
  EXPECT_EQ(traits.lineTypeId(), entity->linetypeId());
  EXPECT_EQ(traits.lineWeight(), AcDb::kLnWt050);
  entity->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
