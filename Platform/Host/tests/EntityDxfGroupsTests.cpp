// The entity classes' DXF groups: each class written, read into a new entity and written again gives
// the same groups; points in the object coordinate system and angles in degrees where the format wants
// them; groups out of shape refused without change; every truncation of each record read safely.
#include "HatchSamples.h"
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/DxfTesting.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "GeArraySamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Points;

using kvs::testing::host::AppendClosed;
using kvs::testing::host::Doubles;
using kvs::testing::host::Points2d;
using Item = AcDbMemoryDxfFiler::Item;
constexpr double kPi = std::numbers::pi;

// One entity per row, every value away from its default where the DXF form carries it.
struct Row {
  // Shown in the trace of a failing check, to tell which entity it was.
  const char* name;
  // Builds a new entity each time it is called and hands it to the caller. The database is passed
  // in for the rows that need its text style, dimension style or paper space block.
  std::function<AcDbEntity*(AcDbDatabase&)> make;
};

// The table is built afresh on every call, and no entity exists until a row's make runs. The
// fixture pairs these rows with stored ids by position, so the order must be the same on each
// call.
std::vector<Row> Rows() {
  return {
      {"line",
       [](AcDbDatabase&) {
         auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
         line->setThickness(0.5);
         line->setNormal(AcGeVector3d(0, 1, 1));
         return line;
       }},
      {"circle", [](AcDbDatabase&) { return new AcDbCircle(AcGePoint3d(1, -2, 3), AcGeVector3d(1, 1, 1), 2.5); }},
      {"arc",
       [](AcDbDatabase&) {
         // The angles 0.25 and 2.5 are radians, while groups 50 and 51 carry degrees: about 14.32
         // and 143.24.
         auto* arc = new AcDbArc(AcGePoint3d(0, 0, 1), AcGeVector3d(0, 0, 1), 4, 0.25, 2.5);
         arc->setThickness(2);
         return arc;
       }},
      {"ellipse",
       [](AcDbDatabase&) {
         // The major axis is the vector (0, 3, 0), so the ratio 0.5 gives a minor radius of 1.5.
         return new AcDbEllipse(AcGePoint3d(5, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(0, 3, 0), 0.5, 1.0, 2.0);
       }},
      {"rational spline",
       [](AcDbDatabase&) {
         // Degree 2 with three control points takes 3 + 2 + 1 = 6 knots, which is what is given.
         // The middle weight of 0.5 is what makes the curve rational.
         return new AcDbSpline(2, true, false, false, Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}),
                               Doubles({0, 0, 0, 1, 1, 1}), Doubles({1, 0.5, 1}), 1e-6, 1e-9);
       }},
      // The knot forms without clamped ends are written in the full form.
      {"periodic spline",
       [](AcDbDatabase&) {
         // Five knots for four control points of degree 2, fewer than the 4 + 2 + 1 = 7 that the
         // full form has for as many points.
         return new AcDbSpline(2, false, true, true, Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}),
                               Doubles({0, 1, 2, 3, 4}), AcGeDoubleArray());
       }},
      {"open-form spline",
       [](AcDbDatabase&) {
         // Four knots for four control points, where the full form has seven.
         return new AcDbSpline(2, false, false, false, Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}),
                               Doubles({0, 1, 2, 3}), AcGeDoubleArray());
       }},
      {"fit spline",
       [](AcDbDatabase&) {
         // Defined by four points to pass through and the two end tangents. The 4 is the order, so
         // the degree is 3, and 0.01 is the fit tolerance.
         return new AcDbSpline(Points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 4, 1}}), AcGeVector3d(1, 0, 0),
                               AcGeVector3d(0, 1, 0), 4, 0.01);
       }},
      {"lightweight polyline",
       [](AcDbDatabase&) {
         auto* polyline = new AcDbPolyline;
         // Only this vertex has a bulge together with widths and an identifier, so values that
         // slip to a neighbouring vertex show up as a difference.
         polyline->addVertexAt(0, AcGePoint2d(0, 0), 0.5, 0.1, 0.2, 7);
         polyline->addVertexAt(1, AcGePoint2d(3, 0));
         // A bulge is the tangent of a quarter of the arc's angle, so -1 is a clockwise half
         // circle. As the polyline is closed, that arc runs from (3, 4) back to the first vertex.
         polyline->addVertexAt(2, AcGePoint2d(3, 4), -1.0);
         polyline->setClosed(true);
         // With the normal along -z the object x axis is turned around, so the written vertices
         // depend on the coordinate system being handled the same way in both directions.
         polyline->setNormal(AcGeVector3d(0, 0, -1));
         polyline->setElevation(1.5);
         polyline->setThickness(0.25);
         return polyline;
       }},
      {"viewport",
       [](AcDbDatabase&) {
         auto* viewport = new AcDbViewport;
         viewport->setCenterPoint(AcGePoint3d(5, 6, 0));
         viewport->setWidth(8);
         viewport->setHeight(4);
         viewport->setViewCenter(AcGePoint2d(100, 200));
         viewport->setCustomScale(0.5);
         viewport->setViewTarget(AcGePoint3d(1, 2, 3));
         viewport->setViewDirection(AcGeVector3d(1, 1, 1));
         viewport->setTwistAngle(0.25);
         viewport->setLensLength(35);
         viewport->setPerspectiveOn();
         viewport->setNonRectClipOn();
         viewport->setLocked();
         viewport->setOn();
         return viewport;
       }},
      {"point",
       [](AcDbDatabase&) {
         auto* point = new AcDbPoint(AcGePoint3d(1, 2, 3));
         point->setEcsRotation(0.5);
         point->setThickness(1);
         point->setNormal(AcGeVector3d(1, 0, 0));
         return point;
       }},
      {"text",
       [](AcDbDatabase& db) {
         auto* text = new AcDbText(AcGePoint3d(1, 2, 0), u"two\nlines", db.textstyle(), 2.5, 0.5);
         // With modes other than left and baseline the text is placed by its alignment point, so
         // that point is set as well.
         text->setHorizontalMode(AcDb::kTextCenter);
         text->setVerticalMode(AcDb::kTextTop);
         text->setAlignmentPoint(AcGePoint3d(3, 2, 0));
         text->setWidthFactor(0.8);
         text->setOblique(0.2);
         text->setNormal(AcGeVector3d(0, -1, 0));
         // The check of group 71 further down expects 6 for every AcDbText entity in the table, so
         // both mirrorings have to stay.
         text->mirrorInX(true);
         text->mirrorInY(true);
         return text;
       }},
      {"multiline text",
       [](AcDbDatabase& db) {
         auto* mtext = new AcDbMText;
         // Past two pieces, with a surrogate pair across the first piece's end.
         std::u16string contents(249, u'a');
         // The pair takes units 250 and 251, so a cut after 250 units would fall between its
         // halves. The whole text is 249 + 2 + 14 + 300 = 565 units, more than two pieces of 250.
         // The braces, the backslashes and the final caret must come through unchanged.
         contents += u"\U0001F600{\\fArial;x}\\P^";
         contents += std::u16string(300, u'b');
         mtext->setContents(contents.c_str());
         mtext->setLocation(AcGePoint3d(4, 5, 6));
         mtext->setTextHeight(1.5);
         mtext->setWidth(20);
         mtext->setAttachment(AcDbMText::kMiddleCenter);
         mtext->setFlowDirection(AcDbMText::kTtoB);
         mtext->setLineSpacingFactor(1.25);
         mtext->setRotation(0.75);
         mtext->setTextStyle(db.textstyle());
         return mtext;
       }},
      {"multiline text with a fill in the drawing's background",
       [](AcDbDatabase&) {
         auto* mtext = new AcDbMText;
         mtext->setContents(u"R20");
         mtext->setBackgroundFill(true);
         mtext->setUseBackgroundColor(true);
         AcCmColor colour;
         // A true colour here and an index colour in the next row, so that both kinds of fill
         // colour are written and read.
         colour.setRGB(10, 20, 30);
         mtext->setBackgroundFillColor(colour);
         mtext->setBackgroundScaleFactor(1.1);
         return mtext;
       }},
      {"multiline text with an index colour fill",
       [](AcDbDatabase&) {
         auto* mtext = new AcDbMText;
         mtext->setContents(u"R20");
         mtext->setBackgroundFill(true);
         AcCmColor colour;
         colour.setColorIndex(3);
         mtext->setBackgroundFillColor(colour);
         return mtext;
       }},
      {"solid",
       [](AcDbDatabase&) {
         // The corners of a solid go in a zigzag, the third lying opposite the first. This order
         // gives a full square, where going round the outline would give a bow tie.
         auto* solid = new AcDbSolid(AcGePoint3d(0, 0, 2), AcGePoint3d(1, 0, 2), AcGePoint3d(0, 1, 2),
                                     AcGePoint3d(1, 1, 2));
         solid->setThickness(0.5);
         solid->setNormal(AcGeVector3d(0, 0, -1));
         return solid;
       }},
      {"SOLID hatch",
       [](AcDbDatabase&) {
         auto* hatch = new AcDbHatch;
         kvs::testing::host::FillSampleHatch(*hatch);
         // The sample is a gradient, used as it is by the gradient row below. It is turned back
         // into an ordinary hatch here before it gets its pattern, so the two rows share their
         // boundary and differ in the fill.
         hatch->setHatchObjectType(AcDbHatch::kHatchObject);
         hatch->setPattern(AcDbHatch::kPreDefined, u"SOLID");
         return hatch;
       }},
      {"user-defined hatch",
       [](AcDbDatabase&) {
         auto* hatch = new AcDbHatch;
         hatch->setPattern(AcDbHatch::kUserDefined, u"_USER");
         hatch->setPatternAngle(0.5);
         hatch->setPatternSpace(0.75);
         hatch->setPatternDouble(true);
         hatch->setOriginPoint(AcGePoint2d(1, 2));
         // The empty bulge array means that the three edges of the triangle are straight.
         hatch->appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {4, 0}, {4, 4}}), AcGeDoubleArray());
         return hatch;
       }},
      {"gradient hatch",
       [](AcDbDatabase&) {
         auto* hatch = new AcDbHatch;
         kvs::testing::host::FillSampleHatch(*hatch);
         return hatch;
       }},
      {"wipeout",
       [](AcDbDatabase&) {
         auto* wipeout = new AcDbWipeout;
         kvs::testing::host::FillSampleWipeout(*wipeout);
         return wipeout;
       }},
      {"rotated dimension",
       [](AcDbDatabase& db) {
         auto* dimension = new AcDbRotatedDimension;
         // The check of the dimension groups expects the name "Standard" for this style.
         dimension->setDimensionStyle(db.dimstyle());
         dimension->setXLine1Point({1, 2, 0});
         dimension->setXLine2Point({9, 4, 0});
         dimension->setDimLinePoint({1, 8, 0});
         dimension->setRotation(0.5);
         dimension->setOblique(0.25);
         dimension->setDimensionText(u"<> max");
         dimension->setTextPosition({4, 9, 0});
         return dimension;
       }},
      {"ordinate dimension",
       [](AcDbDatabase&) {
         auto* dimension = new AcDbOrdinateDimension;
         dimension->setOrigin({1, 1, 0});
         dimension->setDefiningPoint({5, 3, 0});
         dimension->setLeaderEndPoint({9, 3, 0});
         dimension->useYAxis();
         return dimension;
       }},
      {"arc length dimension",
       [](AcDbDatabase&) {
         auto* dimension = new AcDbArcDimension;
         dimension->setCenterPoint({0, 0, 0});
         dimension->setXLine1Point({4, 0, 0});
         dimension->setXLine2Point({0, 4, 0});
         dimension->setArcPoint({5, 5, 0});
         return dimension;
       }},
      {"block reference",
       [](AcDbDatabase& db) { return new AcDbBlockReference(AcGePoint3d(7, 8, 9), db.paperSpaceId()); }},
      {"scaled, turned and tilted block reference",
       [](AcDbDatabase& db) {
         auto* reference = new AcDbBlockReference(AcGePoint3d(7, 8, 9), db.paperSpaceId());
         reference->setScaleFactors(AcGeScale3d(2, -3, 0.5));
         // The check of group 50 compares every turned block reference with 0.75, so change both
         // together.
         reference->setRotation(0.75);
         reference->setNormal(AcGeVector3d(1, 0, 1));
         return reference;
       }},
  };
}

