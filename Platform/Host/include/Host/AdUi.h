// The host's user-interface library: its file dialog over the framework's, and the drawing preview.
//
// Implementation notes: CAdUiFileDialog adds nothing to CFileDialog's behaviour (MFC/AfxDlgs.h) but
// its allocation: objects come from the host heap. acdbDisplayPreviewFromDwg draws nothing; it
// journals "preview <file>|<control>" to "host.preview", where <control> is the dialog control id of
// the window (kvs::standin::mfc::DialogControlId) or "-" for another window.
#pragma once

#include <Host/AcBase.h>
#include <MFC/AfxDlgs.h>

#include <cstddef>

class KVS_HOST_API CAdUiFileDialog : public CFileDialog {
 public:
  // As CFileDialog's; dialogResource is the module holding the custom template (null: the caller sets
  // m_ofn.hInstance itself).
  explicit CAdUiFileDialog(BOOL open, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                           DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                           CWnd* parent = nullptr, HINSTANCE dialogResource = nullptr);
  ~CAdUiFileDialog() override;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
};

// Draws the preview image of a drawing file into a window: true for a file name and a window (the
// call is journaled, see the notes); false for a null or empty name or a null window.
KVS_HOST_API bool acdbDisplayPreviewFromDwg(const ACHAR* fileName, HWND window,
                                            const Adesk::UInt32* backgroundColour = nullptr);
