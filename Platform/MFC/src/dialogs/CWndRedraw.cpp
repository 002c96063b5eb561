// A window's redraw request, headless: journaled for the tests, nothing is drawn.
#include <MFC/AfxDlgs.h>
#include <MFC/AfxWin.h>

#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <string>

BOOL CWnd::RedrawWindow(const RECT* /*updateRect*/, CRgn* /*updateRegion*/, UINT flags) {
  if (!m_hWnd) return FALSE;
  const int id = kvs::standin::mfc::DialogControlId(m_hWnd);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", flags);
  kvs::testing::record("mfc.dialog", "redraw", (id < 0 ? std::string("-") : std::to_string(id)) + " " + hex);
  return TRUE;
}