// The groups from the first subclass marker on (the object's handle and owner are not the entity's).
std::vector<Item> EntityGroups(const AcDbMemoryDxfFiler& filer) {
  std::vector<Item> items;
  bool entity = false;
  for (std::size_t i = 0; i < filer.itemCount(); ++i) {
    const Item& item = filer.itemAt(i);
    // Once the first marker is met the flag stays set, so later markers and all groups after them
    // are kept.
    entity = entity || item.code == AcDb::kDxfSubclass;
    if (entity) items.push_back(item);
  }
  return items;
}

// The tolerance is 1e-9 up to a size of 1 and grows with a beyond that: for 200 it is 2e-7. Exact
// equality would fail on angles, which go to degrees and back. A not-a-number on either side is
// never near.
bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); }

// The size is asserted first, so indexing actual is in range. A failed assertion leaves this
// function only, and the calling test goes on.
void ExpectSameGroups(const std::vector<Item>& expected, const std::vector<Item>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("group " + std::to_string(i) + " code " + std::to_string(expected[i].code));
    const Item& e = expected[i];
    const Item& a = actual[i];
    ASSERT_EQ(e.code, a.code);
    ASSERT_EQ(e.type, a.type);
    EXPECT_EQ(e.text, a.text);
    EXPECT_EQ(e.integer, a.integer);
    EXPECT_EQ(e.id, a.id);
    // A real is kept in the first coordinate and a point in all three, so one loop serves both.
    for (int c = 0; c < 3; ++c) EXPECT_PRED2(Near, e.coords[c], a.coords[c]);
  }
}

