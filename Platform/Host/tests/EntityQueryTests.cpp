// Snap points, grip points and explode of the entity classes that answer them, and the classes that do
// not.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// Prints a point so that results can be compared as text. Rounding to nine decimals removes
// trigonometric noise, and adding 0.0 turns a negative zero into a plain one: -1e-12 rounds to -0
// and prints as "0". The stream's default six significant digits then shorten 0.7071067811865 to
// "0.707107", the form the expected lists use.
std::string Text(const AcGePoint3d& p) {
  std::ostringstream out;
  out << std::round(p.x * 1e9) / 1e9 + 0.0 << "," << std::round(p.y * 1e9) / 1e9 + 0.0 << ","
      << std::round(p.z * 1e9) / 1e9 + 0.0;
  return out.str();
}

Strings Texts(const AcGePoint3dArray& points) {
  Strings texts;
  for (int i = 0; i < points.length(); ++i) texts.push_back(Text(points[i]));
  return texts;
}

// A polyline at elevation 2: (0,0) → (10,0), a half circle bulging to +x up to (10,10), → (0,10), and a
// repeated last vertex (a segment of zero length).
AcDbPolyline* Bent() {
  // A bulge is the tangent of a quarter of the arc's angle and belongs to the segment that starts
  // at its vertex. The 1.0 on the second vertex is a half circle, counter-clockwise about (10, 5)
  // with radius 5. The repeated vertex makes a fourth segment that snapping still counts and
  // exploding drops. The caller owns the result.
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(10, 0), 1.0);
  polyline->addVertexAt(2, AcGePoint2d(10, 10));
  polyline->addVertexAt(3, AcGePoint2d(0, 10));
  polyline->addVertexAt(4, AcGePoint2d(0, 10));
  polyline->setElevation(2);
  return polyline;
}

// A closed polyline of one clockwise half circle from (0,0) to (10,0) through (5,5) and back.
AcDbPolyline* Clockwise() {
  // The negative bulge turns the arc clockwise about (5, 0). The closing segment starts at the
  // second vertex, which has no bulge, so it runs straight back.
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0), -1.0);
  polyline->addVertexAt(1, AcGePoint2d(10, 0));
  polyline->setClosed(true);
  return polyline;
}

// Position and alignment point differ, so a test can tell which one was answered: the insertion
// snap gives the alignment point alone, the grips give both.
AcDbText* AlignedText() {
  auto* text = new AcDbText(AcGePoint3d(1, 2, 0), u"abc");
  text->setHorizontalMode(AcDb::kTextCenter);
  text->setAlignmentPoint(AcGePoint3d(3, 2, 0));
  return text;
}

// The factories return new entities that are in no database, so whoever calls them must delete
// them.
AcDbArc* QuarterArc() { return new AcDbArc(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1, 0, std::numbers::pi / 2); }
AcDbCircle* Circle() { return new AcDbCircle(AcGePoint3d(5, 5, 0), AcGeVector3d::kZAxis, 2); }
AcDbLine* Line() { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); }

