// The outside module kvres: the library the platform context names by its module path, which the gate
// loads at its late start and frees at its stop. Its content is the platform's; here it is loaded and
// freed (attach journaled in tests) and carries the bitmaps of the platform's commands, registered as
// the module's bitmap resources while it is loaded.
//
// Bitmaps: "KVS_CMD_LINE" (20 by 20: silver (192, 192, 192) where x + y is even, otherwise the colour
// 0xFF000000 | (x << 16) | (y << 8) | 0x40) and "KVS_CMD_TINY" (8 by 8, all red).
#include <Modules/ModuleExports.h>

#include <Windows/BitmapResources.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvres");

constexpr DWORD kSilver = 0xFFC0C0C0;

constexpr std::array<DWORD, 400> LinePixels() {
  std::array<DWORD, 400> pixels{};
  for (DWORD y = 0; y < 20; ++y)
    for (DWORD x = 0; x < 20; ++x)
      pixels[y * 20 + x] = (x + y) % 2 == 0 ? kSilver : 0xFF000000u | (x << 16) | (y << 8) | 0x40u;
  return pixels;
}
constexpr std::array<DWORD, 400> kLine = LinePixels();
constexpr std::array<DWORD, 64> TinyPixels() {
  std::array<DWORD, 64> pixels{};
  for (DWORD& pixel : pixels) pixel = 0xFFFF0000;
  return pixels;
}
constexpr std::array<DWORD, 64> kTiny = TinyPixels();

const BitmapResource kBitmaps[] = {
    {u"KVS_CMD_LINE", 20, 20, kLine.data()},
    {u"KVS_CMD_TINY", 8, 8, kTiny.data()},
};

// The module's handle: its load address.
HINSTANCE OwnHandle() {
  Dl_info info{};
  return dladdr(reinterpret_cast<const void*>(&OwnHandle), &info) ? static_cast<HINSTANCE>(info.dli_fbase) : nullptr;
}

// Registers the bitmaps while the module is loaded.
struct BitmapRegistration {
  BitmapRegistration() { kvs::standin::RegisterBitmapResources(OwnHandle(), kBitmaps, std::size(kBitmaps)); }
  ~BitmapRegistration() { kvs::standin::UnregisterBitmapResources(OwnHandle()); }
};
const BitmapRegistration s_bitmaps;

}  // namespace

// The module's version (1), so the module has one export to look for.
KVS_MODULE_EXPORT int KvResVersion() {
  return 1;
}
