// Dialogs from templates and the built-in controls they hold: creation order and places, the dialog
// procedure, radio groups, the combo box's selection and drop-down, the tab control.
#include <Windows/Dialogs.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;

constexpr DWORD kRadio = WS_VISIBLE | BS_AUTORADIOBUTTON;
const DialogItemResource kItems[] = {
    {WC_BUTTONW, u"A", 11, kRadio | WS_GROUP, 7, 7, 40, 10},
    {WC_BUTTONW, u"B", 12, kRadio, 7, 20, 40, 10},
    {WC_BUTTONW, u"C", 13, kRadio | WS_GROUP, 7, 33, 40, 10},  // a group of its own
    {WC_COMBOBOXW, u"", 20, WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, 60, 7, 80, 60},
    {WC_STATICW, u"frame", 30, 0, 16, 29, 243, 221},  // not visible
    {WC_TABCONTROLW, u"", 40, WS_VISIBLE, 7, 50, 100, 50},
    {WC_BUTTONW, u"Check", 50, WS_VISIBLE | BS_AUTOCHECKBOX, 7, 110, 40, 10},
};
const DialogItemResource kRussianItems[] = {{WC_BUTTONW, u"А", 11, kRadio, 7, 7, 40, 10}};
const DialogResource kTemplates[] = {
    {700, LANG_ENGLISH_US, u"Probe", WS_POPUP | WS_VISIBLE | DS_CENTER, 0, 0, 274, 278, kItems, std::size(kItems)},
    {700, LANG_RUSSIAN_RU, u"Проба", WS_POPUP, 0, 0, 100, 50, kRussianItems, 1},
    {701, LANG_ENGLISH_US, u"Only English", WS_POPUP, 0, 0, 10, 10, kItems, 0},
};

// What the dialog procedure saw, in order.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

INT_PTR ProbeProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      Seen().push_back("init " + std::to_string(lParam) + " controls " +
                       std::to_string(GetDlgItem(dialog, 50) != nullptr));
      return TRUE;
    case WM_COMMAND:
      Seen().push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 42);
      return TRUE;
    default: return FALSE;
  }
}

class DialogTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seen().clear();
    kvs::standin::RegisterDialogTemplates(Module(), kTemplates, std::size(kTemplates));
  }
  void TearDown() override { kvs::standin::UnregisterDialogTemplates(Module()); }
  static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(0x7000); }
  HWND make(UINT id = 700) { return CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, ProbeProcedure, 5); }
  static std::vector<std::string> lines(const char* channel) { return kvs::testing::journal(channel).lines(); }
};

TEST_F(DialogTemplateTest, ControlsAreBuiltInTemplateOrderBeforeInitDialog) {
  HWND dialog = make();
  ASSERT_NE(dialog, nullptr);
  EXPECT_THAT(Seen(), ElementsAre("init 5 controls 1"));
  // 274 by 278 dialog units are 411 by 452 pixels, centred on the 1920 by 1080 screen.
  RECT rect{};
  GetWindowRect(dialog, &rect);
  EXPECT_EQ(rect.left, 754);
  EXPECT_EQ(rect.top, 314);
  EXPECT_EQ(rect.right - rect.left, 411);
  EXPECT_EQ(rect.bottom - rect.top, 452);
  EXPECT_TRUE(IsWindowVisible(dialog));

  // z-order is template order; the hidden frame stays hidden; places convert from dialog units.
  std::vector<int> ids;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ids.push_back(GetDlgCtrlID(child));
  EXPECT_THAT(ids, ElementsAre(11, 12, 13, 20, 30, 40, 50));
  HWND frame = GetDlgItem(dialog, 30);
  EXPECT_FALSE(IsWindowVisible(frame));
  RECT place{};
  GetWindowRect(frame, &place);
  POINT corner{place.left, place.top};
  ScreenToClient(dialog, &corner);
  EXPECT_EQ(corner.x, 24);
  EXPECT_EQ(corner.y, 47);
  EXPECT_EQ(place.right - place.left, 365);
  EXPECT_EQ(place.bottom - place.top, 359);
  DestroyWindow(dialog);
}

