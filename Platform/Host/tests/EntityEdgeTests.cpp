// Edge sub-entities and intersections of lines, arcs, circles and lightweight polylines, and of the
// classes that have neither.
#include "HostTestObjects.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGePlane.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendClosed;
using kvs::testing::host::PlainEntity;
using Strings = std::vector<std::string>;
using testing::ElementsAre;
using testing::ElementsAreArray;
constexpr double kPi = std::numbers::pi;

// Values are rounded to six decimals so that floating-point noise does not break string
// comparison: sqrt(3)/2 becomes "0.866025". A tiny negative such as -1e-9 rounds to -0.0, and
// adding 0.0 turns that into +0.0, so the text is "0" and not "-0".
std::string Text(double value) {
  std::ostringstream out;
  out.precision(10);
  out << std::round(value * 1e6) / 1e6 + 0.0;
  return out.str();
}
std::string Text(const AcGePoint3d& p) { return Text(p.x) + "," + Text(p.y) + "," + Text(p.z); }

// The points as text, sorted: intersections come in no promised order.
Strings Sorted(const AcGePoint3dArray& points) {
  Strings texts;
  for (int i = 0; i < points.length(); ++i) texts.push_back(Text(points[i]));
  // The order is that of strings, not of numbers, and expected lists have to be written in it. '-'
  // sorts before the digits, so "0.5,-0.866025,0" precedes "0.5,0.866025,0".
  std::sort(texts.begin(), texts.end());
  return texts;
}

// This and the factories below return a raw pointer that the caller must place: the intersection
// tests hold it in a unique_ptr, while the sub-entity tests hand it to a database.
AcDbLine* Line(AcGePoint3d a, AcGePoint3d b) { return new AcDbLine(a, b); }
AcDbLine* Line(double x1, double y1, double x2, double y2) { return Line({x1, y1, 0}, {x2, y2, 0}); }
// With the default normal the circle lies in the XY plane. A normal of kYAxis stands it upright in
// the XZ plane, where it still meets y = 0.
AcDbCircle* Circle(double x, double y, double r, AcGeVector3d normal = AcGeVector3d::kZAxis) {
  return new AcDbCircle({x, y, 0}, normal, r);
}
// Angles are in radians and the arc runs counterclockwise from start to end, so 0 to kPi / 2 on
// the unit circle goes from (1,0) to (0,1).
AcDbArc* Arc(double x, double y, double r, double start, double end) {
  return new AcDbArc({x, y, 0}, AcGeVector3d::kZAxis, r, start, end);
}
// An open polyline: (0,0) → (10,0), a half circle bulging to +x up to (10,10) (centre (10,5), radius 5),
// then a segment of zero length.
AcDbPolyline* Hook() {
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(10, 0), 1.0);
  polyline->addVertexAt(2, AcGePoint2d(10, 10));
  polyline->addVertexAt(3, AcGePoint2d(10, 10));
  return polyline;
}
// The major half axis is 2 along x and the minor one is 1, so the curve crosses the x axis at -2
// and 2.
AcDbEllipse* Ellipse() { return new AcDbEllipse(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, {2, 0, 0}, 0.5); }

using Make = std::function<AcDbEntity*()>;

// ---- Intersections ----

struct IntersectCase {
  const char* name;
  Make self, other;
  AcDb::Intersect type;
  Strings points;
  Adesk::GsMarker selfMarker = 0, otherMarker = 0;
};

// Exchanging the operands also exchanges which of them is "this", so the two one-sided modes trade
// places. The symmetric modes, kOnBothOperands and kExtendBoth, stay as they are.
AcDb::Intersect Swapped(AcDb::Intersect type) {
  return type == AcDb::kExtendThis ? AcDb::kExtendArg : type == AcDb::kExtendArg ? AcDb::kExtendThis : type;
}

