// The framework's common file dialog CFileDialog, headless: its answer (OK or Cancel, and the chosen
// path) comes from the script in tests; a program gets Cancel.
//
// Implementation notes:
// - The options block m_ofn keeps exactly what the constructor and the caller set: the flags given
//   (no hook or explorer flag is added), the owner's window, the filter with '|' turned into the
//   terminators of the block's form, the default extension and the file buffer.
// - The parent window object is kept (m_pParentWnd), as the framework's dialogs keep it: DoModal takes
//   the owner's window from it again, so the object must live as long as the dialog.
// - DoModal in tests: journals "open|save 0x<flags> <file>" (kind "fileDialog") to "mfc.dialog", makes
//   the dialog's window (class "#32770", no parent), calls OnInitDialog, then OnPaint (the first
//   WM_PAINT; the framework's painting of a file dialog draws nothing), takes a FileDialogAnswer
//   (MFC/Testing/FileDialogTesting.h). A non-empty answer path becomes the selected file and
//   OnFileNameChange runs; then OnDestroy runs, the window is destroyed (its controls with it), and the
//   answer's code is returned; the chosen path stays readable after DoModal. Journaled
//   "answer <code> <path>". In programs: IDCANCEL at once, nothing called.
// - Controls: with OFN_ENABLETEMPLATE and a template registered under m_ofn.hInstance, the template's
//   controls are made as children of the dialog when its window is made, and GetDlgItem(id) answers
//   only those. Otherwise GetDlgItem(id) answers the control of that id, made on first ask as a child
//   window of the dialog (class "Static"). Null while the dialog is not running. A control's
//   RedrawWindow journals "redraw <id> 0x<flags>" to "mfc.dialog".
#pragma once

#include <MFC/Afx.h>
#include <MFC/AfxWin.h>
#include <Windows/Resources.h>
#include <Windows/Types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The common dialog's options block.
struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;        // the module holding the custom template
  LPCWSTR lpstrFilter;        // pairs of description and pattern, each ended by 0, the list by 00
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;           // the selected path (in: the initial file name)
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  LPCWSTR lpTemplateName;     // the custom template (an integer id or a name)
};

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;

// RedrawWindow flags (CWnd::RedrawWindow).
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_UPDATENOW = 0x0100;

// The common file dialog (see the notes at the top).
class KVS_MFC_API CFileDialog : public CWnd {
 public:
  // open: an open dialog, else a save dialog. fileName: the initial file name (null: none). filter:
  // "description|pattern|...||" (null: none). parent: its window becomes the owner (null: none).
  explicit CFileDialog(BOOL open, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                       CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
  ~CFileDialog() override;

  // Runs the dialog; IDOK or IDCANCEL.
  virtual INT_PTR DoModal();

  // The selected path; its file name (after the last '\' or '/'); its extension (without the dot);
  // its file name without the extension.
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  OPENFILENAMEW& GetOFN() { return m_ofn; }
  BOOL IsOpenDialog() const { return m_bOpenFileDialog; }

  // The control of that id while the dialog runs (see the notes); null otherwise.
  CWnd* GetDlgItem(int id);

  OPENFILENAMEW m_ofn;
  BOOL m_bOpenFileDialog;
  CWnd* m_pParentWnd = nullptr;  // the parent given, read again when the dialog runs

 protected:
  // Called once the dialog's window exists; the base answers TRUE.
  virtual BOOL OnInitDialog();
  // The selected file changed; the base does nothing.
  virtual void OnFileNameChange();
  // The dialog's window is about to go; the base does nothing.
  virtual void OnDestroy();
  // The dialog is painted; the base draws nothing.
  void OnPaint() override;

 private:
  void SetFile(const std::u16string& path);
  void DestroyDialogWindow();
  void MakeTemplateControls();

  std::vector<WCHAR> m_fileBuffer;
  std::u16string m_filter;       // the filter in the block's form
  std::u16string m_defaultExt;
  std::map<int, std::unique_ptr<CWnd>> m_controls;
  bool m_fromTemplate = false;  // the running dialog's controls are its template's
};

namespace kvs::standin::mfc {
// The dialog control id of a window a running file dialog made; -1 for another window.
KVS_MFC_API int DialogControlId(HWND window);
}  // namespace kvs::standin::mfc
