// The associative sub-entity protocol extension: edges, vertices, their geometry and refusals.
#include <Host/AcDbAssoc.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include "AssocSamples.h"

#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr Adesk::IntPtr kCentre = AcDbAssocPersSubentIdPE::kPolylineCentreBase;

AcDbPolyline* Polyline(bool closed) { return kvs::testing::host::AssocSamplePolyline(closed); }
AcDbSpline* Spline() { return kvs::testing::host::AssocSampleSpline(); }

std::vector<Adesk::IntPtr> Indices(const AcArray<AcDbSubentId>& ids) {
  std::vector<Adesk::IntPtr> indices;
  for (int i = 0; i < ids.length(); ++i) indices.push_back(ids[i].index());
  return indices;
}

void ExpectPoint(const AcGePoint3d& actual, const AcGePoint3d& expected) {
  EXPECT_TRUE(actual.isEqualTo(expected, AcGeTol())) << actual.x << "," << actual.y << "," << actual.z;
}

const AcDbAssocPersSubentIdPE* ExtensionOf(const AcDbEntity& entity) {
  return AcDbAssocPersSubentIdPE::cast(entity.queryX(AcDbAssocPersSubentIdPE::desc()));
}

TEST(AssocSubentities, EdgesVerticesAndTheirGeometry) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  struct EdgeCase {
    Adesk::IntPtr id, start, end;
    std::vector<Adesk::IntPtr> others;
    int kind;
    std::optional<AcGePoint3d> from, to;  // the curve's end points when it has them
  };
  struct Case {
    const char* name;
    std::function<AcDbEntity*()> make;
    std::vector<EdgeCase> edges;
    std::vector<std::pair<Adesk::IntPtr, AcGePoint3d>> vertices;
  };
  const AcGePoint3d o;
  const Case cases[] = {
      {"line",
       [] { return new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(4, 6, 0)); },
       {{1, 1, 2, {}, AcGe::kLineSeg3d, AcGePoint3d(1, 2, 0), AcGePoint3d(4, 6, 0)}},
       {{1, {1, 2, 0}}, {2, {4, 6, 0}}}},
      {"arc",
       [] { return new AcDbArc(AcGePoint3d(), AcGeVector3d::kZAxis, 5, 0, std::numbers::pi / 2); },
       {{1, 1, 2, {3}, AcGe::kCircArc3d, AcGePoint3d(5, 0, 0), AcGePoint3d(0, 5, 0)}},
       {{1, {5, 0, 0}}, {2, {0, 5, 0}}, {3, o}}},
      {"circle",
       [] { return new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2); },
       {{1, 0, 0, {3}, AcGe::kCircArc3d, std::nullopt, std::nullopt}},
       {{3, {1, 1, 0}}}},
      {"open polyline",
       [] { return Polyline(false); },
       {{1, 1, 2, {}, AcGe::kLineSeg3d, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)},
        {2, 2, 3, {kCentre + 2}, AcGe::kCircArc3d, AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)}},
       {{1, o}, {2, {10, 0, 0}}, {3, {10, 10, 0}}, {kCentre + 2, {10, 5, 0}}}},
      {"closed polyline",
       [] { return Polyline(true); },
       {{1, 1, 2, {}, AcGe::kLineSeg3d, AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)},
        {2, 2, 3, {kCentre + 2}, AcGe::kCircArc3d, AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)},
        {3, 3, 1, {}, AcGe::kLineSeg3d, AcGePoint3d(10, 10, 0), AcGePoint3d(0, 0, 0)}},
       {{1, o}, {2, {10, 0, 0}}, {3, {10, 10, 0}}, {kCentre + 2, {10, 5, 0}}}},
      {"point", [] { return new AcDbPoint(AcGePoint3d(7, 8, 9)); }, {}, {{1, {7, 8, 9}}}},
      {"ellipse",
       [] { return new AcDbEllipse(AcGePoint3d(), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5, 0, std::numbers::pi); },
       {{1, 0, 0, {}, AcGe::kEllipArc3d, AcGePoint3d(4, 0, 0), AcGePoint3d(-4, 0, 0)}},
       {}},
      {"spline",
       [] { return Spline(); },
       {{1, 0, 0, {}, AcGe::kNurbCurve3d, AcGePoint3d(0, 0, 0), AcGePoint3d(9, 0, 0)}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(c.make());
    const AcDbAssocPersSubentIdPE* pe = ExtensionOf(*entity);
    ASSERT_NE(pe, nullptr);
    AcArray<AcDbSubentId> ids;
    ASSERT_EQ(pe->getAllSubentities(entity.get(), AcDb::kEdgeSubentType, ids), Acad::eOk);
    std::vector<Adesk::IntPtr> expectedEdges;
    for (const EdgeCase& e : c.edges) expectedEdges.push_back(e.id);
    EXPECT_EQ(Indices(ids), expectedEdges);
    ASSERT_EQ(pe->getAllSubentities(entity.get(), AcDb::kVertexSubentType, ids), Acad::eOk);
    std::vector<Adesk::IntPtr> expectedVertices;
    for (const auto& [id, point] : c.vertices) expectedVertices.push_back(id);
    EXPECT_EQ(Indices(ids), expectedVertices);

    for (const auto& [id, point] : c.vertices) {
      AcGePoint3d at;
      ASSERT_EQ(pe->getVertexSubentityGeometry(entity.get(), AcDbSubentId(AcDb::kVertexSubentType, id), at), Acad::eOk);
      ExpectPoint(at, point);
    }
    for (const EdgeCase& e : c.edges) {
      SCOPED_TRACE(e.id);
      const AcDbSubentId edge(AcDb::kEdgeSubentType, e.id);
      AcDbSubentId start, end;
      AcArray<AcDbSubentId> others;
      ASSERT_EQ(pe->getEdgeVertexSubentities(entity.get(), edge, start, end, others), Acad::eOk);
      EXPECT_EQ(start.index(), e.start);
      EXPECT_EQ(end.index(), e.end);
      EXPECT_EQ(start.type(), e.start ? AcDb::kVertexSubentType : AcDb::kNullSubentType);
      EXPECT_EQ(Indices(others), e.others);
      AcGeCurve3d* curve = nullptr;
      ASSERT_EQ(pe->getEdgeSubentityGeometry(entity.get(), edge, curve), Acad::eOk);
      std::unique_ptr<AcGeCurve3d> owned(curve);
      EXPECT_EQ(curve->type(), e.kind);
      AcGePoint3d from, to;
      if (e.from) {
        ASSERT_TRUE(curve->hasStartPoint(from));
        ASSERT_TRUE(curve->hasEndPoint(to));
        ExpectPoint(from, *e.from);
        ExpectPoint(to, *e.to);
      }
    }
    // Ids outside the entity and other types are refused.
    AcGeCurve3d* curve = nullptr;
    AcGePoint3d point;
    AcDbSubentId start, end;
    AcArray<AcDbSubentId> others;
    const AcDbSubentId outsideEdge(AcDb::kEdgeSubentType, 99), outsideVertex(AcDb::kVertexSubentType, 99);
    EXPECT_EQ(pe->getEdgeSubentityGeometry(entity.get(), outsideEdge, curve), Acad::eInvalidInput);
    EXPECT_EQ(curve, nullptr);
    EXPECT_EQ(pe->getEdgeVertexSubentities(entity.get(), outsideEdge, start, end, others), Acad::eInvalidInput);
    EXPECT_EQ(pe->getVertexSubentityGeometry(entity.get(), outsideVertex, point), Acad::eInvalidInput);
    const AcDbSubentId face(AcDb::kFaceSubentType, 1);
    EXPECT_EQ(pe->getAllSubentities(entity.get(), AcDb::kFaceSubentType, ids), Acad::eWrongSubentityType);
    EXPECT_EQ(pe->getEdgeSubentityGeometry(entity.get(), face, curve), Acad::eWrongSubentityType);
    EXPECT_EQ(pe->getVertexSubentityGeometry(entity.get(), face, point), Acad::eWrongSubentityType);
  }
}

