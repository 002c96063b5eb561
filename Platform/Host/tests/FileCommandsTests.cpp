// The command line's file commands: SAVEAS, CLOSE and OPEN run from the execute queue over the document
// manager's orders, each order's events fired once, and the refusals each command prints and notes.
#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/DrawingCommands.h>
#include <Host/Testing/EditorTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::drainQueue;
using kvs::testing::host::runCommandLine;
using testing::ElementsAre;

std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }
void Clear() {
  kvs::testing::journal("host.events").clear();
  kvs::testing::journal("host.prompt").clear();
  kvs::testing::journal("host.file").clear();
}

std::string Scratch(const char* name) { return (kvs::testing::scratch() / name).string(); }

int DwgTitled() {
  resbuf value{};
  return acedGetVar(u"DWGTITLED", &value) == RTNORM ? value.resval.rint : -1;
}

// Queues the line for the current document and drains it, as the host run does.
void Execute(const std::string& line) {
  ASSERT_EQ(acDocManager->sendStringToExecute(acDocManager->curDocument(), kvs::standin::FromUtf8(line).c_str()),
            Acad::eOk);
  EXPECT_EQ(drainQueue(), 1);
}

class FileCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    kvs::standin::host::addFileCommands();
    kvs::standin::host::addFileCommands();  // a second call adds nothing
    ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
    Clear();
  }
};

