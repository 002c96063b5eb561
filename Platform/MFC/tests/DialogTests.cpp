// CDialog driven by the script: the template's controls and pages, OnInitDialog, each step's
// messages, EndDialog codes, nesting, misuse, the program path, resizing, system commands and the
// posted messages that reach PreTranslateMessage.
#include <MFC/AfxWin.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::DialogScript;
using testing::ElementsAre;

constexpr UINT kDialog = 900;
constexpr UINT kPage = 902;
constexpr UINT kPost = WM_USER + 7;
constexpr UINT kPostDispatched = WM_USER + 8;
constexpr DWORD kVisible = WS_VISIBLE | WS_TABSTOP;

const DialogItemResource kItems[] = {
    {WC_EDITW, u"", 100, kVisible | ES_AUTOHSCROLL, 7, 7, 100, 14},
    {WC_COMBOBOXW, u"", 101, kVisible | CBS_DROPDOWN | CBS_SORT, 7, 25, 100, 60},
    {WC_BUTTONW, u"One", 102, kVisible | BS_AUTORADIOBUTTON | WS_GROUP, 7, 45, 50, 10},
    {WC_BUTTONW, u"Two", 103, kVisible | BS_AUTORADIOBUTTON, 7, 57, 50, 10},
    {WC_BUTTONW, u"Post", 104, kVisible | BS_PUSHBUTTON | WS_GROUP, 7, 70, 50, 14},
    {WC_BUTTONW, u"Off", 105, kVisible | WS_DISABLED | BS_PUSHBUTTON, 60, 70, 50, 14},
    {WC_TABCONTROLW, u"", 106, kVisible, 120, 7, 100, 80},
    {WC_EDITW, u"", 107, kVisible | ES_MULTILINE | ES_READONLY, 120, 90, 100, 40},
    {WC_BUTTONW, u"OK", IDOK, kVisible | BS_DEFPUSHBUTTON, 112, 140, 50, 14},
    {WC_BUTTONW, u"Cancel", IDCANCEL, kVisible, 166, 140, 50, 14},
};
const DialogItemResource kPageItems[] = {{WC_BUTTONW, u"Inner", 200, kVisible, 7, 7, 50, 14}};
const DialogResource kTemplates[] = {
    {kDialog, LANG_ENGLISH_US, u"Probe", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 230, 160, kItems, std::size(kItems)},
    {kPage, LANG_ENGLISH_US, u"", WS_CHILD | DS_CONTROL, 120, 100, 60, 30, kPageItems, 1},
};

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class ProbePage : public CDialog {
 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    Calls().push_back("page command " + std::to_string(LOWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
};

class ProbeDialog : public CDialog {
 public:
  ProbeDialog() : CDialog(kDialog) {}
  std::function<void(ProbeDialog&)> onPost;  // what the Post button does
  CString chosen;

  CComboBox m_combo;
  CTabCtrl m_tab;
  ProbePage m_page;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    Calls().push_back("init controls " + std::to_string(::GetDlgItem(m_hWnd, IDCANCEL) != nullptr));
    m_combo.SubclassDlgItem(101, this);
    for (const char16_t* text : {u"gamma", u"alpha", u"beta"}) m_combo.AddString(text);
    m_tab.SubclassDlgItem(106, this);
    m_tab.InsertItem(0, u"First");
    m_tab.InsertItem(1, u"Second");
    m_page.Create(kPage, this);
    m_page.ShowWindow(SW_SHOW);
    return TRUE;
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    Calls().push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    if (LOWORD(wParam) == 104 && onPost) onPost(*this);
    return CDialog::OnCommand(wParam, lParam);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    Calls().push_back("notify " + std::to_string(wParam) + " " + std::to_string(static_cast<int>(header->code)) +
                      " tab " + std::to_string(m_tab.GetCurSel()));
    return CDialog::OnNotify(wParam, lParam, result);
  }
  void OnOK() override {
    CString text;
    GetDlgItemText(100, text);
    m_combo.GetWindowText(chosen);
    Calls().push_back("ok " + kvs::testing::text(text.GetString()) + " " + kvs::testing::text(chosen.GetString()) +
                      " radio " + std::to_string(IsDlgButtonChecked(103)));
    CDialog::OnOK();
  }
  BOOL PreTranslateMessage(MSG* message) override {
    if (message->message != kPost && message->message != kPostDispatched) return FALSE;
    Calls().push_back("pretranslate " + std::to_string(message->message - WM_USER));
    return message->message == kPost;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kPostDispatched) Calls().push_back("dispatched 8");
    return CDialog::WindowProc(message, wParam, lParam);
  }
  void OnGetMinMaxInfo(MINMAXINFO* info) override {
    info->ptMinTrackSize = POINT{300, 200};
    info->ptMaxTrackSize = POINT{800, 600};
  }
  void OnSize(UINT type, int cx, int cy) override {
    Calls().push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "," + std::to_string(cy));
  }
  void OnSysCommand(UINT id, LPARAM lParam) override {
    Calls().push_back("syscommand " + std::to_string(id));
    CDialog::OnSysCommand(id, lParam);
  }
  void OnPaint() override {
    if (!IsIconic()) return CDialog::OnPaint();
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.DrawIcon((client.right - 32 + 1) / 2, (client.bottom - 32 + 1) / 2,
                ::LoadIconW(reinterpret_cast<HINSTANCE>(0x6000), MAKEINTRESOURCEW(128)));
  }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Calls().clear();
    kvs::standin::RegisterDialogTemplates(Module(), kTemplates, std::size(kTemplates));
  }
  void TearDown() override { kvs::standin::UnregisterDialogTemplates(Module()); }
  static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(0x6000); }
  static std::vector<std::string> lines(const char* channel) { return kvs::testing::journal(channel).lines(); }
};

