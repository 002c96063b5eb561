// The drawing file dialog: owner, kind, flags and template from the caller's options record, and the
// preview of the selected drawing.
#include "Documents/CDwgFileDialog.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>

#include <Windows/Controls.h>
#include <Windows/Kernel.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <cstring>

namespace {

// The module's string 21: the filter of the drawing file dialog.
constexpr const WCHAR* kDrawingFilter = u"Drawings (*.dwg)|*.dwg|All Files (*.*)|*.*||";

HWND OwnerOf(const KvsDwgFileOptions* options) {
  if (options && options->hwndOwner) return options->hwndOwner;
  return gpKvNativeGate ? gpKvNativeGate->GetMainWnd() : nullptr;
}

bool OpensFile(const KvsDwgFileOptions* options) { return !options || options->nSave == 0; }

// The module that holds this code: the instance whose resources hold the dialog's template.
HINSTANCE ThisModule() {
  // For an address inside a loaded image, the allocation base is the module's load address, which
  // is also its instance handle. Asking about this function's own address therefore finds the
  // module holding this code, even when that is a DLL and not the executable.
  MEMORY_BASIC_INFORMATION info{};
  if (!VirtualQuery(reinterpret_cast<const void*>(&ThisModule), &info, sizeof info)) return nullptr;
  return static_cast<HINSTANCE>(info.AllocationBase);
}

}  // namespace

// Both bases are built before m_options, so their arguments must come from the caller's record and
// not from the member.
CDwgFileDialog::CDwgFileDialog(const WCHAR* fileName, const KvsDwgFileOptions* options)
    : CDwgFileDialogOwner(OwnerOf(options)),
      CAdUiFileDialog(OpensFile(options), u"dwg", fileName, 0, kDrawingFilter, &m_owner),
      m_options{} {
  // This default survives only when options is null; otherwise the copy overwrites the whole
  // record, including this field.
  m_options.nRelativePath = 1;
  if (options) std::memcpy(&m_options, options, sizeof m_options);
  m_ofn.Flags |= OpensFile(options) ? KVS_DWG_OPEN_DIALOG_FLAGS : KVS_DWG_SAVE_DIALOG_FLAGS;
  m_ofn.hInstance = ThisModule();
  m_ofn.lpTemplateName = MAKEINTRESOURCEW(IDD_KVS_DWG_FILE_DIALOG);
}

CDwgFileDialog::~CDwgFileDialog() = default;

void CDwgFileDialog::OnFileNameChange() {
  CWnd* preview = GetDlgItem(IDC_KVS_DWG_PREVIEW);
  if (!preview) return;
  // RDW_UPDATENOW erases and repaints the control before the call returns. Without it, a pending
  // erase could later wipe the new preview.
  preview->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  acdbDisplayPreviewFromDwg(GetFileName(), preview->GetSafeHwnd());
}

BOOL CDwgFileDialog::OnInitDialog() {
  const BOOL result = CAdUiFileDialog::OnInitDialog();
  CWnd* box = GetDlgItem(IDC_KVS_DWG_RELATIVE_PATH);
  if (!box) return result;
  const std::int32_t mode = m_options.nRelativeMode;
  ::SendMessageW(box->GetSafeHwnd(), BM_SETCHECK, static_cast<WPARAM>(m_options.nRelativePath), 0);
  ::EnableWindow(box->GetSafeHwnd(), mode == 1 || mode == 2 ? FALSE : TRUE);
  ::ShowWindow(box->GetSafeHwnd(), mode > 0 ? SW_SHOW : SW_HIDE);
  return result;
}

// Runs while the check box still exists, since child windows are destroyed after their parent's
// WM_DESTROY. The check is stored in m_options, which outlives the window; in other modes the
// value stays as passed in.
void CDwgFileDialog::OnDestroy() {
  if (m_options.nRelativeMode == 3)
    if (CWnd* box = GetDlgItem(IDC_KVS_DWG_RELATIVE_PATH))
      m_options.nRelativePath = static_cast<std::int32_t>(::SendMessageW(box->GetSafeHwnd(), BM_GETCHECK, 0, 0));
  CAdUiFileDialog::OnDestroy();
}

void CDwgFileDialog::OnPaint() {
  CAdUiFileDialog::OnPaint();
  // The preview is painted straight onto the control's window, so it must be drawn again after
  // each repaint.
  DrawPreview();
}

void CDwgFileDialog::DrawPreview() {
  if (CWnd* preview = GetDlgItem(IDC_KVS_DWG_PREVIEW))
    acdbDisplayPreviewFromDwg(GetFileName(), preview->GetSafeHwnd());
}
