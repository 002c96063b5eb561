// The built-in combo box: items with text and data, sorted insertion, font, and owner-draw requests.
#include "user/ComboBox.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "user/BuiltInControls.h"
#include "user/WindowRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kvs::standin {

namespace {

struct ComboItem {
  std::u16string text;
  ULONG_PTR data = 0;
};

struct ComboState {
  std::vector<ComboItem> items;
  HFONT font = nullptr;
  int selection = -1;
  bool dropped = false;
};

// Every combo box's state by handle; forgotten at WM_DESTROY and by the test reset.
std::map<HWND, ComboState>& States() {
  static auto* states = [] {
    auto* made = new std::map<HWND, ComboState>();  // never destroyed: windows may die at exit
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.combo", [made] { made->clear(); });
    return made;
  }();
  return *states;
}

bool KeepsStrings(DWORD style) {
  const bool ownerDrawn = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  return !ownerDrawn || (style & CBS_HASSTRINGS);
}

ComboItem MakeItem(DWORD style, LPARAM lParam) {
  ComboItem item;
  if (!KeepsStrings(style)) {
    item.data = static_cast<ULONG_PTR>(lParam);
    return item;
  }
  if (const auto* text = reinterpret_cast<LPCWSTR>(lParam)) item.text = text;
  return item;
}

// The place of a new item in a sorted box: after the last item that does not sort after it.
std::size_t SortedPlace(const std::vector<ComboItem>& items, const std::u16string& text) {
  std::size_t place = items.size();
  while (place > 0 && CompareNoCase(items[place - 1].text, text) > 0) --place;
  return place;
}

LRESULT Insert(ComboState& state, std::size_t place, ComboItem item) {
  if (place > state.items.size()) return CB_ERR;
  state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(place), std::move(item));
  if (state.selection >= 0 && static_cast<std::size_t>(state.selection) >= place) ++state.selection;
  return static_cast<LRESULT>(place);
}

LRESULT AddString(HWND window, ComboState& state, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  ComboItem item = MakeItem(style, lParam);
  const bool sorted = (style & CBS_SORT) && KeepsStrings(style);
  const std::size_t place = sorted ? SortedPlace(state.items, item.text) : state.items.size();
  return Insert(state, place, std::move(item));
}

LRESULT InsertString(HWND window, ComboState& state, WPARAM wParam, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const auto index = static_cast<LONG_PTR>(wParam);
  const std::size_t place = index < 0 ? state.items.size() : static_cast<std::size_t>(index);
  return Insert(state, place, MakeItem(style, lParam));
}

// The item at a WPARAM index, or null.
ComboItem* ItemAt(ComboState& state, WPARAM wParam) {
  return wParam < state.items.size() ? &state.items[wParam] : nullptr;
}

LRESULT GetText(ComboState& state, WPARAM wParam, LPARAM lParam) {
  const ComboItem* item = ItemAt(state, wParam);
  auto* buffer = reinterpret_cast<WCHAR*>(lParam);
  if (!item || !buffer) return CB_ERR;
  std::memcpy(buffer, item->text.c_str(), (item->text.size() + 1) * sizeof(WCHAR));
  return static_cast<LRESULT>(item->text.size());
}

// The first item after start (wrapping; a negative start is before the first) whose text equals the
// given one ignoring case (whole), or begins with it (prefix).
LRESULT Find(const ComboState& state, WPARAM start, LPARAM lParam, bool whole) {
  const auto* wanted = reinterpret_cast<LPCWSTR>(lParam);
  if (!wanted || state.items.empty()) return CB_ERR;
  const std::u16string text(wanted);
  const std::size_t count = state.items.size();
  const auto first = static_cast<LONG_PTR>(start);
  const std::size_t begin = first < 0 || static_cast<std::size_t>(first) >= count ? 0 : static_cast<std::size_t>(first) + 1;
  for (std::size_t step = 0; step < count; ++step) {
    const std::size_t index = (begin + step) % count;
    const std::u16string& item = state.items[index].text;
    const std::u16string compared = whole ? item : item.substr(0, text.size());
    if ((whole || item.size() >= text.size()) && CompareNoCase(compared, text) == 0) return static_cast<LRESULT>(index);
  }
  return CB_ERR;
}

