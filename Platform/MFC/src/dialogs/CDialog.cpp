// The dialog base: templates from the resource tables, the dialog procedure, and the scripted modal
// loop (a program shows the dialog on its terminal, or answers Cancel without one).
#include <MFC/AfxWin.h>

#include <MFC/AfxResource.h>
#include <MFC/DialogHost.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "present/TerminalPresenter.h"

namespace {

const DialogResource* FindTemplate(UINT id) {
  if (const DialogResource* found = kvs::standin::FindDialogTemplate(AfxGetResourceHandle(), id)) return found;
  return kvs::standin::FindDialogTemplate(nullptr, id);
}

std::string DialogName(UINT id) { return std::to_string(id); }

// Offers a posted message to PreTranslateMessage of its window and each parent up to the dialog.
bool PreTranslate(MSG& message, HWND dialog) {
  for (HWND window = message.hwnd; window; window = ::GetParent(window)) {
    if (CWnd* object = CWnd::FromHandlePermanent(window))
      if (object->PreTranslateMessage(&message)) return true;
    if (window == dialog) break;
  }
  return false;
}

void DrainPosted(HWND dialog) {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    if (!PreTranslate(message, dialog)) ::DispatchMessageW(&message);
}

void RunStep(HWND dialog, const kvs::testing::DialogStep& step) {
  using Kind = kvs::testing::DialogStep::Kind;
  namespace host = kvs::standin::mfc;
  switch (step.kind) {
    case Kind::Text: host::EnterText(dialog, step.id, step.text); break;
    case Kind::Click: host::Click(dialog, step.id); break;
    case Kind::Select: host::SelectItem(dialog, step.id, step.value); break;
    case Kind::SelectText: host::SelectItemText(dialog, step.id, step.text); break;
    case Kind::Check: host::Check(dialog, step.id, step.value != 0); break;
    case Kind::Notify: host::Notify(dialog, step.id, step.value); break;
    case Kind::SysCommand: host::SysCommand(dialog, static_cast<UINT>(step.value)); break;
    case Kind::Resize: host::Resize(dialog, step.value, step.value2); break;
    case Kind::Call:
      if (step.call) step.call(dialog);
      break;
  }
}

// A program without a terminal to show the dialog on: one line on stderr, and Cancel. At a terminal
// the line names what TERM lacks.
INT_PTR AnswerWithoutTerminal(const DialogResource* found, UINT templateId) {
  const std::string caption =
      found && found->caption ? kvs::testing::text(found->caption) : DialogName(templateId);
  const char* term = std::getenv("TERM");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    std::fprintf(stderr, "Dialog \"%s\" needs a terminal; answered Cancel.\n", caption.c_str());
  else if (!term || !*term)
    std::fprintf(stderr,
                 "Dialog \"%s\" needs TERM to name the terminal, and TERM is unset; answered Cancel.\n",
                 caption.c_str());
  else
    std::fprintf(
        stderr,
        "Dialog \"%s\" needs a terminal, and TERM \"%s\" names none ncurses can drive; answered Cancel.\n",
        caption.c_str(), term);
  return IDCANCEL;
}

}  // namespace

INT_PTR AfxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* object = CWnd::FromHandlePermanent(dialog);
  if (!object && message == WM_INITDIALOG && lParam) {
    object = reinterpret_cast<CDialog*>(lParam);
    object->Attach(dialog);
  }
  if (!object) return FALSE;
  const LRESULT result = object->WindowProc(message, wParam, lParam);
  if (message == WM_INITDIALOG || message == WM_QUERYDRAGICON) return static_cast<INT_PTR>(result);
  if (::IsWindow(dialog)) ::SetWindowLongPtrW(dialog, DWLP_MSGRESULT, result);
  return TRUE;
}

CDialog::~CDialog() {
  if (m_hWnd && CWnd::FromHandlePermanent(m_hWnd) == this) CWnd::DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  if (m_hWnd) return FALSE;
  m_nIDTemplate = templateId;
  m_pParentWnd = parent;
  const DialogResource* found = FindTemplate(templateId);
  if (!found) return FALSE;
  const HWND window = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), found, parent ? parent->GetSafeHwnd() : nullptr,
                                                   &AfxDlgProc, reinterpret_cast<LPARAM>(this));
  return window ? TRUE : FALSE;
}

