// Host dimensions: the eight classes' measurement and block, the block following changes, explode,
// transform and extents, the data hook for subclasses, and filing.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/GiRecorder.h>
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

constexpr double kPi = std::numbers::pi;

// The order of the two ends carries no meaning, as HasLine accepts a segment in either direction.
struct Segment {
  AcGePoint3d start, end;
};

// What a dimension's block holds.
struct BlockContents {
  // Stays empty when the contents come from Explode, which has no block to name.
  std::u16string name;
  std::vector<Segment> lines;
  std::vector<double> arcRadii;
  std::vector<double> arrowLengths;  // tip to the middle of the base, per solid
  std::vector<std::u16string> texts;
  std::vector<double> textHeights;
  // Counts the entities of all classes, also those that fill none of the lists above, so an
  // unexpected piece shows up here even when the lists look right.
  int count = 0;
};

// The tolerance absorbs rounding from rotations and slanted lines, where exact comparison of
// doubles would fail.
bool NearPoint(const AcGePoint3d& a, const AcGePoint3d& b) { return (a - b).length() < 1e-9; }

// Reads the entities of one entity set (a block's, or an explode's).
void Collect(AcDbEntity& entity, BlockContents& out) {
  // Counted before the casts, so an entity that matches no branch below still counts.
  ++out.count;
  if (auto* line = AcDbLine::cast(&entity)) {
    out.lines.push_back({line->startPoint(), line->endPoint()});
  } else if (auto* arc = AcDbArc::cast(&entity)) {
    out.arcRadii.push_back(arc->radius());
  } else if (auto* solid = AcDbSolid::cast(&entity)) {
    // An arrowhead's point 0 is its tip, and points 1 and 2 are the corners of its base. Left plus
    // half of (right - left) is the middle of the base, so the length is measured along the
    // arrow's axis and not along a slanted side.
    AcGePoint3d tip, left, right;
    solid->getPointAt(0, tip);
    solid->getPointAt(1, left);
    solid->getPointAt(2, right);
    out.arrowLengths.push_back((left + (right - left) * 0.5 - tip).length());
  } else if (auto* text = AcDbMText::cast(&entity)) {
    out.texts.push_back(text->kvsContents());
    out.textHeights.push_back(text->textHeight());
  }
}

// Opens the block and each of its entities for read and closes them again before returning. The
// checks are EXPECT and not ASSERT because ASSERT leaves the function without a value, which only
// a void function allows; hence the separate null test that returns empty contents.
BlockContents ReadBlock(const AcDbObjectId& blockId) {
  BlockContents out;
  AcDbBlockTableRecord* block = nullptr;
  EXPECT_EQ(acdbOpenObject(block, blockId, AcDb::kForRead), Acad::eOk);
  if (!block) return out;
  const ACHAR* name = nullptr;
  block->getName(name);
  // Copied while the block is still open, so the result does not depend on the record after close.
  out.name = name;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  EXPECT_EQ(block->newIterator(iterator), Acad::eOk);
  for (; iterator && !iterator->done(); iterator->step()) {
    AcDbEntity* entity = nullptr;
    // An entity that cannot be opened is skipped, which the callers see as a count that is too
    // low.
    if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
    Collect(*entity, out);
    entity->close();
  }
  delete iterator;
  block->close();
  return out;
}

// Explodes the dimension and reads the pieces into the same structure as ReadBlock, so a test can
// compare the two directly. The pieces belong to the caller, and each one is deleted as soon as it
// has been read.
BlockContents Explode(const AcDbDimension& dimension) {
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(dimension.explode(pieces), Acad::eOk);
  BlockContents out;
  for (int i = 0; i < pieces.length(); ++i) {
    auto* entity = static_cast<AcDbEntity*>(pieces[i]);
    // A piece with a valid id would belong to a database, and the delete below would then be
    // wrong.
    EXPECT_FALSE(entity->objectId().isValid());
    Collect(*entity, out);
    delete entity;
  }
  return out;
}

// Both directions are tried because a test states where a line runs, not which end the block
// builder wrote first.
bool HasLine(const BlockContents& contents, const AcGePoint3d& start, const AcGePoint3d& end) {
  for (const Segment& line : contents.lines)
    if ((NearPoint(line.start, start) && NearPoint(line.end, end)) || (NearPoint(line.start, end) && NearPoint(line.end, start)))
      return true;
  return false;
}

std::u16string ScratchPath(const char* name) {
  // The path is widened one char at a time, which keeps ASCII text as it is.
  const std::string path = (kvs::testing::scratch() / name).string();
  return std::u16string(path.begin(), path.end());
}

// Text for failure messages: the lines with their x and y, and just the number of arcs, solids and
// texts.
std::string Show(const BlockContents& contents) {
  std::ostringstream out;
  for (const Segment& line : contents.lines)
    out << "line (" << line.start.x << "," << line.start.y << ")-(" << line.end.x << "," << line.end.y << ") ";
  out << contents.arcRadii.size() << " arcs " << contents.arrowLengths.size() << " solids " << contents.texts.size()
      << " texts";
  return out.str();
}

