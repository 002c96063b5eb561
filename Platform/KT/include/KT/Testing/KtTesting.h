// Test control of KT: allocator accounting and seeded settings.
#pragma once

#include <KT/KT.h>
#include <KT/KtObject.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::testing::kt {

struct LiveBlock {
  std::string file;  // base name of the asking source file
  std::int32_t line;
  std::uint8_t kind;
  std::uint64_t size;
};

// The live blocks of one allocation site.
struct SiteCount {
  std::string file;  // base name of the asking source file
  std::int32_t line;
  std::uint8_t kind;
  std::uint64_t blocks;
  std::uint64_t bytes;
};

// Blocks allocated and not yet freed, in allocation order.
KT_API std::vector<LiveBlock> liveBlocks();
// Live blocks and bytes per allocation site, sorted by file, line and kind; sites with none are left out.
KT_API std::vector<SiteCount> liveSites();
// Opt-in end-of-test check: fail the test when it leaves KT blocks allocated.
KT_API void checkLiveBlocksAtEnd();

// forgetInterface(object, iid) (declared with IKvObject in KT/KtObject.h) takes every entry of the id
// out of the object's interface table, as for an object whose table never held it: a query then
// reaches what an interface's own chain answers after the table.

// Seeds one setting for the current test (cleared by the KT reset).
KT_API void seedSetting(const std::u16string& section, const std::u16string& key, const std::u16string& value);

// The answer of the command-record query (ordinal 543) for the current test: true (the default) makes
// it answer 1 (the registry copies the record), false 0 (the caller's record is kept).
KT_API void setCopyCommandRecord(bool copy);
// The minimum page size the dialog localiser reports for a dialog id, in pixels, for the current test.
KT_API void setDialogMinSize(UINT dialogId, LONG width, LONG height);

// The answer of the hardware text (ordinal 634) for the current test: S_OK with text (by default
// "Operating system: Test OS 1.0 (x86_64)\r\nProcessor: Test CPU\r\n"), or result (a negative
// HRESULT) with the text emptied.
KT_API void setHardwareText(const std::u16string& text);
KT_API void failHardwareText(HRESULT result = E_FAIL);

}  // namespace kvs::testing::kt