TEST(EntityQueries, SnapPointsByClassAndMode) {
  // One row per question. The entity is given as a function, so each row gets a fresh one. Marker
  // 0 means the whole entity; for a polyline, marker n picks the nth segment, counted from 1. The
  // pick point feeds the near mode and the last point the perpendicular mode.
  struct Case {
    const char* name;
    std::function<AcDbEntity*()> make;
    AcDb::OsnapMode mode;
    Adesk::IntPtr marker;
    AcGePoint3d pick, last;
    Strings points;
  };
  // The origin, passed for points that the row's mode does not use.
  const AcGePoint3d o;
  // Near stays on the curve while perpendicular may leave it: (12, 3) is clamped to x = 10, but
  // the foot of (20, 3) stays at x = 20. The arc's pick (-1, -0.1) lies outside its sweep; its
  // squared distance is 2.21 to the end (0, 1) and 4.01 to the start, so the end wins. Marker 2 on
  // the bent polyline is its half circle, and its zero-length segment still has a middle.
  const Case cases[] = {
      {"line ends", Line, AcDb::kOsModeEnd, 0, o, o, {"0,0,0", "10,0,0"}},
      {"line middle", Line, AcDb::kOsModeMid, 0, o, o, {"5,0,0"}},
      {"line near, clamped to the segment", Line, AcDb::kOsModeNear, 0, {12, 3, 0}, o, {"10,0,0"}},
      {"line perpendicular, on the line beyond the end", Line, AcDb::kOsModePerp, 0, o, {20, 3, 0}, {"20,0,0"}},
      {"line: a mode it has no points for", Line, AcDb::kOsModeTan, 0, o, o, {}},
      {"circle centre", Circle, AcDb::kOsModeCen, 0, o, o, {"5,5,0"}},
      {"circle quadrants", Circle, AcDb::kOsModeQuad, 0, o, o, {"7,5,0", "5,7,0", "3,5,0", "5,3,0"}},
      {"circle near", Circle, AcDb::kOsModeNear, 0, {5, 10, 4}, o, {"5,7,0"}},
      {"arc ends", QuarterArc, AcDb::kOsModeEnd, 0, o, o, {"1,0,0", "0,1,0"}},
      {"arc middle", QuarterArc, AcDb::kOsModeMid, 0, o, o, {"0.707107,0.707107,0"}},
      {"arc quadrants on the arc only", QuarterArc, AcDb::kOsModeQuad, 0, o, o, {"1,0,0", "0,1,0"}},
      {"arc near, off the arc: the nearer end", QuarterArc, AcDb::kOsModeNear, 0, {-1, -0.1, 0}, o, {"0,1,0"}},
      {"polyline vertices", Bent, AcDb::kOsModeEnd, 0, o, o, {"0,0,2", "10,0,2", "10,10,2", "0,10,2", "0,10,2"}},
      {"polyline: the marked segment's ends", Bent, AcDb::kOsModeEnd, 2, o, o, {"10,0,2", "10,10,2"}},
      {"polyline middles, the arc's on the arc", Bent, AcDb::kOsModeMid, 0, o, o,
       {"5,0,2", "15,5,2", "5,10,2", "0,10,2"}},
      {"polyline: the marked segment's middle", Bent, AcDb::kOsModeMid, 3, o, o, {"5,10,2"}},
      {"polyline centres of curved segments", Bent, AcDb::kOsModeCen, 0, o, o, {"10,5,2"}},
      {"polyline near: the nearest over all segments", Bent, AcDb::kOsModeNear, 0, {16, 5, 0}, o, {"15,5,2"}},
      {"polyline near on a straight segment", Bent, AcDb::kOsModeNear, 0, {3, -1, 2}, o, {"3,0,2"}},
      {"clockwise bulge bulges to the left", Clockwise, AcDb::kOsModeMid, 0, o, o, {"5,5,0", "5,0,0"}},
      {"text insertion: the alignment point", AlignedText, AcDb::kOsModeIns, 0, o, o, {"3,2,0"}},
      {"text: a mode it has no points for", AlignedText, AcDb::kOsModeEnd, 0, o, o, {}},
      {"block reference insertion", [] { return new AcDbBlockReference(AcGePoint3d(4, 5, 6), AcDbObjectId()); },
       AcDb::kOsModeIns, 0, o, o, {"4,5,6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(c.make());
    AcGePoint3dArray points;
    points.append(AcGePoint3d(-1, -1, -1));  // snap points are appended
    AcGeIntArray geomIds;
    // A mode the class has no points for is still a success with nothing added; the rows with an
    // empty list check that.
    EXPECT_EQ(entity->getOsnapPoints(c.mode, c.marker, c.pick, c.last, AcGeMatrix3d::kIdentity, points, geomIds),
              Acad::eOk);
    // The expected list opens with the point put in beforehand, so a class that cleared the array
    // would fail here.
    Strings expected = {"-1,-1,-1"};
    expected.insert(expected.end(), c.points.begin(), c.points.end());
    EXPECT_EQ(Texts(points), expected);
  }
  // A class that answers no snap points at all reports eNotApplicable, unlike a known class asked
  // for an unsuitable mode.
  PlainEntity plain;
  AcGePoint3dArray points;
  AcGeIntArray geomIds;
  EXPECT_EQ(plain.getOsnapPoints(AcDb::kOsModeEnd, 0, {}, {}, AcGeMatrix3d::kIdentity, points, geomIds),
            Acad::eNotApplicable);
}

TEST(EntityQueries, GripPointsByClass) {
  // Here the status is part of the row, because classes without grips answer eNotApplicable and
  // must leave the array empty.
  struct Case {
    const char* name;
    std::function<AcDbEntity*()> make;
    Acad::ErrorStatus status;
    Strings points;
  };
  // The order of the points is part of what is checked. The closed polyline answers its two
  // vertices without repeating the first for the closing segment.
  const Case cases[] = {
      {"line: start, middle, end", Line, Acad::eOk, {"0,0,0", "5,0,0", "10,0,0"}},
      {"circle: centre and quadrants", Circle, Acad::eOk, {"5,5,0", "7,5,0", "5,7,0", "3,5,0", "5,3,0"}},
      {"arc: start, middle, end, centre", QuarterArc, Acad::eOk,
       {"1,0,0", "0.707107,0.707107,0", "0,1,0", "0,0,0"}},
      {"polyline: its vertices", Clockwise, Acad::eOk, {"0,0,0", "10,0,0"}},
      {"text: position and alignment point", AlignedText, Acad::eOk, {"1,2,0", "3,2,0"}},
      {"left-aligned text: its position", [] { return new AcDbText(AcGePoint3d(1, 2, 0), u"a"); }, Acad::eOk,
       {"1,2,0"}},
      {"block reference: its position", [] { return new AcDbBlockReference(AcGePoint3d(4, 5, 6), AcDbObjectId()); },
       Acad::eOk, {"4,5,6"}},
      {"an entity without grips", [] { return new PlainEntity; }, Acad::eNotApplicable, {}},
      {"a spline has none yet", [] { return new AcDbSpline; }, Acad::eNotApplicable, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(c.make());
    AcGePoint3dArray points;
    AcDbIntArray modes, ids;
    EXPECT_EQ(entity->getGripPoints(points, modes, ids), c.status);
    EXPECT_EQ(Texts(points), c.points);
    // Lengths cannot be negative, so a sum of 0 means both arrays stayed empty.
    EXPECT_EQ(modes.length() + ids.length(), 0);
  }
}

// The pieces of an explode as "Class start end" (lines) or "Class centre radius start end" (arcs).
Strings Pieces(const AcDbVoidPtrArray& pieces) {
  Strings texts;
  for (int i = 0; i < pieces.length(); ++i) {
    // The array holds untyped pointers, so each entry must be a real entity pointer; a null entry
    // would fail in the class name branch.
    auto* entity = static_cast<AcDbEntity*>(pieces[i]);
    std::ostringstream out;
    if (const AcDbLine* line = AcDbLine::cast(entity)) {
      out << "line " << Text(line->startPoint()) << " " << Text(line->endPoint());
    } else if (const AcDbArc* arc = AcDbArc::cast(entity)) {
      // The end points are worked out from centre, angles and radius in the xy plane, which suits
      // arcs whose normal is the z axis. Arcs run counter-clockwise from start to end, so the
      // order printed also shows which way round the arc goes.
      out << "arc " << Text(arc->center()) << " " << arc->radius() << " " << Text(arc->center() + AcGeVector3d(std::cos(arc->startAngle()), std::sin(arc->startAngle()), 0) * arc->radius())
          << " " << Text(arc->center() + AcGeVector3d(std::cos(arc->endAngle()), std::sin(arc->endAngle()), 0) * arc->radius());
    } else {
      // Any other class prints its name, so an unexpected piece is readable in the failure
      // message.
      out << kvs::testing::text(entity->isA()->name());
    }
    texts.push_back(out.str());
  }
  return texts;
}

// The exploded pieces belong to the caller. They are deleted as entities, since deleting through a
// void pointer is undefined, and the array is emptied so that the next explode can use it without
// stale pointers.
void DeletePieces(AcDbVoidPtrArray& pieces) {
  for (int i = 0; i < pieces.length(); ++i) delete static_cast<AcDbEntity*>(pieces[i]);
  pieces.removeAll();
}

TEST(EntityQueries, PolylineExplodesIntoLinesAndArcsWithItsProperties) {
  AcDbDatabase db(true, true);
  const AcDbObjectId walls =
      kvs::testing::host::AddRecord(db, &AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
  std::unique_ptr<AcDbPolyline> bent(Bent());
  // Layer, colour and thickness are set to values that new entities would not have by themselves,
  // so finding them on the pieces shows they were copied.
  bent->setLayer(walls);
  bent->setColorIndex(3);
  bent->setThickness(0.5);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(bent->explode(pieces), Acad::eOk);
  // Four segments give three pieces, because the last one has no length. The elevation shows up as
  // z = 2.
  EXPECT_EQ(Pieces(pieces), (Strings{"line 0,0,2 10,0,2", "arc 10,5,2 5 10,0,2 10,10,2", "line 10,10,2 0,10,2"}));
  for (int i = 0; i < pieces.length(); ++i) {
    auto* piece = static_cast<AcDbEntity*>(pieces[i]);
    EXPECT_EQ(piece->layerId(), walls);
    EXPECT_EQ(piece->colorIndex(), 3);
    // The pieces are not added to the database, even though the layer they refer to lives in one.
    EXPECT_TRUE(piece->objectId().isNull());
  }
  // The thickness is checked on the arc, the second piece.
  EXPECT_EQ(AcDbArc::cast(static_cast<AcDbEntity*>(pieces[1]))->thickness(), 0.5);
  DeletePieces(pieces);

  // A clockwise bulge: the arc runs counter-clockwise the other way round.
  std::unique_ptr<AcDbPolyline> clockwise(Clockwise());
  ASSERT_EQ(clockwise->explode(pieces), Acad::eOk);
  // The polyline goes from (0,0) over (5,5) to (10,0) clockwise. An arc can only run
  // counter-clockwise, so its start is (10,0) and its end (0,0).
  EXPECT_EQ(Pieces(pieces), (Strings{"arc 5,0,0 5 10,0,0 0,0,0", "line 10,0,0 0,0,0"}));
  DeletePieces(pieces);

  // Classes that do not explode leave the array as it was.
  pieces.append(nullptr);
  for (AcDbEntity* entity : std::initializer_list<AcDbEntity*>{
           Line(), Circle(), QuarterArc(), AlignedText(), new AcDbWipeout, new AcDbHatch,
           new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0))}) {
    SCOPED_TRACE(kvs::testing::text(entity->isA()->name()));
    EXPECT_EQ(entity->explode(pieces), Acad::eNotApplicable);
    EXPECT_EQ(pieces.length(), 1);
    delete entity;
  }
}

// The heavy polylines explode as they draw: segments through the drawn vertices (a 2D polyline's in its
// plane at its elevation, with its thickness), closed back to the first, repeated points giving nothing.
TEST(EntityQueries, HeavyPolylinesExplodeAsTheyDraw) {
  AcDbDatabase db(true, true);
  const AcDbObjectId walls =
      kvs::testing::host::AddRecord(db, &AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
  // One bulge per vertex: the first segment is straight and the second a half circle, the same
  // shape as the first two segments of Bent.
  const std::vector<double> bulges = {0.0, 1.0};
  AcDb2dPolyline flat(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0), AcGePoint3d(10, 10, 0)}, 2.0,
                      false, 0.0, 0.0, &bulges);
  // Were this vertex drawn, the pieces would include a line from (10, 10) out to (50, 50).
  auto* frame = new AcDb2dVertex(AcGePoint3d(50, 50, 0));
  frame->setVertexType(AcDb::k2dSplineCtlVertex);  // a spline's frame is not drawn
  ASSERT_EQ(flat.appendVertex(frame), Acad::eOk);
  flat.setThickness(0.5);
  flat.setLayer(walls);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(flat.explode(pieces), Acad::eOk);
  EXPECT_EQ(Pieces(pieces), (Strings{"line 0,0,2 10,0,2", "arc 10,5,2 5 10,0,2 10,10,2"}));
  // The layer must reach the arc as well as the line.
  for (int i = 0; i < pieces.length(); ++i) EXPECT_EQ(static_cast<AcDbEntity*>(pieces[i])->layerId(), walls);
  EXPECT_EQ(AcDbArc::cast(static_cast<AcDbEntity*>(pieces[1]))->thickness(), 0.5);
  DeletePieces(pieces);

  // The repeated first point gives no piece, and the closed flag adds the line from (4, 0, 0) back
  // to the start.
  AcDb3dPolyline space(AcDb::k3dSimplePoly,
                       {AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3), AcGePoint3d(4, 0, 0)}, true);
  // Appended last, so it also tests the closing line, which must leave from the last drawn vertex
  // and not from this control point.
  auto* control = new AcDb3dPolylineVertex(AcGePoint3d(9, 9, 9));
  control->setVertexType(AcDb::k3dControlVertex);
  ASSERT_EQ(space.appendVertex(control), Acad::eOk);
  space.setColorIndex(4);
  ASSERT_EQ(space.explode(pieces), Acad::eOk);
  EXPECT_EQ(Pieces(pieces), (Strings{"line 0,0,0 1,2,3", "line 1,2,3 4,0,0", "line 4,0,0 0,0,0"}));
  EXPECT_EQ(static_cast<AcDbEntity*>(pieces[0])->colorIndex(), 4);
  DeletePieces(pieces);
}