// Every value a dimension answers, as one line: class, measurement, common data, the class's points.
std::string Describe(AcDbDimension& d) {
  std::ostringstream out;
  // Twelve significant digits are enough to reveal a lost or swapped value, while noise in the
  // last bits of a double does not make two descriptions differ.
  out.precision(12);
  const auto p = [&](const char* name, const AcGePoint3d& point) {
    out << name << "(" << point.x << "," << point.y << "," << point.z << ") ";
  };
  out << kvs::testing::text(d.isA()->name()) << " ";
  // The start value -1 stays in the line if measurement fails, and no valid length or angle in
  // these tests looks like it.
  double value = -1;
  d.measurement(value);
  out << "m=" << value << " ";
  p("text", d.textPosition());
  // The returned string is owned by the caller and is freed below with acutDelString. A null
  // answer is shown as empty text.
  ACHAR* text = d.dimensionText();
  out << "default=" << d.isUsingDefaultTextPosition() << " text=" << kvs::testing::text(text ? text : u"") << " ";
  acutDelString(text);
  out << "n=(" << d.normal().x << "," << d.normal().y << "," << d.normal().z << ") elev=" << d.elevation()
      << " rot=" << d.textRotation() << "," << d.horizontalRotation() << " flags=" << d.isConstraintDynamic()
      << d.arrowFirstIsFlipped() << d.arrowSecondIsFlipped() << " scale=" << d.dimscale() << " ";
  p("blockAt", d.dimBlockPosition());
  // The branches use the host's class cast, so a subclass such as HookedDimension is described as
  // the rotated dimension it derives from. A class that matches no branch gets the common data
  // alone.
  if (auto* r = AcDbRotatedDimension::cast(&d)) {
    // The comma operator runs the calls from left to right, which keeps the order of the points in
    // the line fixed.
    p("x1", r->xLine1Point()), p("x2", r->xLine2Point()), p("dl", r->dimLinePoint());
    out << "r=" << r->rotation() << " o=" << r->oblique();
  } else if (auto* a = AcDbAlignedDimension::cast(&d)) {
    p("x1", a->xLine1Point()), p("x2", a->xLine2Point()), p("dl", a->dimLinePoint());
    out << "o=" << a->oblique();
  } else if (auto* r = AcDbRadialDimension::cast(&d)) {
    p("c", r->center()), p("chord", r->chordPoint());
    out << "leader=" << r->leaderLength() << " ext=" << r->extArcStartAngle() << "," << r->extArcEndAngle();
  } else if (auto* r = AcDbDiametricDimension::cast(&d)) {
    p("chord", r->chordPoint()), p("far", r->farChordPoint());
    out << "leader=" << r->leaderLength() << " ext=" << r->extArcStartAngle() << "," << r->extArcEndAngle();
  } else if (auto* r = AcDb3PointAngularDimension::cast(&d)) {
    p("c", r->centerPoint()), p("x1", r->xLine1Point()), p("x2", r->xLine2Point()), p("arc", r->arcPoint());
  } else if (auto* r = AcDb2LineAngularDimension::cast(&d)) {
    p("s1", r->xLine1Start()), p("e1", r->xLine1End()), p("s2", r->xLine2Start()), p("e2", r->xLine2End());
    p("arc", r->arcPoint());
  } else if (auto* r = AcDbOrdinateDimension::cast(&d)) {
    p("o", r->origin()), p("def", r->definingPoint()), p("leader", r->leaderEndPoint());
    out << "x=" << r->isUsingXAxis();
  } else if (auto* r = AcDbArcDimension::cast(&d)) {
    p("x1", r->xLine1Point()), p("x2", r->xLine2Point()), p("arc", r->arcPoint()), p("c", r->centerPoint());
    out << "symbol=" << r->arcSymbolType();
  }
  return out.str();
}

// Makes a dimension outside any database. The caller owns it until AppendClosed or AppendOpen
// hands it to one, or wraps it in a unique_ptr. Rotation and oblique are in radians.
AcDbRotatedDimension* Rotated(AcGePoint3d x1, AcGePoint3d x2, AcGePoint3d line, double rotation, double oblique = 0) {
  auto* d = new AcDbRotatedDimension;
  d->setXLine1Point(x1);
  d->setXLine2Point(x2);
  d->setDimLinePoint(line);
  d->setRotation(rotation);
  d->setOblique(oblique);
  return d;
}

AcDbOrdinateDimension* Ordinate(bool xAxis) {
  auto* d = new AcDbOrdinateDimension;
  // With the origin at zero, the defining point (7, 3) measures 7 on the X axis and 3 on the Y
  // axis, so the two forms cannot be mistaken for each other.
  d->setOrigin({0, 0, 0});
  d->setDefiningPoint({7, 3, 0});
  d->setLeaderEndPoint({7, 10, 0});
  if (xAxis)
    d->useXAxis();
  else
    d->useYAxis();
  return d;
}

// One dimension of each class with its defining points, as the tables below use them.
struct ClassRow {
  const char* name;
  // A factory and not an object, because a dimension passes to the database it is added to and
  // every test needs a fresh one.
  std::function<AcDbDimension*()> make;
  // A length in drawing units, or an angle in radians for the angular classes, although their text
  // shows degrees.
  double measurement;
  // The pieces expected in the block, by kind. The single text is checked on its own.
  std::size_t lines, arcs, solids;
  const char16_t* text;
};

// The order of the rows matters: the DXF test appends them to an empty drawing in this order and
// then looks for blocks by number, so the fifth row, radial, is "*D5" and the twelfth, arc length,
// is "*D12". It also picks the second row by index. Put new rows at the end, or adjust that test.
std::vector<ClassRow> ClassRows() {
  return {
      {"rotated", [] { return Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0); }, 10.0, 3, 0, 2, u"10.00"},
      {"rotated vertical", [] { return Rotated({0, 0, 0}, {10, 5, 0}, {20, 0, 0}, kPi / 2); }, 5.0, 3, 0, 2, u"5.00"},
      {"rotated oblique", [] { return Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0, kPi / 3); }, 10.0, 3, 0, 2,
       u"10.00"},
      {"aligned",
       [] {
         auto* d = new AcDbAlignedDimension;
         d->setXLine1Point({0, 0, 0});
         d->setXLine2Point({3, 4, 0});
         d->setDimLinePoint({-4, 3, 0});
         return d;
       },
       5.0, 3, 0, 2, u"5.00"},
      {"radial",
       [] {
         auto* d = new AcDbRadialDimension;
         d->setCenter({0, 0, 0});
         d->setChordPoint({3, 4, 0});
         return d;
       },
       5.0, 1, 0, 1, u"5.00"},
      {"diametric",
       [] {
         auto* d = new AcDbDiametricDimension;
         d->setChordPoint({3, 4, 0});
         // The chord points lie opposite each other, 5 units either side of the origin, which
         // gives the diameter 10.
         d->setFarChordPoint({-3, -4, 0});
         return d;
       },
       10.0, 1, 0, 2, u"10.00"},
      {"three-point angular",
       [] {
         auto* d = new AcDb3PointAngularDimension;
         d->setCenterPoint({0, 0, 0});
         d->setXLine1Point({10, 0, 0});
         d->setXLine2Point({0, 10, 0});
         // The arc point selects which of the two angles between the legs is measured. (7, 7) lies
         // inside the quarter from (10, 0) to (0, 10), so the answer is 90 degrees.
         d->setArcPoint({7, 7, 0});
         return d;
       },
       kPi / 2, 2, 1, 2, u"90\u00B0"},
      {"three-point angular, the far side",
       [] {
         auto* d = new AcDb3PointAngularDimension;
         d->setCenterPoint({0, 0, 0});
         d->setXLine1Point({10, 0, 0});
         d->setXLine2Point({0, 10, 0});
         // The same legs with the arc point on the other side: the measured angle is the rest of
         // the circle, 360 - 90 = 270 degrees, or 3 * pi / 2.
         d->setArcPoint({-7, -7, 0});
         return d;
       },
       3 * kPi / 2, 2, 1, 2, u"270\u00B0"},
      {"two-line angular",
       [] {
         auto* d = new AcDb2LineAngularDimension;
         // The lines start at 2 and not at the origin, so the corner of the angle has to be found
         // by extending them until they cross at (0, 0).
         d->setXLine1Start({2, 0, 0});
         d->setXLine1End({10, 0, 0});
         d->setXLine2Start({0, 2, 0});
         d->setXLine2End({0, 10, 0});
         d->setArcPoint({3, 3, 0});
         return d;
       },
       kPi / 2, 2, 1, 2, u"90\u00B0"},
      {"ordinate on X", [] { return Ordinate(true); }, 7.0, 1, 0, 0, u"7.00"},
      {"ordinate on Y", [] { return Ordinate(false); }, 3.0, 1, 0, 0, u"3.00"},
      {"arc length",
       [] {
         auto* d = new AcDbArcDimension;
         d->setCenterPoint({0, 0, 0});
         // The radius is 10 and the legs span a quarter circle, so the arc length is 10 * pi / 2,
         // about 15.708, which is written as "15.71".
         d->setXLine1Point({10, 0, 0});
         d->setXLine2Point({0, 10, 0});
         d->setArcPoint({8, 8, 0});
         return d;
       },
       10 * kPi / 2, 2, 1, 2, u"15.71"},
  };
}

