// The explode commands: "ExplodeAll" and "ExplodePseudo" over the scripted answer to their question,
// "ex" and "fex" over the platform's selection, each with the object manager's mode put back.
#include "Commands/ExplodeCommands.h"
#include "GateHostFixture.h"
#include "KVSHostGate/ModuleState.h"
#include "Managers/IdLinkMap.h"
#include "ModuleEntityTestClasses.h"
#include "Resources/GateStrings.h"

#include <KvTyp/Testing/KvTypProgress.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSymbolTables.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::TestModuleSquare;

// A pseudo-primitive (by its class name) that explodes as the square does.
class PseudoSquare : public TestModuleSquare {
 public:
  using TestModuleSquare::TestModuleSquare;
  // Only the reported class differs. The object is still a TestModuleSquare in C++, so its
  // geometry and its explode are the square's.
  AcRxClass* isA() const override { return kvs::testing::gate::TestClass(u"kvsPseudoLine", u"AcDbEntity"); }
};

// A square whose explode throws.
class ThrowingSquare : public TestModuleSquare {
 public:
  using TestModuleSquare::TestModuleSquare;
  // The exception leaves from the middle of the command's work, at a point where the object
  // manager's mode has already been changed.
  Acad::ErrorStatus explode(AcDbVoidPtrArray&) const override { throw std::runtime_error("explode"); }
};

// Name lookups are left out, so what remains is the request for the progress object and the calls
// made on it.
std::vector<std::string> ContextLines() {
  std::vector<std::string> lines;
  for (const std::string& line : kvs::testing::journal("kvtyp.context").lines())
    if (line.rfind("GetName", 0) != 0) lines.push_back(line);
  return lines;
}

// Keeps the calls in order. A command that switches the mode and restores it leaves exactly
// "SetMode 8" and "SetMode 3".
std::vector<std::string> ModeChanges() {
  std::vector<std::string> lines;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if (line.rfind("SetMode", 0) == 0) lines.push_back(line);
  return lines;
}

// Each test starts in mode 3 with a small block named "Mark". The teardown checks that mode 3 is
// back and that no progress object is still alive, so even tests that never look at the mode cover
// its restoration.
class OwnExplodeTest : public GateHostTest {
 protected:
  // The square's class is initialised before any test creates one. The journals are cleared at the
  // end, so the mode set here does not show up among the commands' own mode changes.
  void SetUp() override {
    GateHostTest::SetUp();
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kExplodeModule;
    kvs::gate::RegisterGateResources(kExplodeModule);
    TestModuleSquare::rxInit();
    kvs::testing::kvtyp::objManager().setModeWord(3);
    m_mark = AddBlock(u"Mark");
    Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), m_mark);
    Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), m_mark);
    for (const char* channel : {"kvtyp.context", "kvtyp.objmgr", "host.prompt", "win.msgbox"})
      kvs::testing::journal(channel).clear();
  }
  // The mode and the progress count are checked first, while the state the test left is still in
  // place. Faults are cleared before the remaining cleanup, so none of it can fail because of
  // them.
  void TearDown() override {
    EXPECT_EQ(kvs::testing::kvtyp::objManager().mode(), 3u) << "the mode is back";
    EXPECT_EQ(kvs::testing::kvtyp::liveProgress(), 0);
    kvs::testing::faults().clear();
    kvs::gate::UnregisterGateResources(kExplodeModule);
    TheModuleState().instance = m_previousInstance;
    GateHostTest::TearDown();
  }

  // The entities of model space not erased, as class names (lines with their end points), in draw order.
  std::vector<std::string> ModelSpace() {
    std::vector<std::string> described;
    AcDbBlockTableRecord* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbObjectIdArray ids;
    AcDbSortentsTable* table = nullptr;
    // The last argument asks the host not to create a missing table, so reading the order does not
    // change the drawing. Without a table, the order of the entities in the block record is used.
    if (record->getSortentsTable(table, AcDb::kForRead, false) == Acad::eOk) {
      table->getFullDrawOrder(ids);
      table->close();
    } else {
      // The record's own list can still hold erased entities, so they are filtered out here.
      for (const AcDbObjectId& id : record->kvsEntityIds())
        if (!id.isErased()) ids.append(id);
    }
    record->close();
    for (int i = 0; i < ids.length(); ++i) {
      AcDbEntity* entity = nullptr;
      // An entity that cannot be opened, such as an erased one, is skipped and not reported.
      if (acdbOpenObject(entity, ids[i], AcDb::kForRead) != Acad::eOk) continue;
      std::string text = kvs::standin::ToUtf8(entity->isA()->name());
      if (const AcDbLine* line = AcDbLine::cast(entity))
        text += " " + kvs::testing::num(line->startPoint().x) + "," + kvs::testing::num(line->startPoint().y) + "-" +
                kvs::testing::num(line->endPoint().x) + "," + kvs::testing::num(line->endPoint().y);
      entity->close();
      described.push_back(text);
    }
    return described;
  }
  // Selections are scripted with platform ids, while the tests keep host ids, so this maps one to
  // the other.
  static kvsWorkID PlatformId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
  // The answer has to be queued before the command runs, one for each message box the command will
  // show.
  static void Answer(int button) {
    kvs::testing::script().push(std::make_unique<kvs::testing::MessageBoxAnswer>(button));
  }
  // Queues the result of the next selection. An answer other than S_OK stands for a selection that
  // was broken off, even if ids come with it.
  static void Select(std::vector<kvsWorkID> ids, HRESULT answer = S_OK) {
    kvs::testing::script().push(std::make_unique<kvs::testing::ObjectSelection>(std::move(ids), answer));
  }

  // An invented handle value used as the key for the resources, not a loaded module.
  const HINSTANCE kExplodeModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x0E4D});
  HINSTANCE m_previousInstance = nullptr;
  // Holds two lines from the origin, one to (1, 0) and one to (0, 1). Tests insert it directly or
  // nest it in another block.
  AcDbObjectId m_mark;
};

