// The platform's bounding block: a 3D box given by a base point and three edge directions, either
// axis-aligned (orthogonal) or oriented, with a validity flag.
#pragma once

#include <KT/KT.h>
#include <KvGeL/KvGe.h>

#include <cstddef>

// KT's shared allocator as the core reaches it (declared with the core's memory functions).
IKtAllocator* GetKtAllocator();

// Implementation notes: a block is the parallelepiped base + a·dir1 + b·dir2 + c·dir3 with a, b, c in
// [0, 1]; the directions of an oriented block are taken as mutually perpendicular. Every operation that
// grows a block (extend) or an orthogonal block's transform leaves the axis-aligned box: base is its
// minimum corner and dir1, dir2, dir3 run along X, Y and Z with non-negative lengths. The orthogonal
// flag says which kind of box the block stands for (an axis-aligned box or a tight oriented one) and is
// kept by every operation except set and setToBox. An invalid block is empty: extending it to a point or
// a block starts it afresh there. The out-of-line operations are compiled into KvGeL.
class KVS_KVGEL_API kvsBoundBlock {
 public:
  // An invalid (empty) block; orthogonal says whether it is axis-aligned.
  explicit kvsBoundBlock(bool orthogonal = true) : m_bOrthogonal(orthogonal) {}
  // The orthogonal block with the two corners (in any order).
  kvsBoundBlock(const KvGePoint3d& p1, const KvGePoint3d& p2);
  // The oriented block base + the three directions.
  kvsBoundBlock(const KvGePoint3d& base, const KvGeVector3d& dir1, const KvGeVector3d& dir2,
                const KvGeVector3d& dir3);
  kvsBoundBlock(const kvsBoundBlock&) = default;
  kvsBoundBlock& operator=(const kvsBoundBlock&) = default;

  // Blocks come from KT's allocator, accounted with this header; null when it fails.
  static void* operator new(std::size_t size) noexcept { return GetKtAllocator()->Alloc(size, __FILE__, 77, 0); }
  static void operator delete(void* block) noexcept { GetKtAllocator()->Free(block, __FILE__, 77, 0); }

  bool isValid() const { return m_bValid; }
  // Empties the block; it keeps its orthogonal flag.
  void invalidate() { m_bValid = false; }
  bool isOrthogonal() const { return m_bOrthogonal; }

  const KvGePoint3d& basePoint() const { return m_base; }
  // Edge direction 0, 1 or 2 (any other index gives direction 2).
  const KvGeVector3d& direction(int index) const;

  // The componentwise minimum and maximum of the block's corners; both the origin for an invalid block.
  void getMinMaxPoints(KvGePoint3d& minPoint, KvGePoint3d& maxPoint) const;
  // Makes the block the orthogonal box through the two corners (in any order); valid afterwards.
  kvsBoundBlock& set(const KvGePoint3d& p1, const KvGePoint3d& p2);
  // Makes the block the oriented box base + the three directions (orthogonal flag off); valid afterwards.
  kvsBoundBlock& set(const KvGePoint3d& base, const KvGeVector3d& dir1, const KvGeVector3d& dir2,
                     const KvGeVector3d& dir3);
  // Sets the orthogonal flag; with true a valid block also becomes the axis-aligned box around its
  // corners.
  kvsBoundBlock& setToBox(bool orthogonal = true);
  // Grows the block to hold the point; an invalid block becomes the point itself.
  kvsBoundBlock& extend(const KvGePoint3d& point);
  // Grows the block to the axis-aligned box around both blocks; an invalid other changes nothing, an
  // invalid block becomes the other's box.
  kvsBoundBlock& extend(const kvsBoundBlock& other);
  // Moves every face outward by distance (inward for a negative one: an edge shorter than twice the
  // distance shrinks to its midpoint); an invalid block stays as it is.
  kvsBoundBlock& swell(double distance);
  // Transforms the block; an orthogonal block becomes the box around its transformed corners.
  kvsBoundBlock& transformBy(const KvGeMatrix3d& matrix);
  // The centre of the block; the origin for an invalid block.
  KvGePoint3d center() const;

 private:
  KvGePoint3d m_base;
  KvGeVector3d m_dir1;
  KvGeVector3d m_dir2;
  KvGeVector3d m_dir3;
  bool m_bOrthogonal = true;
  bool m_bValid = false;
};