class HostDimensions : public testing::Test {
 protected:
  void SetUp() override {
    m_db = new AcDbDatabase;
    // Made the working database because host calls that are given no database fall back on it.
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }
  void TearDown() override {
    // Cleared before the delete, so the host services are not left with a pointer to a destroyed
    // database.
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_db;
  }

  // Opens the dimension for write, runs change, closes it.
  void Change(const AcDbObjectId& id, const std::function<void(AcDbDimension&)>& change) {
    // An ASSERT inside this helper, or inside the callback, leaves just that function. A failed
    // open therefore skips the change while the calling test goes on.
    AcDbDimension* d = nullptr;
    ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForWrite), Acad::eOk);
    change(*d);
    // The close is the step that makes the dimension fill its block again, so a Read after Change
    // sees the new contents.
    d->close();
  }
  template <class Check>
  void Read(const AcDbObjectId& id, Check check) {
    AcDbDimension* d = nullptr;
    ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForRead), Acad::eOk);
    check(*d);
    // An ASSERT that fails inside check returns from the lambda alone, so the dimension is still
    // closed here and a later open for write is not blocked.
    d->close();
  }

  AcDbDatabase* m_db = nullptr;
};

// Each class made in a drawing and closed: its measurement and a block "*D<n>" with its extension lines,
// dimension line or arc, arrowheads of DIMASZ x DIMSCALE and one text of the formatted measurement.
TEST_F(HostDimensions, EachClassMeasuresAndBuildsItsBlock) {
  for (const ClassRow& row : ClassRows()) {
    SCOPED_TRACE(row.name);
    AcDbDimension* made = row.make();
    // A scale other than 1 shows that arrowheads and text are multiplied by it, while the
    // measurement has to stay as it is in the table.
    ASSERT_EQ(made->setDimscale(2.0), Acad::eOk);
    double value = -1;
    EXPECT_EQ(made->measurement(value), Acad::eOk);
    // The measurement comes from the defining points alone, so it has to be right before the
    // dimension has a database or a block.
    EXPECT_NEAR(value, row.measurement, 1e-9) << "before it is in a drawing";
    const AcDbObjectId id = AppendClosed(*m_db, made);
    Read(id, [&](AcDbDimension& d) {
      const BlockContents block = ReadBlock(d.dimBlockId());
      // Searching backwards from index 0 can match at the very start only, so a result of 0 means
      // that the name begins with "*D".
      EXPECT_EQ(block.name.rfind(u"*D", 0), 0u) << kvs::testing::text(block.name.c_str());
      EXPECT_EQ(block.lines.size(), row.lines) << Show(block);
      EXPECT_EQ(block.arcRadii.size(), row.arcs) << Show(block);
      ASSERT_EQ(block.arrowLengths.size(), row.solids) << Show(block);
      // The default arrow size 2.5 times the scale 2 gives 5 from the tip to the middle of the
      // base.
      for (double length : block.arrowLengths) EXPECT_NEAR(length, 2.5 * 2.0, 1e-9);
      // An ASSERT, because the next two checks read element 0.
      ASSERT_EQ(block.texts.size(), 1u);
      EXPECT_EQ(block.texts[0], row.text);
      EXPECT_NEAR(block.textHeights[0], 2.5 * 2.0, 1e-12);
    });
  }
}

// The lines of the rotated, oblique and ordinate dimensions: extension lines from DIMEXO x DIMSCALE
// past their points to DIMEXE x DIMSCALE past the dimension line; each block has its own name.
TEST_F(HostDimensions, ExtensionLinesKeepTheirOffsets) {
  // At scale 2 the offset from the measured point is 1.25 and the overshoot past the dimension
  // line is 2.5.
  const double exo = 0.625 * 2, exe = 1.25 * 2;
  std::vector<std::u16string> names;
  // Adds the dimension at scale 2, reads its block after the close and remembers the block's name
  // for the comparison at the end of the test.
  const auto build = [&](AcDbDimension* d) {
    d->setDimscale(2.0);
    BlockContents block;
    Read(AppendClosed(*m_db, d), [&](AcDbDimension& closed) { block = ReadBlock(closed.dimBlockId()); });
    names.push_back(block.name);
    return block;
  };
  const BlockContents rotated = build(Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  // The first extension line runs from (0, 1.25) to (0, 12.5). The second starts higher, at (10,
  // 6.25), because its point lies at y 5, and ends at the same height.
  EXPECT_TRUE(HasLine(rotated, {0, exo, 0}, {0, 10 + exe, 0})) << Show(rotated);
  EXPECT_TRUE(HasLine(rotated, {10, 5 + exo, 0}, {10, 10 + exe, 0})) << Show(rotated);
  EXPECT_TRUE(HasLine(rotated, {0, 10, 0}, {10, 10, 0})) << Show(rotated);

  // Slanted by the oblique angle: each extension line meets the dimension line along (cos o, sin o).
  const double o = kPi / 3;
  const AcGeVector3d u(std::cos(o), std::sin(o), 0);
  // The points where the slanted extension lines meet the dimension line at y 10. Going up by 10
  // along u takes 10 / sin 60, about 11.55, so m1 is about (5.77, 10). From (10, 5) the climb is
  // 5, so m2 is about (12.89, 10). The drawn line is therefore about 7.11 long, though the table
  // expects a measurement of 10 for this same dimension.
  const AcGePoint3d m1 = AcGePoint3d::kOrigin + u * (10 / u.y), m2 = AcGePoint3d(10, 5, 0) + u * (5 / u.y);
  const BlockContents oblique = build(Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0, o));
  // Offset and overshoot are measured along the slanted direction u and not straight up.
  EXPECT_TRUE(HasLine(oblique, AcGePoint3d::kOrigin + u * exo, m1 + u * exe)) << Show(oblique);
  EXPECT_TRUE(HasLine(oblique, AcGePoint3d(10, 5, 0) + u * exo, m2 + u * exe)) << Show(oblique);
  EXPECT_TRUE(HasLine(oblique, m1, m2)) << Show(oblique);

  const BlockContents ordinate = build(Ordinate(true));
  // The ordinate's one line keeps the offset at the defining point, from (7, 4.25), but ends
  // exactly at the leader end point, with no overshoot.
  EXPECT_TRUE(HasLine(ordinate, {7, 3 + exo, 0}, {7, 10, 0})) << Show(ordinate);
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[1], names[2]);
}