// The context flag changes only the wording of the question; confirming explodes the square in
// both cases. Cancelling must leave it alone.
TEST_F(OwnExplodeTest, ExplodeAllAsksThenExplodesEveryModuleEntity) {
  const struct {
    const char* name;
    DWORD flags;
    int button;
    // Written as caption, text and style. 0x21 is MB_OKCANCEL together with MB_ICONQUESTION.
    std::string question;
    bool exploded;
  } cases[] = {
      {"cancelled", 0, IDCANCEL, "KvPlatform|Explode all objects of KvPlatform?|0x21", false},
      {"confirmed", 0, IDOK, "KvPlatform|Explode all objects of KvPlatform?|0x21", true},
      {"layouts", KVS_CONTEXT_FLAG_27, IDOK, "KvPlatform|Explode all layout objects?|0x21", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId square = Append(new TestModuleSquare(AcGePoint3d(0, 0, 0), 1));
    kvs::testing::kvtyp::context().setFlags(c.flags);
    kvs::testing::journal("win.msgbox").clear();
    kvs::testing::journal("host.prompt").clear();
    Answer(c.button);
    KvExplodeAllCommand(nullptr);
    EXPECT_EQ(kvs::testing::journal("win.msgbox").lines(), std::vector<std::string>{"msgbox " + c.question});
    EXPECT_EQ(square.isErased(), c.exploded);
    // A square that survived the cancelled row is removed, so the next row starts without it.
    if (!c.exploded) Erase(square);
  }
  kvs::testing::kvtyp::context().setFlags(0);

  // Without a working drawing nothing is asked.
  kvs::testing::journal("win.msgbox").clear();
  // No answer is queued for this call, because the command has to return before it asks. The
  // database is put back before the check, as the teardown relies on it.
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  KvExplodeAllCommand(nullptr);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_TRUE(kvs::testing::journal("win.msgbox").lines().empty());
}

// Locks or unlocks the layer.
void SetLocked(const AcDbObjectId& layer, bool locked) {
  AcDbLayerTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, layer, AcDb::kForWrite), Acad::eOk);
  record->setIsLocked(locked);
  record->close();
}

