// Global memory blocks with lock counts, registered clipboard formats, and the opt-in end check of
// blocks left behind.
#include <Windows/GlobalMemory.h>

#include <Windows/Strings.h>
#include <Windows/Testing/ExchangeTesting.h>
#include <Windows/Testing/Testing.h>

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

struct Block {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size = 0;
  int locks = 0;
};

struct GlobalState {
  std::map<HGLOBAL, Block> blocks;
  std::vector<std::u16string> formats;  // index i is format 0xC000 + i
  bool checkRequested = false;
  bool checkRegistered = false;
};

// Blocks die with the reset; format ids stay for the process, as a module may keep one.
GlobalState& State() {
  static auto* state = [] {
    auto* made = new GlobalState();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.global", [made] {
      made->blocks.clear();
      made->checkRequested = false;
    });
    return made;
  }();
  return *state;
}

Block* Find(HGLOBAL handle) {
  auto found = State().blocks.find(handle);
  return found == State().blocks.end() ? nullptr : &found->second;
}

constexpr UINT kFirstFormat = 0xC000;

}  // namespace

HGLOBAL GlobalAlloc(UINT, std::size_t size) {
  Block block;
  block.bytes.reset(new (std::nothrow) unsigned char[size ? size : 1]());
  if (!block.bytes) return nullptr;
  block.size = size;
  // The buffer's address is unique while it lives, and the handle is what the block is found by.
  const HGLOBAL handle = block.bytes.get();
  State().blocks.emplace(handle, std::move(block));
  return handle;
}

void* GlobalLock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL handle) {
  Block* block = Find(handle);
  if (!block || block->locks == 0) return FALSE;
  return --block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) { return State().blocks.erase(handle) ? nullptr : handle; }

std::size_t GlobalSize(HGLOBAL handle) {
  const Block* block = Find(handle);
  return block ? block->size : 0;
}

UINT RegisterClipboardFormatW(LPCWSTR name) {
  if (!name || !*name) return 0;
  std::vector<std::u16string>& formats = State().formats;
  for (std::size_t i = 0; i < formats.size(); ++i)
    if (lstrcmpiW(formats[i].c_str(), name) == 0) return kFirstFormat + static_cast<UINT>(i);
  formats.emplace_back(name);
  return kFirstFormat + static_cast<UINT>(formats.size() - 1);
}

namespace kvs::testing {

int liveGlobalBlocks() { return static_cast<int>(State().blocks.size()); }

void checkGlobalBlocksAtEnd() {
  GlobalState& state = State();
  state.checkRequested = true;
  if (state.checkRegistered) return;
  state.checkRegistered = true;
  registerEndCheck("win.global", [&state]() -> std::vector<std::string> {
    if (!state.checkRequested || state.blocks.empty()) return {};
    return {std::to_string(state.blocks.size()) + " global block(s) not freed"};
  });
}

}  // namespace kvs::testing