// The copy of the first count items, each passed through edit first.
void CopyItems(const AcDbMemoryDxfFiler& from, AcDbMemoryDxfFiler& to, std::size_t count,
               const std::function<void(Item&)>& edit = {}) {
  // A count beyond the end copies everything there is.
  for (std::size_t i = 0; i < count && i < from.itemCount(); ++i) {
    // A copy, so that edit cannot change the source filer.
    Item item = from.itemAt(i);
    // Calling an empty std::function would throw.
    if (edit) edit(item);
    kvs::testing::host::writeDxfItem(to, item);
  }
}

// The entity's groups as written.
std::unique_ptr<AcDbMemoryDxfFiler> Written(AcDbDatabase& db, const AcDbEntity& entity) {
  auto filer = std::make_unique<AcDbMemoryDxfFiler>(AcDb::kFileFiler, &db);
  EXPECT_EQ(entity.dxfOutFields(filer.get()), Acad::eOk);
  // Writing leaves the filer at its end; without this a reader would find no groups. EntityGroups
  // goes by index and does not depend on the position.
  filer->rewind();
  return filer;
}

// A new entity of the class, not in a drawing.
std::unique_ptr<AcDbEntity> Blank(const AcDbEntity& entity) {
  // isA() gives the class the entity really has, so a copy of the same class is made through the
  // base type. It is never added to a database, which lets the unique_ptr delete it.
  return std::unique_ptr<AcDbEntity>(AcDbEntity::cast(entity.isA()->create()));
}

