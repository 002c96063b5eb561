// The event bridge's command tracking: what a command's start and end set, tell and clear, nested
// commands, undo recording around the commands that switch it off, and the system variables it follows.
#include "BridgeHostFixture.h"
#include "WiringRowScope.h"

#include "Commands/CKvCommandRegistry.h"
#include "ConstructionLine/ConstructionLineRows.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/BridgeCommands.h"
#include "EventsCaller/DeepCloneState.h"
#include "EventsCaller/SuperMonitor.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvNativeGate.h"
#include "KVSEntity/KvHatchCommand.h"
#include "Managers/CKvsTransactionManager.h"
#include "PropManager2/CommandProperties.h"
#include "PropManager2/PropertyCaches.h"
#include "PropManager2/StyleNameQueries.h"
#include "ScaleDlg/ScaleDisplay.h"

#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcEdInput.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/EventTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BridgeTest;
using kvs::testing::gate::RowScope;
using Lines = std::vector<std::string>;

// The calls of the rows the command tracking reaches, in order, one journal for all.
Lines gRows;
void Note(std::string line) { gRows.push_back(std::move(line)); }
void OnClearCaches() { Note("ClearPropertyCaches"); }
void OnScaleDisplay(const KvsArray<kvsWorkID>& ids) {
  Note("UpdateScaleDisplay " + std::to_string(ids.GetSize()));
}
void OnLayoutSwitched(const ACHAR* name, const AcDbObjectId& id) {
  Note("ScalePaneLayoutSwitched \"" + kvs::standin::ToUtf8(name) + "\" " + (id.isNull() ? "null" : "id"));
}
void OnCircle(const WCHAR* name, int flag) {
  Note("FinishConstructionCircle " + kvs::standin::ToUtf8(name) + " " + std::to_string(flag));
}
// Slot 49 notes the native gate's current command name as it finds it.
HRESULT OnFillProperties(IKvPropertySource* source) {
  auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate);
  Note(std::string("FillCommandProperties ") + (source ? "source" : "null") + " \"" +
       (gate ? kvs::standin::ToUtf8(gate->m_strCommand.GetString()) : "") + "\"");
  return S_OK;
}

std::string Text(const CString& text) { return kvs::standin::ToUtf8(text.GetString()); }
// The rows noted, without the scale display's refreshes (the pick-first handling adds its own).
Lines RowsBesidesScaleDisplay() {
  Lines lines;
  for (const std::string& line : gRows)
    if (line.rfind("UpdateScaleDisplay", 0) != 0) lines.push_back(line);
  return lines;
}

class CommandTrackingTest : public BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    gRows.clear();
    kvs::testing::kt::setCopyCommandRecord(false);
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    ASSERT_EQ(m_registry.RegisterCommand(&m_undoOff), S_OK);
    gEventsCaller.m_strCommand.Empty();
    gEventsCaller.m_strUndoOffCommand.Empty();
    gEventsCaller.m_pendingUpdates.RemoveAll();
    gEventsCaller.m_selectionKept.RemoveAll();
    ArmSuperMonitor.Default()(false);
    kvs::testing::kvtyp::objManager().setModeWord(5);
  }
  void TearDown() override {
    gpKvCommandRegistry = m_previousRegistry;
    gEventsCaller.m_strCommand.Empty();
    gEventsCaller.m_strUndoOffCommand.Empty();
    gEventsCaller.m_pendingUpdates.RemoveAll();
    gEventsCaller.m_selectionKept.RemoveAll();
    ArmSuperMonitor.Default()(false);
    EXPECT_TRUE(m_db->undoRecording());
    BridgeTest::TearDown();
  }

  static DWORD Mode() { return kvs::testing::kvtyp::objManager().mode(); }
  static void SetMode(DWORD mode) { kvs::testing::kvtyp::objManager().setModeWord(mode); }
  static void AddPending() { gEventsCaller.m_pendingUpdates.SetAt(kvs::testing::gate::NewWorkId(), 1); }
  static void Keep() { gEventsCaller.m_selectionKept.Add(kvs::testing::gate::NewWorkId()); }

  static void Noop(void*) {}

  CKvNativeGate m_gate;
  CKvsTransactionManager m_transactions;
  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  // Host name "KVNOUNDO", recorded as "kvNOUNDO".
  kvsCmd m_undoOff{Noop, u"NOUNDO", KVS_CMD_UNDO_OFF};
  // The monitor's arming as the bridge asks for it (the gate's monitor, which is off here, ignores it).
  RowScope<void(bool)> m_arm{ArmSuperMonitor, ArmSuperMonitor.Default()};
  RowScope<bool()> m_armed{IsSuperMonitorArmed, IsSuperMonitorArmed.Default()};
  RowScope<void()> m_caches{ClearPropertyCaches, &OnClearCaches};
  RowScope<void(const KvsArray<kvsWorkID>&)> m_scale{UpdateScaleDisplay, &OnScaleDisplay};
  RowScope<void(const ACHAR*, const AcDbObjectId&)> m_layout{ScalePaneLayoutSwitched, &OnLayoutSwitched};
  RowScope<void(const WCHAR*, int)> m_circle{FinishConstructionCircle, &OnCircle};
  RowScope<HRESULT(IKvPropertySource*)> m_fill{FillRunningCommandProperties, &OnFillProperties};
};