// After a variable, the user text or a defining point changes and the dimension closes, its block's
// text and lines follow.
TEST_F(HostDimensions, TheBlockFollowsTheDimension) {
  struct Row {
    const char* name;
    std::function<void(AcDbRotatedDimension&)> change;
    const char16_t* text;  // null: no text piece
    double lineEnd;        // x of the dimension line's second end
  };
  // In the user text just the first <> is replaced: "L=<>, <>" becomes "L=10.00, <>". A DIMPOST
  // without <> is put after the number. Empty user text means the measurement, while a single
  // space means no text at all.
  const Row rows[] = {
      {"unchanged", [](AcDbRotatedDimension&) {}, u"10.00", 10},
      {"DIMDEC", [](AcDbRotatedDimension& d) { d.setDimdec(0); }, u"10", 10},
      {"DIMDSEP", [](AcDbRotatedDimension& d) { d.setDimdsep(u','); }, u"10,00", 10},
      {"DIMPOST with <>", [](AcDbRotatedDimension& d) { d.setDimpost(u"<> mm"); }, u"10.00 mm", 10},
      {"DIMPOST appended", [](AcDbRotatedDimension& d) { d.setDimpost(u"m"); }, u"10.00m", 10},
      {"user text with <>", [](AcDbRotatedDimension& d) { d.setDimensionText(u"L=<>, <>"); }, u"L=10.00, <>", 10},
      {"user text without <>", [](AcDbRotatedDimension& d) { d.setDimensionText(u"free"); }, u"free", 10},
      {"empty user text", [](AcDbRotatedDimension& d) { d.setDimensionText(u""); }, u"10.00", 10},
      {"one space", [](AcDbRotatedDimension& d) { d.setDimensionText(u" "); }, nullptr, 10},
      {"defining point", [](AcDbRotatedDimension& d) { d.setXLine2Point({20.5, 5, 0}); }, u"20.50", 20.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new dimension for each row, so the changes of one row do not reach the next.
    const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
    AcDbObjectId firstBlock;
    Read(id, [&](AcDbDimension& d) { firstBlock = d.dimBlockId(); });
    // The cast cannot give null here, since Rotated made the dimension.
    Change(id, [&](AcDbDimension& d) { row.change(*AcDbRotatedDimension::cast(&d)); });
    Read(id, [&](AcDbDimension& d) {
      // The block is emptied and refilled under the same id, so anything that refers to the block
      // by id stays valid.
      EXPECT_EQ(d.dimBlockId(), firstBlock) << "the same block, filled again";
      const BlockContents block = ReadBlock(d.dimBlockId());
      // Five pieces are constant: two extension lines, the dimension line and two arrowheads. The
      // text is the sixth, and a count above that would mean that old pieces were left behind by
      // the refill.
      EXPECT_EQ(block.count, 5 + (row.text ? 1 : 0)) << Show(block);
      // The second end follows the moved defining point: x goes from 10 to 20.5, and the text with
      // it to "20.50".
      EXPECT_TRUE(HasLine(block, {0, 10, 0}, {row.lineEnd, 10, 0})) << Show(block);
      ASSERT_EQ(block.texts.size(), row.text ? 1u : 0u);
      if (row.text) {
        EXPECT_EQ(block.texts[0], row.text);
      }
    });
  }
}

// The default text position is the stand-in's own (above the middle of the dimension line); a set
// position is kept, and switching back places it again.
TEST_F(HostDimensions, TextPositionDefaultAndSet) {
  const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  // The dimension line is at y 10. Above it come a gap of 0.625 and half the text height of 2.5,
  // which puts the middle of the text at 11.875.
  const double above = 10 + 0.625 + 2.5 / 2;
  Read(id, [&](AcDbDimension& d) {
    EXPECT_TRUE(d.isUsingDefaultTextPosition());
    EXPECT_TRUE(NearPoint(d.textPosition(), {5, above, 0}));
  });
  Change(id, [](AcDbDimension& d) { EXPECT_EQ(d.setTextPosition({30, 40, 0}), Acad::eOk); });
  Read(id, [&](AcDbDimension& d) {
    EXPECT_FALSE(d.isUsingDefaultTextPosition());
    EXPECT_TRUE(NearPoint(d.textPosition(), {30, 40, 0}));
  });
  Change(id, [](AcDbDimension& d) { EXPECT_EQ(d.useDefaultTextPosition(), Acad::eOk); });
  // Back at the computed place, so the position set before must not survive the switch.
  Read(id, [&](AcDbDimension& d) { EXPECT_TRUE(NearPoint(d.textPosition(), {5, above, 0})); });
}

// Explode: new entities in no database, at their places in the drawing whatever the block position;
// a dimension never closed explodes as its block would be. The host heap is balanced afterwards.
TEST_F(HostDimensions, ExplodeCopiesTheBlockMovedByItsPosition) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  {
    // This dimension never enters a database, so the test owns it, and the inner scope destroys it
    // before the second half begins.
    std::unique_ptr<AcDbRotatedDimension> loose(Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
    const BlockContents pieces = Explode(*loose);
    // Three lines, two arrowheads and one text, the same pieces that a block of this dimension
    // holds.
    EXPECT_EQ(pieces.count, 6) << Show(pieces);
    EXPECT_TRUE(HasLine(pieces, {0, 10, 0}, {10, 10, 0})) << Show(pieces);
  }
  const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  Change(id, [](AcDbDimension& d) { EXPECT_EQ(d.setDimBlockPosition({5, 5, 0}), Acad::eOk); });
  Read(id, [&](AcDbDimension& d) {
    const BlockContents block = ReadBlock(d.dimBlockId());
    // The block stores its pieces relative to the block position: (0, 10) minus (5, 5) is (-5, 5),
    // and (10, 10) minus (5, 5) is (5, 5).
    EXPECT_TRUE(HasLine(block, {-5, 5, 0}, {5, 5, 0})) << "block coordinates: " << Show(block);
    const BlockContents pieces = Explode(d);
    EXPECT_EQ(pieces.count, block.count);
    // Explode adds the position back, so the line is at its drawing coordinates again.
    EXPECT_TRUE(HasLine(pieces, {0, 10, 0}, {10, 10, 0})) << Show(pieces);
    EXPECT_EQ(pieces.texts, block.texts);
  });
}

// Transform moves every defining point, the text position and the normal, turns the rotation with the
// drawing, and the block follows at the close; extents are the block's.
TEST_F(HostDimensions, TransformAndExtents) {
  const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  Read(id, [&](AcDbDimension& d) {
    AcDbExtents box;
    ASSERT_EQ(d.getGeomExtents(box), Acad::eOk);
    EXPECT_NEAR(box.minPoint().x, 0, 1e-9);
    // The lowest point is the start of the first extension line, 0.625 above the measured point at
    // y 0.
    EXPECT_NEAR(box.minPoint().y, 0.625, 1e-9);
    EXPECT_NEAR(box.maxPoint().x, 10, 1e-9);
    // A lower bound only: the extension lines end at 10 + 1.25, and the text above the dimension
    // line may reach higher.
    EXPECT_GE(box.maxPoint().y, 11.25);
  });
  // The right factor acts first: move by (1, 2), then turn by 90 degrees, which takes (x, y) to
  // (-y, x). So (10, 5) moves to (11, 7) and lands on (-7, 11), and (0, 10) lands on (-12, 1).
  const AcGeMatrix3d turn = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis) *
                            AcGeMatrix3d::translation({1, 2, 0});
  Change(id, [&](AcDbDimension& d) { ASSERT_EQ(d.transformBy(turn), Acad::eOk); });
  Read(id, [&](AcDbDimension& d) {
    auto& r = *AcDbRotatedDimension::cast(&d);
    EXPECT_TRUE(NearPoint(r.xLine1Point(), {-2, 1, 0}));
    EXPECT_TRUE(NearPoint(r.xLine2Point(), {-7, 11, 0}));
    EXPECT_TRUE(NearPoint(r.dimLinePoint(), {-12, 1, 0}));
    // The rotation started at 0 and has to grow by the quarter turn. Without that the dimension
    // would measure along the wrong axis, and the length below would no longer be 10.
    EXPECT_NEAR(r.rotation(), kPi / 2, 1e-12);
    double value = 0;
    r.measurement(value);
    EXPECT_NEAR(value, 10, 1e-9);
    const BlockContents block = ReadBlock(d.dimBlockId());
    EXPECT_TRUE(HasLine(block, {-12, 1, 0}, {-12, 11, 0})) << Show(block);
  });
}