struct EntityDxfGroups : ::testing::Test {
  AcDbDatabase db{true, true};
  AcDbDatabase* previous = nullptr;
  // One id for each row, in the order of Rows().
  std::vector<AcDbObjectId> ids;
  // The drawing is the working one, where entities that are not resident look their layers up.
  void SetUp() override {
    // Kept so that TearDown can put it back; otherwise the host would be left pointing at a
    // database that is destroyed with the fixture.
    previous = acdbHostApplicationServices()->workingDatabase();
    acdbHostApplicationServices()->setWorkingDatabase(&db);
    // The database takes over each new entity; the tests reach them again through the ids.
    for (const Row& row : Rows()) ids.push_back(AppendClosed(db, row.make(db)));
  }
  void TearDown() override { acdbHostApplicationServices()->setWorkingDatabase(previous); }
  // Runs the check with each row's entity open for read.
  void ForEachRow(const std::function<void(const AcDbEntity&)>& check) {
    // These are new rows, not the ones SetUp used, and they match the ids by position alone.
    const std::vector<Row> rows = Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].name);
      AcDbEntity* entity = nullptr;
      ASSERT_EQ(acdbOpenObject(entity, ids[i], AcDb::kForRead), Acad::eOk);
      // A failed assertion inside check returns from check only, so the entity is still closed.
      check(*entity);
      entity->close();
    }
  }
};

TEST_F(EntityDxfGroups, EachClassReadsBackToTheSameGroups) {
  ForEachRow([&](const AcDbEntity& entity) {
    const auto written = Written(db, entity);
    const std::unique_ptr<AcDbEntity> copy = Blank(entity);
    ASSERT_EQ(copy->dxfInFields(written.get()), Acad::eOk);
    resbuf rest{};
    // The reader has to consume the whole record. A group it skipped or did not expect would still
    // be here to read.
    EXPECT_EQ(written->readItem(&rest), Acad::eEndOfFile) << "every group read";
    const auto again = Written(db, *copy);
    // The copy is not in a drawing, so its handle and owner cannot match; EntityGroups leaves them
    // out of the comparison.
    ExpectSameGroups(EntityGroups(*written), EntityGroups(*again));
  });
}

