// Tests of the curves of an explode made into entities and of the background wipeout of framed texts.
#include "ExplodeTestFixture.h"

#include <KvsHostBridge.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ColourOf;
using kvs::testing::gate::ExplodeTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
constexpr double kPi = std::numbers::pi;

// The points are added as given and closing is a flag only, so callers must not repeat the first
// point to close a ring.
kvsPline3d Ring(std::initializer_list<KvGePoint3d> points, bool closed) {
  kvsPline3d pline;
  for (const KvGePoint3d& point : points) pline.addVertex(point);
  pline.setClosed(closed);
  return pline;
}

TEST_F(ExplodeTest, CurvesBecomeEntitiesWithTheTemplatesProperties) {
  KvsEntityGeometry templ;
  // Red sits in the lowest byte: 0x11, 0x22 and 0x33 are 17, 34 and 51, which gives the
  // rgb(17,34,51) expected below.
  templ.setColor(0xF0000000u | 0x00332211u);
  templ.setSProperty(kGEP_LayerName, KvsStringW(u"0"));
  const KvGeMatrix3d shift = KvGeMatrix3d::translation({0, 0, 5});
  const KvGeLineSeg3d segment({0, 0, 0}, {10, 0, 0});
  const KvGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, kPi / 2);
  const KvGeEllipArc3d ellipse({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 3.0, 1.0, 0.0, kPi);
  // Only this call passes the transform, so its line is expected at z 5 while the same segment
  // inside the composite stays at z 0.
  EXPECT_EQ(CEntCvt::ExplodeCurve(m_made, &segment, templ, 0, nullptr, &shift), S_OK);
  EXPECT_EQ(CEntCvt::ExplodeCurve(m_made, &arc, templ, 0, nullptr, nullptr), S_OK);
  EXPECT_EQ(CEntCvt::ExplodeCurve(m_made, &ellipse, templ, 0, nullptr, nullptr), S_OK);
  // A composite curve gives its pieces in order.
  const KvGeLineSeg3d joined({10, 0, 0}, {10, 4, 0});
  // The composite is built from pointers to segment and joined, both of which stay in scope for
  // the call.
  const KvGeCompositeCrv3d composite(std::vector<const KvGeCurve3d*>{&segment, &joined});
  // The calls append to m_made without clearing it: three single curves and two composite pieces
  // make the five descriptions below.
  EXPECT_EQ(CEntCvt::ExplodeCurve(m_made, &composite, templ, 0, nullptr, nullptr), S_OK);
  EXPECT_THAT(Described(), ElementsAre("AcDbLine 0,0,5 10,0,5", "AcDbArc 0,0,0 r2 0..1.5708", "AcDbEllipse",
                                       "AcDbLine 0,0,0 10,0,0", "AcDbLine 10,0,0 10,4,0"));
  // The loop covers the pieces of the composite too, so the template must reach every piece and
  // not just the first.
  for (int i = 0; i < m_made.GetSize(); ++i) EXPECT_EQ(ColourOf(m_made[i]), "rgb(17,34,51)");

  // Other kinds and no curve add nothing.
  const KvGeLine3d infinite({0, 0, 0}, {1, 0, 0});
  // The list is emptied first, so that finding it empty afterwards proves that neither failing
  // call added anything.
  Free();
  EXPECT_EQ(CEntCvt::ExplodeCurve(m_made, &infinite, templ, 0, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(CEntCvt::ExplodeCurve(m_made, nullptr, templ, 0, nullptr, nullptr), E_FAIL);
  EXPECT_THAT(Described(), IsEmpty());
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pCurve "));
}

TEST_F(ExplodeTest, WipeoutFromAClosedContourTakesTheReferenceAndIsWhite) {
  AcDbLine reference;
  reference.setDatabaseDefaults(m_db);
  // The scale 3.0 differs from the usual 1.0, so finding it on the wipeout shows that it was taken
  // from the reference.
  reference.setLinetypeScale(3.0);
  const KvGeMatrix3d shift = KvGeMatrix3d::translation({5, 0, 0});
  AcDbEntity* made = nullptr;
  ASSERT_EQ(CEntCvt::MakeWipeoutFromContour(made, Ring({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}, true), 0,
                                            &reference, &shift, 0.0),
            S_OK);
  // The entity goes into the list that Free empties, so the test needs no delete of its own.
  m_made.Add(made);
  ASSERT_TRUE(AcDbWipeout::cast(made));
  EXPECT_EQ(ColourOf(made), "rgb(255,255,255)");
  EXPECT_EQ(made->linetypeScale(), 3.0);
  EXPECT_EQ(made->layerId(), reference.layerId());
  AcGePoint3d origin;
  AcGeVector3d u, v;
  AcDbWipeout::cast(made)->getOrientation(origin, u, v);
  // The contour has a corner at (0, 0, 0), and the shift of 5 along x moves it to (5, 0, 0).
  EXPECT_TRUE(origin.isEqualTo(AcGePoint3d(5, 0, 0))) << "the transform is applied";

  // Each row breaks one half of the condition: the first is closed but has two vertices, the
  // second has three vertices but is open.
  struct Row {
    const char* name;
    kvsPline3d contour;
  } rows[] = {
      {"two vertices", Ring({{0, 0, 0}, {4, 0, 0}}, true)},
      {"open", Ring({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}}, false)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The pointer starts as a non-null dummy that must not be dereferenced. It shows that a
    // refused contour resets the output to null instead of leaving it alone.
    made = reinterpret_cast<AcDbEntity*>(0x1);
    EXPECT_EQ(CEntCvt::MakeWipeoutFromContour(made, row.contour, 0, &reference, nullptr, 0.0), E_FAIL);
    EXPECT_EQ(made, nullptr);
  }
  EXPECT_TRUE(Logged("RETERRIF marco, expr: _contour.numVerts() < 3 || !_contour.isClosed() "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
