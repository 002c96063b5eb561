// KvxCtl's dialog pieces: the dialog base CxDialog with its help operation, the standard help button
// CxButtonLt, the text prompt CxInputTextWnd behind AskBackupFile, and the database chooser object.
//
// Implementation notes:
// - KvxCtl's own templates (registered when the library loads, neutral and Russian): 30001 the text
//   prompt (static 30010 prompt, edit 30011, OK, Cancel) and 30002 the database path (static 30020,
//   edit 30021, OK, Cancel).
// - Under the test main AskBackupFile and ChooseDatabase take their answer from the script
//   (kvs::testing::KvxAnswer, KvxCtl/Testing/KvxCtlTesting.h) and journal to "kvxctl.dialog":
//   "AskBackupFile <prompt>|<proposed>", "ChooseDatabase <path>", "GetServers", "answer <code> <text>".
//   In programs each runs its template through DoModal (which, without a terminal, answers Cancel).
// - CxButtonLt::Create journals "CxButtonLt <dialog> <id> <flags>" to "kvxctl.dialog" (the dialog named
//   as in Windows/WindowPos.h, "none" for no window).
// - A resizable CxDialog (WS_THICKFRAME) keeps its controls placed against its edges as its client
//   area changes (WM_SIZE, before the dialog's own OnSize): a control wider (or taller) than half the
//   client area stretches with it, one whose middle lies in the middle third moves by half the change,
//   one beyond the middle moves with the far edge, the others stay. Dialog pages (child dialogs) are
//   left to the dialog, which lays them out itself.
#pragma once

#include <KT/KtObject.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <MFC/AfxWin.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

inline constexpr UINT KVX_IDD_INPUT_TEXT = 30001;
inline constexpr UINT KVX_IDD_DATABASE_PATH = 30002;
inline constexpr int KVX_IDC_PROMPT = 30010;
inline constexpr int KVX_IDC_INPUT = 30011;
inline constexpr int KVX_IDC_PATH_LABEL = 30020;
inline constexpr int KVX_IDC_PATH = 30021;

// A platform dialog: ID_HELP (the help button's command) and WM_HELP run ShowHelpTopic.
class KVS_KVXCTL_API CxDialog : public CDialog {
 public:
  using CDialog::CDialog;
  // The dialog's help; the base has no topic and answers FALSE.
  virtual BOOL ShowHelpTopic();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void KeepControlsPlaced(int width, int height);
  SIZE m_placedClient{};  // the client size the controls were last placed for
};

// The standard help button: a push button child of the dialog with the command id, 20 by 20 pixels
// at the client area's top-right corner. flags: reserved (0).
class KVS_KVXCTL_API CxButtonLt : public CButton {
 public:
  BOOL Create(CWnd* dialog, UINT id, DWORD flags);
};

// The text prompt on template 30001: the prompt and the proposed text in, the entered text out
// (after IDOK).
class KVS_KVXCTL_API CxInputTextWnd : public CxDialog {
 public:
  CxInputTextWnd(const WCHAR* prompt, const WCHAR* text, CWnd* parent = nullptr);
  CString m_prompt;
  CString m_text;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// Asks for a backup file: the proposed text in, the entered text out. 0 when entered, 1 when cancelled.
KVS_KVXCTL_API int AskBackupFile(CWnd* parent, const WCHAR* prompt, KvsStringW& text);

// ---- The database chooser ----
// Class and interface id {00000001-0020-AAAA-AAAA-050B00000000}, made through gpKvObjManager.
inline constexpr CLSID CLSID_DatabaseChooser = KvsPlatformGuid(0x00000001, 0x0020);
inline constexpr IID IID_IDatabaseChooser = CLSID_DatabaseChooser;

class IDatabaseChooser : public virtual IKvObject {
 public:
  // Lets the user choose a database: path in (the current one) and out. 0 when chosen, 1 when
  // cancelled (the path is then untouched).
  virtual HRESULT ChooseDatabase(KvsStringW& path, HWND parent) = 0;
  // The database servers known: the list kvs::testing::kvxctl::databaseServers() holds (no network
  // enumeration), empty by default.
  virtual HRESULT GetServers(KvsArray<KvsStringW>& servers) = 0;

 protected:
  ~IDatabaseChooser() override = default;
};

// Registers KvxCtl's object classes (the database chooser) with gpKvObjManager, as the platform does
// when it starts: a program calls it once at start, before anything makes the chooser; the KvTyp test
// reset forgets every factory, so a test calls it after the reset. Answers the object manager's
// answer (E_FAIL without an object manager).
KVS_KVXCTL_API HRESULT KvxRegisterObjectClasses();
