// Image lists as counted tokens, with the opt-in end check of lists left behind.
#include <Windows/ImageList.h>

#include "exchange/ImageListIcons.h"

#include <Windows/Testing/ExchangeTesting.h>
#include <Windows/Testing/Testing.h>

#include <cstdint>
#include <map>
#include <string>

namespace {

struct ListData {
  int images = 0;
  int cx = 0, cy = 0;
};

struct IconData {
  int cx = 0, cy = 0;
  int handedOut = 0;
};

struct ImageListState {
  std::map<HIMAGELIST, ListData> lists;
  std::map<std::pair<HIMAGELIST, int>, HICON> icons;
  std::map<HICON, IconData> iconData;
  std::uintptr_t lastList = 0x7E000000;
  std::uintptr_t lastIcon = 0x7E800000;
  bool checkRequested = false;
  bool checkRegistered = false;
};

ImageListState& State() {
  static auto* state = [] {
    auto* made = new ImageListState();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.imagelists", [made] {
      made->lists.clear();
      made->checkRequested = false;
    });
    return made;
  }();
  return *state;
}

ListData* Find(HIMAGELIST list) {
  auto found = State().lists.find(list);
  return found == State().lists.end() ? nullptr : &found->second;
}

}  // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  ImageListState& state = State();
  state.lastList += 0x10;
  const auto list = reinterpret_cast<HIMAGELIST>(state.lastList);
  ListData data;
  data.cx = cx;
  data.cy = cy;
  state.lists[list] = data;
  return list;
}

BOOL ImageList_Destroy(HIMAGELIST list) { return State().lists.erase(list) ? TRUE : FALSE; }

int ImageList_AddMasked(HIMAGELIST list, HBITMAP bitmap, COLORREF) {
  ListData* data = Find(list);
  if (!data || !bitmap) return -1;
  return data->images++;
}

int ImageList_GetImageCount(HIMAGELIST list) {
  const ListData* data = Find(list);
  return data ? data->images : -1;
}

HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  const ListData* data = Find(list);
  if (!data || index < 0 || index >= data->images) return nullptr;
  ImageListState& state = State();
  HICON& icon = state.icons[{list, index}];
  if (!icon) {
    state.lastIcon += 0x10;
    icon = reinterpret_cast<HICON>(state.lastIcon);
  }
  IconData& made = state.iconData[icon];
  made.cx = data->cx;
  made.cy = data->cy;
  ++made.handedOut;
  return icon;
}

BOOL DestroyIcon(HICON icon) {
  auto found = State().iconData.find(icon);
  if (found == State().iconData.end() || found->second.handedOut <= 0) return FALSE;
  --found->second.handedOut;
  return TRUE;
}

namespace kvs::standin {

bool ImageListIconSize(HICON icon, int& cx, int& cy) {
  auto found = State().iconData.find(icon);
  if (found == State().iconData.end()) return false;
  cx = found->second.cx;
  cy = found->second.cy;
  return true;
}

}  // namespace kvs::standin

namespace kvs::testing {

int liveImageLists() { return static_cast<int>(State().lists.size()); }

int liveIcons() {
  int count = 0;
  for (const auto& [icon, data] : State().iconData) count += data.handedOut;
  return count;
}

void checkImageListsAtEnd() {
  ImageListState& state = State();
  state.checkRequested = true;
  if (state.checkRegistered) return;
  state.checkRegistered = true;
  registerEndCheck("win.imagelists", [&state]() -> std::vector<std::string> {
    if (!state.checkRequested || state.lists.empty()) return {};
    return {std::to_string(state.lists.size()) + " image list(s) not destroyed"};
  });
}

}  // namespace kvs::testing
