// The entity monitor's keyword tables: the keyword setup formats, the prompt and keyword list built
// from them, the global keyword taken from a text, and the keyword-only prompt through the scripted
// editor.
#include "EntityMonitorTesting.h"
#include "GateHostFixture.h"

#include "KVSHostGate/ModuleEntry.h"

#include <Host/AcEdInput.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/InputTesting.h>
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Resources.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using kvs::standin::ToUtf8;
using kvs::testing::script;
using testing::ElementsAre;
using Lines = std::vector<std::string>;

// The monitor with its keyword tables in view.
class KeywordMonitor : public CUniEntityMonitor {
 public:
  using CUniEntityMonitor::m_defaultKeywordId;
  using CUniEntityMonitor::m_globalKeywords;
  using CUniEntityMonitor::m_inputFlags;
  using CUniEntityMonitor::m_keywordIds;
  using CUniEntityMonitor::m_localKeywords;
  using CUniEntityMonitor::m_markedKeywordId;

  // "id:local|global" for every keyword, in order.
  Lines Keywords() const {
    // The three tables run in parallel: index i in each belongs to the same keyword, and the count
    // of ids drives the loop.
    Lines lines;
    for (int i = 0; i < m_keywordIds.GetSize(); ++i)
      lines.push_back(std::to_string(m_keywordIds[i]) + ":" + ToUtf8(m_localKeywords[i].GetString()) + "|" +
                      ToUtf8(m_globalKeywords[i].GetString()));
    return lines;
  }
};

std::string Utf8(const KvsStringW& text) {
  return ToUtf8(text.GetString());
}

// Format 1 has a two-part head, version;default id, followed by items of id, local and global text
// split by line feeds. So "1;1;0\nHide\nHide" means default 1 and a first item with id 0. The line
// feed that ends an item adds no piece to it.
constexpr const WCHAR* kFormat1 =
    u"1;1;0\nHide\nHide\n;1\nShow\nShow\n;2\nJoin\nJoin\n;3\nsEparate\nsEparate";
// The default field holds the literal text %i, which matches no keyword id, so the setup is
// expected to have no default and its prompt shows no angle brackets.
constexpr const WCHAR* kFormat2 = u"2;%i;-1;500/Show all/S;501/Hide all/H";
// At 0 a local text such as "Show all" becomes "show all S", in lower case with the global keyword
// added; at 1 it stays as written.
constexpr std::int32_t kParamKeepLocalKeywords = 1054;

class EntityMonitorKeywords : public kvs::testing::gate::GateHostTest {
 protected:
  // The base class must be set up before the gate is attached; TearDown undoes the steps in the
  // opposite order.
  void SetUp() override {
    GateHostTest::SetUp();
    GateProcessAttach(GetModuleHandleW(nullptr));
    kvs::testing::kvtyp::context().setName(55, u"KV");
  }
  void TearDown() override {
    // The prompt test switches the resource language row by row and ends on Russian, so English is
    // put back for the tests that follow.
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    GateProcessDetach();
    GateHostTest::TearDown();
  }
};

