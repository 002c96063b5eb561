// The module's own command handlers that switch, print, erase, regenerate, refresh styles, show
// toolbars and open the sketch symbols module; the line-reading ones run as host commands with their
// input on the line.
#include "Commands/EraseCommands.h"
#include "Commands/OwnCommands.h"
#include "Commands/RedrawCommands.h"
#include "Commands/SwitchCommands.h"
#include "GateHostFixture.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"
#include "StartupTestSupport.h"
#include "StyleManagerScope.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <Host/AcAp.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::GuidText;
using kvs::testing::gate::NewWorkId;

// Runs the module's command handlers against the simulated host and judges them by what they leave
// behind: printed texts, object manager calls, database contents, toolbar visibility and lock
// counts. Handlers that need no typed input are mostly called directly, while those that read the
// command line are registered in this group and run through the host. The journals, the delete
// list and the module instance are shared global state, so the fixture resets them around each
// test and tests clear a journal again just before the step they measure.
constexpr char16_t kOwnTestGroup[] = u"OWN_COMMAND_TESTS";

// The texts printed on the command line since the journal was last cleared.
std::vector<std::string> PrintedTexts() {
  std::vector<std::string> texts;
  // Entries of other kinds on the prompt channel are dropped, so a test compares printed texts
  // only.
  for (const auto& entry : kvs::testing::merged({"host.prompt"}))
    if (entry.kind == "print") texts.push_back(entry.text);
  return texts;
}

// The object manager's journal without the mode queries.
std::vector<std::string> ObjManagerCalls() {
  std::vector<std::string> lines;
  // A search from position 0 that returns 0 is a prefix test, so only lines that begin with
  // GetMode are left out.
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("GetMode", 0) != 0) lines.push_back(line);
  return lines;
}

// A host command function takes no argument, while these handlers take a pointer, so each wrapper
// supplies the null.
void RunToolbar() { KvToolbarCommand(nullptr); }
void RunToolbarShowAll() { KvToolbarShowAllCommand(nullptr); }
void RunToolbarHideAll() { KvToolbarHideAllCommand(nullptr); }

// The handlers under test as host commands of a group of the test's own, in an open drawing.
class OwnHandlerTest : public GateHostTest {
 protected:
  // The base fixture goes first because it sets up what the rest builds on. The journals are
  // cleared last, so a test sees only the calls it causes itself.
  void SetUp() override {
    GateHostTest::SetUp();
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kOwnModule;
    kvs::gate::RegisterGateResources(kOwnModule);
    gDirectDeleteIds.RemoveAll();
    for (const char* channel : {"host.prompt", "kvtyp.objmgr"}) kvs::testing::journal(channel).clear();
  }
  // The command group is removed only if a command was added, and before its document is closed.
  // The working database is then set back to m_db, and the resources are unregistered under the
  // handle they were registered with. The base teardown comes last.
  void TearDown() override {
    if (m_commands) acedRegCmds->removeGroup(kOwnTestGroup);
    if (m_document) kvs::testing::host::closeDocument(m_document);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    gDirectDeleteIds.RemoveAll();
    kvs::gate::UnregisterGateResources(kOwnModule);
    TheModuleState().instance = m_previousInstance;
    GateHostTest::TearDown();
  }
  // Registers the command in the test's group (and opens a drawing for it to run in, once).
  void AddHostCommand(const ACHAR* name, AcRxFunctionPtr function) {
    // Only the first command opens a drawing. The working database is set after the opening, so
    // the handlers act on the fixture's m_db and not on the new document's database.
    if (!m_document) {
      m_document = kvs::testing::host::openDocument();
      acdbHostApplicationServices()->setWorkingDatabase(m_db);
    }
    ASSERT_EQ(acedRegCmds->addCommand(kOwnTestGroup, name, name, ACRX_CMD_MODAL, function), Acad::eOk);
    // Reached only when the registration succeeded, because a failed ASSERT returns from this
    // helper. It does not end the calling test.
    m_commands = true;
  }

