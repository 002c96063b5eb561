// Tests of the command registry: registration and its host names, flags, groups and help; held-back
// registration; lookup with and without retry; command lines run or queued by ExecuteCommand.
#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Commands/CKvCommandRegistry.h"
#include "Commands/CommandGroup.h"
#include "Commands/DispatchPlatformCommand.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateHostFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using testing::ElementsAre;
using testing::IsEmpty;

// Calls of the test handlers: which handler, with which argument.
std::vector<std::pair<char, void*>> gCalls;
// The handlers only store the pointer and do not dereference it, so a test can pass any address
// and compare it later. The letter tells which of two records was run.
void HandlerA(void* argument) {
  gCalls.emplace_back('A', argument);
}
void HandlerB(void* argument) {
  gCalls.emplace_back('B', argument);
}

std::vector<std::string> Lines(const char* channel) {
  return kvs::testing::journal(channel).lines();
}

// Lines of a channel that begin with the text.
std::vector<std::string> LinesStarting(const char* channel, const std::string& start) {
  std::vector<std::string> lines;
  // rfind with position 0 tests the beginning of the line and nothing after it. A line "refused
  // addCommand ..." therefore does not count as an "addCommand" line, which the held-back test
  // depends on.
  for (const std::string& line : Lines(channel))
    if (line.rfind(start, 0) == 0) lines.push_back(line);
  return lines;
}

// Counts the live heap blocks that come from the one allocation in KVSTypes.h that copies a
// command record. File, line and size must all match, so other allocations stay out of the count.
int OwnedCopyBlocks() {
  const auto blocks = kvs::testing::kt::liveBlocks();
  return int(std::count_if(blocks.begin(), blocks.end(), [](const kvs::testing::kt::LiveBlock& b) {
    return b.file == "KVSTypes.h" && b.line == KVS_TYPES_CMD_NEW_LINE && b.size == sizeof(kvsCmd);
  }));
}

// Each test gets a fresh fixture and so an empty m_registry, but gCalls, gEventsCaller and KT's
// copy answer are global and have to be reset by hand. The registry keeps the address of a record
// it does not copy, so a test's records must live as long as the test looks them up.
class CommandRegistryTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    gCalls.clear();
    gEventsCaller.m_strCommand.Empty();
    // With false the registry keeps the caller's record itself. Tests that compare a found command
    // with the address of their local record need this default.
    kvs::testing::kt::setCopyCommandRecord(false);
  }
  void TearDown() override {
    // A lookup without a name falls back to this string, so a leftover value would let a later
    // test find a command it did not name.
    gEventsCaller.m_strCommand.Empty();
    GateHostTest::TearDown();
  }
  static kvs::testing::kvtyp::RecordingContext& Context() { return kvs::testing::kvtyp::context(); }

  CKvCommandRegistry m_registry;
};

