// The list of a body's 3D images: order, references held and released.
#include <KvTyp/KvTypImage.h>
#include <KvsPtr.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

// An image that notes its destruction.
class CountedImage : public Kv3dImage {
 public:
  // The counter is bound by reference, so it has to be declared before, and outlive, every image
  // counting on it.
  explicit CountedImage(int& destroyed) : m_destroyed(destroyed) {}
  ~CountedImage() override { ++m_destroyed; }

 private:
  int& m_destroyed;
};

TEST(CxImage, ImagesInOrderHeldUntilClearedOrDestroyed) {
  int destroyed = 0;
  MObjPtr<Kv3dImage, &IID_Kv3dImage> kept(new CountedImage(destroyed));
  {
    CxImage picture;
    EXPECT_EQ(picture.get3dImagesCount(), 0);
    EXPECT_EQ(picture.get3dImage(0), nullptr);
    Kv3dImage* made = picture.add3dImage();
    ASSERT_NE(made, nullptr);
    picture.add3dImage(kept.p);
    picture.add3dImage(nullptr);
    picture.add3dImage(new CountedImage(destroyed));
    // Four adds give three entries, since the null one is dropped: made at 0, kept at 1, the new
    // counted image at 2.
    ASSERT_EQ(picture.get3dImagesCount(), 3);
    EXPECT_EQ(picture.get3dImage(0), made);
    EXPECT_EQ(picture.get3dImage(1), kept.p);
    EXPECT_EQ(picture.get3dImage(3), nullptr);
    EXPECT_EQ(picture.get3dImage(-1), nullptr);
    EXPECT_FALSE(made->hasFaces());
    picture.clear();
    EXPECT_EQ(picture.get3dImagesCount(), 0);
    // Clearing drops three references; made is no CountedImage and kept still has its own holder,
    // so only the last one counts.
    EXPECT_EQ(destroyed, 1) << "the picture's own image only";
    // Added again so that the destructor has a reference to release.
    picture.add3dImage(kept.p);
  }
  EXPECT_EQ(destroyed, 1) << "the kept image outlives the picture";
  kept.Release();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace KVS_UNITY_ID
}  // namespace
