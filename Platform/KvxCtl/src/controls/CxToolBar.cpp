// The control library's headless tool bar.
#include <KvxCtl/CxToolBar.h>

#include <Windows/Testing/Journal.h>
#include <Windows/WindowPos.h>

#include <algorithm>
#include <string>

namespace {

// Keeps a tool bar as a child window plus an ordered list of entries, in which id 0 marks a
// separator. Entries can be added before the window exists, but sizing and clicking need a
// successful Create first. Button changes are journaled only once their arguments are accepted, so
// a refused one leaves no entry. A click travels to the parent window as WM_COMMAND.
constexpr const char* kChannel = "kvxctl.toolbar";

bool KnownImage(UINT image) {
  return image == KVX_IMAGE_SET_SCALE || image == KVX_IMAGE_GET_SCALE ||
         (image >= KVX_IMAGE_VIEWPORT_DIMENSIONS && image <= KVX_IMAGE_VIEWPORT_CUT);
}

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

}  // namespace

CxToolBar::~CxToolBar() {
  if (GetSafeHwnd()) DestroyWindow();
}

// Refuses a second window and a parent without one. The journal entry precedes CreateEx, so it
// records the attempt, not its success.
BOOL CxToolBar::Create(CWnd* parent, const RECT& rect, UINT id, bool) {
  if (GetSafeHwnd() || !parent || !parent->GetSafeHwnd()) return FALSE;
  kvs::testing::record(kChannel, "Create", std::to_string(id) + " " + Rect(rect));
  return CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

BOOL CxToolBar::AddButton(UINT id, UINT image) {
  // Id 0 is kept for separators, and a repeated id is refused so that a search by id has one
  // possible match.
  if (id == 0 || !KnownImage(image) || Find(id)) return FALSE;
  kvs::testing::record(kChannel, "AddButton", std::to_string(id) + " " + std::to_string(image));
  m_buttons.push_back({id, image, true});
  return TRUE;
}

void CxToolBar::AddSeparator() {
  kvs::testing::record(kChannel, "AddSeparator", "");
  m_buttons.push_back({});
}

void CxToolBar::UpdatePosition(UINT flags) {
  kvs::testing::record(kChannel, "UpdatePosition", std::to_string(flags));
  if (!GetSafeHwnd()) return;
  int width = 0;
  // Two buttons and one separator give 2 * kCxToolButtonWidth + kCxToolSeparatorWidth.
  for (const Button& button : m_buttons) width += button.id ? kCxToolButtonWidth : kCxToolSeparatorWidth;
  RECT rect{};
  GetWindowRect(&rect);
  // MoveWindow takes a child's place in the parent's client coordinates. With the parent's client
  // origin at screen (100, 50), a bar at screen (110, 60) becomes (10, 10); unconverted, it would
  // jump.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
  MoveWindow(rect.left, rect.top, width, kCxToolButtonHeight);
}

BOOL CxToolBar::EnableButton(UINT id, BOOL enable) {
  // Find returns a pointer to const, so the writers search for themselves; the b.id test keeps id
  // 0 from matching a separator.
  auto found = std::find_if(m_buttons.begin(), m_buttons.end(), [id](const Button& b) { return b.id && b.id == id; });
  if (found == m_buttons.end()) return FALSE;
  kvs::testing::record(kChannel, "EnableButton", std::to_string(id) + (enable ? " 1" : " 0"));
  found->enabled = enable != FALSE;
  return TRUE;
}

BOOL CxToolBar::IsButtonEnabled(UINT id) const {
  const Button* button = Find(id);
  return button && button->enabled;
}

std::vector<UINT> CxToolBar::Buttons() const {
  std::vector<UINT> ids;
  for (const Button& button : m_buttons) ids.push_back(button.id);
  return ids;
}

UINT CxToolBar::ButtonImage(UINT id) const {
  const Button* button = Find(id);
  return button ? button->image : 0;
}

BOOL CxToolBar::SetButtonImage(UINT id, UINT image) {
  auto found = std::find_if(m_buttons.begin(), m_buttons.end(), [id](const Button& b) { return b.id && b.id == id; });
  if (found == m_buttons.end() || !KnownImage(image)) return FALSE;
  kvs::testing::record(kChannel, "SetButtonImage", std::to_string(id) + " " + std::to_string(image));
  found->image = image;
  return TRUE;
}

BOOL CxToolBar::ClickButton(UINT id) {
  const Button* button = Find(id);
  if (!button || !button->enabled || !GetSafeHwnd()) return FALSE;
  HWND parent = ::GetParent(m_hWnd);
  // SendMessageW returns only after the parent has handled the command, so a test can check the
  // effect at once.
  if (parent) ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
  return TRUE;
}

// The pointer leads into m_buttons and is valid only until the next entry is added.
const CxToolBar::Button* CxToolBar::Find(UINT id) const {
  if (id == 0) return nullptr;
  auto found = std::find_if(m_buttons.begin(), m_buttons.end(), [id](const Button& b) { return b.id == id; });
  return found == m_buttons.end() ? nullptr : &*found;
}