// One start and end per name: the mode the start sets (5 stays for a name outside the table), the command
// count, what the platform hears, the dimension and multileader flags; every end leaves mode 0 and no
// command running.
TEST_F(CommandTrackingTest, StartAndEndByName) {
  constexpr DWORD kSame = 5;
  struct Row {
    const char16_t* name;
    DWORD mode;  // after the start
    const char* kind;  // "" ordinary, "undo", "redo"
    bool dim = false;
    bool mleader = false;
  } rows[] = {
      {u"LINE", kSame, ""},          {u"CLOSE", 8192, ""},        {u"quit", 8192, ""},
      {u"BLOCK", 8192, ""},          {u"BEDIT", 8192, ""},        {u"BCLOSE", 8192, ""},
      {u"BSAVE", 8192, ""},          {u"INSERT", 8192, ""},       {u"PASTEBLOCK", 8192, ""},
      {u"WBLOCK", 8192, ""},         {u"REFEDIT", 0x8000, ""},    {u"REFEEDIT", 0x8000, ""},
      {u"REFCLOSE", 0x8000, ""},     {u"COPY", 128, ""},          {u"CUTCLIP", 256, ""},
      {u"COPYCLIP", 256, ""},        {u"PASTECLIP", 64, ""},      {u"TRIM", 512, ""},
      {u"extend", 512, ""},          {u"GRIP_STRETCH", 2, ""},    {u"STRETCH", 2, ""},
      {u"DROPGEOM", 1024, ""},       {u"GRIP_POPUP", 1, ""},      {u"MIRROR", 0x10000, ""},
      {u"ARRAYRECT", 0x10000, ""},   {u"ARRAYPOLAR", 0x10000, ""}, {u"ARRAYPATH", 0x10000, ""},
      {u"CHSPACE", 0x20000, ""},     {u"PUBLISH", 0x80000, ""},   {u"U", 16, "undo"},
      {u"UNDO", 16, "undo"},         {u"mundo", 16, "undo"},      {u"REDO", 16, "redo"},
      {u"MREDO", 16, "redo"},        {u"DIMLINEAR", kSame, "", true}, {u"qdim", kSame, "", true},
      {u"DIMCONTINUE", kSame, "", true}, {u"MLEADER", kSame, "", false, true},
  };
  for (const Row& row : rows) {
    const std::string name = kvs::standin::ToUtf8(row.name);
    SCOPED_TRACE(name);
    const bool ordinary = *row.kind == '\0';
    SetMode(kSame);
    ArmSuperMonitor(false);
    AddPending();
    Clear();
    gRows.clear();

    gEventsCaller.commandWillStart(row.name);
    EXPECT_EQ(Mode(), row.mode);
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, ordinary ? 1 : 0);
    EXPECT_EQ(Text(gEventsCaller.m_strCommand), name);
    EXPECT_TRUE(gEventsCaller.m_pendingUpdates.IsEmpty()) << "a start drops the pending updates";
    EXPECT_EQ(Dispatched(), ordinary ? Lines{"OnCommand \"" + name + "\" 1"} : Lines{});
    EXPECT_EQ(gbDimCommand, row.dim);
    EXPECT_EQ(gbMLeaderCommand, row.mleader);
    EXPECT_EQ(std::u16string(m_gate.m_strCommand.GetString()), ordinary ? row.name : u"");
    EXPECT_EQ(IsSuperMonitorArmed(), false);

    // An undo's end drops the pending updates; an ordinary end applies them (its own tests).
    if (!ordinary) AddPending();
    Clear();
    gRows.clear();
    gEventsCaller.commandEnded(row.name);
    EXPECT_EQ(Mode(), 0u);
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
    EXPECT_TRUE(gEventsCaller.m_pendingUpdates.IsEmpty());
    EXPECT_FALSE(gbDimCommand);
    EXPECT_FALSE(gbMLeaderCommand);
    EXPECT_EQ(IsSuperMonitorArmed(), ordinary) << "armed again only after an ordinary command";
    if (ordinary) {
      Lines told{"OnCommand \"" + name + "\" 0"};
      if (row.mode & 0x200) told.insert(told.begin(), "OnEvent 9 null null");  // trim and extend
      EXPECT_EQ(Dispatched(), told);
      EXPECT_EQ(RowsBesidesScaleDisplay(),
                (Lines{"FinishConstructionCircle " + name + " 0",
                       "FillCommandProperties null \"" + name + "\""}));
      EXPECT_TRUE(Calls("kvtyp.objmgr", "OnGripTrigger").empty());
    } else {
      EXPECT_EQ(Dispatched(), Lines{std::string(*row.kind == 'u' ? "OnUndo" : "OnRedo")});
      ASSERT_GE(gRows.size(), 2u);
      EXPECT_EQ(gRows[0], "UpdateScaleDisplay 0");
      EXPECT_EQ(RowsBesidesScaleDisplay(), Lines{"FillCommandProperties null \"\""});
      EXPECT_EQ(Calls("kvtyp.objmgr", "OnGripTrigger").size(), 1u);
    }
    EXPECT_TRUE(m_gate.m_strCommand.IsEmpty());
  }
}

