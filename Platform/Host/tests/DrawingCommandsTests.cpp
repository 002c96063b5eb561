// The command line's drawing commands: DIMROTATED appends a rotated dimension made from its line, and
// refuses in words a line it cannot use.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/DrawingCommands.h>
#include <Host/Testing/EditorTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::runCommandLine;
using testing::ElementsAre;

std::vector<std::string> Lines(const char* channel) {
  return kvs::testing::journal(channel).lines();
}

// The ids of the entities of a block record.
std::vector<AcDbObjectId> EntitiesOf(const AcDbObjectId& spaceId) {
  std::vector<AcDbObjectId> ids;
  AcDbBlockTableRecord* space = nullptr;
  EXPECT_EQ(acdbOpenObject(space, spaceId, AcDb::kForRead), Acad::eOk);
  if (!space) return ids;
  AcDbBlockTableRecordIterator* raw = nullptr;
  EXPECT_EQ(space->newIterator(raw), Acad::eOk);
  std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
  for (; it && !it->done(); it->step()) {
    AcDbObjectId id;
    it->getEntityId(id);
    ids.push_back(id);
  }
  space->close();
  return ids;
}

class DrawingCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    kvs::standin::host::addDrawingCommands();
    kvs::standin::host::addDrawingCommands();  // a second call adds nothing
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    m_db = acDocManager->curDocument()->database();
    kvs::testing::journal("host.prompt").clear();
    kvs::testing::journal("host.file").clear();
  }
  AcDbDatabase* m_db = nullptr;
};

// The dimension lands in the current space with the typed points, the rotation turned to radians, and
// the drawing's current layer and dimension style; its block is built as for any new dimension.
TEST_F(DrawingCommandsTest, DimRotatedAppendsTheDimensionOfItsLine) {
  EXPECT_EQ(kvs::testing::host::groupCommands(u"HOST_DRAW").size(), 2u);
  kvs::testing::journal("host.events").clear();
  ASSERT_TRUE(runCommandLine(u"dimrotated 0,0 100,0,5 50,20 30"));
  const std::vector<AcDbObjectId> ids = EntitiesOf(m_db->currentSpaceId());
  ASSERT_EQ(ids.size(), 1u);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, ids[0], AcDb::kForRead), Acad::eOk);
  const AcDbRotatedDimension* dimension = AcDbRotatedDimension::cast(object);
  ASSERT_NE(dimension, nullptr);
  EXPECT_EQ(dimension->xLine1Point(), AcGePoint3d(0, 0, 0));
  EXPECT_EQ(dimension->xLine2Point(), AcGePoint3d(100, 0, 5));
  EXPECT_EQ(dimension->dimLinePoint(), AcGePoint3d(50, 20, 0));
  EXPECT_DOUBLE_EQ(dimension->rotation(), std::numbers::pi / 6);
  EXPECT_EQ(dimension->layerId(), m_db->clayer());
  EXPECT_EQ(dimension->dimensionStyle(), m_db->dimstyle());
  EXPECT_FALSE(dimension->dimBlockId().isNull()) << "the block is built";
  object->close();
  EXPECT_TRUE(Lines("host.file").empty());
  const std::vector<std::string> events = Lines("host.events");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "commandWillStart DIMROTATED");
  EXPECT_EQ(events.back(), "commandEnded DIMROTATED");
}

// Each refusal prints why, notes itself as refused (so a script run can tell) and appends nothing.
TEST_F(DrawingCommandsTest, DimRotatedRefusesALineItCannotUse) {
  const std::string needs =
      "DIMROTATED: needs the two extension line points, the dimension line point (x,y or x,y,z) and the "
      "rotation in degrees.";
  const std::string tooFar =
      "DIMROTATED: the points lie too far apart: the dimension's measurement would not be a finite number.";
  struct Case {
    const char16_t* line;
    bool closeFirst;
    std::string printed;
  } cases[] = {
      {u"DIMROTATED", false, needs},
      {u"DIMROTATED 0,0 100,0 50,20", false, needs},
      {u"DIMROTATED 0,0 100,0 50,20 0 1", false, needs},
      {u"DIMROTATED 0,0 100 50,20 0", false, "DIMROTATED: \"100\" is not a point (x,y or x,y,z)."},
      {u"DIMROTATED 0,0 100,0 50,20,1,2 0", false,
       "DIMROTATED: \"50,20,1,2\" is not a point (x,y or x,y,z)."},
      {u"DIMROTATED 0,0 100,0 50,20 right", false, "DIMROTATED: \"right\" is not an angle in degrees."},
      {u"DIMROTATED 0,0 100,0 50,20 1e999", false, "DIMROTATED: \"1e999\" is not an angle in degrees."},
      // Finite points whose distance, sum or measurement is not a finite number.
      {u"DIMROTATED 1e308,0 -1e308,0 0,0 0", false, tooFar},
      {u"DIMROTATED 0,-1e308 0,1e308 5,5 90", false, tooFar},
      {u"DIMROTATED 1e308,0 1.7e308,0 1e308,1 0", false, tooFar},
      {u"DIMROTATED 0,0 100,0 50,20 0", true, "DIMROTATED: no drawing is open."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.line));
    if (c.closeFirst) {
      ASSERT_EQ(acDocManager->appContextCloseDocument(acDocManager->curDocument()), Acad::eOk);
    }
    kvs::testing::journal("host.prompt").clear();
    kvs::testing::journal("host.file").clear();
    ASSERT_TRUE(runCommandLine(c.line));
    EXPECT_THAT(Lines("host.prompt"), ElementsAre("print " + c.printed + "\n"));
    EXPECT_THAT(Lines("host.file"), ElementsAre("refused " + c.printed));
    if (!c.closeFirst) {
      EXPECT_TRUE(EntitiesOf(m_db->currentSpaceId()).empty());  // the drawing went with its document
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