// Selects an item (-1: none) and shows its text in the edit field.
LRESULT Select(HWND window, ComboState& state, WPARAM wParam) {
  const auto index = static_cast<LONG_PTR>(wParam);
  if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) {
    state.selection = -1;
    DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    return CB_ERR;
  }
  state.selection = static_cast<int>(index);
  DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.items[static_cast<std::size_t>(index)].text.c_str()));
  return index;
}

LRESULT ShowDropDown(HWND window, ComboState& state, bool show) {
  state.dropped = show;
  NotifyParent(window, show ? CBN_DROPDOWN : CBN_CLOSEUP);
  return TRUE;
}

LRESULT Unhandled(UINT message) {
  char text[48];
  std::snprintf(text, sizeof text, "ComboBox 0x%04X", message);
  kvs::testing::record("win.unhandled", "message", text);
  return 0;
}

LRESULT Handle(HWND window, ComboState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING: return AddString(window, state, lParam);
    case CB_INSERTSTRING: return InsertString(window, state, wParam, lParam);
    case CB_RESETCONTENT:
      state.items.clear();
      state.selection = -1;
      DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
      return CB_OKAY;
    case CB_GETCURSEL: return state.selection;
    case CB_SETCURSEL: return Select(window, state, wParam);
    case CB_FINDSTRING: return Find(state, wParam, lParam, false);
    case CB_FINDSTRINGEXACT: return Find(state, wParam, lParam, true);
    case CB_SELECTSTRING: {
      const LRESULT found = Find(state, wParam, lParam, false);
      return found == CB_ERR ? CB_ERR : Select(window, state, static_cast<WPARAM>(found));
    }
    case CB_SHOWDROPDOWN: return ShowDropDown(window, state, wParam != 0);
    case CB_GETDROPPEDSTATE: return state.dropped ? TRUE : FALSE;
    case CB_LIMITTEXT: return TRUE;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETREDRAW:
    case WM_SIZE:
      return DefWindowProcW(window, message, wParam, lParam);
    case CB_GETCOUNT: return static_cast<LRESULT>(state.items.size());
    case CB_GETLBTEXT: return GetText(state, wParam, lParam);
    case CB_GETLBTEXTLEN: {
      const ComboItem* item = ItemAt(state, wParam);
      return item ? static_cast<LRESULT>(item->text.size()) : CB_ERR;
    }
    case CB_GETITEMDATA: {
      const ComboItem* item = ItemAt(state, wParam);
      return item ? static_cast<LRESULT>(item->data) : CB_ERR;
    }
    case CB_SETITEMDATA: {
      ComboItem* item = ItemAt(state, wParam);
      if (!item) return CB_ERR;
      item->data = static_cast<ULONG_PTR>(lParam);
      return TRUE;
    }
    case WM_SETFONT: state.font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.font);
    default: return Unhandled(message);
  }
}

}  // namespace

LRESULT ComboBoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    States()[window] = ComboState{};
    return 0;
  }
  if (message == WM_DESTROY) {
    States().erase(window);
    return 0;
  }
  if (message == WM_NULL) return 0;
  auto found = States().find(window);
  if (found == States().end()) return 0;
  return Handle(window, found->second, message, wParam, lParam);
}

bool MakeComboDrawItem(HWND combo, UINT item, UINT state, const RECT& rect, HDC dc, DRAWITEMSTRUCT& drawItem) {
  auto found = States().find(combo);
  if (found == States().end()) return false;
  const std::vector<ComboItem>& items = found->second.items;
  drawItem.CtlType = ODT_COMBOBOX;
  drawItem.CtlID = static_cast<UINT>(GetDlgCtrlID(combo));
  drawItem.itemID = item;
  drawItem.itemAction = ODA_DRAWENTIRE;
  drawItem.itemState = state;
  drawItem.hwndItem = combo;
  drawItem.hDC = dc;
  drawItem.rcItem = rect;
  drawItem.itemData = item < items.size() ? items[item].data : 0;
  return true;
}

}  // namespace kvs::standin
