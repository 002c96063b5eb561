// The common image list: 16 x 16 icons, the same list while it lives, made again after the layer forgot it.
#include <KvxCtl/KvxImages.h>

#include <Windows/GdiPlus.h>
#include <Windows/ImageList.h>
#include <Windows/Testing/ExchangeTesting.h>

#include <gtest/gtest.h>

#include <memory>

namespace {
namespace KVS_UNITY_ID {

// Follows one icon from the shared list to its destruction by watching the count of live icons,
// then destroys the list and asks for it again.
TEST(CommonImageList, SixtyFourIconsOfSixteenPixelsEachDestroyedByTheCaller) {
  const HIMAGELIST list = GetCommonImageList16x16();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetCommonImageList16x16(), list);
  EXPECT_EQ(ImageList_GetImageCount(list), KVX_COMMON_IMAGE_COUNT);
  // The count is compared as a difference, so icons alive before the test do not matter.
  const int before = kvs::testing::liveIcons();
  const HICON icon = ImageList_GetIcon(list, 62, ILD_NORMAL);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(kvs::testing::liveIcons(), before + 1);
  const std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromHICON(icon));
  EXPECT_EQ(bitmap->GetWidth(), 16u);
  EXPECT_EQ(bitmap->GetHeight(), 16u);
  // ImageList_GetIcon makes a new icon that belongs to the caller, and this brings the count back
  // to its start.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(kvs::testing::liveIcons(), before);

  ASSERT_TRUE(ImageList_Destroy(list));
  const HIMAGELIST again = GetCommonImageList16x16();
  EXPECT_NE(again, list) << "a forgotten list is made again";
  EXPECT_EQ(ImageList_GetImageCount(again), KVX_COMMON_IMAGE_COUNT);
}

}  // namespace KVS_UNITY_ID
}  // namespace