// With the caches' own body: a renamed dimension style shows its new name from the next command on.
TEST_F(CommandTrackingTest, RenamedStyleShowsItsNewNameFromTheNextCommand) {
  RowScope<void()> caches{ClearPropertyCaches, ClearPropertyCaches.Default()};
  const AcDbObjectId style = AddRecord(&AcDbDatabase::getDimStyleTable, new AcDbDimStyleTableRecord, u"Before");
  auto rename = [&](const ACHAR* name) {
    AcDbDimStyleTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, style, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(record->setName(name), Acad::eOk);
    record->close();
  };
  auto name = [&] { return kvs::standin::ToUtf8(GetDimStyleName(style).GetString()); };
  gEventsCaller.commandWillStart(u"LINE");
  EXPECT_EQ(name(), "Before");
  rename(u"After");
  EXPECT_EQ(name(), "Before") << "kept within the command";
  gEventsCaller.commandEnded(u"LINE");
  gEventsCaller.commandWillStart(u"MOVE");
  EXPECT_EQ(name(), "After");
  gEventsCaller.commandEnded(u"MOVE");
}

// The start of an ordinary command empties the property caches and reads "CacheStdProperties" again; a
// name with the global prefix is told to the platform as recorded; the start is traced while Verbose.
TEST_F(CommandTrackingTest, StartRecordsTheNormalisedNameAndReadsTheCacheSetting) {
  for (const char16_t* value : {u"1", u"0"}) {
    kvs::testing::kt::seedSetting(u"Gate", u"CacheStdProperties", value);
    gbVerbose = true;
    gRows.clear();
    Clear();
    gEventsCaller.commandWillStart(u"KVDEMOBLOB");
    EXPECT_EQ(gbCacheStdProperties, *value == u'1');
    EXPECT_EQ(gRows, Lines{"ClearPropertyCaches"});
    EXPECT_TRUE(Logged("commandWillStart \"KVDEMOBLOB\""));
    gEventsCaller.commandEnded(u"KVDEMOBLOB");
    EXPECT_EQ(Dispatched(), (Lines{"OnCommand \"kvDEMOBLOB\" 1", "OnCommand \"kvDEMOBLOB\" 0"}));
    EXPECT_EQ(std::u16string(m_gate.m_strCommand.GetString()), u"");
  }
}

