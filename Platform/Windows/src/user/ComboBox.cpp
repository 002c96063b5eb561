// The built-in combo box: items with text and data, sorted insertion, font, and owner-draw requests.
#include "user/ComboBox.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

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
    case CB_RESETCONTENT: state.items.clear(); return CB_OKAY;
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
