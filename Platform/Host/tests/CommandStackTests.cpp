// The command stack: registration by group, lookup, running with events and locks, nesting, the execute
// queue with input and cancel, acedCommandS and acedSetFunHelp.
#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdReactor.h>
#include <Host/AcEdString.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::drainQueue;
using kvs::testing::host::runCommandLine;
using testing::ElementsAre;

// What each test command does when it runs; set by the test, cleared before each.
std::function<void()> gFirst, gSecond;
void First() {
  if (gFirst) gFirst();
}
void Second() {
  if (gSecond) gSecond();
}
void Nothing() {}

std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

// Host events of commands only (the document manager journals its own events there too).
std::vector<std::string> CommandEvents() {
  std::vector<std::string> lines;
  for (const std::string& line : Lines("host.events"))
    if (line.rfind("command", 0) == 0) lines.push_back(line);
  return lines;
}

class CommandStackTest : public testing::Test {
 protected:
  void SetUp() override { gFirst = gSecond = nullptr; }
  void TearDown() override { gFirst = gSecond = nullptr; }
  AcEdCommandStack* stack = acedRegCmds;
};

TEST_F(CommandStackTest, AddsByGroupAndLooksUpEitherNameIgnoringCase) {
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(acrxServiceDictionary->at(ACRX_COMMAND_DOCK), stack);
  AcEdCommand* made = nullptr;
  struct Case {
    const char16_t* group;
    const char16_t* global;
    const char16_t* local;
    AcRxFunctionPtr function;
    Acad::ErrorStatus status;
  } cases[] = {
      {u"Tools", u"DRAW", u"ZEICHNE", &First, Acad::eOk},
      {u"Tools", u"MOVE", nullptr, &Second, Acad::eOk},  // the local name is the global name
      {u"TOOLS", u"draw", u"X", &Second, Acad::eDuplicateRecordName},
      {u"Other", u"DRAW", u"MALE", &Second, Acad::eOk},  // another group may hold the name
      {u"", u"A", u"A", &First, Acad::eInvalidInput},
      {u"Tools", nullptr, u"A", &First, Acad::eInvalidInput},
      {u"Tools", u"A", u"A", nullptr, Acad::eInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.global ? c.global : u"(null)"));
    EXPECT_EQ(stack->addCommand(c.group, c.global, c.local, 0x41, c.function, nullptr, 7, nullptr, &made), c.status);
  }
  EXPECT_THAT(kvs::testing::host::commandGroups(), ElementsAre(u"Other", u"Tools"));
  const auto tools = kvs::testing::host::groupCommands(u"tools");
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[1].localName, u"MOVE");
  EXPECT_EQ(tools[0].flags, 0x41);
  EXPECT_EQ(tools[0].functionCode, 7);
  EXPECT_EQ(tools[0].function, &First);

  // The newest group wins; local and global names are separate.
  ASSERT_NE(stack->lookupGlobalCmd(u"draw"), nullptr);
  EXPECT_EQ(stack->lookupGlobalCmd(u"draw")->functionAddr(), &Second);
  EXPECT_EQ(stack->lookupLocalCmd(u"zeichne")->globalName(), std::u16string(u"DRAW"));
  EXPECT_EQ(stack->lookupLocalCmd(u"DRAW"), nullptr);
  EXPECT_EQ(stack->lookupCmd(u"Move", true)->groupName(), std::u16string(u"Tools"));

  EXPECT_EQ(stack->removeGroup(u"OTHER"), Acad::eOk);
  EXPECT_EQ(stack->lookupGlobalCmd(u"DRAW")->functionAddr(), &First);
  EXPECT_EQ(stack->removeCmd(u"Tools", u"draw"), Acad::eOk);
  EXPECT_EQ(stack->lookupGlobalCmd(u"DRAW"), nullptr);
  EXPECT_EQ(stack->removeCmd(u"Tools", u"DRAW"), Acad::eKeyNotFound);
  EXPECT_EQ(stack->removeGroup(u"Other"), Acad::eKeyNotFound);
  EXPECT_THAT(Lines("host.cmd"),
              ElementsAre("addCommand Tools DRAW ZEICHNE 0x41", "addCommand Tools MOVE MOVE 0x41",
                          "refused addCommand TOOLS draw X 0x41", "addCommand Other DRAW MALE 0x41",
                          "removeGroup Other", "removeCmd Tools DRAW"));

  kvs::testing::resetAll();
  EXPECT_THAT(kvs::testing::host::commandGroups(), testing::IsEmpty());
  EXPECT_EQ(acrxServiceDictionary->at(ACRX_COMMAND_DOCK), stack);
}