// A transparent command inside another: its end keeps the mode, the kept selection, the current command
// name and the monitor off; the outer end, however it ends, empties them, tells slot 49 before the name
// goes, ends the transactions and arms the monitor.
TEST_F(CommandTrackingTest, NestedCommandsKeepTheOuterStateUntilTheOutermostEnd) {
  enum End { kEnded, kCancelled, kFailed, kModeless };
  for (const End end : {kEnded, kCancelled, kFailed, kModeless}) {
    SCOPED_TRACE(int(end));
    gRows.clear();
    if (end == kModeless)
      gEventsCaller.modelessOperationWillStart(u"LINE");
    else
      gEventsCaller.commandWillStart(u"LINE");
    ASSERT_EQ(m_transactions.StartTransaction(), S_OK);
    SetMode(0x20000);
    Keep();
    gEventsCaller.commandWillStart(u"'ZOOM");
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 2);
    EXPECT_EQ(std::u16string(m_gate.m_strCommand.GetString()), u"LINE") << "the outermost command's name";
    gEventsCaller.commandEnded(u"'ZOOM");
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 1);
    EXPECT_EQ(Mode(), 0x20000u);
    EXPECT_EQ(gEventsCaller.m_selectionKept.GetCount(), 1);
    EXPECT_EQ(std::u16string(m_gate.m_strCommand.GetString()), u"LINE");
    EXPECT_FALSE(IsSuperMonitorArmed());
    EXPECT_EQ(m_transactions.GetTransactionCount(), 1);

    gRows.clear();
    switch (end) {
      case kEnded: gEventsCaller.commandEnded(u"LINE"); break;
      case kCancelled: gEventsCaller.commandCancelled(u"LINE"); break;
      case kFailed: gEventsCaller.commandFailed(u"LINE"); break;
      case kModeless: gEventsCaller.modelessOperationEnded(u"LINE"); break;
    }
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
    EXPECT_EQ(Mode(), 0u);
    EXPECT_EQ(gEventsCaller.m_selectionKept.GetCount(), 0);
    EXPECT_EQ(RowsBesidesScaleDisplay(),
              (Lines{"FinishConstructionCircle LINE 0", "FillCommandProperties null \"LINE\""}));
    EXPECT_TRUE(m_gate.m_strCommand.IsEmpty());
    EXPECT_EQ(m_transactions.GetTransactionCount(), 0) << "the pending transaction work finished";
    EXPECT_TRUE(IsSuperMonitorArmed());
  }
  // An undo or redo inside a command (UNDO Begin/End, a script line) leaves the count it did not raise:
  // the command still runs, with its name, its pending transaction work and the monitor off, and a
  // transparent command after it does not end outermost.
  for (const char16_t* undo : {u"U", u"UNDO", u"REDO"}) {
    SCOPED_TRACE(Text(CString(undo)));
    gEventsCaller.commandWillStart(u"LINE");
    ASSERT_EQ(m_transactions.StartTransaction(), S_OK);
    gEventsCaller.commandWillStart(undo);
    gEventsCaller.commandEnded(undo);
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 1);
    EXPECT_EQ(std::u16string(m_gate.m_strCommand.GetString()), u"LINE");
    EXPECT_EQ(m_transactions.GetTransactionCount(), 1);
    gEventsCaller.commandWillStart(u"'ZOOM");
    gEventsCaller.commandEnded(u"'ZOOM");
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 1);
    EXPECT_FALSE(IsSuperMonitorArmed());
    EXPECT_EQ(m_transactions.GetTransactionCount(), 1);
    gEventsCaller.commandEnded(u"LINE");
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
    EXPECT_TRUE(m_gate.m_strCommand.IsEmpty());
    EXPECT_EQ(m_transactions.GetTransactionCount(), 0);
    EXPECT_TRUE(IsSuperMonitorArmed());
  }
  // Alone, an undo ends outermost; an end at 0 stays at 0.
  gEventsCaller.commandWillStart(u"U");
  gEventsCaller.commandEnded(u"U");
  EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
  gEventsCaller.commandEnded(u"LINE");
  EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
}