// A custom dimension that files, moves and measures only through AcDbEntity's forms keeps the host
// class's data.
class HookedDimension : public AcDbRotatedDimension {
 public:
  // Looks the class up by name on each call, so newAcRxClass must have registered it before an
  // object of this class is used with the host.
  AcRxClass* isA() const override { return acrxFindAcRxClass(u"KvsTestHookedDimension"); }
  int tag = 0;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override {
    // Goes straight to AcDbEntity and skips the rotated dimension's own version. The host has to
    // file the dimension's data all the same, and the tag follows it, so dwgInFields must read in
    // the same order.
    if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
    filer->writeInt32(tag);
    return filer->filerStatus();
  }
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override {
    if (Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return status;
    // Read into a local of the filer's integer type and then copied to the tag. A failed read is
    // reported through the filer status that is returned.
    Adesk::Int32 value = 0;
    filer->readInt32(&value);
    tag = value;
    return filer->filerStatus();
  }

 protected:
  // Like the filing calls, the move and the extents name AcDbEntity's form directly, so the
  // defining points must be moved and the block measured without the rotated dimension's overrides
  // being called.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override { return AcDbEntity::subTransformBy(xform); }
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override {
    return AcDbEntity::subGetGeomExtents(extents);
  }
};

TEST_F(HostDimensions, SubclassesKeepTheHostDataThroughTheEntityForms) {
  // The factory is what lets readDwgFile make a HookedDimension again; the dynamic_cast after the
  // reopening depends on it. The hierarchy is built after the registration, so that casts to the
  // parent class work.
  newAcRxClass(u"KvsTestHookedDimension", u"AcDbRotatedDimension", 0, []() -> AcRxObject* { return new HookedDimension; });
  acrxBuildClassHierarchy();
  auto* made = new HookedDimension;
  made->tag = 42;
  made->setXLine1Point({0, 0, 0});
  made->setXLine2Point({10, 5, 0});
  made->setDimLinePoint({0, 10, 0});
  // With one decimal from DIMDEC below, the measurement 10 gives the text "10.0 max".
  made->setDimensionText(u"<> max");
  made->setDimdec(1);
  made->setArrowFirstIsFlipped(true);
  made->setConstraintDynamic(true);
  const AcDbObjectId id = AppendClosed(*m_db, made);
  Change(id, [](AcDbDimension& d) {
    ASSERT_EQ(d.transformBy(AcGeMatrix3d::translation({0, 1, 0})), Acad::eOk);
  });
  std::string before;
  Read(id, [&](AcDbDimension& d) {
    // The move by 1 in y takes the dimension line point from 10 to 11, and below it the bottom of
    // the extents from 0.625 to 1.625.
    EXPECT_TRUE(NearPoint(AcDbRotatedDimension::cast(&d)->dimLinePoint(), {0, 11, 0}));
    AcDbExtents box;
    ASSERT_EQ(d.getGeomExtents(box), Acad::eOk);
    EXPECT_NEAR(box.minPoint().y, 1.625, 1e-9);
    EXPECT_EQ(ReadBlock(d.dimBlockId()).texts, std::vector<std::u16string>{u"10.0 max"});
    // Taken after the move, so the comparison with the reopened drawing covers the transformed
    // data.
    before = Describe(d);
  });

  const std::u16string path = ScratchPath("hooked.dwg");
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);
  // Made without a default drawing, because readDwgFile fills an empty database.
  AcDbDatabase reopened(false, true);
  ASSERT_EQ(reopened.readDwgFile(path.c_str()), Acad::eOk);
  AcDbObjectId again;
  // Object ids belong to one open database, while the handle is stored in the file, so the handle
  // is what finds the same dimension again.
  ASSERT_EQ(reopened.getAcDbObjectId(again, false, id.handle()), Acad::eOk);
  Read(again, [&](AcDbDimension& d) {
    auto* hooked = dynamic_cast<HookedDimension*>(&d);
    ASSERT_NE(hooked, nullptr);
    EXPECT_EQ(hooked->tag, 42);
    EXPECT_EQ(Describe(d), before);
    EXPECT_EQ(ReadBlock(d.dimBlockId()).texts, std::vector<std::u16string>{u"10.0 max"});
  });
}