TEST(HostEntityEdges, IntersectionsOfLinesArcsCirclesAndSegments) {
  using AcDb::kExtendArg;
  using AcDb::kExtendBoth;
  using AcDb::kExtendThis;
  using AcDb::kOnBothOperands;
  auto lineX = [] { return Line(0, 0, 1, 0); };     // meets x = 2 only when extended
  auto lineAt2 = [] { return Line(2, -1, 2, 1); };  // crosses y = 0
  auto above = [] { return Line(2, 1, 2, 2); };     // reaches y = 0 only when extended
  auto unit = [] { return Circle(0, 0, 1); };
  auto quarter = [] { return Arc(0, 0, 1, 0, kPi / 2); };
  // The centres (18,5) and (10,5) are 8 apart with radii of 5, so the common chord is at x = 14
  // and reaches sqrt(25 - 16) = 3 above and below y = 5. Both points lie on this arc's left half
  // and on the hook's right half.
  auto leftHalf = [] { return Arc(18, 5, 5, kPi / 2, 3 * kPi / 2); };  // its circle meets the hook's at (14,2), (14,8)
  // Finding no points, even for overlapping lines or unsupported classes, is still eOk with an
  // empty list. Tangency and a vertex shared by two segments yield one point, not two. The picked
  // straight segment runs along y = 0 to x = 10; extended, it touches the arc at its lowest point,
  // (18,0), which is also the arc's end. Extending the hook as "this" prolongs its first segment
  // backwards from (0,0) to (-3,0). The ellipse and PlainEntity rows expect nothing, although the
  // line does cross the ellipse geometrically.
  const IntersectCase cases[] = {
      {"crossing lines", [] { return Line(0, 0, 2, 2); }, [] { return Line(0, 2, 2, 0); }, kOnBothOperands, {"1,1,0"}},
      {"parallel lines", lineX, [] { return Line(0, 1, 1, 1); }, kExtendBoth, {}},
      {"overlapping lines", lineX, [] { return Line(0.5, 0, 3, 0); }, kExtendBoth, {}},
      {"skew lines", [] { return Line({0, 0, 0}, {2, 0, 0}); }, [] { return Line({1, -1, 1}, {1, 1, 1}); }, kExtendBoth, {}},
      {"this short, as they are", lineX, lineAt2, kOnBothOperands, {}},
      {"this short, this extended", lineX, lineAt2, kExtendThis, {"2,0,0"}},
      {"this short, argument extended", lineX, lineAt2, kExtendArg, {}},
      {"this short, both extended", lineX, lineAt2, kExtendBoth, {"2,0,0"}},
      {"argument short, this extended", lineAt2, lineX, kExtendThis, {}},
      {"argument short, argument extended", lineAt2, lineX, kExtendArg, {"2,0,0"}},
      {"both short, this extended", lineX, above, kExtendThis, {}},
      {"both short, argument extended", lineX, above, kExtendArg, {}},
      {"both short, both extended", lineX, above, kExtendBoth, {"2,0,0"}},
      {"line through a circle", [] { return Line(-2, 0, 2, 0); }, unit, kOnBothOperands, {"-1,0,0", "1,0,0"}},
      {"line touching a circle", [] { return Line(-2, 1, 2, 1); }, unit, kOnBothOperands, {"0,1,0"}},
      {"line missing a circle", [] { return Line(-2, 2, 2, 2); }, unit, kExtendBoth, {}},
      {"line inside a circle, extended", [] { return Line(-0.5, 0, 0.5, 0); }, unit, kExtendThis, {"-1,0,0", "1,0,0"}},
      {"line inside a circle", [] { return Line(-0.5, 0, 0.5, 0); }, unit, kOnBothOperands, {}},
      {"line through an arc's circle", [] { return Line(-2, 0, 2, 0); }, quarter, kOnBothOperands, {"1,0,0"}},
      {"line with an arc extended", [] { return Line(-2, 0, 2, 0); }, quarter, kExtendArg, {"-1,0,0", "1,0,0"}},
      {"line across a circle's plane", [] { return Line({1, 0, -1}, {1, 0, 1}); }, unit, kOnBothOperands, {"1,0,0"}},
      {"two circles", unit, [] { return Circle(1, 0, 1); }, kOnBothOperands, {"0.5,-0.866025,0", "0.5,0.866025,0"}},
      {"circles touching outside", unit, [] { return Circle(2, 0, 1); }, kOnBothOperands, {"1,0,0"}},
      {"circles touching inside", [] { return Circle(0, 0, 2); }, [] { return Circle(1, 0, 1); }, kOnBothOperands, {"2,0,0"}},
      {"circles apart", unit, [] { return Circle(3, 0, 1); }, kExtendBoth, {}},
      {"concentric circles", unit, [] { return Circle(0, 0, 2); }, kExtendBoth, {}},
      {"circles in crossing planes", unit, [] { return Circle(2, 0, 1, AcGeVector3d::kYAxis); }, kOnBothOperands, {"1,0,0"}},
      {"two arcs", quarter, [] { return Arc(1, 0, 1, kPi / 2, kPi); }, kOnBothOperands, {"0.5,0.866025,0"}},
      {"two arcs extended", quarter, [] { return Arc(1, 0, 1, kPi / 2, kPi); }, kExtendBoth, {"0.5,-0.866025,0", "0.5,0.866025,0"}},
      {"arc with a polyline's arc segment", leftHalf, Hook, kOnBothOperands, {"14,2,0", "14,8,0"}},
      {"arc with the segment its marker picks", leftHalf, Hook, kOnBothOperands, {"14,2,0", "14,8,0"}, 0, 2},
      {"arc with a straight segment picked", leftHalf, Hook, kOnBothOperands, {}, 0, 1},
      {"arc with a picked segment extended", leftHalf, Hook, kExtendArg, {"18,0,0"}, 0, 1},
      {"polyline extended at its open end", Hook, [] { return Line(-3, -1, -3, 1); }, kExtendThis, {"-3,0,0"}},
      {"line through a polyline's vertex", [] { return Line(10, -1, 10, 1); }, Hook, kOnBothOperands, {"10,0,0"}},
      {"line with an ellipse", [] { return Line(-3, 0, 3, 0); }, Ellipse, kExtendBoth, {}},
      {"line with an entity of no geometry", [] { return Line(-3, 0, 3, 0); }, [] { return new PlainEntity; }, kExtendBoth, {}},
  };
  for (const IntersectCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<AcDbEntity> self(c.self()), other(c.other());
    AcGePoint3dArray points;
    // A sentinel already in the array shows that the call adds to it rather than clearing it. It
    // is checked and removed before the found points are compared.
    points.append(AcGePoint3d(7, 7, 7));  // the answer is appended
    ASSERT_EQ(self->intersectWith(other.get(), c.type, points, c.selfMarker, c.otherMarker), Acad::eOk);
    // This must be an ASSERT, because an emptied array would make the read of points[0] below
    // invalid.
    ASSERT_GE(points.length(), 1);
    EXPECT_EQ(Text(points[0]), "7,7,7");
    points.removeAt(0);
    EXPECT_THAT(Sorted(points), ElementsAreArray(c.points));

    // The same points must come back with operands, markers and extension mode exchanged. They
    // must also come back from the overload that takes a plane: every expected point has z = 0, so
    // projecting it onto XY leaves it unchanged. The skew lines, which cross at (1,0) when seen
    // from above, are expected to give nothing there too.
    AcGePoint3dArray swapped, projected;
    ASSERT_EQ(other->intersectWith(self.get(), Swapped(c.type), swapped, c.otherMarker, c.selfMarker), Acad::eOk);
    EXPECT_THAT(Sorted(swapped), ElementsAreArray(c.points)) << "the roles swapped";
    ASSERT_EQ(self->intersectWith(other.get(), c.type, AcGePlane::kXYPlane, projected, c.selfMarker, c.otherMarker),
              Acad::eOk);
    EXPECT_THAT(Sorted(projected), ElementsAreArray(c.points)) << "projected on the XY plane";
  }
}