// An undo inside a running command gives that command its mode back at its end (mode 16 would hold the
// platform's changes back until the command ends); the outermost end still leaves 0, as an undo alone does.
TEST_F(CommandTrackingTest, AnUndoInsideACommandGivesTheCommandItsModeBack) {
  struct Row {
    std::vector<const char16_t*> commands;  // outermost first
    DWORD modeAfterUndo;
  } rows[] = {
      {{u"LINE", u"CHSPACE"}, 0x20000},  // a script-started command inside LINE
      {{u"COPY"}, 128},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Text(CString(row.commands.back())));
    SetMode(5);
    for (const char16_t* command : row.commands) gEventsCaller.commandWillStart(command);
    for (const char16_t* undo : {u"UNDO", u"REDO"}) {
      gEventsCaller.commandWillStart(undo);
      EXPECT_EQ(Mode(), 16u);
      gEventsCaller.commandEnded(undo);
      EXPECT_EQ(Mode(), row.modeAfterUndo);
      EXPECT_EQ(gEventsCaller.m_nCommandDepth, int(row.commands.size()));
    }
    for (auto command = row.commands.rbegin(); command != row.commands.rend(); ++command) {
      gEventsCaller.commandEnded(*command);
      EXPECT_EQ(Mode(), gEventsCaller.m_nCommandDepth > 0 ? row.modeAfterUndo : 0u);
    }
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
  }
}

// A command nested in another gives the outer one its state back when it ends: the recorded name, which
// the registry's current-command lookup and the hatch-edit test read, and the dimension and multileader
// flags. After the outermost the flags are clear.
TEST_F(CommandTrackingTest, ANestedCommandGivesTheOuterItsStateBack) {
  struct Row {
    const char16_t* outer;
    const char* recorded;
    bool dim, mleader, hatch, registered;
  } rows[] = {
      {u"DIMLINEAR", "DIMLINEAR", true, false, false, false},
      {u"MLEADER", "MLEADER", false, true, false, false},
      {u"HATCHEDIT", "HATCHEDIT", false, false, true, false},
      {u"KVNOUNDO", "kvNOUNDO", false, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.recorded);
    gEventsCaller.commandWillStart(row.outer);
    gEventsCaller.commandWillStart(u"'ZOOM");
    EXPECT_EQ(Text(gEventsCaller.m_strCommand), "'ZOOM");
    EXPECT_FALSE(gbDimCommand || gbMLeaderCommand);
    gEventsCaller.commandEnded(u"'ZOOM");
    EXPECT_EQ(Text(gEventsCaller.m_strCommand), row.recorded);
    EXPECT_EQ(gbDimCommand, row.dim);
    EXPECT_EQ(gbMLeaderCommand, row.mleader);
    EXPECT_EQ(KvIsHatchCommandActive(), row.hatch);
    EXPECT_EQ(m_registry.FindCommand(nullptr, true) == &m_undoOff, row.registered);
    gEventsCaller.commandEnded(row.outer);
    EXPECT_FALSE(gbDimCommand || gbMLeaderCommand);
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
  }
}

// The single steps of a command's end, one row each.
TEST_F(CommandTrackingTest, EndSteps) {
  // Mode bit 0x100: the deep-clone state is cleared.
  gDeepCloneState.Begin();
  SetMode(0x100);
  gEventsCaller.commandEnded(u"COPY");
  EXPECT_FALSE(gDeepCloneState.IsRunning());

  // MSPACE and PSPACE tell the scale pane of a switched layout.
  for (const char16_t* name : {u"MSPACE", u"pspace"}) {
    gEventsCaller.commandWillStart(name);
    gRows.clear();
    gEventsCaller.commandEnded(name);
    ASSERT_FALSE(gRows.empty());
    EXPECT_EQ(gRows.front(), "ScalePaneLayoutSwitched \"\" null");
  }

  // Bit 0x200: the platform hears of the end as a selection event before the command's end.
  SetMode(0x200);
  Clear();
  gEventsCaller.commandEnded(u"MOVE");
  EXPECT_EQ(Dispatched(), (Lines{"OnEvent 9 null null", "OnCommand \"MOVE\" 0"}));

  // The mode line is cleared, the cancel mark too, and the document data of the working drawing is
  // written.
  acedGrText(-3, u"ORTHO", 0);
  m_registry.SetCancel();
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  Impl(document)->markDataChanged();
  gEventsCaller.commandEnded(u"MOVE");
  EXPECT_EQ(kvs::testing::host::modeLineText(), u"");
  EXPECT_FALSE(m_registry.IsCancelSet());
  EXPECT_FALSE(Impl(document)->m_bDataChanged);

  // The linetype codes handed out during a command name nothing after its end; the next code is new.
  const AcDbObjectId linetype =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"TRACK_DASHES");
  const std::int32_t before = CEntCvt::GetLinetypeCode(linetype);
  ASSERT_GT(before, 1000);
  EXPECT_EQ(CEntCvt::GetLinetypeId(before), linetype);
  gEventsCaller.commandEnded(u"MOVE");
  EXPECT_TRUE(CEntCvt::GetLinetypeId(before).isNull());
  const std::int32_t after = CEntCvt::GetLinetypeCode(linetype);
  EXPECT_GT(after, before);
  EXPECT_EQ(CEntCvt::GetLinetypeId(after), linetype);
}