// The cases run in order against one registry, and the counts in the table are running totals.
// Moving or inserting a case changes the expected numbers of those after it.
TEST_F(CommandRegistryTest, RegistrationKeepsOrCopiesRecordsAndRefusesBadOnes) {
  kvsCmd unnamed(HandlerA, u"", 0);
  kvsCmd kept(HandlerA, u"Kept", 0x80000000);
  // Differs from "Kept" only in case, so its E_FAIL shows that global names are compared without
  // regard to case.
  kvsCmd duplicate(HandlerB, u"KEPT", 0);
  // Used twice: refused while KT asks for a copy, with no copy made, then accepted when the record
  // itself is kept. The refusal leaves no entry behind, or the second try would fail as a
  // duplicate.
  kvsCmd noHandler(nullptr, u"Later", 0);
  kvsCmd copied(HandlerB, u"Copied", 0);
  kvsCmd copiedAgain(HandlerB, u"copied", 0);
  struct Case {
    kvsCmd* record;
    bool copy;  // KT's answer: the record lives in temporary storage
    HRESULT expected;
    int records;  // records after the call
    int owned;    // owned copies after the call
  } cases[] = {
      {nullptr, false, E_INVALIDARG, 0, 0},
      {&unnamed, false, E_INVALIDARG, 0, 0},
      {&kept, false, S_OK, 1, 0},
      {&duplicate, false, E_FAIL, 1, 0},
      {&noHandler, true, E_INVALIDARG, 1, 0},
      {&noHandler, false, S_OK, 2, 0},  // a lasting record needs no handler
      {&copied, true, S_OK, 3, 1},
      {&copiedAgain, true, E_FAIL, 3, 2},  // the copy made on the way stays owned
  };
  for (const Case& c : cases) {
    // The first case has a null record, so the name may be read only after this check.
    SCOPED_TRACE(c.record ? kvs::testing::text(c.record->m_strGlobalName.GetString()) : "(null)");
    kvs::testing::kt::setCopyCommandRecord(c.copy);
    EXPECT_EQ(m_registry.RegisterCommand(c.record), c.expected);
    EXPECT_EQ(m_registry.recordCount(), c.records);
    EXPECT_EQ(m_registry.ownedCount(), c.owned);
  }
  EXPECT_EQ(kept.m_dwFlags, 0u) << "bit 31 is cleared in the caller's record";
  EXPECT_EQ(m_registry.GetCommandAt(0), &kept);
  EXPECT_EQ(m_registry.GetCommandAt(1), &noHandler);
  // Index 2 is the third accepted record, after kept and noHandler. The registry owns two copies
  // by now, but index 3 still gives null below: the copy of the refused duplicate is owned without
  // being a record.
  kvsCmd* copy = m_registry.GetCommandAt(2);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &copied);
  EXPECT_EQ(copy->m_pHandler, &HandlerB);
  EXPECT_EQ(m_registry.FindCommand(u"copied", true), copy);
  EXPECT_EQ(m_registry.GetCommandAt(3), nullptr);
  EXPECT_EQ(m_registry.GetCommandAt(-1), nullptr);
}

TEST_F(CommandRegistryTest, OwnedCopiesAreFreedWithTheRegistry) {
  kvs::testing::kt::setCopyCommandRecord(true);
  // Blocks that are already live are part of this baseline, so the test checks the difference of
  // two copies and not an absolute number.
  const int before = OwnedCopyBlocks();
  {
    // The inner scope destroys the registry before the last count. The local records die there
    // too, but they are not heap blocks and do not affect it.
    CKvCommandRegistry registry;
    kvsCmd first(HandlerA, u"First", 0);
    kvsCmd second(HandlerB, u"Second", 0);
    ASSERT_EQ(registry.RegisterCommand(&first), S_OK);
    ASSERT_EQ(registry.RegisterCommand(&second), S_OK);
    EXPECT_EQ(OwnedCopyBlocks(), before + 2);
  }
  EXPECT_EQ(OwnedCopyBlocks(), before);
}

// The names passed here differ from "Draw" in prefix and case, so the queries resolve them as
// FindCommand does with retry. An unknown name gives an empty string, not an error.
TEST_F(CommandRegistryTest, QueriesAnswerHelpAndTextOfTheFoundRecord) {
  kvsCmd draw(HandlerA, u"Draw", 0);
  draw.m_strHelp = u"draw.chm::/lines.htm";
  draw.m_strText = u"Draws lines";
  ASSERT_EQ(m_registry.RegisterCommand(&draw), S_OK);
  EXPECT_EQ(m_registry.GetCommandHelp(u"kvdraw"), draw.m_strHelp);
  EXPECT_EQ(m_registry.GetCommandText(u"DRAW"), draw.m_strText);
  EXPECT_TRUE(m_registry.GetCommandHelp(u"nothing").IsEmpty());
  EXPECT_TRUE(m_registry.GetCommandText(u"nothing").IsEmpty());
}

// Global and local names share one map. Alpha first enters ALPHA; beta then enters BETA and,
// through its local name, puts itself in the place of ALPHA. Only a clash of the global name is
// refused, so beta still returns S_OK. The order of the two registrations matters.
TEST_F(CommandRegistryTest, ALocalNameReplacesTheEntryOfAnotherRecordsGlobalName) {
  kvsCmd alpha(HandlerA, u"Alpha", 0);
  kvsCmd beta(HandlerB, u"Beta", 0);
  beta.m_strLocalName = u"alpha";
  ASSERT_EQ(m_registry.RegisterCommand(&alpha), S_OK);
  ASSERT_EQ(m_registry.RegisterCommand(&beta), S_OK);
  EXPECT_EQ(m_registry.FindCommand(u"ALPHA", true), &beta);
  EXPECT_EQ(m_registry.FindCommand(u"beta", true), &beta);
  // The name is in the map, so the global name is a duplicate now.
  kvsCmd alphaAgain(HandlerA, u"Alpha", 0);
  EXPECT_EQ(m_registry.RegisterCommand(&alphaAgain), E_FAIL);
  EXPECT_EQ(m_registry.FindCommand(u"ALPHA", true), &beta);
}