TEST(HostEntityEdges, IntersectionRefusals) {
  const std::unique_ptr<AcDbEntity> line(Line(0, 0, 1, 0));
  AcGePoint3dArray points;
  EXPECT_EQ(line->intersectWith(nullptr, AcDb::kOnBothOperands, points), Acad::eNullEntityPointer);
  // Extension modes outside the enumeration, above or below it, are refused by both overloads, and
  // no refusal may add a point.
  EXPECT_EQ(line->intersectWith(line.get(), static_cast<AcDb::Intersect>(4), points), Acad::eInvalidInput);
  EXPECT_EQ(line->intersectWith(line.get(), static_cast<AcDb::Intersect>(-1), AcGePlane::kXYPlane, points),
            Acad::eInvalidInput);
  EXPECT_TRUE(points.isEmpty());

  // A resident operand must be open.
  AcDbDatabase db(true, true);
  // The database takes this entity over, so the test never deletes it. It runs from (0,1) to (1,0)
  // and ends on the other line's end point, which is the single intersection expected below.
  AcDbEntity* resident = Line(0, 1, 1, 0);
  AppendClosed(db, resident);
  EXPECT_THROW(line->intersectWith(resident, AcDb::kOnBothOperands, points), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
  AcDbEntity* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, resident->objectId(), AcDb::kForRead), Acad::eOk);
  // Only the resident operand needs opening; the line was never added to a database and is used
  // directly. The exact match on one point also shows that the call that threw left nothing in the
  // array.
  EXPECT_EQ(line->intersectWith(open, AcDb::kExtendBoth, points), Acad::eOk);
  EXPECT_THAT(Sorted(points), ElementsAre("1,0,0"));
  open->close();
}

