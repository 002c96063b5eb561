// KvxCtl's dialogs: the help button and help operation of CxDialog, the text prompt, AskBackupFile and
// the database chooser, scripted and on the program path.
#include <KvxCtl/KvxDialogs.h>

#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxCtl.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::DialogScript;
using kvs::testing::KvxAnswer;
using testing::ElementsAre;

// Each test queues a dialog script or a ready answer, runs the dialog modally, then checks the
// result, the caller's text and the lines left in the journal. The script and the journal are
// shared state, so a step or answer has to be queued before the call that uses it up. The chooser
// tests get their object from the object manager in a fixture, which also gives it back. One test
// turns scripting off around its calls to go the way a running program goes, where the dialogs
// answer on stderr.
constexpr UINT kHelpDialog = 950;
const DialogItemResource kItems[] = {{WC_BUTTONW, u"OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 10, 50, 14}};
const DialogResource kTemplates[] = {
    {kHelpDialog, LANG_ENGLISH_US, u"Help probe", WS_POPUP, 0, 0, 200, 100, kItems, 1}};

// Counts the calls of ShowHelpTopic instead of opening a topic, so the test can see that a click
// on the button and WM_HELP both end in the same override.
class HelpProbe : public CxDialog {
 public:
  HelpProbe() : CxDialog(kHelpDialog) {}
  int helpShown = 0;
  CxButtonLt m_help;
  BOOL ShowHelpTopic() override {
    ++helpShown;
    return TRUE;
  }

 protected:
  BOOL OnInitDialog() override {
    CxDialog::OnInitDialog();
    // The template holds only the OK button. Without this call the script would find no ID_HELP
    // child to measure or click.
    m_help.Create(this, ID_HELP, 0);
    return TRUE;
  }
};

std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }

// Runs fn as a program would (no script), answering what it wrote on stderr.
template <class Fn>
std::string InProgram(Fn fn) {
  // Scripting is off only while fn runs and is turned on again once the captured text has been
  // read, so the tests that follow are scripted as usual.
  kvs::testing::setActive(false);
  testing::internal::CaptureStderr();
  fn();
  const std::string said = testing::internal::GetCapturedStderr();
  kvs::testing::setActive(true);
  return said;
}

TEST(CxDialog, TheHelpButtonAndWmHelpShowTheHelpTopic) {
  // The module handle is a made-up number. The same one has to be given when the templates are
  // unregistered at the end of the test.
  kvs::standin::RegisterDialogTemplates(reinterpret_cast<HINSTANCE>(0x9500), kTemplates, 1);
  HelpProbe dialog;
  RECT place{};
  // Queued before DoModal, which plays the steps in order. The last one, IDOK, closes the dialog
  // and becomes the result of DoModal.
  kvs::testing::script().add(DialogScript(kHelpDialog)
                                 .call([&place](HWND d) {
                                   // The rectangle has to be read while the dialog is open, as the
                                   // button's window does not outlive DoModal.
                                   GetWindowRect(GetDlgItem(d, ID_HELP), &place);
                                   SendMessageW(d, WM_HELP, 0, 0);
                                 })
                                 .click(ID_HELP)
                                 .click(IDOK));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // One call comes from the WM_HELP message and one from the click on the button.
  EXPECT_EQ(dialog.helpShown, 2);
  EXPECT_EQ(place.right, 300);  // 200 dialog units wide: the button sits at the right edge
  // The button spans 280 to 300. The 200 units giving 300 pixels means 1.5 pixels a unit here.
  EXPECT_EQ(place.right - place.left, 20);
  // #32770 is the window class of Windows dialogs, and 57670 is ID_HELP, 0xE146 in MFC.
  EXPECT_THAT(Lines("kvxctl.dialog"), ElementsAre("CxButtonLt #32770 57670 0"));
  kvs::standin::UnregisterDialogTemplates(reinterpret_cast<HINSTANCE>(0x9500));
}

TEST(AskBackupFile, TakesTheScriptedAnswerAndKeepsTheTextWhenCancelled) {
  struct Case {
    KvxAnswer answer;
    int result;
    const char16_t* text;
  };
  // A code of 0 replaces the text. With 1 the answer's own text is dropped and old.bak stays.
  const Case cases[] = {{KvxAnswer(0, u"/srv/b.bak"), 0, u"/srv/b.bak"}, {KvxAnswer(1, u"ignored"), 1, u"old.bak"}};
  for (const Case& c : cases) {
    // Without clearing, front() in the second round would still be the first round's request.
    kvs::testing::journal("kvxctl.dialog").clear();
    KvsStringW text(u"old.bak");
    kvs::testing::script().add(c.answer);
    EXPECT_EQ(AskBackupFile(nullptr, u"Enter path", text), c.result);
    EXPECT_EQ(std::u16string(text.GetString()), c.text);
    EXPECT_EQ(Lines("kvxctl.dialog").front(), "AskBackupFile Enter path|old.bak");
  }
}

TEST(CxInputTextWnd, ShowsThePromptAndTheProposedTextAndGivesTheEnteredOne) {
  CString shownPrompt, shownText;
  // Runs inside the open dialog as the first step, before the text step overwrites the input, so
  // it sees the proposed a.bak and not b.bak.
  auto look = [&](HWND d) {
    CWnd::FromHandle(d)->GetDlgItemText(KVX_IDC_PROMPT, shownPrompt);
    CWnd::FromHandle(d)->GetDlgItemText(KVX_IDC_INPUT, shownText);
  };
  CxInputTextWnd entered(u"Backup file", u"a.bak");
  kvs::testing::script().add(DialogScript(KVX_IDD_INPUT_TEXT).call(look).text(KVX_IDC_INPUT, u"b.bak").click(IDOK));
  EXPECT_EQ(entered.DoModal(), IDOK);
  EXPECT_EQ(std::u16string(shownPrompt), u"Backup file");
  EXPECT_EQ(std::u16string(shownText), u"a.bak");
  EXPECT_EQ(std::u16string(entered.m_text), u"b.bak");

  // The same typing ended with IDCANCEL: c.bak stays in the control and m_text keeps the proposal.
  CxInputTextWnd cancelled(u"Backup file", u"a.bak");
  kvs::testing::script().add(DialogScript(KVX_IDD_INPUT_TEXT).text(KVX_IDC_INPUT, u"c.bak").click(IDCANCEL));
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(std::u16string(cancelled.m_text), u"a.bak");
}

class DatabaseChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The classes must be registered first, or the object manager could not make the chooser from
    // its class id.
    ASSERT_EQ(KvxRegisterObjectClasses(), S_OK);
    IKvObject* object = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_DatabaseChooser, &object), S_OK);
    ASSERT_EQ(object->QueryInterface(IID_IDatabaseChooser, reinterpret_cast<void**>(&m_chooser)), S_OK);
    // QueryInterface took a reference of its own for m_chooser, so the one from CreateObject is
    // given up here.
    object->Release();
  }
  void TearDown() override {
    // googletest runs TearDown even after a failed ASSERT in SetUp, so the pointer can still be
    // null.
    if (m_chooser) m_chooser->Release();
  }
  IDatabaseChooser* m_chooser = nullptr;
};

