// The platform dialog base, its help button, and the text prompt.
#include <KvxCtl/KvxDialogs.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <cstring>
#include <string>

namespace {

// Gives dialogs a common help route and moves their controls when they are resized; the help
// button and the text prompt build on that. OnWndMsg notes the client size at WM_INITDIALOG, and
// each later WM_SIZE that is not a minimising shifts the children by the difference. AskBackupFile
// shows the prompt, or takes a scripted answer while a test is active.
constexpr int kHelpButtonSize = 20;

}  // namespace

BOOL CxDialog::ShowHelpTopic() { return FALSE; }

BOOL CxDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_HELP && HIWORD(wParam) == BN_CLICKED) {
    // The result is dropped here: the command counts as handled even when no topic was shown,
    // whereas WM_HELP passes the result on.
    ShowHelpTopic();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CxDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_HELP) {
    *result = ShowHelpTopic();
    return TRUE;
  }
  if (message == WM_INITDIALOG) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_placedClient = SIZE{client.right, client.bottom};
  }
  // A minimised window reports 0 by 0. Following that would displace the controls, and the restore
  // would not bring them back, because a previous size of 0 is skipped.
  if (message == WM_SIZE && wParam != SIZE_MINIMIZED) KeepControlsPlaced(LOWORD(lParam), HIWORD(lParam));
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

namespace {

// The new start and end of a control's extent [start, end) along one side of size, which changes by
// delta (see the notes in the header).
void Follow(LONG& start, LONG& end, LONG size, LONG delta) {
  const LONG middle = start + end;  // twice the middle
  // A control longer than half the side stretches: with size 200 and delta 40, [10, 150) becomes
  // [10, 190).
  if (2 * (end - start) > size) {
    end += delta;
  } else if (3 * middle >= 2 * size && 3 * middle <= 4 * size) {
    // A middle within the central third moves by half: with size 300 and delta 40, [130, 170)
    // becomes [150, 190).
    start += delta / 2;
    end += delta / 2;
  } else if (middle > size) {
    // Beyond that third the control keeps its distance to the far edge: [250, 290) becomes [290,
    // 330). One near the start stays put.
    start += delta;
    end += delta;
  }
}

}  // namespace

void CxDialog::KeepControlsPlaced(int width, int height) {
  const SIZE before = m_placedClient;
  // Stored ahead of the early returns, so the next change is measured from this size even when
  // nothing moves now.
  m_placedClient = SIZE{width, height};
  if (!(GetStyle() & WS_THICKFRAME) || before.cx <= 0 || before.cy <= 0) return;
  const LONG dx = width - before.cx, dy = height - before.cy;
  if (!dx && !dy) return;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // #32770 is the window class of dialogs; nested dialogs keep their place and size.
    if (kvs::standin::CompareNoCase(kvs::standin::GetWindowClassName(child), u"#32770") == 0) continue;
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    const RECT was = place;
    Follow(place.left, place.right, before.cx, dx);
    Follow(place.top, place.bottom, before.cy, dy);
    // RECT is four LONGs without padding, so comparing bytes is exact; unchanged controls are not
    // touched.
    if (std::memcmp(&was, &place, sizeof place) != 0)
      ::SetWindowPos(child, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

BOOL CxButtonLt::Create(CWnd* dialog, UINT id, DWORD flags) {
  const HWND owner = dialog ? dialog->GetSafeHwnd() : nullptr;
  kvs::testing::record("kvxctl.dialog", "CxButtonLt",
                       kvs::standin::WindowLabel(owner) + " " + std::to_string(id) + " " + std::to_string(flags));
  if (!dialog || !dialog->GetSafeHwnd()) return FALSE;
  RECT client{};
  dialog->GetClientRect(&client);
  const RECT place{client.right - kHelpButtonSize, 0, client.right, kHelpButtonSize};
  return CButton::Create(u"?", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, place, dialog, id);
}

CxInputTextWnd::CxInputTextWnd(const WCHAR* prompt, const WCHAR* text, CWnd* parent)
    : CxDialog(KVX_IDD_INPUT_TEXT, parent), m_prompt(prompt), m_text(text) {}

BOOL CxInputTextWnd::OnInitDialog() {
  CxDialog::OnInitDialog();
  SetDlgItemText(KVX_IDC_PROMPT, m_prompt);
  SetDlgItemText(KVX_IDC_INPUT, m_text);
  return TRUE;
}

void CxInputTextWnd::OnOK() {
  // Read before the base class ends the dialog, while the edit control still exists.
  GetDlgItemText(KVX_IDC_INPUT, m_text);
  CxDialog::OnOK();
}

// Answers 0 when accepted and 1 when cancelled; proposed changes only on 0. While a test is active
// no window opens.
int AskBackupFile(CWnd* parent, const WCHAR* prompt, KvsStringW& proposed) {
  if (kvs::testing::active()) {
    using kvs::testing::text;
    kvs::testing::record("kvxctl.dialog", "AskBackupFile", text(prompt ? prompt : u"") + "|" + text(proposed.GetString()));
    const auto answer = kvs::testing::script().take<kvs::testing::KvxAnswer>();
    kvs::testing::record("kvxctl.dialog", "answer", std::to_string(answer.answer) + " " + text(answer.text));
    if (answer.answer != 0) return 1;
    proposed = answer.text.c_str();
    return 0;
  }
  CxInputTextWnd prompter(prompt, proposed, parent);
  if (prompter.DoModal() != IDOK) return 1;
  proposed = prompter.m_text.GetString();
  return 0;
}
