// Image lists, global memory blocks and registered clipboard formats.
#include <Windows/GlobalMemory.h>
#include <Windows/ImageList.h>

#include <Windows/Testing/ExchangeTesting.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;
using testing::IsEmpty;

// Exercises the Win32 calls for three kinds of exchange object and then reads the test layer's
// counters to see what is still alive. checkImageListsAtEnd and checkGlobalBlocksAtEnd opt a test
// in, after which runEndChecks returns a line for the kind left behind and nothing once it is
// released. The bitmap is an arbitrary non-null handle value: the lists only have to accept it,
// and no test reads pixels through it.
const HBITMAP kBitmap = reinterpret_cast<HBITMAP>(0x4000);

TEST(ImageListTest, AMaskedBitmapGivesImageZerosIconAndTheListIsDestroyed) {
  kvs::testing::checkImageListsAtEnd();
  const HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 0, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(kvs::testing::liveImageLists(), 1);
  EXPECT_EQ(ImageList_GetIcon(list, 0, ILD_NORMAL), nullptr);  // no image yet
  // The result is the index of the added image, so 0 is success here and -1 is the failure.
  EXPECT_EQ(ImageList_AddMasked(list, kBitmap, 0xFFFFFF), 0);
  EXPECT_EQ(ImageList_AddMasked(list, nullptr, 0xFFFFFF), -1);
  EXPECT_EQ(ImageList_GetImageCount(list), 1);
  const HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(icon, ImageList_GetIcon(list, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));
  // A destroyed handle is refused by later calls as well, not only by a second destroy.
  EXPECT_EQ(ImageList_AddMasked(list, kBitmap, 0), -1);
  EXPECT_EQ(kvs::testing::liveImageLists(), 0);
  EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 0, 1), nullptr);
}

// Every ImageList_GetIcon hands the icon out once more; DestroyIcon takes one back, and no more than given.
TEST(ImageListTest, IconHandOutsAreCountedUntilDestroyed) {
  const HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 0, 1);
  ASSERT_EQ(ImageList_AddMasked(list, kBitmap, 0), 0);
  // Compared with a baseline, so icons already handed out when the test starts do not matter.
  const int before = kvs::testing::liveIcons();
  const HICON first = ImageList_GetIcon(list, 0, ILD_NORMAL);
  const HICON second = ImageList_GetIcon(list, 0, ILD_NORMAL);
  EXPECT_EQ(kvs::testing::liveIcons(), before + 2);
  EXPECT_TRUE(DestroyIcon(first));
  EXPECT_TRUE(DestroyIcon(second));
  // Two hand-outs and two destroys balance, so a third destroy fails.
  EXPECT_FALSE(DestroyIcon(first)) << "nothing outstanding";
  EXPECT_FALSE(DestroyIcon(nullptr));
  EXPECT_EQ(kvs::testing::liveIcons(), before);
  EXPECT_TRUE(ImageList_Destroy(list));
}

TEST(ImageListTest, TheOptInCheckFailsOnAListLeftBehind) {
  kvs::testing::checkImageListsAtEnd();
  const HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 0, 1);
  // Run by hand while the list is alive; the second run, after the destroy, must find nothing.
  EXPECT_THAT(kvs::testing::runEndChecks(), ElementsAre("win.imagelists: 1 image list(s) not destroyed"));
  ImageList_Destroy(list);
  EXPECT_THAT(kvs::testing::runEndChecks(), IsEmpty());
}

TEST(GlobalMemoryTest, AMovableBlockIsLockedWrittenUnlockedAndFreed) {
  kvs::testing::checkGlobalBlocksAtEnd();
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  // The block was requested without GMEM_ZEROINIT, yet its last byte is expected to read as zero.
  EXPECT_EQ(bytes[7], 0);
  // Seven letters and the terminator fill the 8 bytes exactly; the string comparison below needs
  // that terminator.
  std::memcpy(bytes, "palette", 8);
  EXPECT_EQ(GlobalLock(block), bytes);  // a second lock, the same bytes
  EXPECT_TRUE(GlobalUnlock(block));     // still locked once
  // FALSE here means the lock count reached zero: two locks, so the unlocks go 2 to 1 (TRUE), then
  // 1 to 0 (FALSE).
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));    // not locked any more
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "palette");
  GlobalUnlock(block);
  EXPECT_THAT(kvs::testing::runEndChecks(), ElementsAre("win.global: 1 global block(s) not freed"));
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // not a block any more
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(kvs::testing::liveGlobalBlocks(), 0);
}

TEST(ClipboardFormatTest, TheSameNameGivesTheSameRegisteredId) {
  const UINT palette = RegisterClipboardFormatW(u"KvTestPalette");
  // Registered formats have ids from 0xC000 up, and 0 reports failure.
  EXPECT_GE(palette, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"KvTestPalette"), palette);
  // Names are matched without regard to case.
  EXPECT_EQ(RegisterClipboardFormatW(u"kvtestpalette"), palette);
  EXPECT_NE(RegisterClipboardFormatW(u"KvTestOther"), palette);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  EXPECT_EQ(RegisterClipboardFormatW(nullptr), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
