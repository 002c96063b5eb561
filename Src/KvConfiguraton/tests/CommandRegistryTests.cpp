// The tool's command registry and its stub native gate, in process: registration and KT's copy
// decision, lookup with the product prefix, execution, and the gate's own answers.
#include <KT/Testing/KtTesting.h>
#include <KvTyp/KvTypValues.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/Afx.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CKvNativeGate.h"
#include "CommandLineOperation.h"
#include "CommandRegistry.h"

// The tool's registry, as the program defines it beside the application object.
CommandRegistry gCommandRegistry;

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvtyp::context;

// Which handler ran, with which argument.
struct HandlerRun {
  std::string handler;
  void* argument;
  bool operator==(const HandlerRun&) const = default;
};
std::vector<HandlerRun> g_runs;

void HandlerA(void* argument) {
  g_runs.push_back({"A", argument});
}
void HandlerB(void* argument) {
  g_runs.push_back({"B", argument});
}

// KT blocks of command records still allocated.
int LiveRecordCopies() {
  int count = 0;
  for (const auto& block : kvs::testing::kt::liveBlocks())
    count += block.file == "KVSTypes.h" && block.line == KVS_TYPES_CMD_NEW_LINE ? 1 : 0;
  return count;
}

class CommandRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { g_runs.clear(); }
};

TEST_F(CommandRegistryTest, KeysAreUpperCaseGlobalNames) {
  CommandRegistry registry;
  kvs::testing::kt::setCopyCommandRecord(false);
  kvsCmd draw(HandlerA, u"Draw", 0);
  kvsCmd drawAgain(HandlerB, u"DRAW", 0);
  kvsCmd unnamed(HandlerA, u"", 0);
  kvsCmd local(HandlerB, u"Other", 0);
  local.m_strLocalName = u"Draw2";

  EXPECT_EQ(registry.RegisterCommand(&draw), S_OK);
  EXPECT_EQ(registry.RegisterCommand(&drawAgain), E_FAIL);
  EXPECT_EQ(registry.RegisterCommand(&unnamed), E_INVALIDARG);
  EXPECT_EQ(registry.RegisterCommand(&local), S_OK);

  EXPECT_EQ(registry.FindCommand(u"dRaW"), &draw);
  EXPECT_EQ(registry.FindCommand(u"OTHER"), &local);
  EXPECT_EQ(registry.FindCommand(u"Draw2"), nullptr);  // local names are not keys
}

TEST_F(CommandRegistryTest, KtDecidesWhetherTheRecordIsCopied) {
  const int before = LiveRecordCopies();
  {
    CommandRegistry registry;
    // Answer 1: the registry keeps its own copy, which outlives the caller's record.
    {
      kvsCmd temporary(HandlerA, u"Copied", 0x100000);
      temporary.m_strBitmap = u"bmp";
      temporary.m_strHelp = u"help.chm::/topic.html";
      temporary.m_strText = u"text";
      temporary.m_nNumber = 7;
      temporary.m_strLocalName = u"local";
      ASSERT_EQ(registry.RegisterCommand(&temporary), S_OK);
      EXPECT_NE(registry.FindCommand(u"COPIED"), &temporary);
    }
    const kvsCmd* copy = registry.FindCommand(u"copied");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_strBitmap, u"bmp");
    EXPECT_EQ(copy->m_strLocalName, u"local");
    EXPECT_EQ(copy->m_strGlobalName, u"Copied");
    EXPECT_EQ(copy->m_strHelp, u"help.chm::/topic.html");
    EXPECT_EQ(copy->m_strText, u"text");
    EXPECT_EQ(copy->m_dwFlags, 0x100000u);
    EXPECT_EQ(copy->m_nNumber, 7);
    EXPECT_EQ(copy->m_pHandler, &HandlerA);

    // A record that must be copied needs a handler.
    kvsCmd noHandler(nullptr, u"Empty", 0);
    EXPECT_EQ(registry.RegisterCommand(&noHandler), E_INVALIDARG);
    EXPECT_EQ(registry.FindCommand(u"Empty"), nullptr);
    EXPECT_EQ(LiveRecordCopies(), before + 1);

    // A duplicate is refused, but its copy stays with the registry.
    kvsCmd duplicate(HandlerB, u"COPIED", 0);
    EXPECT_EQ(registry.RegisterCommand(&duplicate), E_FAIL);
    EXPECT_EQ(registry.FindCommand(u"Copied"), copy);
    EXPECT_EQ(LiveRecordCopies(), before + 2);

    // Answer 0: the caller's record itself is kept, with or without a handler.
    kvs::testing::kt::setCopyCommandRecord(false);
    kvsCmd lasting(nullptr, u"Lasting", 0);
    EXPECT_EQ(registry.RegisterCommand(&lasting), S_OK);
    EXPECT_EQ(registry.FindCommand(u"LASTING"), &lasting);
    EXPECT_EQ(lasting.Run(nullptr), E_NOTIMPL);
    EXPECT_EQ(LiveRecordCopies(), before + 2);
  }
  // The copies go with the registry.
  EXPECT_EQ(LiveRecordCopies(), before);
}