// What ezdxf and other readers take from the groups: object coordinates and degrees, the style's name.
TEST_F(EntityDxfGroups, GroupsCarryTheFormatsCoordinatesAndNames) {
  AcDbCircle circle(AcGePoint3d(3, 4, 5), AcGeVector3d(0, 0, -1), 1);
  AcDbArc arc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1, kPi / 2, kPi);
  auto groups = [&](const AcDbEntity& entity) { return EntityGroups(*Written(db, entity)); };
  // Gives the first group of that code. A missing one is reported and answered with an empty item,
  // so the remaining checks still run.
  auto find = [](const std::vector<Item>& items, int code) {
    for (const Item& item : items)
      if (item.code == code) return item;
    ADD_FAILURE() << "no group " << code;
    return Item();
  };
  // The arbitrary-axis frame of -z has its x axis along -x.
  const Item center = find(groups(circle), 10);
  // The normal crossed with the x axis gives +y, so y stays 4, while z is measured along -z: (3,
  // 4, 5) becomes (-3, 4, -5).
  EXPECT_EQ(AcGePoint3d(center.coords[0], center.coords[1], center.coords[2]), AcGePoint3d(-3, 4, -5));
  // A tolerance is needed because turning radians into degrees is not exact.
  EXPECT_NEAR(find(groups(arc), 50).coords[0], 90.0, 1e-12);
  EXPECT_NEAR(find(groups(arc), 51).coords[0], 180.0, 1e-12);

  ForEachRow([&](const AcDbEntity& entity) {
    if (AcDbRotatedDimension::cast(&entity)) {
      const std::vector<Item> items = groups(entity);
      EXPECT_EQ(find(items, 3).text, u"Standard");
      // rfind from position 0 can match only at the start, so 0 means that the name begins with
      // *D.
      EXPECT_EQ(find(items, 2).text.rfind(u"*D", 0), 0u) << "the dimension's own block";
    }
    if (const auto* reference = AcDbBlockReference::cast(&entity)) {
      EXPECT_EQ(find(groups(entity), 2).text, u"*Paper_Space");
      // The position in the normal's object coordinates, the rotation in degrees: the copy read back
      // places the block where the original does.
      const auto written = Written(db, entity);
      const std::unique_ptr<AcDbEntity> copy = Blank(entity);
      ASSERT_EQ(copy->dxfInFields(written.get()), Acad::eOk);
      EXPECT_TRUE(AcDbBlockReference::cast(copy.get())->blockTransform().isEqualTo(reference->blockTransform()));
      // Of the two block references in the table only the turned one gets here; 0.75 radians is
      // about 42.97 degrees.
      if (reference->rotation() != 0.0) {
        EXPECT_NEAR(find(groups(entity), 50).coords[0], 0.75 * 180 / kPi, 1e-12);
      }
    }
    // Splines: the counts name the groups, and the knots are the full form's, as readers check.
    if (AcDbSpline::cast(&entity)) {
      const std::vector<Item> items = groups(entity);
      const auto count = [&](int code) {
        return std::count_if(items.begin(), items.end(), [&](const Item& item) { return item.code == code; });
      };
      // Group 72 counts the knots, 73 the control points and 74 the fit points. Each has to equal
      // the number of groups that really follow, or a reader would take too many or too few.
      EXPECT_EQ(find(items, 72).integer, count(40));
      EXPECT_EQ(find(items, 73).integer, count(10));
      EXPECT_EQ(find(items, 74).integer, count(11));
      // Group 71 is the degree. The rational spline gives 6 = 3 + 2 + 1. The periodic and
      // open-form rows start with five and four knots and would fail here if those were written as
      // given.
      EXPECT_EQ(count(40), count(10) + find(items, 71).integer + 1);
    }
    if (AcDbText::cast(&entity)) {
      EXPECT_EQ(find(groups(entity), 7).text, u"Standard");
      EXPECT_EQ(find(groups(entity), 71).integer, 6) << "mirrored in X (2) and in Y (4)";
    }
  });
}