// ---- Sub-entities ----

class HostEntitySubents : public testing::Test {
 public:
  void SetUp() override {
    kvs::testing::host::checkHeapBlocksAtEnd();
    m_db = new AcDbDatabase(true, true);
  }
  void TearDown() override { delete m_db; }

  // The entity appended to model space and opened for read; the caller closes it.
  AcDbEntity* Resident(AcDbEntity* entity) {
    const AcDbObjectId id = AppendClosed(*m_db, entity);
    AcDbEntity* open = nullptr;
    // ASSERT macros cannot be used in a function that returns a value, so a failed open is
    // recorded here and the null pointer still goes back to the caller.
    EXPECT_EQ(acdbOpenObject(open, id, AcDb::kForRead), Acad::eOk);
    return open;
  }

  AcDbDatabase* m_db = nullptr;
};

// The piece's class and geometry.
std::string Describe(const AcDbEntity* piece) {
  if (!piece) return "null";
  if (const AcDbLine* l = AcDbLine::cast(piece)) return "line " + Text(l->startPoint()) + " " + Text(l->endPoint());
  if (const AcDbArc* a = AcDbArc::cast(piece))
    return "arc " + Text(a->center()) + " r" + Text(a->radius()) + " " + Text(a->startAngle()) + ".." + Text(a->endAngle());
  if (const AcDbCircle* c = AcDbCircle::cast(piece)) return "circle " + Text(c->center()) + " r" + Text(c->radius());
  return "other";
}

TEST_F(HostEntitySubents, EdgePathsMarkersAndPieces) {
  // Lines, arcs and circles have one edge, so whatever marker is passed (0, 7 or -3 here) leads to
  // index 1. On a polyline the marker is the segment number counted from 1 and equals the index.
  // The zero-length segment still has a path, but no piece. The bulged segment's piece is an arc
  // about (10,5) from -pi/2 to pi/2. In rows that expect a refusal, index and piece are not read.
  const struct {
    const char* name;
    Make make;
    Adesk::GsMarker marker;
    Acad::ErrorStatus status;
    Adesk::IntPtr index;  // of the path given
    std::string piece;
  } cases[] = {
      {"line, any marker", [] { return Line(0, 0, 2, 2); }, 0, Acad::eOk, 1, "line 0,0,0 2,2,0"},
      {"arc", [] { return Arc(1, 1, 2, 0, kPi / 2); }, 7, Acad::eOk, 1, "arc 1,1,0 r2 0..1.570796"},
      {"circle", [] { return Circle(1, 1, 2); }, -3, Acad::eOk, 1, "circle 1,1,0 r2"},
      {"polyline segment 0", Hook, 1, Acad::eOk, 1, "line 0,0,0 10,0,0"},
      {"polyline segment 1 (bulged)", Hook, 2, Acad::eOk, 2, "arc 10,5,0 r5 -1.570796..1.570796"},
      {"polyline segment 2 (zero length)", Hook, 3, Acad::eOk, 3, "null"},
      {"polyline marker 0", Hook, 0, Acad::eInvalidInput, 0, ""},
      {"polyline marker past the segments", Hook, 4, Acad::eInvalidInput, 0, ""},
      {"ellipse", Ellipse, 1, Acad::eNotApplicable, 0, ""},
      {"entity of no geometry", [] { return new PlainEntity; }, 1, Acad::eNotApplicable, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbEntity* made = c.make();
    // Set before the entity is appended, so that the piece can later be checked for the same
    // colour.
    made->setColorIndex(3);
    AcDbEntity* entity = Resident(made);
    // Both outputs start with values a refusal must overwrite: a count of -1 and a pointer that is
    // not null and is never meant to be dereferenced.
    int count = -1;
    AcDbFullSubentPath* paths = reinterpret_cast<AcDbFullSubentPath*>(1);
    EXPECT_EQ(entity->getSubentPathsAtGsMarker(AcDb::kEdgeSubentType, c.marker, AcGePoint3d::kOrigin,
                                               AcGeMatrix3d::kIdentity, count, paths),
              c.status);
    if (c.status != Acad::eOk) {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(paths, nullptr);
      AcArray<Adesk::GsMarker> markers;
      // Edge 1 exists on the hook whatever marker was refused above, so the reverse lookup
      // succeeds there. Classes without edges answer eNotApplicable in both directions.
      EXPECT_EQ(entity->getGsMarkersAtSubentPath(AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, 1),
                                                 markers),
                c.status == Acad::eNotApplicable ? Acad::eNotApplicable : Acad::eOk);
      // The hook is left out because edge 1 would give it a real piece, which would then have to
      // be deleted.
      if (c.status == Acad::eNotApplicable) {
        EXPECT_EQ(entity->subentPtr(AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, 1)), nullptr);
      }
      entity->close();
      continue;
    }
    ASSERT_EQ(count, 1);
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths[0], AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, c.index));

    AcArray<Adesk::GsMarker> markers;
    EXPECT_EQ(entity->getGsMarkersAtSubentPath(paths[0], markers), Acad::eOk);
    // The way back yields the edge's own index, not the marker first passed in: the arc was asked
    // with 7 and answers 1.
    EXPECT_THAT(markers.items(), ElementsAre(c.index));

    AcDbEntity* piece = entity->subentPtr(paths[0]);
    EXPECT_EQ(Describe(piece), c.piece);
    // The piece is a separate object outside any database, so it is deleted here while the entity
    // itself is only closed. The zero-length segment gives null and skips this block.
    if (piece) {
      EXPECT_TRUE(piece->objectId().isNull()) << "not resident";
      EXPECT_EQ(piece->colorIndex(), 3) << "the entity's properties";
      EXPECT_NE(piece, entity);
      delete piece;
    }
    delete[] paths;
    entity->close();
  }
}