TEST_F(CommandRegistryTest, ExecuteRunsTheFirstWordsCommand) {
  CommandRegistry registry;
  kvs::testing::kt::setCopyCommandRecord(false);
  kvsCmd cmd(HandlerA, u"Cmd", 0);
  kvsCmd ab(HandlerB, u"ab", 0);
  kvsCmd notImplemented(nullptr, u"Later", 0);
  ASSERT_EQ(registry.RegisterCommand(&cmd), S_OK);
  ASSERT_EQ(registry.RegisterCommand(&ab), S_OK);
  ASSERT_EQ(registry.RegisterCommand(&notImplemented), S_OK);
  int parameter = 0;

  struct Case {
    const char* name;
    std::int32_t productCode;
    DWORD flags;
    const WCHAR* text;
    const char* handler;  // null: nothing runs
  };
  const Case cases[] = {
      {"plain name", 4, 0, u"cmd", "A"},
      {"underscores and further words", 4, 0, u"__Cmd rest of the line", "A"},
      {"leading spaces", 4, 0, u"  _CMD x", "A"},
      {"underscores only on the first word", 4, 0, u"x _cmd", nullptr},
      {"unknown name", 4, 0, u"nosuch", nullptr},
      {"empty text", 1, 0, u"", nullptr},
      {"a command without handler runs nothing", 4, 0, u"later", nullptr},
      {"product 1: any two characters are dropped", 1, 0, u"QQcmd", "A"},
      {"product 2", 2, 0, u"kvcmd", "A"},
      {"product 8", 8, 0, u"_mvCmd now", "A"},
      {"product 32", 32, 0, u"xycmd", "A"},
      {"flag 27 keeps two characters", 1, KVS_CONTEXT_FLAG_27, u"zjcmd", "A"},
      {"product 4 drops nothing", 4, 0, u"kvcmd", nullptr},
      {"a name of prefix length is not retried", 1, 0, u"xy", nullptr},
      {"a direct hit comes first", 1, 0, u"ab", "B"},
      {"a retried name of four characters", 1, 0, u"kvab", "B"},
      {"flag 24: nothing runs", 4, KVS_CONTEXT_FLAG_24, u"cmd", nullptr},
      {"flag 24 with the prefix", 1, KVS_CONTEXT_FLAG_24 | KVS_CONTEXT_FLAG_27, u"kvcmd", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_runs.clear();
    context().setProductCode(c.productCode);
    context().setFlags(c.flags);
    registry.ExecuteCommand(c.text, &parameter);
    if (!c.handler) {
      EXPECT_TRUE(g_runs.empty());
      continue;
    }
    EXPECT_EQ(g_runs, (std::vector<HandlerRun>{{c.handler, &parameter}}));
  }
}

TEST_F(CommandRegistryTest, ProductPrefixFollowsTheContext) {
  struct Case {
    std::int32_t productCode;
    DWORD flags;
    const char16_t* prefix;
  };
  const Case cases[] = {
      {1, 0, u"kv"},
      {2, 0, u"tq"},
      {8, 0, u"mv"},
      {32, 0, u"mv"},
      {4, 0, u"kv"},
      {2, KVS_CONTEXT_FLAG_27, u"zj"},
      {8, KVS_CONTEXT_FLAG_24, u"mv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.productCode);
    context().setProductCode(c.productCode);
    context().setFlags(c.flags);
    EXPECT_EQ(std::u16string(GetProductCommandPrefix()), c.prefix);
  }
}

TEST_F(CommandRegistryTest, StubGateAnswersAndForwards) {
  CKvNativeGate stub;
  IKvNativeGate& gate = stub;
  EXPECT_EQ(gate.getPlatformVersion(), 0x1000000u);
  EXPECT_EQ(gate.GetProgress(), nullptr);
  KvGeMatrix3d ucs;
  EXPECT_EQ(gate.GetCurrentUCS(ucs), E_FAIL);

  // The main window is the application's while one is set.
  EXPECT_EQ(gate.GetMainWnd(), nullptr);
  {
    CWinApp app;
    EXPECT_EQ(gate.GetMainWnd(), nullptr);
    CWnd mainWindow;
    mainWindow.m_hWnd = reinterpret_cast<HWND>(0x5678);
    app.m_pMainWnd = &mainWindow;
    EXPECT_EQ(gate.GetMainWnd(), mainWindow.m_hWnd);
    app.m_pMainWnd = nullptr;
  }

  // Commands go to the tool's registry; the prefix and underscore flags are not used.
  kvsCmd command(HandlerB, u"GateCommand", 0);
  EXPECT_EQ(gate.RegisterCommand(&command), S_OK);
  EXPECT_EQ(gate.RegisterCommand(&command), E_FAIL);
  ASSERT_NE(gCommandRegistry.FindCommand(u"GATECOMMAND"), nullptr);
  int parameter = 0;
  context().setProductCode(4);
  EXPECT_EQ(gate.ExecuteCommand(u"_gatecommand more", true, &parameter, true), S_OK);
  EXPECT_EQ(gate.ExecuteCommand(u"nosuch", false, &parameter, false), S_OK);
  EXPECT_EQ(g_runs, (std::vector<HandlerRun>{{"B", &parameter}}));
}

// A command registered with the tool's registry runs from "execcmd:" and receives the "cmdparam:" text
// as a variant; a name no command answers to is a failed operation.
std::u16string g_parameterText;
void ReadsItsParameter(void* argument) {
  g_parameterText = static_cast<const WCHAR*>(*static_cast<KVSVariant*>(argument));
}

TEST_F(CommandRegistryTest, ExeccmdRunsARegisteredCommandWithItsParameter) {
  kvsCmd command(ReadsItsParameter, u"ToolParamCommand", 0);
  ASSERT_EQ(gCommandRegistry.RegisterCommand(&command), S_OK);
  const struct {
    const char16_t* name;
    const char16_t* parameter;
    int result;
    std::u16string received;
  } cases[] = {
      {u"_toolparamcommand rest", u"42 \"x\"", 0, u"42 \"x\""},
      {u"ToolParamCommand", u"", 0, u""},
      {u"NoSuchToolCommand", u"1", 1, u"<not run>"},
  };
  for (const auto& c : cases) {
    g_parameterText = u"<not run>";
    CommandLineOptions options;
    options.m_strCommandName = c.name;
    options.m_strCommandParameter = c.parameter;
    EXPECT_EQ(RunCommandLineOperation(options), c.result);
    EXPECT_EQ(g_parameterText, c.received);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