TEST_F(CommandStackTest, RunFiresOneEndPerStartAndLocksOnlyNonSessionCommands) {
  AcApDocument* document = kvs::testing::host::openDocument(u"Plan.dwg");
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(stack->addCommand(u"G", u"EDIT", u"EDIT", ACRX_CMD_MODAL, &First), Acad::eOk);
  ASSERT_EQ(stack->addCommand(u"G", u"SWITCH", u"SWITCH", ACRX_CMD_SESSION, &Second), Acad::eOk);
  std::vector<int> locks;
  gFirst = [&] { locks.push_back(document->lockCount()); };
  gSecond = [&] { locks.push_back(document->lockCount()); };

  EXPECT_TRUE(runCommandLine(u"edit"));
  EXPECT_TRUE(runCommandLine(u"Switch"));
  EXPECT_FALSE(runCommandLine(u"NOSUCH 1 2"));
  EXPECT_FALSE(runCommandLine(u"   "));
  EXPECT_THAT(locks, ElementsAre(1, 0));
  EXPECT_EQ(document->lockCount(), 0);
  EXPECT_THAT(CommandEvents(), ElementsAre("commandWillStart EDIT", "commandEnded EDIT",
                                           "commandWillStart SWITCH", "commandEnded SWITCH"));
  EXPECT_THAT(Lines("host.locks"), ElementsAre("lock Plan.dwg 4", "unlock Plan.dwg"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("Unknown command \"NOSUCH\"."));
}

// Records the editor's command notifications.
struct CommandWatcher : AcEditorReactor {
  std::vector<std::string> calls;
  void commandWillStart(const ACHAR* name) override { calls.push_back("start " + kvs::testing::text(name)); }
  void commandEnded(const ACHAR* name) override { calls.push_back("ended " + kvs::testing::text(name)); }
  void commandCancelled(const ACHAR* name) override { calls.push_back("cancelled " + kvs::testing::text(name)); }
  void commandFailed(const ACHAR* name) override { calls.push_back("failed " + kvs::testing::text(name)); }
};

TEST_F(CommandStackTest, TransparentCommandsNestOthersAreRefusedWhileOneRuns) {
  ASSERT_EQ(stack->addCommand(u"G", u"OUTER", u"OUTER", 0, &First), Acad::eOk);
  ASSERT_EQ(stack->addCommand(u"G", u"ZOOMIT", u"ZOOMIT", ACRX_CMD_TRANSPARENT, &Second), Acad::eOk);
  ASSERT_EQ(stack->addCommand(u"G", u"OTHER", u"OTHER", 0, &Nothing), Acad::eOk);
  CommandWatcher watcher;
  acedEditor->addReactor(&watcher);
  std::vector<std::string> active;
  gSecond = [&] { active.push_back(kvs::testing::text(kvsActiveCommandName())); };
  gFirst = [&] {
    active.push_back(kvs::testing::text(kvsActiveCommandName()));
    EXPECT_TRUE(runCommandLine(u"'zoomit"));
    EXPECT_TRUE(runCommandLine(u"ZOOMIT"));
    EXPECT_FALSE(runCommandLine(u"OTHER"));
  };
  EXPECT_TRUE(runCommandLine(u"outer"));
  EXPECT_THAT(active, ElementsAre("OUTER", "ZOOMIT", "ZOOMIT"));
  EXPECT_EQ(kvs::testing::text(kvsActiveCommandName()), "");
  EXPECT_THAT(watcher.calls, ElementsAre("start OUTER", "start ZOOMIT", "ended ZOOMIT", "start ZOOMIT", "ended ZOOMIT",
                                         "ended OUTER"));
  EXPECT_THAT(Lines("host.cmd"), testing::Contains("busy OTHER"));
  acedEditor->removeReactor(&watcher);
}

TEST_F(CommandStackTest, DrainRunsQueuedLinesWithTheirInputAndEscCancels) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(stack->addCommand(u"G", u"DRAW", u"ZEICHNE", 0, &First), Acad::eOk);
  ASSERT_EQ(stack->addCommand(u"G", u"WAIT", u"WAIT", 0, &Second), Acad::eOk);
  std::vector<std::vector<std::u16string>> inputs;
  gFirst = [&] {
    inputs.push_back(kvs::testing::host::commandInput());
    std::u16string word;
    if (kvs::testing::host::takeCommandInput(word)) inputs.push_back(kvs::testing::host::commandInput());
  };
  // A command that waits for input while the user presses ESC, and queues a line for after itself.
  gSecond = [&] {
    ASSERT_EQ(acDocManager->sendStringToExecute(document, u"\x1B\x1B", false), Acad::eOk);
    EXPECT_EQ(drainQueue(), 1);
    ASSERT_EQ(acDocManager->sendStringToExecute(document, u"zeichne", false), Acad::eOk);
  };
  for (const char16_t* line : {u"_Draw 1,2 3 ", u"\x1B", u"", u"WAIT"})
    ASSERT_EQ(acDocManager->sendStringToExecute(document, line, false), Acad::eOk);

  EXPECT_EQ(drainQueue(), 5);  // the line WAIT queued ran in the same drain
  EXPECT_TRUE(kvs::testing::host::queuedLines(document).empty());
  EXPECT_EQ(drainQueue(), 0);
  EXPECT_THAT(CommandEvents(), ElementsAre("commandWillStart DRAW", "commandEnded DRAW",      // with input
                                           "commandWillStart WAIT", "commandCancelled WAIT",  // ESC inside
                                           "commandWillStart DRAW", "commandEnded DRAW"));    // by local name
  EXPECT_THAT(inputs, ElementsAre(ElementsAre(u"1,2", u"3"), ElementsAre(u"3"), testing::IsEmpty()));
}

