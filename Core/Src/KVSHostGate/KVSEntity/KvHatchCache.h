// The hatch cache of a custom entity: the host hatches built for the entity's hatch items, kept by the
// item's key and reused while the item's hatch record is unchanged, so that an unchanged item is not
// converted into a host hatch on every draw. Also the solid-fill test of hatch drawing and three small
// plane-geometry functions of the renderer.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsMap.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

class AcDbHatch;

// One cached hatch: the key, the record the host objects were built for, the host hatch and the
// background hatch (pattern "SOLID" in the record's background colour; null when the record has none).
// Copies keep the two pointers as they are: the cache owns what they point to.
class KvHatchCacheElement {
 public:
  KvHatchCacheElement() = default;
  KvHatchCacheElement(std::int32_t key, const kvsHatch& hatch, AcDbHatch* host, AcDbHatch* background)
      : m_key(key), m_hatch(hatch), m_pHatch(host), m_pBackground(background) {}

  std::int32_t m_key = -1;
  kvsHatch m_hatch;
  AcDbHatch* m_pHatch = nullptr;
  AcDbHatch* m_pBackground = nullptr;
};

using KvHatchCacheMap = KvsMap<std::int32_t, std::int32_t, KvHatchCacheElement, const KvHatchCacheElement&>;

// The cache: a map by key with node blocks of 10 (its 11 buckets are made at the first insert). The
// cache and its nodes come from KT's allocator. Destroying the cache deletes every host hatch and
// background it holds; host hatches that a drawing holds are the drawing's and are left alone.
class KvHatchCache : public KvHatchCacheMap {
 public:
  KvHatchCache() : KvHatchCacheMap(10) {}
  virtual ~KvHatchCache();
  KvHatchCache(const KvHatchCache&) = delete;
  KvHatchCache& operator=(const KvHatchCache&) = delete;

  // The cache behind *slot, made there first when *slot is null (the renderer, on the first hatch item
  // drawn for an entity; the entity keeps the pointer and deletes the cache). Null for a null slot or
  // when KT's allocator fails: the caller then draws without a cache.
  static KvHatchCache* Create(KvHatchCache** slot);

  // The host hatch cached under key for an equal hatch record, and its background through background
  // when given; null (a miss, background untouched) when the key is absent or the record differs.
  AcDbHatch* find(std::int32_t key, const kvsHatch& hatch, AcDbHatch** background = nullptr);

  // Stores the host hatch and background built for the record under key, in place of what the key
  // held: those earlier host objects are deleted, except any being stored again. E_FAIL for key -1:
  // nothing is stored and the host objects stay the caller's. S_OK otherwise.
  HRESULT insert(std::int32_t key, const kvsHatch& hatch, AcDbHatch* host, AcDbHatch* background);

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
};

// True when the record fills solid: a user-defined pattern (type 0) with spacing below 0.0001, or a
// predefined one (type 1) named "SOLID" in any case. A custom pattern (type 2) never is.
bool KvIsSolidHatch(const kvsHatch& hatch);

// The line through p and q as a·x + b·y + c = 0: a = p.y − q.y, b = q.x − p.x, c = p.x·q.y − q.x·p.y.
void KvLineCoefficients(const KvGePoint2d& p, const KvGePoint2d& q, double& a, double& b, double& c);

// The point where two lines (a, b, c) meet, at z 0; false (point untouched) when a1·b2 and b1·a2 are
// within 0.0001 of each other: the lines count as parallel.
bool KvIntersectLines(double a1, double b1, double c1, double a2, double b2, double c2, KvGePoint3d& point);

// The angle moved into [−π, π] by whole turns: π stays π and −π stays −π. A NaN or infinite angle
// answers NaN.
double KvAngleToRange(double angle);