class BlockExplode : public testing::Test {
 protected:
  // Builds a block of a line, an erased circle and an arc. The erased circle sits between the live
  // entities, so an explode has to step over it and go on. Append closes what it adds, which lets
  // the circle be opened for write here.
  void SetUp() override {
    m_block = kvs::testing::host::AddRecord(m_db, &AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, u"B");
    m_line = Append(Line());
    m_circle = Append(Circle());
    AcDbObject* circle = nullptr;
    ASSERT_EQ(acdbOpenObject(circle, m_circle, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(circle->erase(), Acad::eOk);
    circle->close();
    m_arc = Append(QuarterArc());
  }
  // Adds an entity to the block and closes both, so that the next append can open the block for
  // write and a test can open the entity by id.
  AcDbObjectId Append(AcDbEntity* entity) {
    AcDbBlockTableRecord* block = nullptr;
    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, m_block, AcDb::kForWrite), Acad::eOk);
    block = AcDbBlockTableRecord::cast(opened);
    AcDbObjectId id;
    EXPECT_EQ(block->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    block->close();
    return id;
  }

  AcDbDatabase m_db{true, true};
  AcDbObjectId m_block, m_line, m_circle, m_arc;
};

TEST_F(BlockExplode, CopiesOfTheLiveEntitiesMovedByTheBlockTransform) {
  // The reference is itself in no database; the block id is enough to reach the entities.
  AcDbBlockReference reference(AcGePoint3d(10, 20, 0), m_block);
  EXPECT_EQ(reference.blockTransform(), AcGeMatrix3d::translation(AcGeVector3d(10, 20, 0)));
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(reference.explode(pieces), Acad::eOk);
  // Each point is moved by (10, 20): the line starts at (10, 20) and the arc's start (1, 0)
  // becomes (11, 20). There is no piece for the erased circle.
  EXPECT_EQ(Pieces(pieces), (Strings{"line 10,20,0 20,20,0", "arc 10,20,0 1 11,20,0 10,21,0"}));
  for (int i = 0; i < pieces.length(); ++i) {
    auto* piece = static_cast<AcDbEntity*>(pieces[i]);
    // The pieces are copies, so they carry neither the id nor the owner of the block's entities.
    EXPECT_TRUE(piece->objectId().isNull());
    EXPECT_TRUE(piece->ownerId().isNull());
    EXPECT_EQ(piece->layerId(), m_db.clayer());  // the block entity's own properties
  }
  DeletePieces(pieces);
  AcDbLine* line = nullptr;  // the block's own line did not move
  ASSERT_EQ(acdbOpenObject(line, m_line, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 0, 0));
  line->close();
}

TEST_F(BlockExplode, ABlockEntityThatCannotBeReadAnswersItsStatusWithNothingAppended) {
  AcDbBlockReference reference(AcGePoint3d(10, 20, 0), m_block);
  AcDbObject* arc = nullptr;
  // Holding the arc open for write keeps the explode from opening it for read. The line comes
  // before it in the block and can be read, so the empty array below shows that no partial result
  // is handed out.
  ASSERT_EQ(acdbOpenObject(arc, m_arc, AcDb::kForWrite), Acad::eOk);
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(reference.explode(pieces), Acad::eWasOpenForWrite);
  EXPECT_EQ(pieces.length(), 0);
  // Closed before the test ends, since the fixture's database goes away after it.
  arc->close();
  EXPECT_EQ(AcDbBlockReference().explode(pieces), Acad::eInvalidInput);  // no block
}

}  // namespace KVS_UNITY_ID
}  // namespace
