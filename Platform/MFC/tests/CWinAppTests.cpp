// CWinApp run from a program's main(): the argument vector, the command line and the exit code.
#include <MFC/Afx.h>
#include <MFC/AfxArguments.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

class TestApp : public CWinApp {
 public:
  TestApp(BOOL initResult, int quitCode)
      : CWinApp(u"TestApp"), m_initResult(initResult), m_quitCode(quitCode) {}

  BOOL InitInstance() override {
    SetRegistryKey(u"KvConfiguration");
    seen = {kvs::standin::ToUtf8(m_lpCmdLine)};
    for (int i = 0; i < __argc; ++i) seen.push_back(kvs::standin::ToUtf8(__wargv[i]));
    if (m_quitCode >= 0) AfxPostQuitMessage(m_quitCode);
    return m_initResult;
  }
  int ExitInstance() override {
    ++exits;
    return CWinApp::ExitInstance();
  }

  std::vector<std::string> seen;
  int exits = 0;

 private:
  BOOL m_initResult;
  int m_quitCode;
};

TEST(CWinApp, RunAnswersTheExitCodeTheApplicationSets) {
  struct Case {
    BOOL initResult;
    int quitCode;  // -1: none set
    int exitCode;
  };
  const Case cases[] = {{TRUE, -1, 0}, {TRUE, 1, 1}, {FALSE, 255, 255}};
  char program[] = "/opt/kvs/KvConfiguration";
  char backup[] = "-backup";
  char source[] = "/src:a b";
  char empty[] = "";
  char* argv[] = {program, backup, source, empty, nullptr};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.initResult) + " " + std::to_string(c.quitCode));
    TestApp app(c.initResult, c.quitCode);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxWinMain(4, argv), c.exitCode);
    EXPECT_EQ(app.exits, 1);
    EXPECT_EQ(app.seen, (std::vector<std::string>{"-backup \"/src:a b\" \"\"", "/opt/kvs/KvConfiguration",
                                                  "-backup", "/src:a b", ""}));
    // The bytes as received beside them, kept after the run.
    EXPECT_STREQ(__argv[2], "/src:a b");
    EXPECT_EQ(__argv[4], nullptr);
    EXPECT_STREQ(kvs::standin::ToUtf8(app.m_pszRegistryKey).c_str(), "KvConfiguration");
    EXPECT_EQ(app.m_hInstance, GetModuleHandleW(nullptr));
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_EQ(AfxWinMain(4, argv), -1) << "no application object";
  EXPECT_EQ(kvs::testing::journal("mfc.app").size(), 3u);
}

TEST(CWinApp, OneApplicationAtATime) {
  TestApp app(TRUE, -1);
  EXPECT_THROW(TestApp(TRUE, -1), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
  EXPECT_EQ(AfxGetApp(), &app);
}

}  // namespace KVS_UNITY_ID
}  // namespace