// The group by product code, and the names, flags and function the host receives.
TEST_F(CommandRegistryTest, RegistersWithTheHostInTheProductsGroup) {
  const struct {
    std::int32_t product;
    const char16_t* group;
  } groups[] = {{1, u"Kavrix"}, {2, u"TKVLPlenvo"}, {8, u"Morvelt"}, {32, u"MorveltADT"}, {5, u"Kavrix"}};
  for (const auto& g : groups) {
    SCOPED_TRACE(g.product);
    Context().setProductCode(g.product);
    EXPECT_EQ(std::u16string(GetCommandGroupName()), g.group);
  }

  // The product must be set before the records are registered, because the group is chosen during
  // registration.
  Context().setProductCode(8);
  // Sets every flag bit except the no-prefix one, so the 0x600045 expected below shows exactly
  // which bits are passed on to the host.
  kvsCmd draw(HandlerA, u"Draw", ~KVS_CMD_NO_PREFIX);
  draw.m_strLocalName = u"Zeichne";
  kvsCmd move(HandlerA, u"move", 0x4);
  // With an empty local name the host gets the prefixed global name twice, KVMOVE and KVMOVE, and
  // not a bare local prefix.
  move.m_strLocalName = u"";
  kvsCmd bare(HandlerB, u"Bare", KVS_CMD_NO_PREFIX | 0x1);
  bare.m_strLocalName = u"Nackt";
  for (kvsCmd* record : {&draw, &move, &bare}) ASSERT_EQ(m_registry.RegisterCommand(record), S_OK);

  const auto commands = kvs::testing::host::groupCommands(u"Morvelt");
  ASSERT_EQ(commands.size(), 3u);
  const struct {
    const char16_t* global;
    const char16_t* local;
    Adesk::Int32 flags;
  } expected[] = {
      {u"KVDRAW", u"KVLZEICHNE", 0x600045}, {u"KVMOVE", u"KVMOVE", 0x4}, {u"BARE", u"NACKT", 0x1}};
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(commands[i].globalName, expected[i].global);
    EXPECT_EQ(commands[i].localName, expected[i].local);
    EXPECT_EQ(commands[i].flags, expected[i].flags);
    // The host gets the same function for each record, whatever its handler is, so the handler has
    // to be found by name when the command runs.
    EXPECT_EQ(commands[i].function, &DispatchPlatformCommand);
    EXPECT_EQ(commands[i].uiContext, nullptr);
    EXPECT_EQ(commands[i].functionCode, -1);
  }
  EXPECT_EQ(m_registry.FindCommand(u"bare", false), &bare) << "found by its bare name at once";
  EXPECT_EQ(m_registry.FindCommand(u"nackt", false), &bare);
  // The record exists, but without the no-prefix flag a lookup without retry does not return it.
  EXPECT_EQ(m_registry.FindCommand(u"draw", false), nullptr);
}

