// OLE drag and drop: data source, drop source, drop targets and the scripted drag.
#include <MFC/AfxOle.h>

#include <MFC/Testing/DragTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/WindowPos.h>

#include "ole/DropTargets.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kvs::standin::mfc {

// Registration, revocation and the scripted drag share this one list: Register adds a target,
// DoDragDrop searches the list for the window under the cursor and looks again before a leave or a
// drop, and Revoke takes the target out. The pointers are not owned; a target's destructor revokes
// it at the latest. The vector itself is never destroyed, so a target that dies while the process
// ends can still revoke itself.
std::vector<COleDropTarget*>& DropTargets() {
  static auto* targets = [] {
    auto* made = new std::vector<COleDropTarget*>();
    // Targets outlive no test: the check names those left, the reset forgets them.
    kvs::testing::registerEndCheck("mfc.droptargets", [made]() -> std::vector<std::string> {
      std::vector<std::string> failures;
      for (COleDropTarget* target : *made)
        failures.push_back("drop target left registered with " + WindowLabel(target->GetRegisteredWindow()));
      return failures;
    });
    // Only the list is emptied. The targets keep their window handle, and a later Revoke finds
    // nothing to erase.
    kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, "mfc.droptargets", [made] { made->clear(); });
    return made;
  }();
  return *targets;
}

// Collects first and revokes afterwards, because Revoke erases from the very list the first loop
// walks.
void RevokeDropTargetsOf(HWND window) {
  std::vector<COleDropTarget*> found;
  for (COleDropTarget* target : DropTargets())
    if (target->GetRegisteredWindow() == window) found.push_back(target);
  for (COleDropTarget* target : found) target->Revoke();
}

}  // namespace kvs::standin::mfc

namespace {

using kvs::standin::WindowLabel;
using kvs::standin::mfc::DropTargets;

std::string Number(DWORD value) { return std::to_string(value); }

// The right and bottom edges lie outside: with left 10 and right 20, x = 10 hits and x = 20
// misses, so windows sharing an edge do not both claim a point.
bool Contains(HWND window, POINT point) {
  RECT rect{};
  return ::IsWindowVisible(window) && ::GetWindowRect(window, &rect) && point.x >= rect.left && point.x < rect.right &&
         point.y >= rect.top && point.y < rect.bottom;
}

// The target under a screen point: the innermost visible registered window holding it.
COleDropTarget* TargetAt(POINT point) {
  COleDropTarget* best = nullptr;
  for (COleDropTarget* target : DropTargets()) {
    const HWND window = target->GetRegisteredWindow();
    if (!Contains(window, point)) continue;
    // A candidate replaces the best unless it is an ancestor of it. Parent then child gives the
    // child, and child then parent keeps the child, so registration order does not matter for a
    // nested pair.
    if (!best || !::IsChild(window, best->GetRegisteredWindow())) best = target;
  }
  return best;
}

// The point is a copy, so the caller's cursor stays in screen coordinates for the next step.
CPoint ClientPoint(HWND window, POINT point) {
  ::ScreenToClient(window, &point);
  return CPoint(point.x, point.y);
}

}  // namespace

// ---- Data object ----

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format) const { return GetGlobalData(format) ? TRUE : FALSE; }

// Answers the source's own block, not a copy. The source still frees it, so the caller must not.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format) const {
  if (!m_source) return nullptr;
  for (const auto& entry : m_source->m_entries)
    if (entry.format == format) return entry.block;
  return nullptr;
}

// ---- Drop source ----

COleDropSource::~COleDropSource() = default;

// Escape is tested first, so it cancels even when the button is up as well.
SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState) {
  if (escapePressed) return DRAGDROP_S_CANCEL;
  if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
  return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// ---- Data source ----

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block) {
  for (auto& entry : m_entries)
    if (entry.format == format) {
      // The source owns its blocks, so a replaced one is freed here; caching the same block again
      // must not free it.
      if (entry.block != block) ::GlobalFree(entry.block);
      entry.block = block;
      return;
    }
  m_entries.push_back(Entry{format, block});
}

// The entries go with their blocks, so the destructor frees nothing twice after an explicit Empty.
void COleDataSource::Empty() {
  for (const auto& entry : m_entries) ::GlobalFree(entry.block);
  m_entries.clear();
}

// The count is copied before the delete because the member is gone afterwards. An object released
// to zero must have come from new.
DWORD COleDataSource::InternalRelease() {
  const DWORD left = --m_references;
  if (left == 0) delete this;
  return left;
}

