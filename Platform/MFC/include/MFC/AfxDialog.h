// The dialog base CDialog and the wait cursor.
//
// Implementation notes:
// - Templates come from the resource tables (Windows/Resources.h): the resource handle's module
//   first, then any module that registered the id.
// - DoModal in tests (and the headless host run): makes the dialog's window from the template (owned
//   by the parent given, else by the application's main window when that is another window), runs
//   OnInitDialog through WM_INITDIALOG, then takes the next DialogScript (MFC/Testing/DialogTesting.h)
//   and runs its steps in order. Before each step, and after the last, the posted messages are
//   dispatched, each first offered to PreTranslateMessage of its window and of each parent up to the
//   dialog. The loop ends as soon as EndDialog was called; the window is then destroyed and the
//   EndDialog code returned. Misuse: a DialogScript for another dialog id, steps left after
//   EndDialog, a script that ends without EndDialog (the window is destroyed first), a missing
//   template. Journal "mfc.dialog": "DoModal <id>", "EndDialog <id> <code>".
// - DoModal in programs whose standard input and output are terminals: the dialog is made as above and
//   shown by the terminal presenter (src/present), whose keys call the dialog host's actions
//   (MFC/DialogHost.h) until EndDialog; the EndDialog code is returned. Nothing is journaled.
// - DoModal in other programs: nothing is made or called; one line on stderr,
//   `Dialog "<caption>" needs a terminal; answered Cancel.`, and IDCANCEL.
// - DoModal nests: a step's handler may run another dialog, which takes the next DialogScript.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Dialogs.h>

inline constexpr UINT ID_HELP = 0xE146;  // 57670, the framework's help command

class KVS_MFC_API CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
  ~CDialog() override;

  // Runs the dialog modally (see the notes); the EndDialog code, IDCANCEL in a program without a terminal.
  virtual INT_PTR DoModal();
  // A modeless dialog (a page when the template has WS_CHILD) on the parent; FALSE when the template
  // is missing or the object has a window. OnInitDialog runs before it returns.
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Ends the modal loop with the result (after the current step).
  void EndDialog(int result);

  UINT GetTemplateId() const { return m_nIDTemplate; }

  UINT m_nIDTemplate = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  // WM_INITDIALOG: the base answers TRUE.
  virtual BOOL OnInitDialog();
  // IDOK / IDCANCEL commands: EndDialog with that code.
  virtual void OnOK();
  virtual void OnCancel();
  // IDOK and IDCANCEL go to OnOK and OnCancel; other commands are not handled (FALSE).
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  bool RunScript();
};

// The dialog procedure of every CDialog: attaches the object at WM_INITDIALOG and routes each message
// to its WindowProc.
KVS_MFC_API INT_PTR AfxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the wait cursor while it lives (BeginWaitCursor / EndWaitCursor on no window).
class KVS_MFC_API CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore();

 private:
  HCURSOR m_previous = nullptr;
};