// A value the setter refuses, a count that does not match, or a missing marker: the entity keeps what
// it had.
TEST_F(EntityDxfGroups, GroupsOutOfShapeChangeNothing) {
  struct Case {
    const char* name;
    AcDbEntity* entity;
    // Called on every group of the record, so it picks out the one it damages by code or text.
    std::function<void(Item&)> edit;
    Acad::ErrorStatus status;
  };
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(1, 0));
  auto* text = new AcDbText(AcGePoint3d(0, 0, 0), u"x");
  auto* hatch = new AcDbHatch;
  kvs::testing::host::FillSampleHatch(*hatch);
  // Each row damages one thing. The polyline has two vertices and its record claims three, the
  // hatch claims 1000 loops, and the misspelled marker has a status of its own because the reader
  // finds no section for the class.
  const Case cases[] = {
      {"zero radius", new AcDbCircle(AcGePoint3d(1, 1, 1), AcGeVector3d::kZAxis, 2),
       [](Item& i) { if (i.code == 40) i.coords[0] = 0; }, Acad::eRecordNotReadable},
      {"not-a-number end", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)),
       [](Item& i) { if (i.code == 11) i.coords[1] = std::nan(""); }, Acad::eRecordNotReadable},
      {"vertex count", polyline, [](Item& i) { if (i.code == 90) i.integer = 3; }, Acad::eRecordNotReadable},
      {"vertical mode", text, [](Item& i) { if (i.code == 73) i.integer = 9; }, Acad::eRecordNotReadable},
      {"loop count", hatch, [](Item& i) { if (i.code == 91) i.integer = 1000; }, Acad::eRecordNotReadable},
      {"not-a-number defining point", new AcDbAlignedDimension,
       [](Item& i) { if (i.code == 13) i.coords[0] = std::nan(""); }, Acad::eRecordNotReadable},
      {"marker", new AcDbPoint(AcGePoint3d(1, 2, 3)),
       [](Item& i) { if (i.text == u"AcDbPoint") i.text = u"AcDbPoints"; }, Acad::eMissingSubclass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The database owns the entity from here on. It is opened again for write because reading
    // groups changes it.
    const AcDbObjectId id = AppendClosed(db, c.entity);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
    const auto before = Written(db, *entity);
    AcDbMemoryDxfFiler damaged(AcDb::kFileFiler, &db);
    // Every group is copied, so the edit is the only difference from a record that reads well.
    CopyItems(*before, damaged, before->itemCount(), c.edit);
    EXPECT_EQ(entity->dxfInFields(&damaged), c.status);
    // These entities hold values of their own, so a read that applied some groups before refusing
    // would show as a difference.
    ExpectSameGroups(EntityGroups(*before), EntityGroups(*Written(db, *entity)));
    entity->close();
  }
}

// Each record cut after every group: read without a crash, and a refusal leaves the entity as it was.
TEST_F(EntityDxfGroups, EveryTruncationReadsSafely) {
  ForEachRow([&](const AcDbEntity& entity) {
    const auto written = Written(db, entity);
    const std::unique_ptr<AcDbEntity> copy = Blank(entity);
    // What an untouched entity of the class writes; a target whose read was refused has to write
    // the same.
    const std::vector<Item> blank = EntityGroups(*Written(db, *copy));
    // Starts with an empty record and stops one group short of the full one. A record of 40 groups
    // is cut 40 ways, copying 0 + 1 + ... + 39 = 780 groups in all.
    for (std::size_t count = 0; count < written->itemCount(); ++count) {
      AcDbMemoryDxfFiler cut(AcDb::kFileFiler, &db);
      CopyItems(*written, cut, count);
      // A new target for each cut, so that values accepted from one cut cannot hide or cause a
      // difference in the next.
      const std::unique_ptr<AcDbEntity> target = Blank(entity);
      // A cut that is accepted is not compared with anything, since the groups lost at the end may
      // be ones the reader can do without.
      if (target->dxfInFields(&cut) != Acad::eOk) ExpectSameGroups(blank, EntityGroups(*Written(db, *target)));
    }
  });
}

// Classes without groups of their own answer that they have no DXF form.
TEST_F(EntityDxfGroups, ClassesWithoutAFormWriteNothing) {
  AcDbAttribute attribute;
  AcDbRadialDimensionLarge jogged;
  AcDbRasterImage image;
  int row = 0;
  // The list type is spelled out because the three addresses have different pointer types, from
  // which no common one is deduced.
  for (const AcDbEntity* entity : std::initializer_list<const AcDbEntity*>{&attribute, &jogged, &image}) {
    SCOPED_TRACE(row++);
    AcDbMemoryDxfFiler filer;
    EXPECT_EQ(entity->dxfOutFields(&filer), Acad::eNotImplementedYet);
    // The refusal has to come before the first group, so that a caller is not left with half a
    // record.
    EXPECT_EQ(filer.itemCount(), 0u);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
