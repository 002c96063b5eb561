// Cursors and icons: fixed system cursors, icon tokens per module and id, and DrawIcon into the GDI
// journal.
#include <Windows/WindowPos.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "gdi/GdiTable.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace {

// Answers the cursor and icon calls from state kept for the process, with no real resources behind
// it. LoadIconW fills two maps together: one finds the token for a module and id, the other turns
// a token back into its id. DrawIcon depends on the second, so it accepts just the tokens
// LoadIconW handed out, and it writes a journal line instead of pixels. The cursor setters change
// what the getters read, and the reset clears those values but leaves the icon maps alone.
struct IconState {
  std::map<std::pair<HINSTANCE, UINT_PTR>, HICON> byKey;
  std::map<HICON, UINT_PTR> ids;
  std::uintptr_t last = 0;
  HCURSOR cursor = nullptr;
  POINT point{0, 0};
};

// Icon tokens stay for the process (a module keeps its icons); the reset puts the cursor back.
IconState& State() {
  static auto* state = [] {
    auto* made = new IconState();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.cursor", [made] {
      made->cursor = nullptr;
      made->point = POINT{0, 0};
    });
    return made;
  }();
  return *state;
}

const HCURSOR kArrow = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x7F010000));
const HCURSOR kWait = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x7F010010));
const HCURSOR kSizeAll = reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x7F010020));

std::string CursorName(HCURSOR cursor) {
  if (!cursor) return "none";
  if (cursor == kArrow) return "IDC_ARROW";
  if (cursor == kWait) return "IDC_WAIT";
  if (cursor == kSizeAll) return "IDC_SIZEALL";
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(cursor)));
  return text;
}

// An integer id travels inside the pointer itself, as MAKEINTRESOURCE packs it, so such a name
// must not be read as a string.
bool IsIntegerId(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

}  // namespace

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  if (name == IDC_ARROW) return kArrow;
  if (name == IDC_WAIT) return kWait;
  if (name == IDC_SIZEALL) return kSizeAll;
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  IconState& state = State();
  const HCURSOR previous = state.cursor;
  state.cursor = cursor;
  kvs::testing::record("win.msg", "SetCursor", CursorName(cursor));
  return previous;
}

HCURSOR GetCursor() { return State().cursor; }

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = State().point;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  State().point = POINT{x, y};
  return TRUE;
}

HICON LoadIconW(HINSTANCE module, LPCWSTR name) {
  if (!name || !IsIntegerId(name)) return nullptr;
  IconState& state = State();
  const auto id = reinterpret_cast<UINT_PTR>(name);
  // A new key gets a null entry here, and the reference lets the token below land in the map.
  // Asking again for the same module and id returns the same token.
  HICON& icon = state.byKey[{module, id}];
  if (!icon) {
    // The first token is 0x7F100000, the second 0x7F100010. The reset does not touch the counter,
    // so tokens stay distinct across tests.
    state.last = state.last ? state.last + 0x10 : 0x7F100000;
    icon = reinterpret_cast<HICON>(state.last);
    state.ids[icon] = id;
  }
  return icon;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  kvs::standin::DcState* dcState = kvs::standin::StateOf(dc, "DrawIcon");
  if (!dcState) return FALSE;
  auto found = State().ids.find(icon);
  if (found == State().ids.end()) return FALSE;
  // Only the journal line depends on a running test; the result is TRUE either way.
  if (kvs::testing::active())
    kvs::testing::record("win.gdi", "DrawIcon",
                         std::to_string(x) + "," + std::to_string(y) + " icon " + std::to_string(found->second) +
                             " | " + kvs::standin::GdiTable::instance().describeState(*dcState));
  return TRUE;
}