TEST_F(DialogTest, EachStepSendsWhatAPersonsActionSendsAndDoModalAnswersTheEndDialogCode) {
  ProbeDialog dialog;
  kvs::testing::script().add(DialogScript(kDialog)
                                 .text(100, u"abc")
                                 .select(101, u"BETA")
                                 .check(103)
                                 .check(103)  // already checked: nothing sent
                                 .select(106, 1)
                                 .click(200)  // a control of the page
                                 .click(IDOK));
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(Calls(), ElementsAre("init controls 1", "command 100 768", "command 101 7", "command 101 1",
                                   "command 101 8", "command 103 0", "notify 106 -552 tab 0",
                                   "notify 106 -551 tab 1", "page command 200", "command 1 0",
                                   "ok abc beta radio 1"));
  EXPECT_THAT(lines("win.msg"),
              ElementsAre("WM_SETTEXT Edit:100 abc", "WM_COMMAND #32770 100 768", "WM_COMMAND #32770 101 7",
                          "CB_SETCURSEL ComboBox:101 1", "WM_COMMAND #32770 101 1", "WM_COMMAND #32770 101 8",
                          "BM_CLICK Button:103", "WM_COMMAND #32770 103 0", "WM_NOTIFY #32770 106 -552",
                          "TCM_SETCURSEL SysTabControl32:106 1", "WM_NOTIFY #32770 106 -551", "BM_CLICK Button:200",
                          "WM_COMMAND #32770 200 0", "BM_CLICK Button:1", "WM_COMMAND #32770 1 0"));
  EXPECT_THAT(lines("mfc.dialog"), ElementsAre("DoModal 900", "EndDialog 900 1"));
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);  // the window and its page are gone
  EXPECT_EQ(dialog.m_page.GetSafeHwnd(), nullptr);
  EXPECT_EQ(std::u16string(dialog.chosen), u"beta");
}

TEST_F(DialogTest, ADialogRunFromAStepTakesTheNextScript) {
  ProbeDialog outer;
  INT_PTR inner = 0;
  outer.onPost = [&inner](ProbeDialog&) {
    ProbeDialog nested;
    inner = nested.DoModal();
  };
  kvs::testing::script().add(DialogScript(kDialog).click(104).click(IDCANCEL));
  kvs::testing::script().add(DialogScript(kDialog).click(IDOK));
  EXPECT_EQ(outer.DoModal(), IDCANCEL);
  EXPECT_EQ(inner, IDOK);
  EXPECT_THAT(lines("mfc.dialog"), ElementsAre("DoModal 900", "DoModal 900", "EndDialog 900 1", "EndDialog 900 2"));
}