TEST_F(FileCommandsTest, SaveCloseAndOpenAgainWithEachOrdersEventsOnce) {
  EXPECT_EQ(kvs::testing::host::groupCommands(u"HOST_FILE").size(), 4u);
  const std::string path = Scratch("site plan.dwg");

  // A quoted path with a space: the rest of the line is the path.
  Execute("SAVEAS \"" + path + "\"");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(DwgTitled(), 1);
  EXPECT_THAT(Lines("host.events"), ElementsAre("commandWillStart SAVEAS", "beginSave db1 " + path,
                                                "saveComplete db1 " + path, "commandEnded SAVEAS"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("print Saved Drawing1.dwg as \"" + path + "\".\n"));
  Clear();

  // The document bears the name it was saved under.
  Execute("close");
  EXPECT_EQ(acDocManager->documentCount(), 0);
  EXPECT_THAT(Lines("host.events"),
              ElementsAre("commandWillStart CLOSE", "documentToBeDestroyed " + path, "databaseToBeDestroyed db1",
                          "goodbye db1", "documentDestroyed " + path, "commandEnded CLOSE"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("print Closed " + path + ".\n"));
  Clear();

  // With no document open there is no queue: the line runs at once.
  ASSERT_TRUE(runCommandLine(u"OPEN " + kvs::standin::FromUtf8(path)));
  ASSERT_EQ(acDocManager->documentCount(), 1);
  EXPECT_EQ(DwgTitled(), 1);
  EXPECT_THAT(Lines("host.events"),
              ElementsAre("commandWillStart OPEN", "databaseConstructed db2", "beginDwgOpen " + path,
                          "endDwgOpen " + path + " db2", "dwgFileOpened db2 " + path, "setWorkingDatabase db2",
                          "documentCreated " + path, "documentActivated " + path, "commandEnded OPEN"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("print Opened \"" + path + "\".\n"));
}

// Each refusal prints why, in words, notes itself as refused (so a script run can tell), changes no
// document and ends the command normally.
TEST_F(FileCommandsTest, RefusalsPrintWhyAndChangeNothing) {
  const std::string missingFolder = Scratch("none/a.dwg");
  const std::string missingFile = Scratch("none.dwg");
  const std::string text = Scratch("notes.dwg");
  std::ofstream(text) << "not a drawing\n";
  struct Case {
    std::string line;
    bool closeFirst;
    std::string printed;
  } cases[] = {
      {"SAVEAS", false, "SAVEAS: a file name is needed."},
      {"SAVEAS " + missingFolder, false,
       "SAVEAS: cannot save \"" + missingFolder + "\": cannot be written there: No such file or directory (status 9010)."},
      {"OPEN", false, "OPEN: a file name is needed."},
      {"OPEN " + missingFile, false,
       "OPEN: cannot open \"" + missingFile + "\": not found or not a regular file (status 9010)."},
      {"OPEN " + text, false, "OPEN: cannot open \"" + text + "\": not a drawing (status 9011)."},
      {"SAVEAS " + missingFile, true, "SAVEAS: no drawing is open."},
      {"CLOSE", true, "CLOSE: no drawing is open."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    if (c.closeFirst && acDocManager->curDocument()) acDocManager->appContextCloseDocument(acDocManager->curDocument());
    const int documents = acDocManager->documentCount();
    Clear();
    ASSERT_TRUE(runCommandLine(kvs::standin::FromUtf8(c.line)));
    EXPECT_EQ(acDocManager->documentCount(), documents);
    EXPECT_THAT(Lines("host.prompt"), ElementsAre("print " + c.printed + "\n"));
    EXPECT_THAT(Lines("host.file"), ElementsAre("refused " + c.printed));
    const std::vector<std::string> events = Lines("host.events");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().rfind("commandEnded ", 0), 0u) << events.back();
    EXPECT_FALSE(std::filesystem::exists(missingFile));
  }
}

int DbMod() {
  resbuf value{};
  return acedGetVar(u"DBMOD", &value) == RTNORM ? value.resval.rint : -1;
}

// Appends a line to the current drawing's model space (outside a command: under the document's lock).
AcDbObjectId AppendLine(const AcGePoint3d& start, const AcGePoint3d& end) {
  AcAxDocLock lock(acDocManager->curDocument());
  AcDbDatabase* database = acDocManager->curDocument()->database();
  AcDbBlockTableRecord* space = nullptr;
  EXPECT_EQ(acdbOpenObject(space, database->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  if (!space) return id;
  auto* line = new AcDbLine(start, end);
  EXPECT_EQ(space->appendAcDbEntity(id, line), Acad::eOk);
  line->close();
  space->close();
  return id;
}

// DBMOD, which CLOSE and QUIT ask by: set by an append, an erase and a header variable's change; kept
// by a DXF save (no save of the drawing); cleared by a save and by opening the drawing.
TEST_F(FileCommandsTest, UnsavedChangesFollowEditsAndSaves) {
  EXPECT_EQ(DbMod(), 0) << "a new drawing";
  EXPECT_TRUE(kvs::standin::host::documentsWithUnsavedChanges().empty());
  const AcDbObjectId line = AppendLine({0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(DbMod(), 1);
  EXPECT_EQ(kvs::standin::host::documentsWithUnsavedChanges(), std::vector<std::u16string>{u"Drawing1.dwg"});
  Execute("SAVEAS " + Scratch("a.dxf"));
  EXPECT_EQ(DbMod(), 1) << "a DXF file is no save of the drawing";
  Execute("SAVEAS " + Scratch("a.dwg"));
  EXPECT_EQ(DbMod(), 0);
  Execute("SAVEAS " + Scratch("b.dxf"));
  EXPECT_EQ(DbMod(), 0) << "the DXF writer's own additions are no change";
  {
    AcAxDocLock lock(acDocManager->curDocument());
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, line, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->erase(), Acad::eOk);
    object->close();
  }
  EXPECT_EQ(DbMod(), 1);
  Execute("SAVEAS " + Scratch("a.dwg"));
  resbuf orthogonal{};
  orthogonal.restype = RTSHORT;
  orthogonal.resval.rint = 1;
  ASSERT_EQ(acedSetVar(u"ORTHOMODE", &orthogonal), RTNORM);
  EXPECT_EQ(DbMod(), 1);
  ASSERT_EQ(acDocManager->appContextCloseDocument(acDocManager->curDocument()), Acad::eOk);
  ASSERT_TRUE(runCommandLine(kvs::standin::FromUtf8("OPEN " + Scratch("a.dwg"))));
  EXPECT_EQ(DbMod(), 0) << "a drawing just read";
}

// A DXF save that meets a value the file cannot hold says so, not that the name is unusable; nothing is
// written.
TEST_F(FileCommandsTest, DxfSaveNamesAValueThatIsNotFinite) {
  AppendLine({0, 0, 0}, {1, std::nan(""), 0});
  const std::string file = Scratch("bad.dxf");
  Clear();
  Execute("SAVEAS " + file);
  const std::string printed = "SAVEAS: cannot save \"" + file +
                              "\": holds a value the file cannot hold (a number that is not finite) "
                              "(status 9005).";
  EXPECT_THAT(Lines("host.file"), ElementsAre("refused " + printed));
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace KVS_UNITY_ID
}  // namespace