  // An invented handle value, not a loaded module. It serves only as the key for the resources, so
  // SetUp and TearDown must use the same one.
  const HINSTANCE kOwnModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x0C0D});
  HINSTANCE m_previousInstance = nullptr;
  // Null until AddHostCommand or a test opens a drawing. A test that stores its document here
  // leaves the closing to TearDown.
  AcApDocument* m_document = nullptr;
  bool m_commands = false;
};

// Two calls from each starting state must flip the flag and flip it back, with the text naming the
// state just reached. Starting from true, the first call prints OFF and the second ON.
TEST_F(OwnHandlerTest, ForceDrawSwitchesAndSaysTheNewState) {
  for (const bool atStart : {false, true}) {  // true: as with "kvadapi.arx" loaded at start-up
    SCOPED_TRACE(atStart);
    gbForcedDraw = atStart;
    kvs::testing::journal("host.prompt").clear();
    KvForceDrawCommand(nullptr);
    EXPECT_EQ(gbForcedDraw, !atStart);
    KvForceDrawCommand(nullptr);
    EXPECT_EQ(gbForcedDraw, atStart);
    const std::vector<std::string> on_off{"Forced draw is Switched ON", "Forced draw is Switched OFF"};
    const std::vector<std::string> off_on{"Forced draw is Switched OFF", "Forced draw is Switched ON"};
    EXPECT_EQ(PrintedTexts(), atStart ? off_on : on_off);
  }
}

TEST_F(OwnHandlerTest, InsertionOnlyCommandsPrintTheirText) {
  KvInsertPhaseCommand(nullptr);
  EXPECT_EQ(PrintedTexts(), std::vector<std::string>{"This command available in insert phase only"});
}

// Three calls cover an empty list, a missing object manager and the normal case. The ids added for
// the second call are deliberately still there for the third.
TEST_F(OwnHandlerTest, EraseObjErasesTheListFromTheLastIdAndEmptiesIt) {
  KvEraseObjCommand(nullptr);
  EXPECT_TRUE(ObjManagerCalls().empty()) << "an empty list does nothing";

  const kvsWorkID a = NewWorkId(), b = NewWorkId(), c = NewWorkId();
  for (const kvsWorkID& id : {a, b, c}) gDirectDeleteIds.Add(id);
  // The global manager pointer is taken away for one call only and put back before anything is
  // checked, as the later call and the teardown need it.
  IKvObjManager* const manager = gpKvObjManager;
  gpKvObjManager = nullptr;
  KvEraseObjCommand(nullptr);
  gpKvObjManager = manager;
  EXPECT_EQ(gDirectDeleteIds.GetSize(), 3) << "no erase operation: the list is kept";

  // The same three ids, added as a, b, c, now go out as c, b, a, and the list ends empty.
  KvEraseObjCommand(nullptr);
  EXPECT_EQ(ObjManagerCalls(), (std::vector<std::string>{"EraseObject " + GuidText(c), "EraseObject " + GuidText(b),
                                                         "EraseObject " + GuidText(a)}));
  EXPECT_EQ(gDirectDeleteIds.GetSize(), 0);
}

// Records the ids of the host dimensions modified in a database.
struct ModifiedWatch : AcDbDatabaseReactor {
  // The cast gives null for anything that is not a dimension, so other changed objects are
  // ignored. Each notification adds an id, so a dimension touched twice would appear twice and
  // fail the comparison.
  void objectModified(const AcDbDatabase*, const AcDbObject* object) override {
    if (AcDbDimension::cast(object)) ids.push_back(object->objectId());
  }
  std::vector<AcDbObjectId> ids;
};

// Measures from x to x + 10 along the X axis, with the dimension line at y = 5. The object belongs
// to no database yet; the caller hands it over with Append.
AcDbRotatedDimension* NewDimension(double x) {
  auto* dimension = new AcDbRotatedDimension;
  dimension->setXLine1Point(AcGePoint3d(x, 0, 0));
  dimension->setXLine2Point(AcGePoint3d(x + 10, 0, 0));
  dimension->setDimLinePoint(AcGePoint3d(x, 5, 0));
  return dimension;
}