// "refset" empties the working drawing's work set, which is read again from the reference edit; "mvregen"
// queues "_regen " for the current drawing after everything else.
TEST_F(CommandTrackingTest, RefsetRereadsTheWorkSetAndMvregenQueuesARegen) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_TRUE(document);
  AcDbDatabase* database = document->database();
  AcDbObjectId first, second;
  ASSERT_EQ(acDocManager->lockDocument(document), Acad::eOk);
  first = Append(new AcDbLine, database->modelSpaceId());
  second = Append(new AcDbLine, database->modelSpaceId());
  acDocManager->unlockDocument(document);
  const AcDbObjectId transaction = kvs::testing::host::referenceEdit(document, {first}, {});
  m_gate.AddWorkSet(database);
  EXPECT_TRUE(m_gate.isInWorkingSet(first));
  ASSERT_EQ(acDocManager->lockDocument(document), Acad::eOk);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, transaction, AcDb::kForWrite), Acad::eOk);
  AcDbLongTransaction::cast(object)->kvsSetWorkSet({first, second});
  object->close();
  acDocManager->unlockDocument(document);
  EXPECT_FALSE(m_gate.isInWorkingSet(second)) << "the set read before";
  gEventsCaller.commandWillStart(u"REFSET");
  gEventsCaller.commandEnded(u"REFSET");
  EXPECT_TRUE(m_gate.isInWorkingSet(second)) << "read again";
  kvs::testing::host::referenceClose(document, false);
  m_gate.RemoveWorkSet(database);

  gEventsCaller.commandWillStart(u"MVREGEN");
  gEventsCaller.commandEnded(u"MVREGEN");
  EXPECT_EQ(kvs::testing::host::queuedLines(document), std::vector<std::u16string>{u"_regen "});
  gKvDocManager.DropDocument(database);
  kvs::testing::host::closeDocument(document);
}

// A command with KVS_CMD_UNDO_OFF runs without undo recording in its drawing; its end gives the drawing
// it started in its recording back, also when it ends in another drawing, which keeps its own state; a
// drawing destroyed meanwhile is not touched.
TEST_F(CommandTrackingTest, UndoRecordingOffWhileTheCommandRuns) {
  gEventsCaller.commandWillStart(u"KVNOUNDO");
  EXPECT_FALSE(m_db->undoRecording());
  EXPECT_EQ(Text(gEventsCaller.m_strUndoOffCommand), "kvNOUNDO");
  gEventsCaller.commandWillStart(u"'ZOOM");
  gEventsCaller.commandEnded(u"'ZOOM");
  EXPECT_FALSE(m_db->undoRecording()) << "until the command itself ends";
  gEventsCaller.commandEnded(u"KVNOUNDO");
  EXPECT_TRUE(m_db->undoRecording());
  EXPECT_TRUE(gEventsCaller.m_strUndoOffCommand.IsEmpty());

  // Ends in another drawing.
  AcDbDatabase* other = new AcDbDatabase(true, true);
  other->disableUndoRecording(true);
  gEventsCaller.commandWillStart(u"KVNOUNDO");
  acdbHostApplicationServices()->setWorkingDatabase(other);
  gEventsCaller.commandEnded(u"KVNOUNDO");
  EXPECT_TRUE(m_db->undoRecording()) << "the drawing it started in";
  EXPECT_FALSE(other->undoRecording()) << "left as it was";

  // Starts in a drawing that is destroyed before the end.
  other->disableUndoRecording(false);
  gEventsCaller.commandWillStart(u"KVNOUNDO");
  EXPECT_FALSE(other->undoRecording());
  gEventsCaller.databaseToBeDestroyed(other);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  delete other;
  gEventsCaller.databaseConstructed(nullptr);
  gEventsCaller.commandEnded(u"KVNOUNDO");
  EXPECT_TRUE(m_db->undoRecording());
  EXPECT_TRUE(gEventsCaller.m_strUndoOffCommand.IsEmpty());

  // An ordinary command and a drawing that records no undo are left alone.
  gEventsCaller.commandWillStart(u"LINE");
  EXPECT_TRUE(m_db->undoRecording());
  gEventsCaller.commandEnded(u"LINE");
  m_db->disableUndoRecording(true);
  gEventsCaller.commandWillStart(u"KVNOUNDO");
  EXPECT_TRUE(gEventsCaller.m_strUndoOffCommand.IsEmpty());
  gEventsCaller.commandEnded(u"KVNOUNDO");
  EXPECT_FALSE(m_db->undoRecording());
  m_db->disableUndoRecording(false);
}

