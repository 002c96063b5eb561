// Window rectangles, z-order, minimised and maximised state, and the journal names of windows.
#include <Windows/WindowPos.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "user/UserInternal.h"
#include "user/WindowRegistry.h"

#include <cstdio>
#include <string>

using kvs::standin::Window;
using kvs::standin::WindowRegistry;

namespace {

// Answers geometry, z-order and paint calls from the fields of the registry's Window records. A
// child's rectangle is relative to its parent, so screen positions are found by walking up the
// parents. SetWindowPos and the system commands both change rectangles through PlaceWindow, which
// sends WM_SIZE. Window procedures run inside such sends and may destroy the window, so a Window
// pointer must be looked up again afterwards.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kIconSize = 32;

std::string Hex(UINT value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string RectText(int left, int top, int right, int bottom) {
  return std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," + std::to_string(bottom);
}

// The screen position of a window's client origin.
POINT ScreenOrigin(HWND handle) {
  POINT origin{0, 0};
  // Adds up the offsets of the window and its parents, stopping after the first window that is not
  // a child. A child at 10,20 in a top-level window at 100,50 gives 110,70. An unknown handle
  // gives 0,0.
  for (const Window* window = WindowRegistry::instance().find(handle); window;) {
    origin.x += window->rect.left;
    origin.y += window->rect.top;
    window = window->isChild() ? WindowRegistry::instance().find(window->parent) : nullptr;
  }
  return origin;
}

std::string AfterText(HWND after, UINT flags) {
  // Comes first because insertAfter has no meaning when the z-order is kept.
  if (flags & SWP_NOZORDER) return "-";
  if (after == HWND_TOP) return "top";
  if (after == HWND_BOTTOM) return "bottom";
  if (after == HWND_TOPMOST) return "topmost";
  if (after == HWND_NOTOPMOST) return "notopmost";
  return kvs::standin::WindowLabel(after);
}

}  // namespace

namespace kvs::standin {

// A child with a nonzero id is named by class and id, such as "Button:5"; other windows by class
// alone, and an unknown handle is "none".
std::string WindowLabel(HWND window) {
  const Window* found = WindowRegistry::instance().find(window);
  if (!found) return "none";
  std::string label = kvs::testing::text(found->className);
  if (found->isChild() && found->id) {
    label += ':';
    label += std::to_string(found->id);
  }
  return label;
}

// Sets the rectangle; WM_SIZE when the size changed. Shared by SetWindowPos and the system commands.
void PlaceWindow(HWND handle, const RECT& rect, int sizeType, bool always) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return;
  // Compares sizes, not positions: a pure move stores the new rectangle and sends nothing unless
  // always is set.
  const bool resized = rect.right - rect.left != window->rect.right - window->rect.left ||
                       rect.bottom - rect.top != window->rect.bottom - window->rect.top;
  // Stored before WM_SIZE goes out, so a handler that asks for the rectangle gets the new one.
  window->rect = rect;
  if (!resized && !always) return;
  window->invalid = true;
  // A minimised window reports size 0,0 in WM_SIZE, although its stored rectangle keeps the real
  // size.
  const LONG width = sizeType == SIZE_MINIMIZED ? 0 : rect.right - rect.left;
  const LONG height = sizeType == SIZE_MINIMIZED ? 0 : rect.bottom - rect.top;
  SendMessageW(handle, WM_SIZE, static_cast<WPARAM>(sizeType),
               MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

// The default processing of a system command (DefWindowProcW).
LRESULT DefaultSysCommand(HWND handle, WPARAM command) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return 0;
  // The low four bits of a system command are reserved for the system, so they are masked off
  // before comparing.
  switch (command & 0xFFF0) {
    case SC_MAXIMIZE: {
      if (window->zoomed) return 0;
      // Only a window in its normal state saves its rectangle. After maximise and then minimise,
      // restored still holds the normal place, not the full screen.
      if (!window->iconic) window->restored = window->rect;
      // The state flags change before PlaceWindow, so IsZoomed and IsIconic already answer
      // correctly inside the WM_SIZE handler.
      window->zoomed = true;
      window->iconic = false;
      PlaceWindow(handle, RECT{0, 0, kScreenWidth, kScreenHeight}, SIZE_MAXIMIZED, true);
      return 0;
    }
    case SC_MINIMIZE: {
      if (window->iconic) return 0;
      if (!window->zoomed) window->restored = window->rect;
      window->iconic = true;
      window->zoomed = false;
      // The rectangle does not change here, so always must be true or WM_SIZE would be skipped.
      PlaceWindow(handle, window->rect, SIZE_MINIMIZED, true);
      return 0;
    }
    case SC_RESTORE: {
      if (!window->iconic && !window->zoomed) return 0;
      window->iconic = false;
      window->zoomed = false;
      const RECT restored = window->restored;
      PlaceWindow(handle, restored, SIZE_RESTORED, true);
      return 0;
    }
    case SC_CLOSE: return SendMessageW(handle, WM_CLOSE, 0, 0);
    default: return 0;
  }
}

}  // namespace kvs::standin

BOOL GetWindowRect(HWND handle, RECT* rect) {
  const Window* window = WindowRegistry::instance().find(handle);
  if (!window || !rect) return FALSE;
  // The stored rectangle supplies only the size; the position comes from the whole parent chain.
  const POINT origin = ScreenOrigin(handle);
  *rect = RECT{origin.x, origin.y, origin.x + (window->rect.right - window->rect.left),
               origin.y + (window->rect.bottom - window->rect.top)};
  return TRUE;
}

// Windows have no frame here, so the client area is as large as the window and starts at 0,0.
BOOL GetClientRect(HWND handle, RECT* rect) {
  const Window* window = WindowRegistry::instance().find(handle);
  if (!window || !rect) return FALSE;
  *rect = RECT{0, 0, window->rect.right - window->rect.left, window->rect.bottom - window->rect.top};
  return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
  if (!IsWindow(handle) || !point) return FALSE;
  const POINT origin = ScreenOrigin(handle);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
  if (!IsWindow(handle) || !point) return FALSE;
  const POINT origin = ScreenOrigin(handle);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// A null window stands for the screen, with origin 0,0. From a window at 100,50 to one at 30,10
// the shift is 70,40, so point 5,5 becomes 75,45.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  const POINT a = from ? ScreenOrigin(from) : POINT{0, 0};
  const POINT b = to ? ScreenOrigin(to) : POINT{0, 0};
  const LONG dx = a.x - b.x;
  const LONG dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Packs the horizontal shift into the low word and the vertical into the high word, each cut to
  // 16 bits: 70 and 40 give 0x00280046.
  return static_cast<int>(static_cast<DWORD>(LOWORD(static_cast<std::uintptr_t>(dx))) |
                          (static_cast<DWORD>(LOWORD(static_cast<std::uintptr_t>(dy))) << 16));
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return FALSE;
  kvs::testing::record("win.msg", "SetWindowPos",
                       kvs::standin::WindowLabel(handle) + " " + RectText(x, y, cx, cy) + " " +
                           AfterText(insertAfter, flags) + " " + Hex(flags));
  RECT rect = window->rect;
  if (!(flags & SWP_NOMOVE)) {
    // Right and bottom shift by the distance moved, so they must be updated while left and top are
    // still old. Moving left from 10 to 30 takes right from 110 to 130, and the width stays 100.
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    // Has to follow the move, because the new size is measured from the final left and top.
    rect.right = rect.left + cx;
    rect.bottom = rect.top + cy;
  }
  // The two topmost values leave the order among siblings as it is.
  if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST)
    WindowRegistry::instance().placeAfter(handle, insertAfter);
  // Read before PlaceWindow, whose WM_SIZE handler could itself show or hide the window.
  const bool wasVisible = (window->style & WS_VISIBLE) != 0;
  kvs::standin::PlaceWindow(handle, rect, SIZE_RESTORED, false);
  // A change of visibility is one WM_WINDOWPOSCHANGED with the call's place and flags.
  if (((flags & SWP_SHOWWINDOW) && !wasVisible) || ((flags & SWP_HIDEWINDOW) && wasVisible)) {
    // The WM_SIZE handler may have destroyed the window, so the old pointer cannot be used. The
    // call still counts as successful.
    window = WindowRegistry::instance().find(handle);
    if (!window) return TRUE;
    const bool show = (flags & SWP_SHOWWINDOW) != 0;
    if (show)
      window->style |= WS_VISIBLE;
    else
      window->style &= ~WS_VISIBLE;
    // The style is already updated when the message arrives. The opposite flag is removed, so the
    // receiver sees just one of the two; when both were passed, showing wins.
    WINDOWPOS position{handle, insertAfter, x, y, cx, cy, flags & ~(show ? SWP_HIDEWINDOW : SWP_SHOWWINDOW)};
    SendMessageW(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
  }
  return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
  // SWP_NOZORDER makes the null insertAfter irrelevant, so moving keeps the window's place in the
  // order.
  return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

HWND GetWindow(HWND handle, UINT command) {
  const WindowRegistry& registry = WindowRegistry::instance();
  if (!registry.isWindow(handle)) return nullptr;
  // GW_CHILD looks at the window's own children; the other commands use the list that the window
  // itself stands in.
  if (command == GW_CHILD) {
    const auto& children = registry.childrenOf(handle);
    return children.empty() ? nullptr : children.front();
  }
  const auto& list = registry.siblings(handle);
  if (list.empty()) return nullptr;
  // If the window is not in the list, place ends at the list's size, and both next and previous
  // give null.
  std::size_t place = 0;
  while (place < list.size() && list[place] != handle) ++place;
  switch (command) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return place + 1 < list.size() ? list[place + 1] : nullptr;
    case GW_HWNDPREV: return place > 0 && place < list.size() ? list[place - 1] : nullptr;
    default: return nullptr;
  }
}

BOOL IsIconic(HWND handle) {
  const Window* window = WindowRegistry::instance().find(handle);
  return window && window->iconic ? TRUE : FALSE;
}

BOOL IsZoomed(HWND handle) {
  const Window* window = WindowRegistry::instance().find(handle);
  return window && window->zoomed ? TRUE : FALSE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return kScreenWidth;
    case SM_CYSCREEN: return kScreenHeight;
    case SM_CXICON:
    case SM_CYICON: return kIconSize;
    default: return 0;
  }
}

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return FALSE;
  // Invalidity is one flag for the whole window; the rectangle and erase are only journaled.
  window->invalid = true;
  const std::string area = rect ? RectText(rect->left, rect->top, rect->right, rect->bottom) : "all";
  kvs::testing::record("win.msg", "InvalidateRect",
                       kvs::standin::WindowLabel(handle) + " " + area + " " + (erase ? "1" : "0"));
  return TRUE;
}

BOOL UpdateWindow(HWND handle) {
  const Window* window = WindowRegistry::instance().find(handle);
  if (!window) return FALSE;
  // WM_PAINT is sent directly rather than queued, and only to an invalid window. The flag is not
  // cleared here: without a BeginPaint in the handler, the next UpdateWindow paints again.
  if (window->invalid) SendMessageW(handle, WM_PAINT, 0, 0);
  return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window || !paint) return nullptr;
  // This is what marks the window as painted. Since no partial area is kept, rcPaint is the full
  // client area and fErase is set each time.
  window->invalid = false;
  *paint = PAINTSTRUCT{};
  paint->hdc = GetDC(handle);
  paint->fErase = TRUE;
  GetClientRect(handle, &paint->rcPaint);
  return paint->hdc;
}

// Gives back the device context that BeginPaint obtained, so the same PAINTSTRUCT must be passed.
BOOL EndPaint(HWND handle, const PAINTSTRUCT* paint) {
  if (!paint || !paint->hdc) return FALSE;
  ReleaseDC(handle, paint->hdc);
  return TRUE;
}