// The position is the share of objects already handled, in whole percent: with three objects it is
// 0, 33 and 66. It is set before each object, so 100 never appears, and an empty drawing sets no
// position at all.
TEST_F(OwnExplodeTest, ExplodePseudoAsksThenExplodesEachWithTheProgress) {
  const struct {
    const char* name;
    int pseudo;
    int button;
    // Makes the allocation fault strike, so no progress object is obtained. The command must then
    // explode the objects all the same and still print the count.
    bool noProgress;
    std::vector<std::string> context;
    std::string printed;
    bool firstLocked = false;  // the first on a locked layer: it stays and is not counted
  } cases[] = {
      {"cancelled", 3, IDCANCEL, false, {}, ""},
      {"three",
       3,
       IDOK,
       false,
       {"GetProgress 0 0", "progress SetCaption Objects conversion...", "progress SetPos 0", "progress SetPos 33",
        "progress SetPos 66", "progress released"},
       "print \n3 objects are exploded"},
      {"none", 0, IDOK, false, {"GetProgress 0 0", "progress SetCaption Objects conversion...", "progress released"},
       "print \n0 objects are exploded"},
      {"no progress", 2, IDOK, true, {"GetProgress 0 0"}, "print \n2 objects are exploded"},
      {"one on a locked layer",
       3,
       IDOK,
       false,
       {"GetProgress 0 0", "progress SetCaption Objects conversion...", "progress SetPos 0", "progress SetPos 33",
        "progress SetPos 66", "progress released"},
       "print \n2 objects are exploded",
       true},
  };
  const AcDbObjectId locked = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Locked");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AcDbObjectId> pseudo;
    for (int i = 0; i < c.pseudo; ++i) pseudo.push_back(Append(new PseudoSquare(AcGePoint3d(10.0 * i, 0, 0), 1)));
    if (c.firstLocked) {
      AcDbEntity* first = nullptr;
      ASSERT_EQ(acdbOpenObject(first, pseudo[0], AcDb::kForWrite), Acad::eOk);
      // The layer is assigned while it is still unlocked and locked only after the entity is
      // closed, because the host refuses changes to entities on a locked layer.
      ASSERT_EQ(first->setLayer(locked), Acad::eOk);
      first->close();
      SetLocked(locked, true);
    }
    // An ordinary line that the command has to leave alone in every row.
    const AcDbObjectId plain = Append(new AcDbLine(AcGePoint3d(0, 5, 0), AcGePoint3d(1, 5, 0)));
    for (const char* channel : {"kvtyp.context", "kvtyp.objmgr", "host.prompt", "win.msgbox"})
      kvs::testing::journal(channel).clear();
    Answer(c.button);
    // Set only after the entities exist and cleared right after the command, so the fault hits
    // nothing but the command itself.
    if (c.noProgress) kvs::testing::faults().failAlways("kt.alloc");
    KvExplodePseudoCommand(nullptr);
    kvs::testing::faults().clear();
    EXPECT_EQ(kvs::testing::journal("win.msgbox").lines(),
              std::vector<std::string>{"msgbox KvPlatform|To transform KvPlatform primitives in host primitives?|0x21"});
    EXPECT_EQ(ContextLines(), c.context);
    const std::vector<std::string> printed = kvs::testing::journal("host.prompt").lines();
    EXPECT_EQ(printed, c.printed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.printed});
    // A cancelled question must not touch the mode. Otherwise it goes to 8 for the work and
    // returns to the 3 set in SetUp.
    EXPECT_EQ(ModeChanges(), c.button == IDOK ? (std::vector<std::string>{"SetMode 8", "SetMode 3"})
                                              : std::vector<std::string>{});
    // Unlocked before the loop below, which has to erase the entity that stayed.
    if (c.firstLocked) SetLocked(locked, false);
    for (const AcDbObjectId& id : pseudo) {
      // In the locked row the first of three stays and the other two are erased, which agrees with
      // the printed count of 2.
      EXPECT_EQ(id.isErased(), c.button == IDOK && !(c.firstLocked && id == pseudo[0]));
      if (!id.isErased()) Erase(id);
    }
    EXPECT_FALSE(plain.isErased()) << "other entities untouched";
    Erase(plain);
  }
}