// Plays the script's steps against the registered targets and journals each outcome. Outside a
// running test there is no script to play, and the answer is DROPEFFECT_NONE.
DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, const RECT*, COleDropSource* dropSource) {
  if (!kvs::testing::active()) return DROPEFFECT_NONE;
  std::string formats;
  for (const auto& entry : m_entries) {
    char text[16];
    std::snprintf(text, sizeof text, "%s0x%X", formats.empty() ? "" : ",", static_cast<unsigned>(entry.format));
    formats += text;
  }
  kvs::testing::record("mfc.drag", "DoDragDrop", (formats.empty() ? "-" : formats) + " " + Number(allowed));
  const auto script = kvs::testing::script().take<kvs::testing::DragScript>();

  COleDropSource defaultSource;
  COleDropSource* source = dropSource ? dropSource : &defaultSource;
  COleDataObject data(this);
  COleDropTarget* current = nullptr;
  HWND currentWindow = nullptr;
  DROPEFFECT effect = DROPEFFECT_NONE;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);

  // A target that died during the drag is not called again.
  auto stillRegistered = [&] {
    const auto& targets = DropTargets();
    return current && std::find(targets.begin(), targets.end(), current) != targets.end() &&
           current->GetRegisteredWindow() == currentWindow;
  };
  auto leave = [&] {
    if (stillRegistered()) {
      kvs::testing::record("mfc.drag", "leave", WindowLabel(currentWindow));
      current->OnDragLeave(CWnd::FromHandle(currentWindow));
    }
    current = nullptr;
    currentWindow = nullptr;
  };

  for (const auto& step : script.steps) {
    using Kind = kvs::testing::DragStep::Kind;
    if (step.kind == Kind::Move) {
      // During a move only a cancel ends the drag; any other answer, even a drop, lets the move
      // proceed.
      if (source->QueryContinueDrag(FALSE, MK_LBUTTON) == DRAGDROP_S_CANCEL) {
        leave();
        kvs::testing::record("mfc.drag", "cancel", {});
        return DROPEFFECT_NONE;
      }
      cursor = step.point;
      ::SetCursorPos(cursor.x, cursor.y);
      COleDropTarget* target = TargetAt(cursor);
      // A target that now has another window counts as new: leave skips the stale call, and the
      // target is entered again.
      if (target != current || (target && !stillRegistered())) {
        leave();
        if (target) {
          current = target;
          currentWindow = target->GetRegisteredWindow();
          // The mask keeps a target from choosing what the source forbids: copy and move (3) with
          // only copy (1) allowed gives 1, and move (2) alone gives 0.
          effect = current->OnDragEnter(CWnd::FromHandle(currentWindow), &data, MK_LBUTTON,
                                        ClientPoint(currentWindow, cursor)) & allowed;
          kvs::testing::record("mfc.drag", "enter", WindowLabel(currentWindow) + " " + Number(effect));
        }
      } else if (current) {
        effect = current->OnDragOver(CWnd::FromHandle(currentWindow), &data, MK_LBUTTON,
                                     ClientPoint(currentWindow, cursor)) & allowed;
        kvs::testing::record("mfc.drag", "over", WindowLabel(currentWindow) + " " + Number(effect));
      }
      if (!current) {
        // Without this, the effect of the last target would linger after the cursor has left it.
        effect = DROPEFFECT_NONE;
        kvs::testing::record("mfc.drag", "none", std::to_string(cursor.x) + "," + std::to_string(cursor.y));
      }
      source->GiveFeedback(effect);
      continue;
    }
    const bool escape = step.kind == Kind::Escape;
    // Escape comes with the button still held, any other step with it released, so the default
    // source answers cancel for the first and drop for the second.
    const SCODE answer = source->QueryContinueDrag(escape ? TRUE : FALSE, escape ? MK_LBUTTON : 0);
    if (answer == DRAGDROP_S_CANCEL) {
      leave();
      kvs::testing::record("mfc.drag", "cancel", {});
      return DROPEFFECT_NONE;
    }
    if (answer != DRAGDROP_S_DROP) continue;  // the source goes on
    // A target that refused the data gets OnDragLeave below instead of OnDrop.
    if (stillRegistered() && effect != DROPEFFECT_NONE) {
      const HWND window = currentWindow;
      const BOOL accepted = current->OnDrop(CWnd::FromHandle(window), &data, effect, ClientPoint(window, cursor));
      const DROPEFFECT result = accepted ? effect : DROPEFFECT_NONE;
      kvs::testing::record("mfc.drag", "drop", WindowLabel(window) + " " + Number(result));
      return result;
    }
    leave();
    kvs::testing::record("mfc.drag", "drop", "none 0");
    return DROPEFFECT_NONE;
  }
  kvs::testing::misuse("DoDragDrop: the DragScript ended without a drop or Escape");
}

// ---- Drop target ----

COleDropTarget::~COleDropTarget() { Revoke(); }

// Keeps the pairing one to one: a target with a window, or a window with a target, is refused, as
// is a null or dead window.
BOOL COleDropTarget::Register(CWnd* window) {
  if (m_hWnd || !window || !::IsWindow(window->GetSafeHwnd())) return FALSE;
  auto& targets = DropTargets();
  for (COleDropTarget* target : targets)
    if (target->m_hWnd == window->GetSafeHwnd()) return FALSE;
  m_hWnd = window->GetSafeHwnd();
  targets.push_back(this);
  return TRUE;
}

// Does nothing when unregistered, so the destructor may follow an earlier revocation.
void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  auto& targets = DropTargets();
  targets.erase(std::remove(targets.begin(), targets.end(), this), targets.end());
  m_hWnd = nullptr;
}

// The defaults refuse everything. With no effect chosen, DoDragDrop does not reach OnDrop.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
void COleDropTarget::OnDragLeave(CWnd*) {}

BOOL AfxOleInit() { return TRUE; }

namespace kvs::testing {

int registeredDropTargets() { return static_cast<int>(DropTargets().size()); }

}  // namespace kvs::testing