TEST_F(DialogTest, ScriptsThatAPersonCouldNotCarryOutAreMisuse) {
  struct Case {
    const char* name;
    DialogScript script;
    const char* message;
  };
  const Case cases[] = {
      {"no EndDialog", DialogScript(kDialog).text(100, u"x"), "DialogScript 900 ended without EndDialog"},
      {"another dialog", DialogScript(901).click(IDOK), "DialogScript for dialog 901 met dialog 900"},
      {"steps after the end", DialogScript(kDialog).click(IDOK).click(IDOK), "1 steps left after EndDialog"},
      {"disabled", DialogScript(kDialog).click(105), "disabled"},
      {"read-only", DialogScript(kDialog).text(107, u"x"), "read-only"},
      {"missing", DialogScript(kDialog).click(999), "no such control"},
      {"unknown item", DialogScript(kDialog).select(101, u"delta"), "has no item \"delta\""},
      {"radio off", DialogScript(kDialog).check(102, false), "cannot be unchecked"},
      {"hidden page", DialogScript(kDialog).call([](HWND d) { ShowWindow(GetDlgItem(d, 0), SW_HIDE); }).click(200),
       "hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeDialog dialog;
    kvs::testing::script().add(c.script);
    try {
      dialog.DoModal();
      ADD_FAILURE() << "no misuse";
    } catch (const kvs::testing::StandInMisuse& misuse) {
      EXPECT_THAT(misuse.what(), testing::HasSubstr(c.message));
    }
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);  // the window never outlives the run
    kvs::testing::acknowledgeMisuse();
  }
}

TEST_F(DialogTest, AProgramWithoutTheScriptAnswersCancelAndSaysItNeedsATerminal) {
  ProbeDialog dialog;
  kvs::testing::setActive(false);
  testing::internal::CaptureStderr();
  const INT_PTR answer = dialog.DoModal();
  const std::string said = testing::internal::GetCapturedStderr();
  kvs::testing::setActive(true);
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(said, "Dialog \"Probe\" needs a terminal; answered Cancel.\n");
  EXPECT_TRUE(Calls().empty());
}

TEST_F(DialogTest, ResizingIsClampedToTheTrackingLimits) {
  ProbeDialog dialog;
  std::vector<RECT> sizes;
  auto size = [&sizes](HWND d) {
    RECT rect{};
    GetWindowRect(d, &rect);
    sizes.push_back(rect);
  };
  kvs::testing::script().add(DialogScript(kDialog).resize(100, 50).call(size).resize(900, 400).call(size).click(IDOK));
  dialog.DoModal();
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0].right - sizes[0].left, 300);
  EXPECT_EQ(sizes[0].bottom - sizes[0].top, 200);
  EXPECT_EQ(sizes[1].right - sizes[1].left, 800);
  EXPECT_EQ(sizes[1].bottom - sizes[1].top, 400);
  const auto msg = lines("win.msg");
  EXPECT_THAT(std::vector<std::string>(msg.begin(), msg.begin() + 3),
              ElementsAre("WM_GETMINMAXINFO #32770", "WM_SIZING #32770 8 0,0,300,200", "WM_SIZE #32770 0 300,200"));
  EXPECT_THAT(Calls(), testing::Contains("size 0 300,200"));
}

TEST_F(DialogTest, PostedMessagesReachPreTranslateMessageBeforeTheNextStep) {
  ProbeDialog dialog;
  dialog.onPost = [](ProbeDialog& d) {
    d.PostMessage(kPost);
    d.PostMessage(kPostDispatched);
    Calls().push_back("posted");
  };
  kvs::testing::script().add(DialogScript(kDialog).click(104).click(IDOK));
  dialog.DoModal();
  EXPECT_THAT(Calls(), ElementsAre("init controls 1", "command 104 0", "posted", "pretranslate 7", "pretranslate 8",
                                   "dispatched 8", "command 1 0", "ok   radio 0"));
}

TEST_F(DialogTest, SystemCommandsReachTheHandlerThenTheDefaultAndTheIconicPaintDrawsTheIcon) {
  ProbeDialog dialog;
  bool zoomed = false;
  kvs::testing::script().add(DialogScript(kDialog)
                                 .sysCommand(SC_MAXIMIZE)
                                 .call([&zoomed](HWND d) { zoomed = IsZoomed(d); })
                                 .sysCommand(SC_MINIMIZE)
                                 .call([](HWND d) { UpdateWindow(d); })
                                 .sysCommand(SC_CLOSE));
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(zoomed);
  EXPECT_THAT(Calls(), ElementsAre("init controls 1", "syscommand 61488", "size 2 1920,1080", "syscommand 61472",
                                   "size 1 0,0", "syscommand 61536", "command 2 0"));
  const auto gdi = lines("win.gdi");
  ASSERT_EQ(gdi.size(), 1u);
  // Minimised from maximised, the window keeps the screen's rectangle: the icon is centred in it.
  EXPECT_EQ(gdi[0].rfind("DrawIcon 944,524 icon 128 | ", 0), 0u) << gdi[0];
}

}  // namespace KVS_UNITY_ID
}  // namespace