INT_PTR CDialog::DoModal() {
  const DialogResource* found = FindTemplate(m_nIDTemplate);
  const bool scripted = kvs::testing::active();
  if (!scripted && (!found || !kvs::standin::mfc::TerminalPresenterWanted()))
    return AnswerWithoutTerminal(found, m_nIDTemplate);
  if (!found) kvs::testing::misuse("DoModal: no dialog template " + DialogName(m_nIDTemplate));
  if (m_hWnd) kvs::testing::misuse("DoModal: dialog " + DialogName(m_nIDTemplate) + " is already running");
  kvs::testing::record("mfc.dialog", "DoModal", DialogName(m_nIDTemplate));

  HWND owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
  if (!owner && AfxGetMainWnd() && AfxGetMainWnd() != this) owner = AfxGetMainWnd()->GetSafeHwnd();
  const HWND dialog = ::CreateDialogIndirectParamW(AfxGetResourceHandle(), found, owner, &AfxDlgProc,
                                                   reinterpret_cast<LPARAM>(this));
  if (!dialog) kvs::testing::misuse("DoModal: dialog " + DialogName(m_nIDTemplate) + " could not be made");
  ::ShowWindow(dialog, SW_SHOW);

  INT_PTR result = IDCANCEL;
  if (!scripted) {
    // A person works the dialog on the terminal.
    bool shown = false;
    try {
      shown = kvs::standin::mfc::PresentModal(dialog, &DrainPosted);
    } catch (...) {
      if (::IsWindow(dialog)) ::DestroyWindow(dialog);
      throw;
    }
    kvs::standin::DialogEnded(dialog, &result);
    if (::IsWindow(dialog)) ::DestroyWindow(dialog);
    return shown ? result : AnswerWithoutTerminal(found, m_nIDTemplate);
  }
  const bool ended = RunScript();
  kvs::standin::DialogEnded(dialog, &result);
  if (::IsWindow(dialog)) ::DestroyWindow(dialog);
  if (!ended) kvs::testing::misuse("DialogScript " + DialogName(m_nIDTemplate) + " ended without EndDialog");
  kvs::testing::record("mfc.dialog", "EndDialog", DialogName(m_nIDTemplate) + " " + std::to_string(result));
  return result;
}

// Runs the next DialogScript against the running dialog; true when EndDialog ended it.
bool CDialog::RunScript() {
  const HWND dialog = m_hWnd;
  auto script = kvs::testing::script().take<kvs::testing::DialogScript>();
  if (script.dialogId != m_nIDTemplate) {
    ::DestroyWindow(dialog);
    kvs::testing::misuse("DialogScript for dialog " + DialogName(script.dialogId) + " met dialog " +
                         DialogName(m_nIDTemplate));
  }
  auto hasEnded = [dialog] { return kvs::standin::DialogEnded(dialog, nullptr); };
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    DrainPosted(dialog);
    if (hasEnded()) {
      ::DestroyWindow(dialog);
      kvs::testing::misuse("DialogScript " + DialogName(m_nIDTemplate) + ": " +
                           std::to_string(script.steps.size() - i) + " steps left after EndDialog");
    }
    try {
      RunStep(dialog, script.steps[i]);
    } catch (...) {
      if (::IsWindow(dialog)) ::DestroyWindow(dialog);
      throw;
    }
  }
  if (!hasEnded()) DrainPosted(dialog);
  return hasEnded();
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() { return TRUE; }

void CDialog::OnOK() { EndDialog(IDOK); }

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
  }
}

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return kvs::standin::DefaultDialogProcessing(m_hWnd, message, wParam, lParam);
}

CPaintDC::CPaintDC(CWnd* window) : m_hWndPaint(window ? window->GetSafeHwnd() : nullptr) {
  m_hDC = ::BeginPaint(m_hWndPaint, &m_ps);
}

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWndPaint, &m_ps);
  m_hDC = nullptr;
}

CWaitCursor::CWaitCursor() { m_previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }

CWaitCursor::~CWaitCursor() { ::SetCursor(m_previous ? m_previous : ::LoadCursorW(nullptr, IDC_ARROW)); }

void CWaitCursor::Restore() { ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }
