// TestDocumentParams' options window: a child window that journals what it is sent.
#include <KvxCtl/Testing/Samples.h>

#include <Windows/Testing/Journal.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <map>
#include <string>

namespace {

// Opens a child window for a parameter object and journals messages sent to it, so a test can see
// what the host does with it. Owners links each open window to its object: CreateOptionsWindow
// adds the entry and WM_DESTROY removes it, whoever destroyed the window. The object itself keeps
// just a handle, which may be stale, so the methods look it up in Owners before using the window.
constexpr UINT kApplyOptions = 0x808;
constexpr UINT kOptionsChanged = 0x809;
constexpr WCHAR kOptionsClass[] = u"KvxTestOptionsWindow";

void Note(const char* kind, std::string text = {}) { kvs::testing::record("kvxctl.options", kind, std::move(text)); }

// The parameter object of each open options window, so that a window destroyed with its parent is
// forgotten by its object.
std::map<HWND, kvs::testing::TestDocumentParams*>& Owners() {
  static auto* owners = new std::map<HWND, kvs::testing::TestDocumentParams*>();
  return *owners;
}

LRESULT OptionsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // The low word is the width and the high word the height: lParam 0x00140064 is journaled as
      // "100 20".
      Note("WM_SIZE", std::to_string(LOWORD(lParam)) + " " + std::to_string(HIWORD(lParam)));
      return 0;
    case WM_COMMAND:
      Note("WM_COMMAND", std::to_string(LOWORD(wParam)));
      return 0;
    case WM_HELP: {
      const auto* record = reinterpret_cast<const HELPINFO*>(lParam);
      Note("WM_HELP", record ? std::to_string(record->cbSize) : std::string("null"));
      return TRUE;
    }
    case kApplyOptions:
      Note("Apply");
      return 0;
    case WM_DESTROY:
      // Leaves by break, so the default procedure still gets the message.
      Owners().erase(window);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Registered on each use: the test reset forgets window classes. A class registered already is kept.
void RegisterOptionsClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &OptionsWindowProc;
  windowClass.lpszClassName = kOptionsClass;
  RegisterClassW(&windowClass);
}

}  // namespace

namespace kvs::testing {

HRESULT TestDocumentParams::CreateOptionsWindow(HWND parent, HWND* window) {
  if (window) *window = nullptr;
  // A handle whose window went down with its parent is no longer in the map, so a new window may
  // be opened.
  const bool open = m_optionsWindow && Owners().count(m_optionsWindow);
  if (!window || !parent || m_optionsRefused || open) return E_FAIL;
  RegisterOptionsClass();
  m_optionsWindow = CreateWindowExW(0, kOptionsClass, u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  if (!m_optionsWindow) return E_FAIL;
  Owners()[m_optionsWindow] = this;
  *window = m_optionsWindow;
  return S_OK;
}

HRESULT TestDocumentParams::CloseOptionsWindow() {
  Note("Close");
  if (!m_optionsWindow) return S_FALSE;
  const HWND window = m_optionsWindow;
  // Cleared before the window is destroyed, so the object already counts as closed while
  // WM_DESTROY runs. A second close then gives S_FALSE.
  m_optionsWindow = nullptr;
  if (Owners().count(window)) DestroyWindow(window);
  return S_OK;
}

LRESULT TestDocumentParams::notifyOptionsChanged() {
  if (!m_optionsWindow || !Owners().count(m_optionsWindow)) return 0;
  // SendMessageW waits for the parent, and its answer is passed on; 0 also stands for no open
  // window.
  return SendMessageW(GetParent(m_optionsWindow), kOptionsChanged, 0, reinterpret_cast<LPARAM>(m_optionsWindow));
}

TestDocumentParams::~TestDocumentParams() {
  // WM_DESTROY takes the entry out of the map, which would otherwise keep a pointer to a dead
  // object.
  if (m_optionsWindow && Owners().count(m_optionsWindow)) DestroyWindow(m_optionsWindow);
}

}  // namespace kvs::testing