// Every class saved and reopened keeps its fields, its own variables and its block.
TEST_F(HostDimensions, EachClassIsSavedAndReopened) {
  // What is noted about a dimension before the save and compared after the reopening.
  struct Kept {
    AcDbObjectId id;
    std::string description;
    std::vector<std::u16string> texts;
    std::size_t count;
  };
  std::vector<Kept> kept;
  for (const ClassRow& row : ClassRows()) {
    AcDbDimension* made = row.make();
    made->setDimscale(2.0);
    // The values set here, such as the elevation 0.5 and the text rotation 0.25, are chosen so
    // that a field dropped or swapped in filing changes the Describe line.
    made->setDimensionText(u"<>!");
    made->setNormal({0, 0, 1});
    made->setElevation(0.5);
    made->setTextRotation(0.25);
    made->setHorizontalRotation(0.125);
    made->setArrowSecondIsFlipped(true);
    const AcDbObjectId id = AppendClosed(*m_db, made);
    Read(id, [&](AcDbDimension& d) {
      const BlockContents block = ReadBlock(d.dimBlockId());
      kept.push_back({id, Describe(d), block.texts, static_cast<std::size_t>(block.count)});
    });
  }
  const std::u16string path = ScratchPath("dimensions.dwg");
  ASSERT_EQ(m_db->saveAs(path.c_str()), Acad::eOk);
  AcDbDatabase reopened(false, true);
  ASSERT_EQ(reopened.readDwgFile(path.c_str()), Acad::eOk);
  for (const Kept& k : kept) {
    SCOPED_TRACE(k.description);
    AcDbObjectId again;
    ASSERT_EQ(reopened.getAcDbObjectId(again, false, k.id.handle()), Acad::eOk);
    Read(again, [&](AcDbDimension& d) {
      EXPECT_EQ(Describe(d), k.description);
      // Describe already compares the scale's value. This check adds that it is still the
      // dimension's own value and not one read from the style.
      EXPECT_TRUE(d.kvsHasDimOverride(kvs::standin::host::DimVar::DIMSCALE));
      const BlockContents block = ReadBlock(d.dimBlockId());
      EXPECT_EQ(block.texts, k.texts);
      EXPECT_EQ(static_cast<std::size_t>(block.count), k.count);
    });
  }
}