TEST_F(CommandStackTest, GetStringTakesAWordOrTheRestOfTheLine) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(stack->addCommand(u"G", u"ASK", u"ASK", 0, &First), Acad::eOk);
  struct Case {
    const char16_t* line;
    int cronly;
    std::size_t room;
    int status;
    std::u16string text;
  };
  const Case cases[] = {
      {u"ask one two", 0, 16, RTNORM, u"one"},
      {u"ask one  two three", 1, 16, RTNORM, u"one  two three"},  // as typed
      {u"ask  one\ttwo  ", 1, 16, RTNORM, u"one\ttwo"},
      {u"ask", 0, 16, RTNORM, u""},      // nothing left: an Enter
      {u"ask", 1, 16, RTNORM, u""},
      {u"ask \x1B", 0, 16, RTCAN, u""},  // ESC cancels
      {u"ask a \x1B", 1, 16, RTCAN, u""},
      {u"ask abcd", 0, 5, RTNORM, u"abcd"},  // fits with its null
      {u"ask abcde", 0, 5, RTERROR, u""},    // never cut
      {u"ask ab cd", 1, 5, RTERROR, u""},
  };
  for (const Case& c : cases) {
    int status = -1;
    std::u16string text;
    gFirst = [&] {
      ACHAR buffer[16] = {u'x'};
      status = acedGetString(c.cronly, nullptr, buffer, c.room);
      text = buffer;
    };
    EXPECT_TRUE(runCommandLine(c.line));
    EXPECT_EQ(status, c.status) << kvs::testing::text(c.line);
    EXPECT_EQ(text, c.text) << kvs::testing::text(c.line);
  }
  // The prompt is shown; no room and no buffer take nothing.
  gFirst = [&] {
    ACHAR buffer[4] = {};
    EXPECT_EQ(acedGetString(0, u"Name: ", buffer, 0), RTERROR);
    EXPECT_EQ(acedGetString(0, u"Name: ", nullptr, 4), RTERROR);
    EXPECT_EQ(acedGetString(0, u"Name: ", buffer, 4), RTNORM);
    EXPECT_EQ(std::u16string(buffer), u"abc");
  };
  kvs::testing::journal("host.prompt").clear();
  EXPECT_TRUE(runCommandLine(u"ask abc"));
  EXPECT_THAT(Lines("host.prompt"), ElementsAre("prompt Name: "));
}

