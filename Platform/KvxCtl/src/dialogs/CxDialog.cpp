// The platform dialog base, its help button, and the text prompt.
#include <KvxCtl/KvxDialogs.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include <string>

namespace {

constexpr int kHelpButtonSize = 20;

}  // namespace

BOOL CxDialog::ShowHelpTopic() { return FALSE; }

BOOL CxDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_HELP && HIWORD(wParam) == BN_CLICKED) {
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
  return CDialog::OnWndMsg(message, wParam, lParam, result);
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
  GetDlgItemText(KVX_IDC_INPUT, m_text);
  CxDialog::OnOK();
}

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