// One dimension of each class written to DXF: ezdxf reads and audits the file without a fix, reads each
// dimension's type and defining points back and finds its block with its lines, arcs, solids and text.
TEST_F(HostDimensions, EachClassWritesDxfThatEzdxfReadsBack) {
  // Appended in table order to an empty drawing, which gives the rows the blocks "*D1" to "*D12"
  // that the expected lines name.
  std::vector<AcDbObjectId> ids;
  for (const ClassRow& row : ClassRows()) ids.push_back(AppendClosed(*m_db, row.make()));
  // A dimension whose block is gone gets a new one before it is written.
  AcDbObjectId erased;
  Read(ids[1], [&](AcDbDimension& d) { erased = d.dimBlockId(); });
  AcDbBlockTableRecord* block = nullptr;
  ASSERT_EQ(acdbOpenObject(block, erased, AcDb::kForWrite), Acad::eOk);
  AcDbBlockTableRecordIterator* iterator = nullptr;
  ASSERT_EQ(block->newIterator(iterator), Acad::eOk);
  // The pieces are erased and closed one by one before the block itself is erased, so nothing is
  // left open when the file is written.
  for (; !iterator->done(); iterator->step()) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(iterator->getEntity(entity, AcDb::kForWrite), Acad::eOk);
    entity->erase();
    entity->close();
  }
  delete iterator;
  ASSERT_EQ(block->erase(), Acad::eOk);
  block->close();
  // A dimension held open while the file is written still names a block the file holds.
  AcDbDimension* open = Rotated({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0.0);
  // Kept open on purpose across the write, so its block cannot come from the usual rebuild at the
  // close.
  kvs::testing::host::AppendOpen(*m_db, open);
  const std::u16string path = ScratchPath("dimensions.dxf");
  // The status is stored and checked after the close. An ASSERT here would leave the test with the
  // dimension still open when TearDown deletes the database.
  const Acad::ErrorStatus written = m_db->dxfOut(path.c_str());
  open->close();
  ASSERT_EQ(written, Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(kvs::testing::scratch() / "dimensions.dxf");
  ASSERT_TRUE(check.passed) << check.report;
  Read(ids[1], [&](AcDbDimension& d) {
    // Writing the file has given the dimension another block, complete with its three lines, two
    // arrowheads and text.
    EXPECT_NE(d.dimBlockId(), erased);
    EXPECT_EQ(ReadBlock(d.dimBlockId()).count, 6);
  });
  // The dimtype is the kind of dimension plus flags: 32 is set throughout, and 64 marks an
  // ordinate on X. So 102 is 6 + 32 + 64, and 38 is the ordinate on Y without the 64. In the
  // two-line angular entry, defpoint is the end of the second line and defpoint5 the arc point.
  for (const char* line : {
           "dimension DIMENSION dimtype=32 defpoint=(0,10,0) defpoint2=(0,0,0) defpoint3=(10,5,0)",
           "dimension DIMENSION dimtype=33 defpoint=(-4,3,0) defpoint2=(0,0,0) defpoint3=(3,4,0)",
           "dimension DIMENSION dimtype=36 defpoint=(0,0,0) defpoint4=(3,4,0)",
           "dimension DIMENSION dimtype=35 defpoint=(-3,-4,0) defpoint4=(3,4,0)",
           "dimension DIMENSION dimtype=37 defpoint=(7,7,0) defpoint2=(10,0,0) defpoint3=(0,10,0) defpoint4=(0,0,0)",
           "dimension DIMENSION dimtype=34 defpoint=(0,10,0) defpoint2=(2,0,0) defpoint3=(10,0,0) defpoint4=(0,2,0) "
           "defpoint5=(3,3,0)",
           "dimension DIMENSION dimtype=102 defpoint=(0,0,0) defpoint2=(7,3,0) defpoint3=(7,10,0)",
           "dimension DIMENSION dimtype=38 defpoint=(0,0,0) defpoint2=(7,3,0) defpoint3=(7,10,0)",
           "dimension ARC_DIMENSION dimtype=40 defpoint=(8,8,0) defpoint2=(10,0,0) defpoint3=(0,10,0) "
           "defpoint4=(0,0,0)",
           "entity DIMENSION layer=0 style=\"Standard\" block=\"*D1\"",
           "block *D1 LINE LINE LINE MTEXT SOLID SOLID",
           "block *D5 LINE MTEXT SOLID",
           "block *D7 ARC LINE LINE MTEXT SOLID SOLID",
           "block *D10 LINE MTEXT",
           "block *D12 ARC LINE LINE MTEXT SOLID SOLID",
       })
    EXPECT_THAT(check.lines, testing::Contains(std::string(line))) << check.report;
}

// The name of a record id ("" for the null id).
std::string NameOfId(const AcDbObjectId& id) {
  // The null id and a record that cannot be opened give different texts, so a failed open is not
  // mistaken for a variable that is not set.
  if (id.isNull()) return "";
  AcDbSymbolTableRecord* record = nullptr;
  if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return "?";
  const ACHAR* name = nullptr;
  record->getName(name);
  std::string text = kvs::testing::text(name);
  record->close();
  return text;
}

// Effective variables, one of each kind: the style's value without an override, the dimension's after
// a set, a change of the style seen only without the override, the table's default when the style
// cannot be opened.
TEST_F(HostDimensions, EffectiveVariablesOfEachKind) {
  const AcDbObjectId notes = kvs::testing::host::AddRecord(*m_db, &AcDbDatabase::getTextStyleTable,
                                                           new AcDbTextStyleTableRecord, u"Notes");
  const AcDbObjectId titles = kvs::testing::host::AddRecord(*m_db, &AcDbDatabase::getTextStyleTable,
                                                            new AcDbTextStyleTableRecord, u"Titles");
  const auto colour = [](int index) {
    AcCmColor c;
    c.setColorIndex(static_cast<Adesk::Int16>(index));
    return c;
  };
  // One kind of variable: style writes the first or second value to the style record, own writes
  // the dimension's value, and get reads the effective value as text. The four strings are the
  // expected answers by default, after each style value and after the own value.
  struct Row {
    const char* name;
    std::function<void(AcDbDimStyleTableRecord&, bool second)> style;
    std::function<void(AcDbDimension&)> own;
    std::function<std::string(AcDbDimension&)> get;
    const char *byDefault, *first, *second, *ownValue;
  };
  // Takes over the string that the getter returned, copies it and frees it.
  const auto text = [](ACHAR* value) {
    std::string out = kvs::testing::text(value ? value : u"");
    acutDelString(value);
    return out;
  };
  // A bool has just two values, so its row expects "1" for both style states. Its own value false
  // equals the default, which shows that an own value wins over the style even when it is the
  // default one.
  const Row rows[] = {
      {"integer", [](AcDbDimStyleTableRecord& r, bool b) { r.setDimdec(b ? 4 : 3); },
       [](AcDbDimension& d) { d.setDimdec(1); }, [](AcDbDimension& d) { return std::to_string(d.dimdec()); }, "2",
       "3", "4", "1"},
      {"real", [](AcDbDimStyleTableRecord& r, bool b) { r.setDimasz(b ? 5 : 4); },
       [](AcDbDimension& d) { d.setDimasz(7); }, [](AcDbDimension& d) { return std::to_string(d.dimasz()); },
       "2.500000", "4.000000", "5.000000", "7.000000"},
      {"bool", [](AcDbDimStyleTableRecord& r, bool) { r.setDimsah(true); },
       [](AcDbDimension& d) { d.setDimsah(false); }, [](AcDbDimension& d) { return std::to_string(d.dimsah()); }, "0",
       "1", "1", "0"},
      {"text", [](AcDbDimStyleTableRecord& r, bool b) { r.setDimpost(b ? u"<> cm" : u"<> mm"); },
       [](AcDbDimension& d) { d.setDimpost(u"<> m"); }, [&](AcDbDimension& d) { return text(d.dimpost()); }, "",
       "<> mm", "<> cm", "<> m"},
      {"arrow", [](AcDbDimStyleTableRecord& r, bool b) { r.setDimblk(b ? u"_Oblique" : u"_Dot"); },
       [](AcDbDimension& d) { d.setDimblk(u"_Open"); }, [](AcDbDimension& d) { return NameOfId(d.dimblk()); }, "",
       "_Dot", "_Oblique", "_Open"},
      {"text style", [&](AcDbDimStyleTableRecord& r, bool b) { r.setDimtxsty(b ? titles : notes); },
       [&](AcDbDimension& d) { d.setDimtxsty(m_db->textstyle()); },
       [](AcDbDimension& d) { return NameOfId(d.dimtxsty()); }, "", "Notes", "Titles", "Standard"},
      {"linetype", [&](AcDbDimStyleTableRecord& r, bool b) { r.setDimltype(b ? m_db->byLayerLinetype() : m_db->continuousLinetype()); },
       [&](AcDbDimension& d) { d.setDimltype(m_db->byBlockLinetype()); },
       [](AcDbDimension& d) { return NameOfId(d.dimltype()); }, "", "Continuous", "ByLayer", "ByBlock"},
      {"colour", [&](AcDbDimStyleTableRecord& r, bool b) { r.setDimclrd(colour(b ? 2 : 1)); },
       [&](AcDbDimension& d) { d.setDimclrd(colour(3)); },
       [](AcDbDimension& d) { return std::to_string(d.dimclrd().colorIndex()); }, "0", "1", "2", "3"},
      {"lineweight", [](AcDbDimStyleTableRecord& r, bool b) { r.setDimlwd(b ? AcDb::kLnWt100 : AcDb::kLnWt050); },
       [](AcDbDimension& d) { d.setDimlwd(AcDb::kLnWt013); },
       [](AcDbDimension& d) { return std::to_string(static_cast<int>(d.dimlwd())); }, "-2", "50", "100", "13"},
      {"separator", [](AcDbDimStyleTableRecord& r, bool b) { r.setDimdsep(b ? u';' : u','); },
       [](AcDbDimension& d) { d.setDimdsep(u'_'); },
       [](AcDbDimension& d) { return std::string(1, static_cast<char>(d.dimdsep())); }, ".", ",", ";", "_"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Gives StyleA, StyleB and so on, one style per row, so the open failure arranged at the end
    // of a row stays with that row's style.
    const std::u16string styleName = u"Style" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    const AcDbObjectId style = kvs::testing::host::AddRecord(*m_db, &AcDbDatabase::getDimStyleTable,
                                                             new AcDbDimStyleTableRecord, styleName.c_str());
    // Closes the record after the change, so the dimensions can open the style for read when they
    // look a value up.
    const auto setStyle = [&](bool second) {
      AcDbDimStyleTableRecord* record = nullptr;
      ASSERT_EQ(acdbOpenObject(record, style, AcDb::kForWrite), Acad::eOk);
      row.style(*record, second);
      record->close();
    };
    setStyle(false);
    // Two dimensions with the same style: plain never gets a value of its own, while own gets one.
    // Comparing them after each step separates what comes from the style from what does not.
    AcDbRotatedDimension plain, own;
    EXPECT_EQ(row.get(plain), row.byDefault);
    plain.setDimensionStyle(style);
    own.setDimensionStyle(style);
    EXPECT_EQ(row.get(plain), row.first);
    row.own(own);
    EXPECT_EQ(row.get(own), row.ownValue);
    setStyle(true);
    // The style's new value shows at once without touching the dimension, so the value is looked
    // up at each read and not copied when the style is set.
    EXPECT_EQ(row.get(plain), row.second);
    EXPECT_EQ(row.get(own), row.ownValue);
    // From here the style cannot be opened. The plain dimension has to fall back to the default,
    // and the own value must still be answered.
    kvs::testing::host::failOpen(style, Acad::eWasErased);
    EXPECT_EQ(row.get(plain), row.byDefault);
    EXPECT_EQ(row.get(own), row.ownValue);
  }
}

// Drawing: the block's entities under the block position's move, as a block reference draws its block.
TEST_F(HostDimensions, DrawsItsBlockMovedByTheBlockPosition) {
  const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  Change(id, [](AcDbDimension& d) { d.setDimBlockPosition({5, 5, 0}); });
  // Held by reference, so the records that the regen below makes are visible through it.
  kvs::testing::host::GiRecorder& recorder = kvs::testing::host::giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(id), Acad::eOk);
  EXPECT_TRUE(recorder.transformsBalanced());
  const std::vector<const kvs::testing::host::GiRecord*> lines = recorder.primitives("polyline");
  // Two extension lines and the dimension line arrive as polylines, and the two arrowheads as
  // shells.
  ASSERT_EQ(lines.size(), 3u) << recorder.dump();
  EXPECT_EQ(recorder.primitives("shell").size(), 2u) << recorder.dump();
  for (const kvs::testing::host::GiRecord* line : lines) {
    EXPECT_TRUE(line->model.isEqualTo(AcGeMatrix3d::translation({5, 5, 0}))) << recorder.dump();
    // The recorded points are still in block coordinates, with the move kept apart in the model
    // matrix. Adding the block position's 5 gives the drawing's y, whose lowest value is the
    // extension line start at 0.625; in the block that is -4.375.
    for (const AcGePoint3d& point : line->points) EXPECT_GE(point.y + 5, 0.625 - 1e-9) << "drawn in block coordinates";
  }
}

// Changed inside a transaction, the dimension's block follows when the transaction ends.
TEST_F(HostDimensions, TheBlockFollowsAtTheEndOfATransaction) {
  const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  AcDbTransactionManager* manager = m_db->transactionManager();
  ASSERT_NE(manager->startTransaction(), nullptr);
  AcDbObject* object = nullptr;
  // Opened through the transaction, which also closes the object when it ends, so there is no
  // close call here.
  ASSERT_EQ(manager->getObject(object, id, AcDb::kForWrite), Acad::eOk);
  AcDbRotatedDimension::cast(object)->setXLine2Point({20, 5, 0});
  ASSERT_EQ(manager->endTransaction(), Acad::eOk);
  Read(id, [&](AcDbDimension& d) {
    // The new point at x 20 is measured from x 0, so a block that had not followed would still say
    // "10.00".
    EXPECT_EQ(ReadBlock(d.dimBlockId()).texts, std::vector<std::u16string>{u"20.00"});
  });
}

// Every setter that changes a dimension journals "set <id> <NAME>" on host.dim; a refused write does not.
TEST_F(HostDimensions, SettersJournalTheirWrites) {
  struct Row {
    const char* expected;
    std::function<Acad::ErrorStatus(AcDbDimension&)> write;
  };
  const Row rows[] = {
      {"DIMSCALE", [](AcDbDimension& d) { return d.setDimscale(2.0); }},
      {"DIMBLK1", [](AcDbDimension& d) { return d.setDimblk1(u"_Dot"); }},
      {"DIMTXSTY", [](AcDbDimension& d) { return d.setDimtxsty(AcDbObjectId()); }},
      {"DIMDSEP", [](AcDbDimension& d) { return d.setDimdsep(u','); }},
      {"textPosition", [](AcDbDimension& d) { return d.setTextPosition({1, 2, 0}); }},
      {"useDefaultTextPosition", [](AcDbDimension& d) { return d.useDefaultTextPosition(); }},
      {"dimensionText", [](AcDbDimension& d) { return d.setDimensionText(u"<> mm"); }},
      {"normal", [](AcDbDimension& d) { return d.setNormal({0, 1, 1}); }},
      {"elevation", [](AcDbDimension& d) { return d.setElevation(3.0); }},
      {"textRotation", [](AcDbDimension& d) { return d.setTextRotation(0.5); }},
      {"horizontalRotation", [](AcDbDimension& d) { return d.setHorizontalRotation(0.5); }},
      {"arrowSecondIsFlipped", [](AcDbDimension& d) { return d.setArrowSecondIsFlipped(true); }},
      {"xLine2Point", [&](AcDbDimension& d) { return AcDbRotatedDimension::cast(&d)->setXLine2Point({20, 5, 0}); }},
      {"rotation", [&](AcDbDimension& d) { return AcDbRotatedDimension::cast(&d)->setRotation(0.25); }},
      {"dimensionStyle", [&](AcDbDimension& d) { return d.setDimensionStyle(m_db->dimstyle()); }},
  };
  const AcDbObjectId id = AppendClosed(*m_db, Rotated({0, 0, 0}, {10, 5, 0}, {0, 10, 0}, 0.0));
  AcDbDimension* d = nullptr;
  // One open spans all the writes, as the journal is written by the setters themselves and not by
  // the close.
  ASSERT_EQ(acdbOpenObject(d, id, AcDb::kForWrite), Acad::eOk);
  std::vector<std::string> expected;
  // Cleared after the dimension has been made and opened, so lines from its construction do not
  // get into the comparison.
  kvs::testing::journal("host.dim").clear();
  for (const Row& row : rows) {
    EXPECT_EQ(row.write(*d), Acad::eOk) << row.expected;
    // Collected in the order of the rows, because the journal is compared as a whole list, order
    // included.
    expected.push_back("set " + kvs::testing::host::idName(id) + " " + row.expected);
  }
  // Refused writes leave no line.
  EXPECT_EQ(d->setDimscale(std::nan("")), Acad::eInvalidInput);
  // A zero vector has no direction to use as a normal. The not-a-number coordinate below is
  // refused in the same way.
  EXPECT_EQ(d->setNormal({0, 0, 0}), Acad::eInvalidInput);
  EXPECT_EQ(AcDbRotatedDimension::cast(d)->setXLine1Point({std::nan(""), 0, 0}), Acad::eInvalidInput);
  d->close();
  // Comparing the whole list also proves the refusals: a line from one of the refused writes would
  // make it too long.
  EXPECT_EQ(kvs::testing::journal("host.dim").lines(), expected);

  // A dimension outside a drawing journals as "new"; the ordinate axis and the arc symbol by name.
  kvs::testing::journal("host.dim").clear();
  AcDbOrdinateDimension ordinate;
  ordinate.useYAxis();
  AcDbArcDimension arc;
  arc.setArcSymbolType(1);
  // The journal must hold two lines afterwards, so this refused symbol type leaves none even
  // outside a drawing.
  EXPECT_EQ(arc.setArcSymbolType(5), Acad::eInvalidInput);
  EXPECT_EQ(kvs::testing::journal("host.dim").lines(),
            (std::vector<std::string>{"set new useYAxis", "set new arcSymbolType"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