TEST_F(CommandRegistryTest, HelpReferencesGiveFileAndTopic) {
  // From "::" on, three characters are cut at the front and four at the end: "::/lines.htm" leaves
  // "lines". Without "::" the same cut applies to the whole text, so "topic.htm" loses "top" and
  // ".htm" and leaves "ic". At least 8 characters are needed for a topic of one.
  const struct {
    const char16_t* reference;
    const char16_t* file;  // null: no help registered
    const char16_t* topic;
  } cases[] = {
      {u"draw.chm::/lines.htm", u"draw.chm", u"lines"},
      {u"::/lines.htm", u"kv.chm", u"lines"},  // "::" at the start: the platform's help file
      {u"topic.htm", u"kv.chm", u"ic"},        // no "::": nothing is cut
      {u"a.chm::/ab.htm", u"a.chm", u"ab"},
      {u"a.chm::/b.htm", u"a.chm", u"b"},   // 8 characters remain
      {u"a.chm::/.htm", nullptr, nullptr},  // 7 characters remain: no help
      {u"", nullptr, nullptr},
  };
  // A list does not move its elements when it grows. In a vector, a later emplace_back could move
  // the records and leave the registry with dangling pointers.
  std::list<kvsCmd> records;  // the registry keeps the callers' records
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.reference));
    // The size is read before the new record is added, which gives CMDA, CMDB and so on up to
    // CMDG. The names must differ, because a duplicate would be refused.
    const std::u16string name = u"CMD" + std::u16string(1, char16_t(u'A' + records.size()));
    kvsCmd& record = records.emplace_back(HandlerA, name.c_str(), 0);
    // The help text has to be set before RegisterCommand, which is the call that hands it to the
    // host.
    record.m_strHelp = c.reference;
    ASSERT_EQ(m_registry.RegisterCommand(&record), S_OK);
    const auto help = kvs::testing::host::functionHelp(u"KV" + name);
    if (!c.file) {
      EXPECT_FALSE(help.has_value());
    } else {
      ASSERT_TRUE(help.has_value());
      EXPECT_EQ(help->first, c.file);
      EXPECT_EQ(help->second, c.topic);
    }
  }
}

TEST_F(CommandRegistryTest, HeldBackRegistrationWaitsForTheReinitialisation) {
  // While this flag is set, RegisterCommand fills the registry but sends nothing to the host. It
  // stays set through the whole test, so the explicit runs below are what reaches the host.
  Context().setFlags(KVS_CONTEXT_FLAG_24);
  kvsCmd draw(HandlerA, u"Draw", 0x3000045 | KVS_CMD_UNDO_OFF);
  draw.m_strLocalName = u"Zeichne";
  draw.m_strHelp = u"draw.chm::/lines.htm";
  kvsCmd bare(HandlerB, u"Bare", KVS_CMD_NO_PREFIX);
  ASSERT_EQ(m_registry.RegisterCommand(&draw), S_OK);
  ASSERT_EQ(m_registry.RegisterCommand(&bare), S_OK);
  EXPECT_THAT(kvs::testing::host::commandGroups(), IsEmpty()) << "nothing reaches the host";
  EXPECT_EQ(m_registry.FindCommand(u"kvdraw", true), &draw) << "the registry knows it already";

  m_registry.RegisterHeldBackCommands();
  // BARE comes first although draw was registered first, so the run does not follow the order of
  // registration. The local name "Zeichne" is not used either: KVDRAW is sent as both names. Of
  // the flags 0x3000045, the part 0x45 arrives and 0x3000000 does not.
  const std::vector<std::string> once = {"addCommand Kavrix BARE BARE 0x100000",
                                         "addCommand Kavrix KVDRAW KVDRAW 0x800045"};
  EXPECT_EQ(LinesStarting("host.cmd", "addCommand"), once);
  EXPECT_FALSE(kvs::testing::host::functionHelp(u"KVDRAW").has_value())
      << "no help on held-back registration";

  // Registered while the flag is still set: held back too; a second run registers every name again.
  kvsCmd late(HandlerA, u"Late", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&late), S_OK);
  EXPECT_EQ(LinesStarting("host.cmd", "addCommand").size(), 2u);
  m_registry.RegisterHeldBackCommands();
  EXPECT_THAT(LinesStarting("host.cmd", "addCommand"),
              ElementsAre(once[0], once[1], "addCommand Kavrix KVLATE KVLATE 0x0"));
  EXPECT_THAT(LinesStarting("host.cmd", "refused addCommand"),
              ElementsAre("refused addCommand Kavrix BARE BARE 0x100000",
                          "refused addCommand Kavrix KVDRAW KVDRAW 0x800045"));
  // A run does not empty the list: after two runs it still holds Bare, Draw and Late. That is why
  // the second run sends the first two names again and the host refuses them.
  EXPECT_EQ(m_registry.heldBackNames().GetSize(), 3);
}