// A bar in a block name, as in "REF|Inner", marks a record that came from an external reference.
// The dimension in that block must stay untouched, while those in model space and in the plain
// block are each modified once, in that order.
TEST_F(OwnHandlerTest, RegenTouchesDimensionsOutsideReferencedBlocksThenRegeneratesOnce) {
  const AcDbObjectId block = AddBlock(u"Plain");
  const AcDbObjectId dependent = AddBlock(u"REF|Inner");
  const AcDbObjectId inModel = Append(NewDimension(0));
  const AcDbObjectId inBlock = Append(NewDimension(20), block);
  const AcDbObjectId inReference = Append(NewDimension(40), dependent);
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
  ModifiedWatch watch;
  // Attached after the entities are appended, so only changes made by the command are recorded.
  m_db->addReactor(&watch);
  kvs::testing::journal("kvtyp.objmgr").clear();
  KvRegenCommand(nullptr);
  // The watch is a local object, so it must be detached before it goes out of scope or the
  // database would keep a dangling pointer.
  m_db->removeReactor(&watch);
  EXPECT_EQ(watch.ids, (std::vector<AcDbObjectId>{inModel, inBlock}));
  EXPECT_EQ(ObjManagerCalls(), std::vector<std::string>{"RegenerateObjects"});
  for (const AcDbObjectId& id : {inModel, inBlock, inReference, line}) EXPECT_TRUE(kvs::testing::gate::IsClosed(id));
}

void RunRegen() {
  KvRegenCommand(nullptr);
}

// Registered as a session command, "regen" runs with no lock on the drawing: it locks the document of
// the working drawing itself, so the drawing's dimension is touched, and leaves it unlocked.
TEST_F(OwnHandlerTest, RegenAsASessionCommandLocksTheDrawingItTouches) {
  // AddHostCommand would not do here: it registers a modal command and makes m_db the working
  // database. Storing the document in the member still gets it closed by TearDown.
  m_document = kvs::testing::host::openDocument();
  ASSERT_NE(m_document, nullptr);
  AcDbDatabase* db = m_document->database();
  AcDbObjectId dimension;
  {
    // The lock lives only in this block. If it were still held when the command runs, the test
    // could not tell whether the command takes a lock of its own.
    AcAxDocLock lock(db);
    dimension = Append(NewDimension(0), db->modelSpaceId());
  }
  ASSERT_EQ(acedRegCmds->addCommand(kOwnTestGroup, u"REGENTEST", u"REGENTEST", ACRX_CMD_SESSION, &RunRegen),
            Acad::eOk);
  m_commands = true;
  ModifiedWatch watch;
  db->addReactor(&watch);
  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"REGENTEST"));
  db->removeReactor(&watch);
  EXPECT_EQ(watch.ids, std::vector<AcDbObjectId>{dimension});
  AcDbObject* object = nullptr;
  // Opening for write without a lock must be refused, which shows that the command's lock has
  // ended.
  EXPECT_EQ(acdbOpenObject(object, dimension, AcDb::kForWrite), Acad::eLockViolation)
      << "the lock was let go";
  // Needed only if the open wrongly succeeded; otherwise the object would stay open and disturb
  // the teardown.
  if (object) object->close();
  AcAxDocLock lock(db);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(dimension));
}

