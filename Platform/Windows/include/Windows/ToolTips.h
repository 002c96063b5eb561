// Tool tips: the owner of a tool-tip control is asked for a tool's text with WM_NOTIFY TTN_NEEDTEXTW and
// fills the 80-unit buffer (or points lpszText at a text). TTF_IDISHWND: idFrom is the tool's window
// handle rather than its id.
#pragma once

#include <Windows/WindowPos.h>

inline constexpr UINT TTN_NEEDTEXTW = static_cast<UINT>(-530);
inline constexpr UINT TTF_IDISHWND = 0x0001;

struct NMTTDISPINFOW {
  NMHDR hdr;
  LPWSTR lpszText;
  WCHAR szText[80];
  HINSTANCE hinst;
  UINT uFlags;
  LPARAM lParam;
};
