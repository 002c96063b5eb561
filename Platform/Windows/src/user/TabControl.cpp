// The built-in tab control: items with text and data, and the current selection.
#include "user/BuiltInControls.h"

#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kvs::standin {

namespace {

// Keeps the items and selection of each tab control in a map keyed by window handle and answers
// the TCM_ messages from it. TabControlProcedure adds the entry on WM_CREATE and erases it on
// WM_DESTROY; in between it looks the entry up and passes it to Handle. Messages for a window
// without an entry go to DefWindowProcW.
struct TabItem {
  std::u16string text;
  LPARAM data = 0;
};

// A selection of -1 means that no tab is selected; otherwise it is an index into items, so
// inserting and deleting have to adjust it.
struct TabState {
  std::vector<TabItem> items;
  int selection = -1;
};

// The map is made on first use and never freed, so it stays usable during exit; a test reset only
// empties it.
std::map<HWND, TabState>& States() {
  static auto* states = [] {
    auto* made = new std::map<HWND, TabState>();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.tabs", [made] { made->clear(); });
    return made;
  }();
  return *states;
}

// Copies only the fields named in the mask, so TCM_SETITEMW can change the text and keep the data,
// or the reverse.
void Store(TabItem& item, const TCITEMW& from) {
  if ((from.mask & TCIF_TEXT) && from.pszText) item.text = from.pszText;
  if (from.mask & TCIF_PARAM) item.data = from.lParam;
}

LRESULT GetItem(const TabState& state, WPARAM index, LPARAM lParam) {
  auto* item = reinterpret_cast<TCITEMW*>(lParam);
  if (!item || index >= state.items.size()) return FALSE;
  const TabItem& found = state.items[index];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    // cchTextMax counts the terminator: with room for 4, "Options" is cut to "Opt" plus the zero.
    const std::size_t count = std::min<std::size_t>(found.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, found.text.data(), count * sizeof(WCHAR));
    item->pszText[count] = u'\0';
  }
  if (item->mask & TCIF_PARAM) item->lParam = found.data;
  return TRUE;
}

LRESULT Handle(HWND window, TabState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item) return -1;
      // An index beyond the end appends the item.
      const std::size_t place = std::min<std::size_t>(wParam, state.items.size());
      TabItem made;
      Store(made, *item);
      state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(place), made);
      // The selection follows its tab: with 1 selected, inserting at 0 or 1 makes it 2, while
      // inserting at 2 leaves it. With nothing selected, tab 0 becomes selected.
      if (state.selection < 0) state.selection = 0;
      else if (static_cast<std::size_t>(state.selection) >= place && state.items.size() > 1) ++state.selection;
      return static_cast<LRESULT>(place);
    }
    case TCM_SETITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || wParam >= state.items.size()) return FALSE;
      Store(state.items[wParam], *item);
      return TRUE;
    }
    case TCM_GETITEMW: return GetItem(state, wParam, lParam);
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(state.items.size());
    case TCM_DELETEITEM: {
      if (wParam >= state.items.size()) return FALSE;
      state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
      // Deleting the selected tab leaves none selected. Deleting an earlier one moves the index
      // down, so 2 becomes 1 and still names the same tab.
      if (state.selection == static_cast<int>(wParam)) state.selection = -1;
      else if (state.selection > static_cast<int>(wParam)) --state.selection;
      return TRUE;
    }
    case TCM_DELETEALLITEMS: state.items.clear(); state.selection = -1; return TRUE;
    case TCM_GETCURSEL: return state.selection;
    case TCM_SETCURSEL: {
      const int previous = state.selection;
      // An index out of range keeps the current selection. The -1 returned then is also what a
      // valid call returns when nothing was selected before.
      if (wParam >= state.items.size()) return -1;
      state.selection = static_cast<int>(wParam);
      return previous;
    }
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT TabControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    States()[window] = TabState{};
    return 0;
  }
  if (message == WM_DESTROY) {
    States().erase(window);
    return 0;
  }
  auto found = States().find(window);
  if (found == States().end()) return DefWindowProcW(window, message, wParam, lParam);
  return Handle(window, found->second, message, wParam, lParam);
}

}  // namespace kvs::standin