// The entities of the working drawing's model space, in order.
std::vector<AcDbObjectId> ModelSpaceEntities(AcDbDatabase* db) {
  std::vector<AcDbObjectId> ids;
  AcDbObject* object = nullptr;
  // A model space that cannot be opened gives an empty list, not a failure, so callers have to
  // check the size.
  if (acdbOpenObject(object, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return ids;
  AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(object);
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (space && space->newIterator(raw) == Acad::eOk && raw) {
    // newIterator hands the iterator to the caller. Its scope ends before the block record is
    // closed below.
    const std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
    for (; !it->done(); it->step()) {
      AcDbObjectId id;
      if (it->getEntityId(id) == Acad::eOk) ids.push_back(id);
    }
  }
  object->close();
  return ids;
}

// The expected box runs from 50 to 150 in X and Y and from 0 to 100 in Z, which fits a circle of
// radius 50 about (100, 100) extruded by 100. The second run, with the append refused, must leave
// model space as it was.
TEST_F(OwnHandlerTest, TestSolidAppendsTheExtrudedCircleOrLeavesNothing) {
  // The extents checked below belong to the default settings, so changed settings would make them
  // meaningless.
  ASSERT_TRUE(TestSolidCommand.IsDefault());
  KvTestSolidCommand(nullptr);
  const std::vector<AcDbObjectId> ids = ModelSpaceEntities(m_db);
  ASSERT_EQ(ids.size(), 1u) << "the solid alone: the circle and its region were the command's own";
  AcDb3dSolid* solid = nullptr;
  ASSERT_EQ(acdbOpenObject(solid, ids[0], AcDb::kForRead), Acad::eOk);
  AcDbExtents extents;
  ASSERT_EQ(solid->getGeomExtents(extents), Acad::eOk);
  EXPECT_TRUE(extents.minPoint().isEqualTo(AcGePoint3d(50, 50, 0)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(AcGePoint3d(150, 150, 100)));
  EXPECT_EQ(solid->kvsFaceCount(), 3) << "a cylinder: side, top and bottom";
  solid->close();

  // A refused append leaves no object behind (the sanitizer's leak check sees the deletes).
  kvs::testing::faults().failAlways("host.append", Acad::eOutOfMemory);
  KvTestSolidCommand(nullptr);
  kvs::testing::faults().clear();
  EXPECT_EQ(ModelSpaceEntities(m_db), ids);
}

// Records the document lock count at each append or change in a database.
struct LockedAppendWatch : AcDbDatabaseReactor {
  explicit LockedAppendWatch(AcApDocument* d) : document(d) {}
  // The count is sampled during the notification, because it is back to zero by the time the
  // command returns.
  void objectAppended(const AcDbDatabase*, const AcDbObject*) override { locks.push_back(document->lockCount()); }
  void objectModified(const AcDbDatabase*, const AcDbObject*) override { locks.push_back(document->lockCount()); }
  // Not owned; the document has to stay open for as long as the watch is attached.
  AcApDocument* document;
  std::vector<int> locks;
};

// The handler must find the document that belongs to the working database and hold its lock during
// each change, then release it.
TEST_F(OwnHandlerTest, SetGostRefreshesTheWorkingDrawingUnderItsLock) {
  kvs::testing::gate::StyleManagerScope styles;  // names the standard text style
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase* database = document->database();
  acdbHostApplicationServices()->setWorkingDatabase(database);
  LockedAppendWatch watch(document);
  database->addReactor(&watch);
  KvSetGostCommand(nullptr);
  database->removeReactor(&watch);
  // all_of is true for an empty range, so without this check a handler that changed nothing would
  // pass.
  ASSERT_FALSE(watch.locks.empty()) << "the standard styles were put in or refilled";
  EXPECT_TRUE(std::all_of(watch.locks.begin(), watch.locks.end(), [](int count) { return count > 0; }));
  EXPECT_EQ(document->lockCount(), 0);
  // Switched back before the document is closed, so the working database never points into a
  // closed drawing.
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  kvs::testing::host::closeDocument(document);
}

using kvs::testing::host::AutomationToolbar;

// Starts hidden, so a visible toolbar later on can only be the work of a command.
AutomationToolbar OwnToolbar(const char16_t* name) {
  AutomationToolbar toolbar;
  toolbar.name = name;
  toolbar.tagString = name;
  toolbar.visible = false;
  return toolbar;
}

// The flags follow the order of the toolbars in the group, and the tests compare them by position.
std::vector<bool> ToolbarVisibility(int group) {
  std::vector<bool> visible;
  for (const AutomationToolbar& toolbar : kvs::testing::host::menuGroupToolbars(group)) visible.push_back(toolbar.visible);
  return visible;
}

// Both menu groups are called "Kv_Own" and both hold a "Draw" toolbar, so a command that stopped
// at the first match would fail. The platform's name for the group has a space where the menu
// groups have an underscore.
TEST_F(OwnHandlerTest, ToolbarShowsTheNamedToolbarAndTheOthersShowOrHideAll) {
  kvs::testing::kvtyp::context().setName(61, u"Kv Own");
  const int first = kvs::testing::host::addMenuGroup(u"Kv_Own", {OwnToolbar(u"Draw"), OwnToolbar(u"Edit")});
  const int second = kvs::testing::host::addMenuGroup(u"Kv_Own", {OwnToolbar(u"Draw")});
  AddHostCommand(u"OWNTB", &RunToolbar);
  AddHostCommand(u"OWNTBSHOW", &RunToolbarShowAll);
  AddHostCommand(u"OWNTBHIDE", &RunToolbarHideAll);

  // With no name, or with one that matches no toolbar, the command still runs to its end and
  // leaves everything hidden.
  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"owntb"));  // no answer
  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"owntb Nowhere"));
  EXPECT_EQ(ToolbarVisibility(first), (std::vector<bool>{false, false}));
  EXPECT_EQ(ToolbarVisibility(second), std::vector<bool>{false});
  // The lower-case name must match "Draw" in both groups and leave "Edit" hidden.
  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"owntb draw"));
  EXPECT_EQ(ToolbarVisibility(first), (std::vector<bool>{true, false}));
  EXPECT_EQ(ToolbarVisibility(second), std::vector<bool>{true});

  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"owntbshow"));
  EXPECT_EQ(ToolbarVisibility(first), (std::vector<bool>{true, true}));
  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"owntbhide"));
  EXPECT_EQ(ToolbarVisibility(first), (std::vector<bool>{false, false}));
  EXPECT_EQ(ToolbarVisibility(second), std::vector<bool>{false});
}