TEST_F(DatabaseChooserTest, ChoosesFromTheScriptAndLeavesThePathWhenCancelled) {
  KvsStringW path(u"old.kvs");
  kvs::testing::script().add(KvxAnswer(1, u""));
  EXPECT_EQ(m_chooser->ChooseDatabase(path, nullptr), S_FALSE);
  EXPECT_EQ(std::u16string(path.GetString()), u"old.kvs");
  kvs::testing::script().add(KvxAnswer(0, u"pgsql:host:5432:db"));
  EXPECT_EQ(m_chooser->ChooseDatabase(path, nullptr), S_OK);
  EXPECT_EQ(std::u16string(path.GetString()), u"pgsql:host:5432:db");
  // The second request again names old.kvs, because the cancelled first one left the path alone.
  EXPECT_THAT(Lines("kvxctl.dialog"), ElementsAre("ChooseDatabase old.kvs", "answer 1 ", "ChooseDatabase old.kvs",
                                                  "answer 0 pgsql:host:5432:db"));
}

TEST_F(DatabaseChooserTest, GetServersAnswersTheSettableListEmptyByDefault) {
  KvsArray<KvsStringW> servers;
  // An entry put in beforehand shows that GetServers empties the array and does not append to it.
  servers.Add(KvsStringW(u"stale"));
  EXPECT_EQ(m_chooser->GetServers(servers), S_OK);
  EXPECT_EQ(servers.GetSize(), 0);
  kvs::testing::kvxctl::databaseServers() = {u"SRV1", u"SRV2"};
  m_chooser->GetServers(servers);
  ASSERT_EQ(servers.GetSize(), 2);
  EXPECT_EQ(std::u16string(servers[1].GetString()), u"SRV2");
}

TEST_F(DatabaseChooserTest, ProgramsRunTheirOwnTemplatesWhichAnswerCancelWithoutATerminal) {
  KvsStringW path(u"old.kvs");
  HRESULT chosen = S_OK;
  int asked = 0;
  const std::string said = InProgram([&] {
    // Both results start with values other than the expected ones, so a call that did not run
    // would show.
    chosen = m_chooser->ChooseDatabase(path, nullptr);
    asked = AskBackupFile(nullptr, u"Enter path", path);
  });
  EXPECT_EQ(chosen, S_FALSE);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(std::u16string(path.GetString()), u"old.kvs");
  EXPECT_EQ(said,
            "Dialog \"Database\" needs a terminal; answered Cancel.\n"
            "Dialog \"Input\" needs a terminal; answered Cancel.\n");
}

// The library is the module "KvxCtl" and its strings load through that handle.
TEST(KvxCtlModule, IsInTheModuleTableWithItsStrings) {
  const HMODULE module = GetModuleHandleW(u"KvxCtl.dll");
  ASSERT_NE(module, nullptr);
  const WCHAR* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself. That text
  // need not end in a null, so the returned length is needed to build the string.
  int length = LoadStringW(module, KVX_IDS_IMAGE_REFERENCE, reinterpret_cast<LPWSTR>(&text), 0);
  EXPECT_EQ(std::u16string(text, static_cast<std::size_t>(length)), u"Raster Image");
  // The same id and handle now give the Russian text, so the language is looked up at each load.
  kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
  length = LoadStringW(module, KVX_IDS_IMAGE_REFERENCE, reinterpret_cast<LPWSTR>(&text), 0);
  EXPECT_EQ(std::u16string(text, static_cast<std::size_t>(length)), u"Растровое изображение");
}

}  // namespace KVS_UNITY_ID
}  // namespace