TEST(AssocSubentities, PolylinePointsThroughElevationAndNormal) {
  std::unique_ptr<AcDbPolyline> polyline(Polyline(false));
  polyline->setElevation(2.0);
  ASSERT_EQ(polyline->setNormal(AcGeVector3d(0, 0, -1)), Acad::eOk);
  const AcDbAssocPersSubentIdPE* pe = ExtensionOf(*polyline);
  ASSERT_NE(pe, nullptr);
  AcGePoint3d point;
  ASSERT_EQ(pe->getVertexSubentityGeometry(polyline.get(), AcDbSubentId(AcDb::kVertexSubentType, 2), point), Acad::eOk);
  AcGePoint3d expected;
  polyline->getPointAt(1, expected);
  ExpectPoint(point, expected);
  EXPECT_DOUBLE_EQ(point.z, -2.0);
  AcGeCurve3d* curve = nullptr;
  ASSERT_EQ(pe->getEdgeSubentityGeometry(polyline.get(), AcDbSubentId(AcDb::kEdgeSubentType, 2), curve), Acad::eOk);
  std::unique_ptr<AcGeCurve3d> owned(curve);
  AcGePoint3d from, to, third;
  ASSERT_TRUE(curve->hasStartPoint(from) && curve->hasEndPoint(to));
  ExpectPoint(from, expected);
  polyline->getPointAt(2, third);
  ExpectPoint(to, third);
}

TEST(AssocSubentities, OtherClassesHaveNoExtension) {
  AcDbBlockReference reference;
  EXPECT_EQ(ExtensionOf(reference), nullptr);
  AcDbLine line;
  EXPECT_NE(ExtensionOf(line), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
