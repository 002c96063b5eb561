// The posted-message queue: one process-wide list, drained by PeekMessageW and PumpMessages.
#include <Windows/WindowPos.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "user/UserInternal.h"
#include "user/WindowRegistry.h"

#include <cstdio>
#include <deque>

namespace {

std::deque<MSG>& Queue() {
  static auto* queue = [] {
    auto* made = new std::deque<MSG>();  // never destroyed: windows may post at exit
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.queue", [made] { made->clear(); });
    return made;
  }();
  return *queue;
}

bool IsSelfOrDescendant(HWND window, HWND ancestor) {
  for (HWND walk = window; walk; walk = GetParent(walk))
    if (walk == ancestor) return true;
  return false;
}

}  // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return FALSE;
  if (kvs::testing::active()) {
    char text[64];
    std::snprintf(text, sizeof text, " 0x%04X %llu %lld", message, static_cast<unsigned long long>(wParam),
                  static_cast<long long>(lParam));
    kvs::testing::record("win.msg", "PostMessage", kvs::standin::WindowLabel(window) + text);
  }
  Queue().push_back(MSG{window, message, wParam, lParam, 0, POINT{0, 0}});
  return TRUE;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove) {
  auto& queue = Queue();
  for (auto it = queue.begin(); it != queue.end();) {
    if ((window && !IsSelfOrDescendant(it->hwnd, window)) || ((first || last) && (it->message < first || it->message > last))) {
      ++it;
      continue;
    }
    const MSG found = *it;
    if (!(remove & PM_REMOVE)) {
      if (message) *message = found;
      return TRUE;
    }
    queue.erase(it);
    // A key message passes the keyboard hooks as it is retrieved; a swallowed one is dropped. The
    // hooks may post, so the search starts again.
    if ((found.message == WM_KEYDOWN || found.message == WM_KEYUP) && kvs::standin::RetrieveKeyMessage(found)) {
      it = queue.begin();
      continue;
    }
    if (message) *message = found;
    return TRUE;
  }
  return FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
  if (!message || !IsWindow(message->hwnd)) return 0;
  return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

namespace kvs::standin {

int PumpMessages() {
  int count = 0;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    DispatchMessageW(&message);
    ++count;
  }
  return count;
}

}  // namespace kvs::standin
