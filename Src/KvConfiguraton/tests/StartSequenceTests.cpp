// The tool's start sequence in process, step by step through the stand-ins' journals: the resource
// module, the registry key, the gate pointer, the module table, kvdata, zr, the wait flag's frame
// setting, unregistration with the cookie and the COM balance.
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypFramesTesting.h>
#include <MFC/Afx.h>
#include <MFC/Testing/DialogTesting.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CKvConfiguratonApp.h"
#include "CKvNativeGate.h"
#include "KtModuleServices.h"

// The program's globals that the application object uses, as the program defines them.
KtModuleServices gKtModuleServices;
CKvNativeGate gKvNativeGate;

namespace {
namespace KVS_UNITY_ID {

// The entries of a journal channel as "<kind> <text>".
std::vector<std::string> Entries(const char* channel) {
  std::vector<std::string> lines;
  for (const auto& entry : kvs::testing::journal(channel).entries()) lines.push_back(entry.kind + " " + entry.text);
  return lines;
}

TEST(StartSequence, EachStepReachesItsStandIn) {
  kvs::testing::script().add(kvs::testing::ModuleAnswer("zr!ZRF01", 7));
  const bool kvDataBefore = GetModuleHandleW(u"kvdata.dll") != nullptr;
  gpKvNativeGate = nullptr;
  char program[] = "KvConfiguration", wait[] = "-wait";
  char* arguments[] = {program, wait, nullptr};
  int exitCode = -1;
  {
    CKvConfiguratonApp app;
    exitCode = AfxWinMain(2, arguments);
  }
  EXPECT_EQ(exitCode, 1) << "-wait alone chooses no operation";
  // zr stays loaded for the process's life, as in the program; the test gives its reference back.
  FreeLibrary(GetModuleHandleW(u"zr.dll"));

  const std::vector<std::string> services = Entries("kt.services");
  const std::string folder = [] {
    WCHAR path[4096] = {};
    GetModuleFileNameW(nullptr, path, 4096);
    std::u16string text(path);
    return std::string(text.begin(), text.begin() + static_cast<long>(text.rfind(u'/') + 1));
  }();
  const struct {
    const char* step;
    std::vector<std::string> lines;
    std::string expected;
  } steps[] = {
      {"resource module with every language", services, "0xFFFF"},
      {"registry key", Entries("mfc.app"), "SetRegistryKey KvConfiguration"},
      {"registration with the program's folder", services, "registerModules 1|" + folder + "|0|1|0"},
      {"module row KVGEL", services, "module KVGEL.DLL"},
      {"module row KVTYP", services, "module KVTYP.DLL"},
      {"module row KVXCTL", services, "module KVXCTL.DLL"},
      {"module row KVSPARAMS", services, "module KVSPARAMS.DLL"},
      {"module row KVSBROWSER", services, "module KVSBROWSER.DLL"},
      {"kvdata loaded", Entries("modules.kvdata"), "attach "},
      {"ZRF01 called", Entries("modules.zr"), "ZRF01 "},
      {"wait flag", Entries("kvtyp.frames"), "SetFrameState 17 -3"},
      {"unregistration with the cookie", services, "unregisterModules 1|0|0"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    const bool found = std::any_of(step.lines.begin(), step.lines.end(),
                                   [&](const std::string& line) { return line.find(step.expected) != std::string::npos; });
    EXPECT_TRUE(found) << ::testing::PrintToString(step.lines);
  }
  ASSERT_FALSE(services.empty());
  EXPECT_EQ(services.front().rfind("resourceModule ", 0), 0u) << "the resource module comes first";
  EXPECT_EQ(services.back().rfind("free ", 0), 0u) << "unregistration comes last";
  EXPECT_EQ(gpKvNativeGate, static_cast<IKvNativeGate*>(&gKvNativeGate));
  EXPECT_EQ(GetModuleHandleW(u"kvdata.dll") != nullptr, kvDataBefore) << "kvdata is freed again";
  // CoInitialize and CoUninitialize balance: the "win.com" end check fails the test otherwise.
}

// Without an operation the main dialog runs, and the gate hands out its window while it does.
TEST(StartSequence, TheMainDialogIsTheMainWindowWhileItRuns) {
  HWND seen = nullptr;
  kvs::testing::script().add(kvs::testing::ModuleAnswer("zr!ZRF01", 7));
  kvs::testing::script().add(kvs::testing::DialogScript(102)
                                 .call([&](HWND dialog) {
                                   seen = gKvNativeGate.GetMainWnd();
                                   EXPECT_EQ(seen, dialog);
                                 })
                                 .click(IDOK));
  char program[] = "KvConfiguration";
  char* arguments[] = {program, nullptr};
  int exitCode = -1;
  {
    CKvConfiguratonApp app;
    exitCode = AfxWinMain(1, arguments);
    EXPECT_EQ(gKvNativeGate.GetMainWnd(), nullptr);
  }
  FreeLibrary(GetModuleHandleW(u"zr.dll"));
  EXPECT_EQ(exitCode, 0);
  EXPECT_NE(seen, nullptr);
  EXPECT_TRUE(kvs::testing::script().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