// The matrix of prefix stripping: names registered as DRAW and BARE (no prefixes).
TEST_F(CommandRegistryTest, FindStripsThePrefixesOfTheProduct) {
  // Both records are registered once, before the product changes. Their names are stored without
  // prefixes, so the same entries serve all the products in the table.
  kvsCmd draw(HandlerA, u"Draw", 0);
  kvsCmd bare(HandlerB, u"Bare", KVS_CMD_NO_PREFIX);
  ASSERT_EQ(m_registry.RegisterCommand(&draw), S_OK);
  ASSERT_EQ(m_registry.RegisterCommand(&bare), S_OK);
  const struct {
    std::int32_t product;
    const char16_t* global;
    const char16_t* local;
    const char16_t* name;
    bool retry;
    const kvsCmd* expected;
  } cases[] = {
      {1, u"KV", u"KVL", u"draw", true, &draw},
      {1, u"KV", u"KVL", u"draw", false, nullptr},  // without retry only 0x100000 records
      {1, u"KV", u"KVL", u"KVDRAW", false, nullptr},
      {1, u"KV", u"KVL", u"kvDraw", true, &draw},
      {1, u"KV", u"KVL", u"KVKVLDRAW", true, &draw},  // global, then local prefix
      {1, u"KV", u"KVL", u"KVLDRAW", true, nullptr},  // "KV" goes first, "LDRAW" is left
      {1, u"KV", u"KVL", u"bare", false, &bare},
      {1, u"KV", u"KVL", u"KVBARE", true, &bare},
      {2, u"TQ", u"TQL", u"tqdraw", true, &draw},
      {2, u"TQ", u"TQL", u"kvdraw", true, &draw},  // "kv" in place of a two-character prefix
      {2, u"TQ", u"TQL", u"TQLDRAW", true, nullptr},
      {8, u"MVX", u"", u"MVXDRAW", true, &draw},
      {8, u"MVX", u"", u"KVDRAW", true, nullptr},  // "kv" only stands for two characters
      {32, u"", u"L", u"LDRAW", true, &draw},      // no global prefix: only the local one
      {32, u"MV", u"L", u"MVLDRAW", true, &draw},
      {5, u"KV", u"KVL", u"KVDRAW", true, nullptr},  // other products strip nothing
      {5, u"KV", u"KVL", u"DRAW", true, &draw},
      {5, u"KV", u"KVL", u"BARE", false, &bare},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.product) + " " + kvs::testing::text(c.name) + (c.retry ? " retry" : ""));
    // Product code and both prefixes (name 55 global, name 56 local) are set anew for each case,
    // since the lookup reads them at the time of the call.
    Context().setProductCode(c.product);
    Context().setName(55, c.global);
    Context().setName(56, c.local);
    EXPECT_EQ(m_registry.FindCommand(c.name, c.retry), c.expected);
  }
}

TEST_F(CommandRegistryTest, FindWithoutANameUsesTheRecordedCommand) {
  kvsCmd draw(HandlerA, u"Draw", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&draw), S_OK);
  EXPECT_EQ(m_registry.FindCommand(nullptr, true), nullptr) << "nothing recorded";
  // The recorded name goes through the same stripping as a given one: "kvDRAW" becomes DRAW. Null
  // and empty names both fall back to it, and without retry the record is again not returned.
  gEventsCaller.m_strCommand = u"kvDRAW";
  EXPECT_EQ(m_registry.FindCommand(nullptr, true), &draw);
  EXPECT_EQ(m_registry.FindCommand(u"", true), &draw);
  EXPECT_EQ(m_registry.FindCommand(nullptr, false), nullptr);
}

// ---- ExecuteCommand ----------------------------------------------------------------------------------

class ExecuteCommandTest : public CommandRegistryTest {
 protected:
  // A failed ASSERT in here makes gtest skip the test body, so the tests can rely on an open
  // document and two registered records.
  void SetUp() override {
    CommandRegistryTest::SetUp();
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    Context().setMainWnd(adsw_acadMainWnd());
    for (kvsCmd* record : {&m_draw, &m_bare}) ASSERT_EQ(m_registry.RegisterCommand(record), S_OK);
    // The journals are cleared last, because registering the records has already written
    // addCommand lines. The tests compare whole channels and expect to see just their own calls.
    kvs::testing::journal("win.msg").clear();
    kvs::testing::journal("host.cmd").clear();
    kvs::testing::journal("host.sysvar").clear();
  }
  // Reads the queue of whatever m_document points to at the moment, so a test that works with
  // another document must store it there first.
  std::vector<std::u16string> Queued() const { return kvs::testing::host::queuedLines(m_document); }

