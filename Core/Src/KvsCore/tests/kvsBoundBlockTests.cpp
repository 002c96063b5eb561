// The bounding block: growth from empty, boxes of oriented blocks, swelling, transforms, allocation.
#include <KvGe/kvsBoundBlock.h>

#include <KT/Testing/KtTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
namespace KVS_UNITY_ID {

void ExpectBox(const kvsBoundBlock& block, const KvGePoint3d& minExpected, const KvGePoint3d& maxExpected) {
  KvGePoint3d minPoint, maxPoint;
  block.getMinMaxPoints(minPoint, maxPoint);
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_NEAR(minPoint[k], minExpected[k], 1e-12) << "min coordinate " << k;
    EXPECT_NEAR(maxPoint[k], maxExpected[k], 1e-12) << "max coordinate " << k;
  }
}

TEST(kvsBoundBlock, GrowsFromEmptyAndKeepsItsFlag) {
  kvsBoundBlock block(false);
  EXPECT_FALSE(block.isValid());
  ExpectBox(block, {0, 0, 0}, {0, 0, 0});

  block.extend(KvGePoint3d(5, 9, 9.9));
  EXPECT_TRUE(block.isValid());
  EXPECT_FALSE(block.isOrthogonal());
  ExpectBox(block, {5, 9, 9.9}, {5, 9, 9.9});

  block.extend(KvGePoint3d(-1, 12, 0));
  ExpectBox(block, {-1, 9, 0}, {5, 12, 9.9});
  EXPECT_EQ(block.basePoint(), KvGePoint3d(-1, 9, 0));
  EXPECT_EQ(block.direction(0), KvGeVector3d(6, 0, 0));

  block.invalidate();
  EXPECT_FALSE(block.isValid());
  EXPECT_FALSE(block.isOrthogonal());
  block.extend(KvGePoint3d(1, 1, 1));  // starts afresh, the old extent is gone
  ExpectBox(block, {1, 1, 1}, {1, 1, 1});
}

TEST(kvsBoundBlock, MergesBlocks) {
  kvsBoundBlock block(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
  block.extend(kvsBoundBlock());  // an empty block adds nothing
  ExpectBox(block, {0, 0, 0}, {1, 1, 1});

  // An oriented block (a square turned by 45 degrees) adds its axis-aligned box.
  const kvsBoundBlock turned(KvGePoint3d(3, 0, 0), KvGeVector3d(1, 1, 0), KvGeVector3d(-1, 1, 0),
                             KvGeVector3d(0, 0, 2));
  EXPECT_FALSE(turned.isOrthogonal());
  ExpectBox(turned, {2, 0, 0}, {4, 2, 2});
  block.extend(turned);
  ExpectBox(block, {0, 0, 0}, {4, 2, 2});

  kvsBoundBlock empty;
  empty.extend(turned);
  EXPECT_TRUE(empty.isValid());
  ExpectBox(empty, {2, 0, 0}, {4, 2, 2});
}

TEST(kvsBoundBlock, SetToBoxTurnsAnOrientedBlockIntoItsBox) {
  kvsBoundBlock block(KvGePoint3d(3, 0, 0), KvGeVector3d(1, 1, 0), KvGeVector3d(-1, 1, 0), KvGeVector3d(0, 0, 2));
  block.setToBox();
  EXPECT_TRUE(block.isOrthogonal());
  EXPECT_EQ(block.basePoint(), KvGePoint3d(2, 0, 0));
  EXPECT_EQ(block.direction(0), KvGeVector3d(2, 0, 0));
  EXPECT_EQ(block.direction(1), KvGeVector3d(0, 2, 0));
  EXPECT_EQ(block.direction(2), KvGeVector3d(0, 0, 2));

  kvsBoundBlock empty(false);
  empty.setToBox();
  EXPECT_FALSE(empty.isValid());
  EXPECT_TRUE(empty.isOrthogonal());
}

TEST(kvsBoundBlock, Swells) {
  struct Case {
    const char* what;
    KvGePoint3d p1, p2;
    double distance;
    KvGePoint3d minExpected, maxExpected;
  };
  const Case cases[] = {
      {"outward", {0, 0, 0}, {2, 4, 6}, 1.0, {-1, -1, -1}, {3, 5, 7}},
      {"inward, two edges collapse to their middle", {0, 0, 0}, {2, 4, 6}, -2.0, {1, 2, 2}, {1, 2, 4}},
      {"a flat block grows in its zero edge too", {0, 0, 0}, {2, 2, 0}, 0.5, {-0.5, -0.5, -0.5}, {2.5, 2.5, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kvsBoundBlock block(c.p1, c.p2);
    block.swell(c.distance);
    ExpectBox(block, c.minExpected, c.maxExpected);
  }

  kvsBoundBlock empty;
  empty.swell(3.0);
  EXPECT_FALSE(empty.isValid());
}

TEST(kvsBoundBlock, SwellsAnOrientedBlockAlongItsEdges) {
  const double r = std::sqrt(0.5);
  kvsBoundBlock block(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0), KvGeVector3d(-1, 1, 0), KvGeVector3d(0, 0, 1));
  block.swell(r);  // each face moves out by r: the square's half diagonal grows from 1 to 2
  EXPECT_FALSE(block.isOrthogonal());
  ExpectBox(block, {-2, -1, -r}, {2, 3, 1 + r});
}

TEST(kvsBoundBlock, TransformsByItsKind) {
  const KvGeMatrix3d turn = KvGeMatrix3d::rotation(std::numbers::pi / 4, KvGeVector3d(0, 0, 1));
  const double r = std::sqrt(0.5);

  kvsBoundBlock box(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1));
  box.transformBy(turn);  // stays axis-aligned: the box around the turned corners
  EXPECT_TRUE(box.isOrthogonal());
  ExpectBox(box, {-r, 0, 0}, {r, 2 * r, 1});

  kvsBoundBlock oriented(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), KvGeVector3d(0, 0, 1));
  oriented.transformBy(turn);  // turns with the matrix
  EXPECT_FALSE(oriented.isOrthogonal());
  EXPECT_EQ(oriented.direction(0), KvGeVector3d(r, r, 0));
  EXPECT_EQ(oriented.direction(2), KvGeVector3d(0, 0, 1));
  EXPECT_EQ(oriented.center(), KvGePoint3d(0, r, 0.5));

  kvsBoundBlock empty;
  empty.transformBy(KvGeMatrix3d::scaling(2.0));
  EXPECT_FALSE(empty.isValid());
}

TEST(kvsBoundBlock, NewAndDeleteGoThroughKtAccountedWithItsHeader) {
  const auto count = [] {
    const auto blocks = kvs::testing::kt::liveBlocks();
    return std::count_if(blocks.begin(), blocks.end(), [](const kvs::testing::kt::LiveBlock& b) {
      return b.file == "kvsBoundBlock.h" && b.line == 77 && b.kind == 0 && b.size == sizeof(kvsBoundBlock);
    });
  };
  const auto before = count();
  kvsBoundBlock* block = new kvsBoundBlock(false);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(count(), before + 1);
  delete block;
  EXPECT_EQ(count(), before);
}

}  // namespace KVS_UNITY_ID
}  // namespace