TEST_F(CommandStackTest, ThrowingCommandFailsOnceAndUnlocks) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(stack->addCommand(u"G", u"BOOM", u"BOOM", 0, &First), Acad::eOk);
  gFirst = [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(runCommandLine(u"boom"), std::runtime_error);
  EXPECT_THAT(CommandEvents(), ElementsAre("commandWillStart BOOM", "commandFailed BOOM"));
  EXPECT_EQ(document->lockCount(), 0);
  EXPECT_EQ(kvs::testing::text(kvsActiveCommandName()), "");
}

TEST_F(CommandStackTest, CommandSLogsTokensAndRunsRegisteredCommandsNested) {
  ASSERT_EQ(stack->addCommand(u"G", u"OUTER", u"OUTER", 0, &First), Acad::eOk);
  ASSERT_EQ(stack->addCommand(u"G", u"INNER", u"INNER", 0, &Second), Acad::eOk);
  std::vector<std::u16string> input;
  gSecond = [&] { input = kvs::testing::host::commandInput(); };
  const ads_real point[3] = {1, 2.5, 0};
  gFirst = [&] {
    EXPECT_EQ(acedCommandS(RTSTR, u"_inner", RTSHORT, 3, RTREAL, 0.5, RTPOINT, point, RTSTR, u"", RTNONE), RTNORM);
  };
  EXPECT_TRUE(runCommandLine(u"OUTER"));
  EXPECT_THAT(input, ElementsAre(u"3", u"0.5", u"1,2.5,0", u""));
  EXPECT_THAT(CommandEvents(), ElementsAre("commandWillStart OUTER", "commandWillStart INNER",
                                           "commandEnded INNER", "commandEnded OUTER"));

  EXPECT_EQ(acedCommandS(RTSTR, u"_LINE", RTSTR, u"0,0", RTSTR, u"", 0), RTNORM);  // logged, not registered
  EXPECT_EQ(acedCommandS(RTSTR, u"_LINE", 77, 1, RTNONE), RTERROR);
  EXPECT_EQ(acedCommandS(RTNONE), RTERROR);
  EXPECT_THAT(Lines("host.cmd"),
              testing::IsSupersetOf({"acedCommandS \"_inner\" \"3\" \"0.5\" \"1,2.5,0\" \"\"",
                                     "acedCommandS \"_LINE\" \"0,0\" \"\"", "refused acedCommandS \"_LINE\"",
                                     "refused acedCommandS"}));
}

TEST_F(CommandStackTest, FunctionHelpIsRecordedByName) {
  EXPECT_EQ(acedSetFunHelp(u"KVDRAW", u"kavrix.chm", u"draw_line"), RTNORM);
  EXPECT_EQ(acedSetFunHelp(u"kvdraw", u"other.chm", u"topic"), RTNORM);  // replaces
  EXPECT_EQ(acedSetFunHelp(u"", u"a", u"b"), RTERROR);
  EXPECT_EQ(kvs::testing::host::functionHelp(u"KvDraw"), std::make_pair(std::u16string(u"other.chm"),
                                                                        std::u16string(u"topic")));
  EXPECT_EQ(kvs::testing::host::functionHelp(u"NONE"), std::nullopt);
  EXPECT_THAT(Lines("host.help"),
              ElementsAre("setFunHelp KVDRAW kavrix.chm draw_line", "setFunHelp kvdraw other.chm topic"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