// Vertex requests are refused from marker to path, from path to marker and for the piece, on a
// single-edge class and on a polyline alike. Edge indices start at 1, so 0 gives no piece, and 9
// lies beyond the edges of both entities.
TEST_F(HostEntitySubents, OnlyEdgesAreSubentities) {
  AcDbEntity* line = Resident(Line(0, 0, 1, 0));
  AcDbEntity* hook = Resident(Hook());
  for (AcDbEntity* entity : {line, hook}) {
    int count = -1;
    AcDbFullSubentPath* paths = nullptr;
    EXPECT_EQ(entity->getSubentPathsAtGsMarker(AcDb::kVertexSubentType, 1, AcGePoint3d::kOrigin,
                                               AcGeMatrix3d::kIdentity, count, paths),
              Acad::eWrongSubentityType);
    EXPECT_EQ(count, 0);
    AcArray<Adesk::GsMarker> markers;
    const AcDbFullSubentPath vertex(entity->objectId(), AcDb::kVertexSubentType, 1);
    EXPECT_EQ(entity->getGsMarkersAtSubentPath(vertex, markers), Acad::eWrongSubentityType);
    EXPECT_EQ(entity->getGsMarkersAtSubentPath(AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, 9),
                                               markers),
              Acad::eInvalidInput);
    EXPECT_TRUE(markers.isEmpty());
    EXPECT_EQ(entity->subentPtr(vertex), nullptr);
    EXPECT_EQ(entity->subentPtr(AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, 0)), nullptr);
    entity->close();
  }
}

// The entities are created before any fault is armed, so the refused allocation falls in the call
// under test and not in the setup. A failed path request must leave count at 0 and the pointer
// null, so there is nothing to free.
TEST_F(HostEntitySubents, RefusedHostHeapGivesNoPathsAndNoPiece) {
  AcDbEntity* line = Resident(Line(0, 0, 1, 0));
  AcDbEntity* hook = Resident(Hook());
  int count = -1;
  AcDbFullSubentPath* paths = nullptr;
  kvs::testing::faults().failNth("host.heap", 1);
  EXPECT_EQ(line->getSubentPathsAtGsMarker(AcDb::kEdgeSubentType, 1, AcGePoint3d::kOrigin, AcGeMatrix3d::kIdentity,
                                           count, paths),
            Acad::eOutOfMemory);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(paths, nullptr);
  for (AcDbEntity* entity : {line, hook}) {
    // On the hook, index 1 asks for a straight piece and index 2 for an arc, which covers both
    // kinds of piece. The fault is armed again before each call, since it targets one allocation.
    for (Adesk::IntPtr index : {1, 2}) {
      kvs::testing::faults().failNth("host.heap", 1);
      EXPECT_EQ(entity->subentPtr(AcDbFullSubentPath(entity->objectId(), AcDb::kEdgeSubentType, index)), nullptr);
    }
    entity->close();
  }
  // Removes a fault that no allocation has used up, so that it cannot strike in TearDown or a
  // later test.
  kvs::testing::faults().clear();
}

}  // namespace KVS_UNITY_ID
}  // namespace