// The rows cover missing text, a lone escape character, a module that is not loaded, a module
// without the export, and success. In the last row the double spaces must reach the module
// unchanged, so the rest of the line is taken as one text and not split into words.
TEST_F(OwnHandlerTest, TrelmarkHandsTheTextToTheLoadedModuleOrSaysWhy) {
  AddHostCommand(u"kvtrelmark", &KvTrelmarkCommand);
  enum Module { kNotLoaded, kNoExport, kLoaded };
  const struct {
    const char16_t* line;
    Module module;
    std::string printed;
    std::vector<std::string> opened;
  } cases[] = {
      {u"kvtrelmark", kLoaded, "\nIncorrect parameter\n", {}},
      {u"kvtrelmark \x1b", kLoaded, "\nIncorrect parameter\n", {}},
      {u"kvtrelmark sign 1", kNotLoaded, "\nTrelmark.dll not loaded.\n", {}},
      {u"kvtrelmark sign 1", kNoExport, "\nIncorrect version of Trelmark.dll\n", {}},
      {u"kvtrelmark sign  of  roughness", kLoaded, "", {"ZolnSketchOpen sign  of  roughness"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.line));
    // The export is hidden before the module is loaded, and clearing the faults at the end of the
    // row makes it available again for the next one.
    if (c.module == kNoExport) kvs::testing::makeExportMissing(u"Trelmark.dll", "ZolnSketchOpen");
    // The test loads the module itself, since the command is only meant to find one already in the
    // process. FreeLibrary below balances this load in every row that made it.
    HMODULE module = c.module == kNotLoaded ? nullptr : LoadLibraryW(u"Trelmark.dll");
    if (c.module != kNotLoaded) {
      ASSERT_NE(module, nullptr);
    }
    // Only the row that reaches the export queues an answer, so none is left over from the rows
    // that stop earlier.
    if (!c.opened.empty()) kvs::testing::script().add(kvs::testing::ModuleAnswer("trelmark!ZolnSketchOpen", 1));
    kvs::testing::journal("host.prompt").clear();
    kvs::testing::journal("modules.trelmark").clear();
    EXPECT_TRUE(kvs::testing::host::runCommandLine(c.line));
    EXPECT_EQ(PrintedTexts(), c.printed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.printed});
    std::vector<std::string> opened;
    for (const std::string& line : kvs::testing::journal("modules.trelmark").lines())
      if (line.rfind("ZolnSketchOpen", 0) == 0) opened.push_back(line);
    EXPECT_EQ(opened, c.opened);
    if (module) FreeLibrary(module);
    kvs::testing::faults().clear();
  }
  // GetModuleHandleW looks a module up without loading it. Had the command loaded one, a reference
  // would remain after the test's own FreeLibrary calls and the handle would not be null.
  EXPECT_EQ(GetModuleHandleW(u"Trelmark.dll"), nullptr) << "never loaded by the command";
}

}  // namespace KVS_UNITY_ID
}  // namespace
