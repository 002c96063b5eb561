// Tests of repeated shapes exploded: dashes along the curve and the shape placed along it.
#include "ExplodeTestFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ExplodeTest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Explodes repeated shapes along a curve through CEntCvt::ExplodeGeometry and compares the
// descriptions of the entities made with expected texts. Repeated builds the one-item geometry
// list from a curve of Segment, two lengths and a start offset. ExplodeGeometry fills m_made,
// which Described then turns into texts. One test checks where dashes and shapes land, the other
// that input with no way forward along the curve is logged and yields nothing.
KvsEntityGeometry Segment(KvGePoint3d from, KvGePoint3d to) { return KvsEntityGeometry(KvGeLineSeg3d(from, to)); }

// A repeated shape along the curve item; a shape of one short segment across the curve when asked.
kvsGeomEntArray Repeated(const KvsEntityGeometry& base, double line, double space, double offset, bool withShape) {
  kvsRepeatedShape shape;
  shape.base = base;
  shape.rLineLength = line;
  shape.rSpaceLength = space;
  shape.rShapeOffset = offset;
  // The unit segment along +y shows both place and turn: at distance 4 on a curve along +x it
  // reads 4,0,0 to 4,1,0, while on a curve along +y it reads 0,4,0 to -1,4,0.
  if (withShape) shape.shape.Add(Segment({0, 0, 0}, {0, 1, 0}));
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(shape));
  return list;
}

TEST_F(ExplodeTest, RepeatedShapesDrawDashesAndPlaceShapes) {
  const KvsEntityGeometry along = Segment({0, 0, 0}, {10, 0, 0});
  // Shapes step by line length plus space length: offset 1 with 0 + 3 gives 1, 4 and 7, and none
  // at the end point 10.
  struct Row {
    const char* name;
    kvsGeomEntArray list;
    std::vector<std::string> made;
  } rows[] = {
      {"line length 0: shapes only", Repeated(along, 0, 3, 1, true),
       {"AcDbLine 1,0,0 1,1,0", "AcDbLine 4,0,0 4,1,0", "AcDbLine 7,0,0 7,1,0"}},
      {"space length 0: the whole curve and the shapes", Repeated(along, 4, 0, 0, true),
       {"AcDbLine 0,0,0 10,0,0", "AcDbLine 0,0,0 0,1,0", "AcDbLine 4,0,0 4,1,0", "AcDbLine 8,0,0 8,1,0"}},
      {"dashes of 2 with gaps of 1", Repeated(along, 2, 1, 0, false),
       {"AcDbLine 0,0,0 2,0,0", "AcDbLine 3,0,0 5,0,0", "AcDbLine 6,0,0 8,0,0", "AcDbLine 9,0,0 10,0,0"}},
      {"a start offset beyond the end places no shape", Repeated(along, 0, 3, 12, true), {}},
      // The walk ends with the curve: without that it would take 3e11 steps.
      {"a start offset of 1e12 keeps the dashes",
       Repeated(along, 2, 1, 1e12, true),
       {"AcDbLine 0,0,0 2,0,0", "AcDbLine 3,0,0 5,0,0", "AcDbLine 6,0,0 8,0,0", "AcDbLine 9,0,0 10,0,0"}},
      {"the shape turns with the curve",
       Repeated(Segment({0, 0, 0}, {0, 5, 0}), 0, 4, 0, true),
       {"AcDbLine 0,0,0 -1,0,0", "AcDbLine 0,4,0 -1,4,0"}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The copy is taken before the call so that a change made to the input list shows.
    const kvsGeomEntArray before = row.list;
    EXPECT_EQ(CEntCvt::ExplodeGeometry(m_made, row.list, 0, nullptr, nullptr, nullptr, 1.0), S_OK);
    EXPECT_THAT(Described(), ElementsAreArray(row.made));
    EXPECT_EQ(row.list, before) << "the shape's items are unchanged";
    Free();
  }
}

// Rows whose missing guard would walk the curve for ever: the test's timeout names them.
TEST_F(ExplodeTest, RepeatedShapesThatCannotAdvanceAreSkipped) {
  // The lengths 5 and -5 pass the check on both lengths, since 5 is not below the tolerance, and
  // are caught by the check on their sum, 0.
  struct Row {
    const char* name;
    kvsGeomEntArray list;
    const char* logged;
  } rows[] = {
      {"no curve", Repeated(KvsEntityGeometry(), 2, 1, 0, true), "CONTINUEERRIF marco, expr: !pCurve "},
      {"both lengths below the tolerance", Repeated(Segment({0, 0, 0}, {10, 0, 0}), 0.00005, 0.00005, 0, true),
       "CONTINUEERRIF marco, expr: shape.rLineLength < DEF_TOL && shape.rSpaceLength < DEF_TOL "},
      {"lengths that cancel out", Repeated(Segment({0, 0, 0}, {10, 0, 0}), 5, -5, 0, true),
       "CONTINUEERRIF marco, expr: shape.rLineLength + shape.rSpaceLength < DEF_TOL "},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A skipped shape is no failure: the call still answers S_OK.
    EXPECT_EQ(CEntCvt::ExplodeGeometry(m_made, row.list, 0, nullptr, nullptr, nullptr, 1.0), S_OK);
    EXPECT_THAT(Described(), IsEmpty());
    EXPECT_TRUE(Logged(row.logged));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