  AcApDocument* m_document = nullptr;
  kvsCmd m_draw{HandlerA, u"Draw", 0};
  kvsCmd m_bare{HandlerB, u"Bare", KVS_CMD_NO_PREFIX};
  int m_argument = 0;
};

TEST_F(ExecuteCommandTest, OutsideACommandQueuesTheLineForTheCurrentDocument) {
  // A known command is queued under its upper-case registered name with an underscore, even if
  // noUnderscore is set: "kvdraw" gives "_KVDRAW ". For an unknown one the flag decides between
  // "_line" and "line". A prefix is added only to a record that takes one, so "bare x" stays
  // "_BARE x ". Line breaks become one space, and a space at the end completes the line.
  const struct {
    const char16_t* line;
    bool addPrefix;
    bool noUnderscore;
    const char16_t* queued;
  } cases[] = {
      {u"__line 0,0 10,10", false, false, u"_line 0,0 10,10 "},
      {u"__line 0,0 10,10", false, true, u"line 0,0 10,10 "},
      {u"__line 0,0 10,10", true, false, u"_line 0,0 10,10 "},  // no record: no prefix
      {u"draw 1,1", false, false, u"_DRAW 1,1 "},
      {u"_draw 1,1", true, false, u"_KVDRAW 1,1 "},
      {u"kvdraw", true, true, u"_KVDRAW "},
      {u"bare x", true, false, u"_BARE x "},
      {u"text \"a b\"\r\nend", false, false, u"_text \"a b\" end "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.line));
    m_registry.ExecuteCommand(c.line, c.addPrefix, &m_argument, c.noUnderscore);
    EXPECT_THAT(Queued(), ElementsAre(c.queued));
    // Without emptying the queue the next case would see this line as well, and ElementsAre
    // expects exactly one.
    kvs::testing::host::drainQueue(m_document);
  }
  EXPECT_THAT(gCalls, IsEmpty()) << "queued lines name no host command here";
  std::vector<std::string> focus;
  // Each case leaves two pairs of focus messages, and the journal is not cleared between cases, so
  // eight cases give 16 pairs or 32 lines.
  for (int i = 0; i < 2 * int(std::size(cases)); ++i) {
    focus.push_back("WM_NULL AcHostMainFrame");
    focus.push_back("SetFocus AcHostMainFrame");
  }
  EXPECT_EQ(Lines("win.msg"), focus);
}

TEST_F(ExecuteCommandTest, NothingHappensWithFlag24OrWithoutDocuments) {
  Context().setFlags(KVS_CONTEXT_FLAG_24);
  // Marked as inside a command, "draw" would otherwise run its handler at once. With the flag set
  // it is neither run nor queued.
  m_registry.SetInCommand(m_document, 1);
  m_registry.ExecuteCommand(u"draw", false, &m_argument, false);
  EXPECT_THAT(Queued(), IsEmpty());
  EXPECT_THAT(gCalls, IsEmpty());

  Context().setFlags(0);
  m_registry.ClearInCommand(m_document);
  kvs::testing::host::closeDocument(m_document);
  m_document = nullptr;
  m_registry.ExecuteCommand(u"draw", false, &m_argument, false);
  // The journal has not been cleared since SetUp, so this covers both calls: the one stopped by
  // the flag did not touch the focus either.
  EXPECT_THAT(Lines("win.msg"), IsEmpty());
}