// Each row replaces an earlier valid setup and checks that nothing of it shows through, also when
// the new setup is refused or empty. A refused setup leaves no keywords, even where an item before
// the bad one was valid, as in the row with identifier -1.
TEST_F(EntityMonitorKeywords, SetCommandsFillsTheTablesFromBothFormats) {
  const struct {
    const char* name;
    // Items that do not have three pieces are skipped in format 1, while format 2 also takes
    // id/local and derives the global text. An empty id piece reads as 0 and an empty local text
    // drops the item: 500//S disappears, but /Show all/S becomes keyword 0.
    const WCHAR* keywordSetup;
    bool keepLocalTexts;  // default parameter 1054
    // An empty or null setup is a valid way to have no keywords and gives S_OK. A head that is too
    // short or an item with id -1 gives E_INVALIDARG, and an unknown format number gives E_FAIL.
    HRESULT result;
    // Without a global text, sEparate yields E from its capitals, and abc, which has none, yields
    // the whole word as ABC. With a global text given, the local one is lowered: Go becomes go.
    Lines keywords;
    // The default and the marked id are kept only if a keyword of the table has them. In
    // "2;9;8;1/A/A" neither 9 nor 8 exists, so both end as -1.
    std::int32_t defaultId;
    std::int32_t markedId;
  } cases[] = {
      {"format 1",
       kFormat1,
       false,
       S_OK,
       {"0:Hide|Hide", "1:Show|Show", "2:Join|Join", "3:sEparate|sEparate"},
       1,
       -1},
      {"format 2", kFormat2, false, S_OK, {"500:show all S|S", "501:hide all H|H"}, -1, -1},
      {"format 2 keeping the local texts",
       kFormat2,
       true,
       S_OK,
       {"500:Show all|S", "501:Hide all|H"},
       -1,
       -1},
      {"format 2 with derived and upper-cased globals",
       u"2;7;8;7/sEparate;8/abc;9/Go/x",
       false,
       S_OK,
       {"7:sEparate|E", "8:abc|ABC", "9:go|x"},
       7,
       8},
      {"format 1 items of other sizes are skipped",
       u"1;2;0\nA;1\nB\nB\nC;2\nC\nC",
       false,
       S_OK,
       {"2:C|C"},
       2,
       -1},
      {"unknown default and marked ids", u"2;9;8;1/A/A", false, S_OK, {"1:a A|A"}, -1, -1},
      {"format 2 items with empty pieces: no local text skipped, no id read as 0",
       u"2;-1;-1;500//S;/Show all/S;501/Hide/",
       false,
       S_OK,
       {"0:show all S|S", "501:Hide|H"},
       -1,
       -1},
      {"identifier -1", u"1;0;0\nA\nA;-1\nB\nB", false, E_INVALIDARG, {}, -1, -1},
      {"format 1 too short", u"1;0", false, E_INVALIDARG, {}, -1, -1},
      {"format 2 too short", u"2;0;0", false, E_INVALIDARG, {}, -1, -1},
      {"no part at all", u";;", false, E_INVALIDARG, {}, -1, -1},
      {"unknown format", u"3;0;0\nA\nA", false, E_FAIL, {}, -1, -1},
      {"empty", u"", false, S_OK, {}, -1, -1},
      {"null", nullptr, false, S_OK, {}, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Written for both values in each row, because the parameter belongs to the test's
    // surroundings, not to the monitor, and would carry over from the row before.
    kvs::testing::kvtyp::defParams().setParam(kParamKeepLocalKeywords, c.keepLocalTexts ? 1 : 0);
    KeywordMonitor monitor;
    ASSERT_EQ(monitor.SetCommands(0, kFormat1), S_OK);  // an earlier setup never survives
    EXPECT_EQ(monitor.SetCommands(0x401, c.keywordSetup), c.result);
    EXPECT_EQ(monitor.Keywords(), c.keywords);
    EXPECT_EQ(monitor.m_defaultKeywordId, c.defaultId);
    EXPECT_EQ(monitor.m_markedKeywordId, c.markedId);
    // The flags are stored even when the keyword text is refused, so a failed SetCommands still
    // changes how the next input behaves.
    EXPECT_EQ(monitor.m_inputFlags, 0x401u);
  }
}

// The same monitor makes both calls and only the second is traced, so the setting is looked up at
// the call and not held from construction. The trace carries the setup text unaltered, line feeds
// included.
TEST_F(EntityMonitorKeywords, SetCommandsTracesOnlyWithTheTestSetting) {
  CUniEntityMonitor monitor;
  EXPECT_EQ(monitor.SetCommands(0, u"1;0;0\nA\nA"), S_OK);
  EXPECT_FALSE(Logged("SetCommands"));
  kvs::testing::kt::seedSetting(u"vost3d", u"testem", u"1");
  EXPECT_EQ(monitor.SetCommands(0, u"1;0;0\nA\nA"), S_OK);
  EXPECT_THAT(MonitorLines(), ElementsAre("CUniEntityMonitor::SetCommands, stCommands = 1;0;0\nA\nA"));
}

// The scan skips ahead to the first capital and stops at the next character that is not one: xYZwQ
// gives YZ, and the later Q is ignored. Cyrillic capitals count too, and no capital, an empty text
// or null gives an empty result.
TEST_F(EntityMonitorKeywords, DeriveGlobalKeywordTakesTheFirstUpperCaseRun) {
  const struct {
    const WCHAR* text;
    const char* global;
  } cases[] = {
      {u"sEparate", "E"},   {u"abc", ""}, {u"xYZwQ", "YZ"}, {u"ABc", "AB"},
      {u"отМЕНить", "МЕН"}, {u"", ""},    {nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(CUniEntityMonitor::DeriveGlobalKeyword(c.text)), c.global);
}

// The prompt is built as raw text, the word "or", [keywords], (marked keyword) and <default>, with
// the parts that do not apply left out. The keyword with id 0 is not shown in the bracket, as with
// Hide in format 1, but it is still listed for the host and can still be the default.
TEST_F(EntityMonitorKeywords, BuildPromptShowsTheKeywordsAndListsThemForTheHost) {
  // The host's list holds the local keywords, an underscore and the global ones in the same order,
  // so that each local word lines up with its global one. CANCEL closes both halves.
  const char* kFormat1List = "Hide Show Join sEparate CANCEL _ Hide Show Join sEparate CANCEL";
  // These follow CANCEL in both halves of the list, keeping the halves equally long.
  const char* kDirections = "kvfree kvalong kvparal kvperp";
  const std::string withDirections = std::string("Hide Show Join sEparate CANCEL ") + kDirections +
                                     " _ Hide Show Join sEparate CANCEL " + kDirections;
  const struct {
    const char* name;
    // Trailing line feeds, spaces and a final colon are taken off before the parts are added, and
    // so is a closing "or", so the word does not come twice. In "Select :  " the colon is followed
    // by spaces and stays.
    const WCHAR* raw;
    const WCHAR* keywordSetup;
    // Affects only the host's list, not the visible prompt. Without a keyword setup the list stays
    // empty even when directions are asked for.
    bool directions;
    // Picks the joining word, "or" or its Russian form, both when it is added and when it is
    // recognised in the raw text.
    LANGID language;
    const char* prompt;
    // Spaces split the entries of the list, so a local text loses its own: "show all S" is shown
    // in the prompt but listed, and typed, as showallS.
    std::string list;
  } cases[] = {
      {"format 1", u"Select operation", kFormat1, false, LANG_ENGLISH_US,
       "\nSelect operation or [Show/Join/sEparate]<Show>:", kFormat1List},
      {"with direction keywords", u"Select operation", kFormat1, true, LANG_ENGLISH_US,
       "\nSelect operation or [Show/Join/sEparate]<Show>:", withDirections},
      {"marked keyword outside the bracket", u"Choose", u"2;501;500;500/Show all/S;501/Hide all/H", false,
       LANG_ENGLISH_US,
       "\nChoose or [hide all H](show all S)<hide all H>:", "showallS hideallH CANCEL _ S H CANCEL"},
      {"raw prompt ending with the word", u"Select operation or", kFormat1, false, LANG_ENGLISH_US,
       "\nSelect operation or [Show/Join/sEparate]<Show>:", kFormat1List},
      {"line feeds, colon and spaces", u"\n\nSelect operation or  :\n", kFormat1, false, LANG_ENGLISH_US,
       "\nSelect operation or [Show/Join/sEparate]<Show>:", kFormat1List},
      {"a colon after spaces stays", u"Select :  ", u"1;-1;1\nShow\nShow", false, LANG_ENGLISH_US,
       "\nSelect : or [Show]:", "Show CANCEL _ Show CANCEL"},
      {"marked keyword without a bracket", u"Pick", u"2;-1;5;5/Show/S", false, LANG_ENGLISH_US,
       "\nPick or (show S):", "showS CANCEL _ S CANCEL"},
      {"default keyword without a bracket", u"Pick", u"1;0;0\nHide\nHide", false, LANG_ENGLISH_US,
       "\nPick or <Hide>:", "Hide CANCEL _ Hide CANCEL"},
      {"default in angle brackets", u"Specify point <10>", nullptr, true, LANG_ENGLISH_US,
       "\nSpecify point or <10>:", ""},
      {"word already before the default", u"Specify point or <10>:", nullptr, false, LANG_ENGLISH_US,
       "\nSpecify point or <10>:", ""},
      {"angle bracket too close to the start", u"a <1>", nullptr, false, LANG_ENGLISH_US, "\na <1>:", ""},
      {"no keywords", u"Specify point", nullptr, false, LANG_ENGLISH_US, "\nSpecify point:", ""},
      {"Russian", u"Выберите или", u"1;1;0\nHide\nHide\n;1\nShow\nShow\n", false, LANG_RUSSIAN_RU,
       "\nВыберите или [Show]<Show>:", "Hide Show CANCEL _ Hide Show CANCEL"},
      {"Russian default in angle brackets", u"Укажите точку <10>", nullptr, false, LANG_RUSSIAN_RU,
       "\nУкажите точку или <10>:", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::standin::SetResourceLanguage(c.language);
    CUniEntityMonitor monitor;
    ASSERT_EQ(monitor.SetCommands(0, c.keywordSetup), S_OK);
    KvsStringW prompt;
    // Filled beforehand so that rows expecting an empty list prove that BuildPrompt clears it and
    // does not merely leave it alone.
    KvsStringW list = u"stale";
    monitor.BuildPrompt(prompt, list, c.raw, c.directions);
    EXPECT_EQ(Utf8(prompt), c.prompt);
    EXPECT_EQ(Utf8(list), c.list);
  }
}

TEST_F(EntityMonitorKeywords, ProductWithoutDirectionKeywordsListsNone) {
  // Under this product code the direction keywords are left out although BuildPrompt is asked for
  // them, so the caller's flag alone does not decide.
  kvs::testing::kvtyp::context().setProductCode(8);
  CUniEntityMonitor monitor;
  ASSERT_EQ(monitor.SetCommands(0, u"1;0;0\nHide\nHide"), S_OK);
  KvsStringW prompt;
  KvsStringW list;
  monitor.BuildPrompt(prompt, list, u"Pick", true);
  EXPECT_EQ(Utf8(list), "Hide CANCEL _ Hide CANCEL");
}

// ---- Keyword-only prompts through the scripted editor ----

using kvs::testing::gate::Enter;
using kvs::testing::gate::Escape;
using kvs::testing::gate::Event;
using kvs::testing::gate::Typed;
// The item is the label that was picked and the second text is what the host's call returns. The
// strings are captured by value because the event is run later, when a row is played.
Event Menu(std::u16string item, std::u16string returned) {
  return [item, returned] { script().add(host::MenuPick(item, returned)); };
}
// The first text is the label clicked in the dynamic input, the second what the host returns; the
// two differ in the rows to show which one the monitor goes by.
Event DynClick(std::u16string control, std::u16string returned) {
  return [control, returned] { script().add(host::DynInputClick(control, returned)); };
}

// Adds an open document and an empty prompt journal to the keyword fixture, which the prompts
// through the scripted editor need and the table tests do not.
class KeywordInput : public EntityMonitorKeywords {
 protected:
  void SetUp() override {
    EntityMonitorKeywords::SetUp();
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    host::noteInputStart();
    kvs::testing::journal("host.prompt").clear();
  }
  void TearDown() override {
    // Checked before the base class detaches the gate, while what an input may have left can still
    // be seen.
    EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), Lines());
    EntityMonitorKeywords::TearDown();
  }
  // The prompt and print lines of host.prompt.
  static Lines Prompts() { return kvs::testing::journal("host.prompt").lines(); }

  AcApDocument* m_document = nullptr;
};

// An answer is looked up among the local and the global keywords without regard to case, and the
// caller gets the id and the global text. For a menu pick or a dynamic-input click the captured
// label comes before the returned text: a click on "hide all H" that returns S still gives 501,
// not 500.
TEST_F(KeywordInput, AnswersMapToKeywords) {
  constexpr const WCHAR* kWithDefault = u"2;501;-1;500/Show all/S;501/Hide all/H";
  const std::string prompt = "prompt \nChoose or [show all S/hide all H]<hide all H>:";
  // Printed by the monitor when the answer is in neither table, followed by a fresh prompt. CANCEL
  // ends up here as well: it is in the host's list but not in the monitor's tables.
  const std::string invalid = "print \nInvalid option keyword.\n";
  const struct {
    const char* name;
    // With 0x80 a word that is no keyword is accepted with id -1 and its own text instead of
    // prompting again. With 0x1 the host itself refuses Enter, which shows as a "reprompt" line
    // and not as a second prompt.
    DWORD flags;
    const WCHAR* keywordSetup;
    std::vector<Event> events;
    HRESULT result;
    std::int32_t id;
    // An empty text stands for no answer: GetKeyword then gives S_FALSE and must leave the
    // caller's string as it was.
    const char* text;
    Lines prompts;
  } cases[] = {
      {"local keyword", 0, kWithDefault, {Typed(u"showallS")}, S_OK, 500, "S", {prompt}},
      {"global keyword", 0, kWithDefault, {Typed(u"_H")}, S_OK, 501, "H", {prompt}},
      {"local keyword in another case", 0, kWithDefault, {Typed(u"SHOWALLs")}, S_OK, 500, "S", {prompt}},
      {"global keyword answered in another case", 0, kWithDefault, {Typed(u"h")}, S_OK, 501, "H", {prompt}},
      {"Enter takes the default", 0, kWithDefault, {Enter()}, S_OK, 501, "H", {prompt}},
      {"Enter without a default",
       0,
       kFormat2,
       {Enter()},
       S_FALSE,
       -1,
       "",
       {"prompt \nChoose or [show all S/hide all H]:"}},
      {"Escape", 0, kWithDefault, {Escape()}, E_FAIL, -1, "", {prompt}},
      {"word that is no keyword prompts again",
       0,
       kWithDefault,
       {Typed(u"other"), Typed(u"_S")},
       S_OK,
       500,
       "S",
       {prompt, invalid, prompt}},
      {"CANCEL is no keyword of the tables",
       0,
       kWithDefault,
       {Typed(u"cancel"), Escape()},
       E_FAIL,
       -1,
       "",
       {prompt, invalid, prompt}},
      {"any word accepted with 0x80", 0x80, kWithDefault, {Typed(u"other")}, S_OK, -1, "other", {prompt}},
      {"host refuses Enter under 0x1",
       0x1,
       kWithDefault,
       {Enter(), Typed(u"_S")},
       S_OK,
       500,
       "S",
       {prompt, "reprompt \nChoose or [show all S/hide all H]<hide all H>:"}},
      {"menu pick returning the typed text",
       0,
       kWithDefault,
       {Menu(u"show all S", u"typed")},
       S_OK,
       500,
       "S",
       {prompt}},
      {"menu pick of no keyword",
       0x80,
       kWithDefault,
       {Menu(u"Extra", u"Extra")},
       S_OK,
       -1,
       "Extra",
       {prompt}},
      {"dynamic-input click",
       0,
       kWithDefault,
       {DynClick(u"hide all H", u"whatever")},
       S_OK,
       501,
       "H",
       {prompt}},
      {"dynamic-input text tried first",
       0,
       kWithDefault,
       {DynClick(u"hide all H", u"S")},
       S_OK,
       501,
       "H",
       {prompt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::journal("host.prompt").clear();
    for (const Event& event : c.events) event();
    CUniEntityMonitor monitor;
    ASSERT_EQ(monitor.SetCommands(c.flags, c.keywordSetup), S_OK);
    EXPECT_EQ(monitor.GetKeywordInput(u"Choose"), c.result);
    // Neither 7 nor "unchanged" is an answer in the table, so the checks show that GetKeyword
    // writes the id in each case, with -1 for none, but the text only when there is one.
    std::int32_t id = 7;
    KvsStringW text = u"unchanged";
    EXPECT_EQ(monitor.GetKeyword(id, &text), *c.text ? S_OK : S_FALSE);
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(Utf8(text), *c.text ? c.text : "unchanged");
    EXPECT_EQ(monitor.State(), 0);
    EXPECT_EQ(Prompts(), c.prompts);
  }
}

TEST_F(KeywordInput, HooksAndStateLiveOnlyDuringTheHostCall) {
  ASSERT_TRUE(InstallEntityMonitorHook(WH_KEYBOARD));  // installed before: stays
  KeywordMonitor monitor;
  ASSERT_EQ(monitor.SetCommands(0, kFormat2), S_OK);
  // Texts left from an earlier pick. Were they still there when the host is called, the monitor
  // would take them for the answer to this prompt, so they must be empty by the time the callback
  // runs.
  gCapturedMenuText = u"old menu";
  gCapturedDynamicInputText = u"old click";
  std::vector<int> hooks;
  script().add(host::Call([&] {
    // The hooks have to be listed from inside the host call, as the ones installed for the input
    // are gone once it returns.
    hooks = kvs::testing::installedHookTypes();
    EXPECT_TRUE(gCapturedMenuText.IsEmpty());
    EXPECT_TRUE(gCapturedDynamicInputText.IsEmpty());
    EXPECT_EQ(monitor.State(), 1);
    ASSERT_EQ(gActiveMonitors.size(), 1u);
    // The stack holds interface pointers, so the monitor is cast to that base before the addresses
    // are compared.
    EXPECT_EQ(gActiveMonitors.back().monitor, static_cast<IEntityMonitor*>(&monitor));
    EXPECT_FALSE(gActiveMonitors.back().selectionFilter);
  }));
  script().add(host::Type(u"_S"));
  // A null prompt is allowed: the text then starts directly with the line feed and " or ", as the
  // last check shows.
  EXPECT_EQ(monitor.GetKeywordInput(nullptr), S_OK);
  EXPECT_THAT(hooks, testing::UnorderedElementsAre(WH_KEYBOARD, WH_MSGFILTER, WH_MOUSE));
  EXPECT_THAT(kvs::testing::installedHookTypes(), ElementsAre(WH_KEYBOARD));
  // The input removes just the hooks it installed itself. The keyboard hook was there before it
  // and survives, while the message filter and mouse hooks are gone.
  EXPECT_NE(gEntityMonitorKeyboardHook, nullptr);
  EXPECT_EQ(gEntityMonitorMsgFilterHook, nullptr);
  EXPECT_EQ(gEntityMonitorMouseHook, nullptr);
  // The test installed this hook, so the test has to take it away before TearDown looks for
  // leftovers.
  RemoveEntityMonitorHook(WH_KEYBOARD);
  EXPECT_EQ(Prompts(), Lines{"prompt \n or [show all S/hide all H]:"});
}

TEST_F(KeywordInput, TheSetupIsClearedAfterTheInputUnlessKept) {
  // Flag 0x400 keeps both the keywords and the flags for the next input; without it a finished
  // input empties the tables and sets the flags to 0.
  for (DWORD flags : {0x0u, 0x400u}) {
    SCOPED_TRACE(flags);
    KeywordMonitor monitor;
    ASSERT_EQ(monitor.SetCommands(flags, kFormat2), S_OK);
    script().add(host::Type(u"_H"));
    EXPECT_EQ(monitor.GetKeywordInput(u"Choose"), S_OK);
    EXPECT_EQ(monitor.Keywords().size(), flags ? 2u : 0u);
    EXPECT_EQ(monitor.m_inputFlags, flags);
    EXPECT_EQ(Utf8(monitor.GetKeywordText(501, true)), flags ? "hide all H" : "");
    // The second input: without keywords a typed keyword is no keyword.
    script().add(host::Type(u"_H"));
    // With the tables empty, _H is an unknown word and the monitor prompts again, so an Escape is
    // needed to end the input. With the setup kept, _H answers it and an extra Escape would be
    // left in the script.
    if (!flags) script().add(host::Escape{});
    EXPECT_EQ(monitor.GetKeywordInput(u"Choose"), flags ? S_OK : E_FAIL);
  }
}

// The exception is caught inside GetKeywordInput, logged with the name of the host call and turned
// into E_FAIL, and the state is back at 0 as after a normal end.
TEST_F(KeywordInput, AnExceptionOutOfTheHostIsAFailedInput) {
  CUniEntityMonitor monitor;
  ASSERT_EQ(monitor.SetCommands(0, kFormat2), S_OK);
  script().add(host::Throw{});
  EXPECT_EQ(monitor.GetKeywordInput(u"Choose"), E_FAIL);
  EXPECT_EQ(monitor.State(), 0);
  EXPECT_TRUE(Logged("CUniEntityMonitor::GetKeywordInput::acedGetKword() failed"));
}

TEST_F(EntityMonitorKeywords, GetKeywordTextByIdentifier) {
  CUniEntityMonitor monitor;
  ASSERT_EQ(monitor.SetCommands(0, kFormat2), S_OK);
  // True asks for the local text as the prompt shows it, false for the global keyword. An id that
  // is not in the table gives an empty text, not a failure.
  EXPECT_EQ(Utf8(monitor.GetKeywordText(500, true)), "show all S");
  EXPECT_EQ(Utf8(monitor.GetKeywordText(500, false)), "S");
  EXPECT_EQ(Utf8(monitor.GetKeywordText(502, true)), "");
  // Before the first input there is no keyword: the id is still written, as -1, and a null text
  // pointer is accepted.
  std::int32_t id = 3;
  EXPECT_EQ(monitor.GetKeyword(id, nullptr), S_FALSE);  // no input yet
  EXPECT_EQ(id, -1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
