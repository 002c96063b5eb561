// The process-wide registry of window classes and headless windows.
#include "user/WindowRegistry.h"

#include "user/BuiltInControls.h"
#include "user/ComboBox.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>

namespace kvs::standin {

namespace {

// Handles start well above the atom range and step by 16, so one never looks like a small integer.
constexpr std::uintptr_t kFirstHandle = 0x10010;
constexpr std::uintptr_t kHandleStep = 0x10;
// Class atoms run from here to 0xFFFF, below 0x10000, which is how ClassKey tells an atom from a
// name pointer.
constexpr ATOM kFirstAtom = 0xC000;

std::u16string CopyText(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

// Null is excluded first, because IS_INTRESOURCE alone would accept it as atom 0.
bool ClassKey::isAtom() const { return value && IS_INTRESOURCE(value); }

ATOM ClassKey::atom() const { return static_cast<ATOM>(reinterpret_cast<UINT_PTR>(value)); }

WindowRegistry& WindowRegistry::instance() {
  // Never destroyed, so a module's detach code may still ask about windows at exit.
  static WindowRegistry* registry = [] {
    auto* made = new WindowRegistry();
    // Works on the new pointer: a call to instance() from here would re-enter the static's
    // unfinished initialisation.
    made->registerBuiltIns();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.windows", [made] { made->clear(); });
    return made;
  }();
  return *registry;
}

ATOM WindowRegistry::registerClass(const WNDCLASSW& windowClass) {
  const ClassKey key{windowClass.lpszClassName};
  if (!key.value || key.isAtom() || !*key.value) return 0;
  // Names are compared without regard to case, so "Panel" is refused while "PANEL" is registered.
  if (findClass(key)) return 0;
  const ATOM atom = nextAtom();
  if (!atom) return 0;
  m_classes.push_back({atom, key.value, windowClass.style, windowClass.lpfnWndProc, windowClass.hInstance});
  return atom;
}

bool WindowRegistry::unregisterClass(ClassKey key) {
  const WindowClass* windowClass = findClass(key);
  // A class stays while a window still carries its atom, even a window in the middle of being
  // destroyed.
  if (!windowClass || classInUse(windowClass->atom)) return false;
  // The pointer's distance from data() is the element's index. Erasing shifts the later classes,
  // so pointers from findClass must not be kept past this.
  m_classes.erase(m_classes.begin() + (windowClass - m_classes.data()));
  return true;
}

const WindowClass* WindowRegistry::findClass(ClassKey key) const {
  if (!key.value) return nullptr;
  auto matches = [&key](const WindowClass& c) {
    return key.isAtom() ? c.atom == key.atom() : CompareNoCase(c.name, key.value) == 0;
  };
  auto found = std::find_if(m_classes.begin(), m_classes.end(), matches);
  return found == m_classes.end() ? nullptr : &*found;
}

HWND WindowRegistry::create(const CREATESTRUCTW& arguments) {
  const WindowClass* windowClass = findClass(ClassKey{arguments.lpszClass});
  if (!windowClass) return nullptr;
  if (arguments.hwndParent && !isWindow(arguments.hwndParent)) return nullptr;
  if ((arguments.style & WS_CHILD) && !arguments.hwndParent) return nullptr;

  Window window;
  window.handle = nextHandle();
  // Atom, name and procedure are copied into the window, so it needs nothing from windowClass once
  // WM_CREATE runs and a handler registers classes, which may move the vector.
  window.classAtom = windowClass->atom;
  window.className = windowClass->name;
  window.text = CopyText(arguments.lpszName);
  window.style = arguments.style;
  window.exStyle = arguments.dwExStyle;
  window.parent = arguments.hwndParent;
  window.procedure = windowClass->procedure;
  if (window.isChild()) window.id = reinterpret_cast<UINT_PTR>(arguments.hMenu);
  // Right and bottom are exclusive edges: x 10 with cx 30 gives right 40.
  window.rect = RECT{arguments.x, arguments.y, arguments.x + arguments.cx, arguments.y + arguments.cy};
  const HWND handle = window.handle;
  // The window enters both tables before WM_CREATE, so its procedure can already find it and
  // create children under it.
  m_zOrder[window.isChild() ? window.parent : nullptr].push_back(handle);
  m_windows.emplace(handle, std::move(window));

  CREATESTRUCTW created = arguments;
  if (send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&created)) == -1) {
    destroy(handle);
    return nullptr;
  }
  // The procedure may have destroyed the window during WM_CREATE and still returned something
  // other than -1.
  return isWindow(handle) ? handle : nullptr;
}

bool WindowRegistry::destroy(HWND handle) {
  Window* window = find(handle);
  if (!window || window->destroying) return false;
  // Set before any message goes out: a destroy call from within WM_DESTROY then returns false
  // instead of recursing.
  window->destroying = true;
  send(handle, WM_DESTROY, 0, 0);
  // Collected after WM_DESTROY, so windows the handler created are included. The list holds
  // children and owned top-level windows alike, and it is a copy because each nested destroy
  // erases from m_windows.
  for (HWND owned : ownedBy(handle)) destroy(owned);
  if (m_destroyObserver) m_destroyObserver(handle);
  // Looked up afresh, since the handlers may have changed the parent or style that choose the list
  // to clean.
  if (const Window* gone = find(handle)) {
    std::vector<HWND>& list = m_zOrder[gone->isChild() ? gone->parent : nullptr];
    list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  }
  m_zOrder.erase(handle);
  m_windows.erase(handle);
  return true;
}

Window* WindowRegistry::find(HWND handle) {
  auto found = m_windows.find(handle);
  return found == m_windows.end() ? nullptr : &found->second;
}

// A null text skips the comparison, while a pointer to an empty string matches only windows
// without text.
HWND WindowRegistry::findTopLevel(ClassKey key, const std::u16string* text) const {
  auto matches = [&](const Window& w) {
    if (w.isChild()) return false;
    if (text && w.text != *text) return false;
    if (!key.value) return true;
    return key.isAtom() ? w.classAtom == key.atom() : CompareNoCase(w.className, key.value) == 0;
  };
  for (const auto& [handle, window] : m_windows)
    if (matches(window)) return handle;
  return nullptr;
}

LRESULT WindowRegistry::send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const Window* window = find(handle);
  if (!window) return 0;
  // Copied out first, because the call may destroy the window and end the pointer.
  const WNDPROC procedure = window->procedure;
  if (!procedure) return DefWindowProcW(handle, message, wParam, lParam);
  return procedure(handle, message, wParam, lParam);
}

