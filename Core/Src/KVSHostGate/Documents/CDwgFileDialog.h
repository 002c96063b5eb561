// The drawing file dialog the documents manager runs: an open or save dialog for drawings with a
// preview of the selected file and the "Relative path" check box of its own template.
#pragma once

#include <Host/AdUi.h>

#include <Windows/Types.h>

#include <cstdint>

// The caller's options record (24 bytes), copied into the dialog and handed back after OK.
struct KvsDwgFileOptions {
  HWND hwndOwner;              // 0: the platform's main window
  std::int32_t nSave;          // 0: an open dialog, otherwise a save dialog
  std::int32_t nRelativePath;  // state of the check box "Relative path" (1 when no record is given)
  std::int32_t nRelativeMode;  // how the check box is offered
  std::int32_t nReserved;      // copied unchanged
};
static_assert(sizeof(KvsDwgFileOptions) == 24);

// Dialog resource of the custom template, and its controls.
inline constexpr WORD IDD_KVS_DWG_FILE_DIALOG = 30027;
inline constexpr int IDC_KVS_DWG_PREVIEW = 30045;
inline constexpr int IDC_KVS_DWG_RELATIVE_PATH = 30050;
// Flags the dialog adds to its base's: explorer style, resizing, custom template, and for a save
// dialog no read-only box, for an open dialog an existing file.
inline constexpr DWORD KVS_DWG_SAVE_DIALOG_FLAGS = 0x880044;
inline constexpr DWORD KVS_DWG_OPEN_DIALOG_FLAGS = 0x881040;

// The owner's window object, a base ahead of the dialog's own so it is made before the file dialog
// base (which keeps the pointer it is given) and goes after it. It borrows the handle: the window is
// not destroyed with it.
class CDwgFileDialogOwner {
 protected:
  explicit CDwgFileDialogOwner(HWND window) { m_owner.m_hWnd = window; }
  ~CDwgFileDialogOwner() { m_owner.m_hWnd = nullptr; }
  CDwgFileDialogOwner(const CDwgFileDialogOwner&) = delete;
  CDwgFileDialogOwner& operator=(const CDwgFileDialogOwner&) = delete;

  CWnd m_owner;
};

class CDwgFileDialog : private CDwgFileDialogOwner, public CAdUiFileDialog {
 public:
  // fileName: the initial file name; options: the caller's record, or null for an open dialog owned by
  // the platform's main window with the first option value 1.
  CDwgFileDialog(const WCHAR* fileName, const KvsDwgFileOptions* options);
  ~CDwgFileDialog() override;

  // The copy of the options record; the documents manager reads the two option values after OK.
  KvsDwgFileOptions m_options;

 protected:
  // Redraws the preview control at once and asks the host for the selected drawing's preview in it.
  void OnFileNameChange() override;
  // The check box "Relative path" by the option mode (m_options.nRelativeMode): 0 (or less) hidden, 1
  // or 2 shown but disabled, 3 or more shown and enabled; its check the option state. A template
  // without the box skips it.
  BOOL OnInitDialog() override;
  // With option mode 3 the option state becomes the box's check.
  void OnDestroy() override;
  // After the base's painting, the selected drawing's preview is drawn into the preview control.
  void OnPaint() override;

 private:
  void DrawPreview();
};