TEST_F(DialogTemplateTest, TheResourceLanguageChoosesTheTemplateAndFallsBackTo1033) {
  kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
  HWND russian = make(700);
  HWND english = make(701);
  WCHAR caption[32];
  GetWindowTextW(russian, caption, 32);
  EXPECT_EQ(std::u16string(caption), u"Проба");
  GetWindowTextW(english, caption, 32);
  EXPECT_EQ(std::u16string(caption), u"Only English");
  EXPECT_FALSE(IsWindowVisible(russian));  // no WS_VISIBLE in that template
  EXPECT_EQ(make(799), nullptr);
}

TEST_F(DialogTemplateTest, AutomaticRadioButtonsKeepOneCheckedPerGroup) {
  HWND dialog = make();
  kvs::testing::journal("win.msg").clear();
  SendMessageW(GetDlgItem(dialog, 13), BM_CLICK, 0, 0);
  SendMessageW(GetDlgItem(dialog, 11), BM_CLICK, 0, 0);
  SendMessageW(GetDlgItem(dialog, 12), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 11), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 12), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 13), BST_CHECKED);  // another group
  // A check box toggles; a disabled button ignores the click and sends nothing.
  SendMessageW(GetDlgItem(dialog, 50), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 50), BST_CHECKED);
  EnableWindow(GetDlgItem(dialog, 50), FALSE);
  SendMessageW(GetDlgItem(dialog, 50), BM_CLICK, 0, 0);
  EXPECT_EQ(IsDlgButtonChecked(dialog, 50), BST_CHECKED);
  EXPECT_THAT(Seen(), ElementsAre("init 5 controls 1", "command 13 0", "command 11 0", "command 12 0", "command 50 0"));
  EXPECT_EQ(lines("win.msg").front(), "WM_COMMAND #32770 13 0");
  DestroyWindow(dialog);
}

TEST_F(DialogTemplateTest, CloseSendsCancelAndEndDialogKeepsTheResult) {
  HWND dialog = make();
  INT_PTR result = 0;
  EXPECT_FALSE(kvs::standin::DialogEnded(dialog, &result));
  SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(kvs::standin::DialogEnded(dialog, &result));
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(IsWindow(dialog));
  DestroyWindow(dialog);
}

TEST_F(DialogTemplateTest, ComboFindsSelectsAndShowsTheChosenText) {
  HWND dialog = make();
  HWND combo = GetDlgItem(dialog, 20);
  for (const char16_t* text : {u"pgsql", u"Beta", u"alpha", u"beta2"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  auto find = [combo](UINT message, WPARAM start, const char16_t* text) {
    return SendMessageW(combo, message, start, reinterpret_cast<LPARAM>(text));
  };
  EXPECT_EQ(find(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"BETA"), 1);  // alpha, Beta, beta2, pgsql
  EXPECT_EQ(find(CB_FINDSTRINGEXACT, 1, u"beta"), 1);                       // wraps round to itself
  EXPECT_EQ(find(CB_FINDSTRING, 1, u"be"), 2);                              // prefix after the start
  EXPECT_EQ(find(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), u"gamma"), CB_ERR);

  EXPECT_EQ(find(CB_SELECTSTRING, static_cast<WPARAM>(-1), u"pg"), 3);
  WCHAR shown[16];
  GetWindowTextW(combo, shown, 16);
  EXPECT_EQ(std::u16string(shown), u"pgsql");
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));  // inserted before: selection follows
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  SetWindowTextW(combo, u"typed");
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 4);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(GetWindowTextLengthW(combo), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);

  kvs::testing::journal("win.msg").clear();
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  EXPECT_THAT(lines("win.msg"), ElementsAre("WM_COMMAND #32770 20 7", "WM_COMMAND #32770 20 8"));
  DestroyWindow(dialog);
}

TEST_F(DialogTemplateTest, TabControlSelectsItsFirstItemAndKeepsTexts) {
  HWND dialog = make();
  HWND tab = GetDlgItem(dialog, 40);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), -1);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<WCHAR*>(u"Database");
  EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.pszText = const_cast<WCHAR*>(u"Computer");
  EXPECT_EQ(SendMessageW(tab, TCM_INSERTITEMW, 1, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 1, 0), 0);
  EXPECT_EQ(SendMessageW(tab, TCM_SETCURSEL, 5, 0), -1);
  WCHAR text[4];
  TCITEMW read{};
  read.mask = TCIF_TEXT;
  read.pszText = text;
  read.cchTextMax = 4;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(std::u16string(text), u"Com");  // cut to the buffer
  DestroyWindow(dialog);
}

}  // namespace KVS_UNITY_ID
}  // namespace