// The list includes the window itself; an unknown handle gets a shared empty list.
const std::vector<HWND>& WindowRegistry::siblings(HWND handle) const {
  static const std::vector<HWND> none;
  auto window = m_windows.find(handle);
  if (window == m_windows.end()) return none;
  return childrenOf(window->second.isChild() ? window->second.parent : nullptr);
}

// The reference is to the live list, so a caller that may change the order or destroy windows
// while walking needs a copy.
const std::vector<HWND>& WindowRegistry::childrenOf(HWND parent) const {
  static const std::vector<HWND> none;
  auto found = m_zOrder.find(parent);
  return found == m_zOrder.end() ? none : found->second;
}

// With the order A, B, C, placing A after C gives B, C, A. An anchor outside the list returns
// before anything is changed.
void WindowRegistry::placeAfter(HWND handle, HWND after) {
  auto window = m_windows.find(handle);
  if (window == m_windows.end() || after == handle) return;
  std::vector<HWND>& list = m_zOrder[window->second.isChild() ? window->second.parent : nullptr];
  auto anchor = std::find(list.begin(), list.end(), after);
  if (after && after != HWND_BOTTOM && anchor == list.end()) return;  // not a sibling
  // Erasing invalidates the anchor iterator, which is why the insertion below searches for it
  // again.
  list.erase(std::remove(list.begin(), list.end(), handle), list.end());
  if (!after)
    list.insert(list.begin(), handle);
  else if (after == HWND_BOTTOM)
    list.push_back(handle);
  else
    list.insert(std::find(list.begin(), list.end(), after) + 1, handle);
}

void WindowRegistry::reparent(HWND handle, HWND newParent) {
  auto window = m_windows.find(handle);
  if (window == m_windows.end()) return;
  Window& moved = window->second;
  // The old list must be picked before parent and style change, as isChild() decides its key. The
  // reference survives the later insertion because map nodes do not move.
  std::vector<HWND>& oldList = m_zOrder[moved.isChild() ? moved.parent : nullptr];
  oldList.erase(std::remove(oldList.begin(), oldList.end(), handle), oldList.end());
  moved.parent = newParent;
  if (newParent)
    moved.style = (moved.style | WS_CHILD) & ~WS_POPUP;
  else
    moved.style &= ~WS_CHILD;
  m_zOrder[newParent].push_back(handle);
}

void WindowRegistry::clear() {
  // The handle and atom counters and the destroy observer are left as they are, so handles from
  // before the reset do not come back to life.
  m_windows.clear();
  m_zOrder.clear();
  m_classes.clear();
  registerBuiltIns();
}

void WindowRegistry::registerBuiltIns() {
  WNDCLASSW combo{};
  combo.lpfnWndProc = ComboBoxProcedure;
  combo.lpszClassName = WC_COMBOBOXW;
  registerClass(combo);
  for (const BuiltInClass& builtIn : BuiltInControlClasses()) {
    WNDCLASSW control{};
    control.lpfnWndProc = builtIn.procedure;
    control.lpszClassName = builtIn.name;
    registerClass(control);
  }
}

HWND WindowRegistry::nextHandle() {
  m_lastHandle = m_lastHandle ? m_lastHandle + kHandleStep : kFirstHandle;
  return reinterpret_cast<HWND>(m_lastHandle);
}

// The next free atom after the last one given, cycling through the class-atom range; 0 when all are
// taken.
ATOM WindowRegistry::nextAtom() {
  constexpr int kCount = 0x10000 - kFirstAtom;
  for (int tried = 0; tried < kCount; ++tried) {
    // The first call turns 0 into 0xC000; after 0xFFFF the search wraps to 0xC000 again. An
    // unregistered class's atom therefore comes round only after the rest of the range.
    m_lastAtom = (m_lastAtom < kFirstAtom || m_lastAtom == 0xFFFF) ? kFirstAtom : ATOM(m_lastAtom + 1);
    const ATOM candidate = m_lastAtom;
    auto taken = [candidate](const WindowClass& c) { return c.atom == candidate; };
    if (std::none_of(m_classes.begin(), m_classes.end(), taken)) return candidate;
  }
  return 0;
}

std::vector<HWND> WindowRegistry::ownedBy(HWND handle) const {
  std::vector<HWND> owned;
  for (const auto& [h, window] : m_windows)
    if (window.parent == handle && !window.destroying) owned.push_back(h);
  return owned;
}

bool WindowRegistry::classInUse(ATOM atom) const {
  return std::any_of(m_windows.begin(), m_windows.end(), [atom](const auto& w) { return w.second.classAtom == atom; });
}

}  // namespace kvs::standin