TEST_F(OwnExplodeTest, ExAndFexExplodeTheSelectionInPlace) {
  const AcDbObjectId outer = AddBlock(u"Outer");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)), outer);
  Append(new AcDbBlockReference(AcGePoint3d(3, 0, 0), m_mark), outer);
  const struct {
    const char* name;
    void (*command)(void*);
    std::vector<std::string> pieces;
  } cases[] = {
      {"ex, one level", &KvExCommand, {"AcDbLine 5,5-7,5", "AcDbBlockReference"}},
      {"fex, all the way", &KvFexCommand, {"AcDbLine 5,5-7,5", "AcDbLine 8,5-9,5", "AcDbLine 8,5-8,6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This line and the one appended after the source enclose it in the draw order. The pieces
    // must appear between the two, not at the end.
    const AcDbObjectId below = Append(new AcDbLine(AcGePoint3d(0, -1, 0), AcGePoint3d(1, -1, 0)));
    const AcDbObjectId source = Append(new AcDbBlockReference(AcGePoint3d(5, 5, 0), outer));
    const AcDbObjectId above = Append(new AcDbLine(AcGePoint3d(0, -2, 0), AcGePoint3d(1, -2, 0)));
    kvsWorkID unknown;
    unknown.Generate();  // no host object: its explode fails alone
    // The unknown id comes first, so the command has to carry on after a failure to reach the real
    // one.
    Select({unknown, PlatformId(source)});
    kvs::testing::journal("kvtyp.objmgr").clear();
    c.command(nullptr);
    EXPECT_TRUE(source.isErased());
    std::vector<std::string> expected{"AcDbLine 0,-1-1,-1"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    expected.push_back("AcDbLine 0,-2-1,-2");
    const std::vector<std::string> order = ModelSpace();
    // Pieces from the previous row are still in model space, so only the tail of the order is
    // compared. This check also keeps the iterator arithmetic below within the vector.
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(order.end() - static_cast<std::ptrdiff_t>(expected.size()), order.end()),
              expected);
    const std::vector<std::string> calls = kvs::testing::journal("kvtyp.objmgr").lines();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SelectObjects 0 Select objects"), 1);
    EXPECT_EQ(ModeChanges(), (std::vector<std::string>{"SetMode 8", "SetMode 3"}));
    Erase(below);
    Erase(above);
  }
}

// An empty selection and an aborted one must both end before the mode is changed. Once work has
// begun, a throw passes through to the caller, but the mode is restored and the entity closed on
// the way out.
TEST_F(OwnExplodeTest, ExChangesNothingWithoutSelectionAndPutsTheModeBackOnAThrow) {
  const AcDbObjectId reference = Append(new AcDbBlockReference(AcGePoint3d(5, 5, 0), m_mark));
  const std::vector<std::string> before = ModelSpace();
  Select({});
  KvExCommand(nullptr);
  Select({PlatformId(reference)}, E_ABORT);
  KvFexCommand(nullptr);
  EXPECT_EQ(ModelSpace(), before);
  EXPECT_TRUE(ModeChanges().empty());

  const AcDbObjectId throwing = Append(new ThrowingSquare(AcGePoint3d(0, 0, 0), 1));
  Select({PlatformId(throwing)});
  EXPECT_THROW(KvExCommand(nullptr), std::runtime_error);
  EXPECT_EQ(ModeChanges(), (std::vector<std::string>{"SetMode 8", "SetMode 3"}));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(throwing));
}

// The block holds a line and a reference to itself, so exploding every nested level would never
// end. The source gives way to its pieces, and the inner reference stays whole with one line in
// the monitor.
TEST_F(OwnExplodeTest, FexOfABlockThatHoldsItselfEndsWithThatReferenceKept) {
  const AcDbObjectId self = AddBlock(u"Self");
  Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), self);
  Append(new AcDbBlockReference(AcGePoint3d(0, 5, 0), self), self);
  const AcDbObjectId source = Append(new AcDbBlockReference(AcGePoint3d(0, 0, 0), self));
  // The monitor may already hold lines, so its length is noted and only the lines added by the
  // command are searched.
  const std::size_t logged = MonitorLines().size();
  Select({PlatformId(source)});
  KvFexCommand(nullptr);
  EXPECT_TRUE(source.isErased());
  const std::vector<std::string> order = ModelSpace();
  EXPECT_EQ(std::count(order.begin(), order.end(), "AcDbBlockReference"), 1) << "the inner reference kept whole";
  const std::vector<std::string> lines = MonitorLines();
  ASSERT_GT(lines.size(), logged);
  EXPECT_EQ(std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end(),
                          [](const std::string& line) { return line.find("reference to itself") != std::string::npos; }),
            1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
