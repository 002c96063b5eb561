// The process-wide registry of window classes and headless windows behind the User functions.
//
// Implementation notes: a handle is an opaque value taken from a counter that only grows, so a stale
// handle never names a later window, and ordering the windows by handle is their creation order.
// Window procedures may re-enter the registry (create, destroy, send) while a message is being
// handled, so no reference into the tables is held across a procedure call.
#pragma once

#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin {

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
};

struct Window {
  HWND handle = nullptr;
  ATOM classAtom = 0;
  std::u16string className;
  std::u16string text;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
  UINT_PTR id = 0;        // a child's id (the menu argument of its creation)
  WNDPROC procedure = nullptr;
  bool destroying = false;
  RECT rect{};               // in the parent's client coordinates (a child) or the screen's
  RECT restored{};           // the rectangle before maximising or minimising
  bool iconic = false;
  bool zoomed = false;
  bool redraw = true;        // WM_SETREDRAW
  bool invalid = false;      // needs a WM_PAINT (InvalidateRect, size changes)
  HMENU systemMenu = nullptr;
  HICON icons[2] = {};       // ICON_SMALL, ICON_BIG

  bool isChild() const { return (style & WS_CHILD) != 0; }
};

// A class given by name or, below 0x10000, by atom.
struct ClassKey {
  LPCWSTR value = nullptr;
  bool isAtom() const;
  ATOM atom() const;
};

class WindowRegistry {
 public:
  // The one registry, made on first use; it registers its test reset then.
  static WindowRegistry& instance();

  ATOM registerClass(const WNDCLASSW& windowClass);
  bool unregisterClass(ClassKey key);
  const WindowClass* findClass(ClassKey key) const;

  HWND create(const CREATESTRUCTW& arguments);
  bool destroy(HWND handle);
  // The live window, or null; the pointer is valid until the next call that may run a procedure.
  Window* find(HWND handle);
  bool isWindow(HWND handle) const { return m_windows.count(handle) != 0; }
  // The first top-level window in creation order with that class (null: any) and, when given, that text.
  HWND findTopLevel(ClassKey key, const std::u16string* text) const;
  LRESULT send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

  // Z-order among siblings (top first); top-level windows are the siblings of a null parent. A new
  // window goes to the bottom, so a dialog's controls stand in template order.
  const std::vector<HWND>& siblings(HWND handle) const;
  const std::vector<HWND>& childrenOf(HWND parent) const;
  // Places the window just below after (null: top; HWND_BOTTOM: bottom).
  void placeAfter(HWND handle, HWND after);
  // Moves the window to the bottom of the new parent's children (null: a top-level window), with the
  // style SetParent gives it.
  void reparent(HWND handle, HWND newParent);

  // Called for each window after its WM_DESTROY, while it is still a window (the framework forgets
  // its objects there). One observer; null removes it.
  using DestroyObserver = void (*)(HWND);
  void setDestroyObserver(DestroyObserver observer) { m_destroyObserver = observer; }

  // Forgets every window and class without sending messages (the test reset); the built-in control
  // classes are registered again.
  void clear();

 private:
  WindowRegistry() = default;
  void registerBuiltIns();
  HWND nextHandle();
  ATOM nextAtom();
  std::vector<HWND> ownedBy(HWND handle) const;
  bool classInUse(ATOM atom) const;

  std::vector<WindowClass> m_classes;
  std::map<HWND, Window> m_windows;  // by handle, which is creation order
  std::map<HWND, std::vector<HWND>> m_zOrder;  // by parent (null: top level), top first
  DestroyObserver m_destroyObserver = nullptr;
  std::uintptr_t m_lastHandle = 0;
  ATOM m_lastAtom = 0;
};

}  // namespace kvs::standin