TEST_F(ExecuteCommandTest, WithoutACurrentDocumentTheFirstIsActivated) {
  // A document opened while activation is disabled becomes neither active nor current.
  kvs::testing::host::closeDocument(m_document);
  ASSERT_EQ(acDocManager->disableDocumentActivation(), Acad::eOk);
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  ASSERT_EQ(acDocManager->enableDocumentActivation(), Acad::eOk);
  ASSERT_EQ(acDocManager->curDocument(), nullptr);
  ASSERT_EQ(acDocManager->documentCount(), 1);
  // The caller owns the iterator that the document manager returns, hence the unique_ptr.
  std::unique_ptr<AcApDocumentIterator> documents(acDocManager->newAcApDocumentIterator());
  m_document = documents->document();

  m_registry.ExecuteCommand(u"draw", false, nullptr, false);
  EXPECT_EQ(acDocManager->curDocument(), m_document);
  EXPECT_THAT(Queued(), ElementsAre(u"_DRAW "));
}

TEST_F(ExecuteCommandTest, InsideAPlatformCommandRunsAtOnce) {
  m_registry.SetInCommand(m_document, 1);
  // One word that names a record takes the short way: the handler is called directly with the
  // caller's argument. With more words, as in "draw 1,1" below, the line goes to acedCommandS and
  // the handler is not called from here.
  m_registry.ExecuteCommand(u"_draw", false, &m_argument, false);
  EXPECT_THAT(gCalls, ElementsAre(std::make_pair('A', static_cast<void*>(&m_argument))));
  gCalls.clear();

  const struct {
    const char16_t* line;
    // Each accepted line ends with an extra empty token. The limit is six words, counting the
    // command: "a 2 3 4 5 6" still runs, and one more word does not.
    const char* tokens;  // null: acedCommandS is not called
  } cases[] = {
      {u"draw 1,1", "\"_DRAW\" \"1,1\" \"\""},
      {u"_line 1,1 2,2", "\"_line\" \"1,1\" \"2,2\" \"\""},
      {u"zoom", "\"_zoom\" \"\""},  // one word but no record
      {u"a 2 3 4 5 6", "\"_a\" \"2\" \"3\" \"4\" \"5\" \"6\" \"\""},
      {u"a 2 3 4 5 6 7", nullptr},  // seven words run nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.line));
    kvs::testing::journal("host.cmd").clear();
    kvs::testing::journal("host.sysvar").clear();
    m_registry.ExecuteCommand(c.line, false, &m_argument, false);
    // Command echo is off exactly around the tokens.
    std::vector<std::string> expected = {"set CMDECHO=0", "set CMDECHO=1"};
    if (c.tokens) expected.insert(expected.begin() + 1, std::string("acedCommandS ") + c.tokens);
    std::vector<std::string> seen;
    // The echo changes and the command are written to different channels. Merging them gives one
    // sequence, which is needed to prove the order.
    for (const auto& entry : kvs::testing::merged({"host.cmd", "host.sysvar"}))
      seen.push_back(entry.kind + " " + entry.text);
    EXPECT_EQ(seen, expected);
  }
  EXPECT_THAT(gCalls, IsEmpty());
  EXPECT_THAT(Queued(), IsEmpty());

  // The no-underscore flag queues even inside a command.
  m_registry.ExecuteCommand(u"draw", false, &m_argument, true);
  EXPECT_THAT(Queued(), ElementsAre(u"_DRAW "));
}

TEST_F(ExecuteCommandTest, TheCancelFlagQueuesTheNextRequestOnly) {
  m_registry.SetInCommand(m_document, 1);
  m_registry.SetCancel();
  // Inside a command this call would run the handler. The cancel flag sends it to the queue
  // instead and is used up by it, so the same call right after runs at once and gCalls holds one
  // entry.
  m_registry.ExecuteCommand(u"draw", false, &m_argument, false);
  EXPECT_FALSE(m_registry.IsCancelSet());
  EXPECT_THAT(Queued(), ElementsAre(u"_DRAW "));
  EXPECT_THAT(gCalls, IsEmpty());
  m_registry.ExecuteCommand(u"draw", false, &m_argument, false);
  EXPECT_EQ(gCalls.size(), 1u);
  // Outside a command the flag is cleared too.
  m_registry.ClearInCommand(m_document);
  // Here the line would be queued anyway, so the flag changes nothing visible. It must still be
  // cleared, or it would divert a later request made inside a command.
  m_registry.SetCancel();
  m_registry.ExecuteCommand(u"draw", false, &m_argument, false);
  EXPECT_FALSE(m_registry.IsCancelSet());
}

}  // namespace KVS_UNITY_ID
}  // namespace