// A graphics container manager whose reset reports another change of CVPORT.
struct ReportingManager final : KvGraphicsContainerManager {
  HRESULT ResetCurrentDocument() override {
    ++resets;
    gEventsCaller.sysVarChanged(u"CVPORT", true);
    return S_OK;
  }
  int resets = 0;
};

// COLORTHEME tells the platform; CVPORT resets the current document's graphics once; HPSPACE and HPSCALE
// are stored per unit of drawing scale when they moved by more than 0.0001.
TEST_F(CommandTrackingTest, SystemVariablesFollowed) {
  gEventsCaller.sysVarChanged(u"COLORTHEME", true);
  gEventsCaller.sysVarChanged(u"COLORTHEME", false);
  EXPECT_EQ(Dispatched(), Lines{"OnEvent 30 null null"});

  {
    ReportingManager manager;  // installed over the module's manager while it lives
    gEventsCaller.sysVarChanged(u"CVPORT", true);
    EXPECT_EQ(manager.resets, 1);
  }

  kvs::testing::kvtyp::RecordingStyleManager& styles = kvs::testing::kvtyp::styleManager();
  IKvStyleManager* previousStyles = gpKvStyleManager;
  gpKvStyleManager = &styles;
  ASSERT_EQ(styles.SetCurrentScale(2.0, true), S_OK);
  auto set = [](const ACHAR* name, double number) {
    resbuf value{};
    value.restype = RTREAL;
    value.resval.rreal = number;
    ASSERT_EQ(acedSetVar(name, &value), RTNORM);
  };

  // No current platform document (no working drawing): nothing to store.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  gEventsCaller.sysVarChanged(u"HPSCALE", true);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
  CKvDocument* pDoc = Impl(document);
  ASSERT_TRUE(pDoc);
  gKvDocManager.SetCurrentDocument(document);

  struct Row {
    const char16_t* name;
    double value;  // of the variable
    bool success;
    double stored;  // afterwards, from 1.0
    bool marked;
  } rows[] = {
      {u"HPSCALE", 2.0001, true, 1.0, false}, {u"HPSCALE", 3.0, true, 1.5, true},
      {u"HPSCALE", 3.0, false, 1.0, false},   {u"HPSPACE", 1.9999, true, 1.0, false},
      {u"HPSPACE", 5.0, true, 2.5, true},     {u"TEXTSIZE", 5.0, true, 1.0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.name) + " " + std::to_string(row.value) + " " +
                 std::to_string(row.success));
    pDoc->m_dHatchScale = 1.0;
    pDoc->m_dHatchSpace = 1.0;
    pDoc->m_bDataChanged = false;
    set(row.name, row.value);
    gEventsCaller.sysVarChanged(row.name, row.success);
    const bool space = std::u16string(row.name) == u"HPSPACE";
    EXPECT_DOUBLE_EQ(space ? pDoc->m_dHatchSpace : pDoc->m_dHatchScale, row.stored);
    EXPECT_DOUBLE_EQ(space ? pDoc->m_dHatchScale : pDoc->m_dHatchSpace, 1.0);
    EXPECT_EQ(pDoc->m_bDataChanged, row.marked);
  }
  EXPECT_FALSE(gbInSysVarChanged);
  gpKvStyleManager = previousStyles;
}

}  // namespace KVS_UNITY_ID
}  // namespace
