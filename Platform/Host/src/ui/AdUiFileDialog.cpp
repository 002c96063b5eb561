// The host user-interface library's file dialog and the drawing preview (recorded, never drawn).
#include <Host/AdUi.h>

#include <Windows/Testing/Journal.h>

#include <string>

CAdUiFileDialog::CAdUiFileDialog(BOOL open, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags,
                                 LPCWSTR filter, CWnd* parent, HINSTANCE dialogResource)
    : CFileDialog(open, defaultExtension, fileName, flags, filter, parent) {
  if (dialogResource) m_ofn.hInstance = dialogResource;
}

CAdUiFileDialog::~CAdUiFileDialog() = default;

void* CAdUiFileDialog::operator new(std::size_t size) noexcept { return acHeapAlloc(nullptr, size); }

void CAdUiFileDialog::operator delete(void* block) noexcept { acHeapFree(nullptr, block); }

bool acdbDisplayPreviewFromDwg(const ACHAR* fileName, HWND window, const Adesk::UInt32* /*backgroundColour*/) {
  if (!fileName || !*fileName || !window) return false;
  const int id = kvs::standin::mfc::DialogControlId(window);
  kvs::testing::record("host.preview", "preview",
                       kvs::testing::text(fileName) + "|" + (id < 0 ? std::string("-") : std::to_string(id)));
  return true;
}
