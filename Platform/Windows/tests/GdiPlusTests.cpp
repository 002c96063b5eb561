// GDI+ bitmaps: loading a module's bitmap resource, cutting, pixel access, the live count and the
// opt-in end check.
#include <Windows/GdiPlus.h>
#include <Windows/BitmapResources.h>
#include <Windows/ImageList.h>
#include <Windows/Resources.h>
#include <Windows/Testing/GdiPlusTesting.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A 3 by 2 bitmap whose pixel (x, y) is 0xFF000000 | (x << 8) | y.
constexpr DWORD kPixels[] = {0xFF000000, 0xFF000100, 0xFF000200, 0xFF000001, 0xFF000101, 0xFF000201};
// The same six pixels are registered under a name and under the integer id 7, so that both ways of
// naming a resource can be looked up. Rows follow each other from the top: index 3 of kPixels is
// pixel (0, 1).
const BitmapResource kBitmaps[] = {{u"Small", 3, 2, kPixels}, {MAKEINTRESOURCEW(7), 3, 2, kPixels}};
// A made-up handle that stands for a module. The tests only pass it on as the key under which the
// bitmaps are registered and found.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(0x5150000);

// Registers the bitmaps before each test and removes them afterwards, so that no test depends on
// what another one registered.
class GdiPlusTest : public ::testing::Test {
 protected:
  void SetUp() override { kvs::standin::RegisterBitmapResources(kModule, kBitmaps, std::size(kBitmaps)); }
  void TearDown() override { kvs::standin::UnregisterBitmapResources(kModule); }
};

TEST_F(GdiPlusTest, LoadCutAndPixels) {
  // The count is taken as a base, and the check at the end looks only at what this test added.
  const int before = kvs::testing::gdiplus::liveImages();
  std::unique_ptr<Gdiplus::Bitmap> loaded(Gdiplus::Bitmap::FromResource(kModule, u"small"));
  ASSERT_NE(loaded, nullptr) << "names ignore case";
  EXPECT_EQ(loaded->GetWidth(), 3u);
  EXPECT_EQ(loaded->GetHeight(), 2u);
  // The temporary unique_ptr deletes this bitmap at the end of the statement, so it does not show
  // in the live count below.
  EXPECT_NE(std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromResource(kModule, MAKEINTRESOURCEW(7))), nullptr);
  EXPECT_EQ(Gdiplus::Bitmap::FromResource(kModule, u"Missing"), nullptr);
  EXPECT_EQ(Gdiplus::Bitmap::FromResource(nullptr, u"Small"), nullptr);

  // The rectangle is x, y, width, height, so the cut holds source pixels (1, 1) and (2, 1). Its
  // own pixel (1, 0) is therefore source (2, 1): 0xFF000000 | (2 << 8) | 1 = 0xFF000201.
  std::unique_ptr<Gdiplus::Bitmap> cut(loaded->Clone(Gdiplus::Rect(1, 1, 2, 1), Gdiplus::PixelFormat32bppARGB));
  ASSERT_NE(cut, nullptr);
  Gdiplus::Color colour;
  ASSERT_EQ(cut->GetPixel(1, 0, &colour), Gdiplus::Ok);
  EXPECT_EQ(colour.GetValue(), 0xFF000201u);
  EXPECT_EQ(loaded->Clone(Gdiplus::Rect(0, 0, 16, 16), Gdiplus::PixelFormat32bppARGB), nullptr) << "larger";
  // A rectangle that leaves the source on any side gives null; it is not clipped to the part that
  // fits.
  EXPECT_EQ(loaded->Clone(Gdiplus::Rect(-1, 0, 1, 1), Gdiplus::PixelFormat32bppARGB), nullptr);

  // Alpha 0 must not wipe the colour: the red value 192 has to come back unchanged from a fully
  // transparent pixel.
  ASSERT_EQ(cut->SetPixel(0, 0, Gdiplus::Color(0, 192, 192, 192)), Gdiplus::Ok);
  ASSERT_EQ(cut->GetPixel(0, 0, &colour), Gdiplus::Ok);
  EXPECT_EQ(colour.GetA(), 0);
  EXPECT_EQ(colour.GetR(), 192);
  // The cut is 2 wide and 1 high, so x = 2 here and y = 1 in the next line are each one past the
  // edge.
  EXPECT_EQ(cut->GetPixel(2, 0, &colour), Gdiplus::InvalidParameter);
  EXPECT_EQ(cut->SetPixel(0, 1, colour), Gdiplus::InvalidParameter);
  EXPECT_EQ(loaded->GetPixel(0, 0, &colour), Gdiplus::Ok);
  EXPECT_EQ(colour.GetValue(), 0xFF000000u) << "the cut is a copy";
  // Only loaded and cut are still alive. The calls that returned null must not have added to the
  // count.
  EXPECT_EQ(kvs::testing::gdiplus::liveImages(), before + 2);
}

TEST_F(GdiPlusTest, EndCheckNamesBitmapsLeft) {
  kvs::testing::gdiplus::checkImagesAtEnd();
  // Held by a raw pointer because the bitmap has to be alive while the first end check runs; it is
  // deleted by hand before the second.
  auto* left = Gdiplus::Bitmap::FromResource(kModule, u"Small");
  const std::vector<std::string> failures = kvs::testing::runEndChecks();
  EXPECT_EQ(failures, std::vector<std::string>{"win.gdiplus: bitmap 3x2 not deleted"});
  delete left;
  // The checks can be run again and report what is alive at that moment, so the deleted bitmap is
  // no longer named.
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());
}

// A bitmap made from an icon has the icon's size (an image list's image size, else 32 x 32) and keeps the icon.
TEST_F(GdiPlusTest, BitmapFromAnIconKeepsTheIcon) {
  const HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK, 0, 1);
  // ImageList_AddMasked returns the index of the new image, which is 0 in an empty list. The
  // bitmap handle is a made-up value.
  ASSERT_EQ(ImageList_AddMasked(list, reinterpret_cast<HBITMAP>(0x4000), 0), 0);
  const HICON icon = ImageList_GetIcon(list, 0, ILD_NORMAL);
  const std::unique_ptr<Gdiplus::Bitmap> listed(Gdiplus::Bitmap::FromHICON(icon));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetWidth(), 16u);
  EXPECT_EQ(listed->GetHeight(), 16u);
  EXPECT_EQ(listed->kvsSourceIcon(), icon);
  // This handle comes from no image list, so there is no image size to take and the 32 x 32
  // default applies.
  const HICON other = reinterpret_cast<HICON>(0x7F1);
  const std::unique_ptr<Gdiplus::Bitmap> plain(Gdiplus::Bitmap::FromHICON(other));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetWidth(), 32u);
  EXPECT_EQ(Gdiplus::Bitmap::FromHICON(nullptr), nullptr);
  // The bitmap made from the icon is still alive here. It did not take over the icon, so the test
  // destroys the icon and the list itself.
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(ImageList_Destroy(list));
}

}  // namespace KVS_UNITY_ID
}  // namespace
