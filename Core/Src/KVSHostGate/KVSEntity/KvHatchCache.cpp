// The hatch cache, the solid-fill test and the renderer's plane-geometry functions.
#include "KVSEntity/KvHatchCache.h"

#include <KT/KT.h>

#include <Host/AcDbHatch.h>

#include <cmath>
#include <limits>

namespace {

// The line KT accounts the cache's own block with (file: this source).
constexpr int kCacheAllocLine = 1;

// Deletes a host hatch the cache owns. One that a drawing holds (it has an object id) is the drawing's.
void DeleteHostHatch(AcDbHatch* hatch) {
  if (hatch && hatch->objectId().isNull()) delete hatch;
}

}  // namespace

void* KvHatchCache::operator new(std::size_t size) noexcept {
  return GetKtAllocator()->Alloc(size, "KvHatchCache.cpp", kCacheAllocLine, 0);
}

void KvHatchCache::operator delete(void* block) noexcept {
  GetKtAllocator()->Free(block, "KvHatchCache.cpp", kCacheAllocLine, 0);
}

KvHatchCache::~KvHatchCache() {
  KVSPOSITION position = GetStartPosition();
  while (position) {
    const std::int32_t* key = nullptr;
    KvHatchCacheElement* element = nullptr;
    GetNextAssoc(position, key, element);
    if (!element) break;
    if (element->m_pBackground != element->m_pHatch) DeleteHostHatch(element->m_pBackground);
    DeleteHostHatch(element->m_pHatch);
    element->m_pHatch = element->m_pBackground = nullptr;
  }
  RemoveAll();
}

KvHatchCache* KvHatchCache::Create(KvHatchCache** slot) {
  if (!slot) return nullptr;
  if (!*slot) *slot = new KvHatchCache;
  return *slot;
}

AcDbHatch* KvHatchCache::find(std::int32_t key, const kvsHatch& hatch, AcDbHatch** background) {
  const KvHatchCacheElement* element = PLookup(key);
  if (!element || element->m_hatch != hatch) return nullptr;
  if (background) *background = element->m_pBackground;
  return element->m_pHatch;
}

HRESULT KvHatchCache::insert(std::int32_t key, const kvsHatch& hatch, AcDbHatch* host, AcDbHatch* background) {
  if (key == -1) return E_FAIL;
  // The new element is built before anything changes: running out of memory leaves the cache as it was
  // and the host objects with the caller.
  KvHatchCacheElement element(key, hatch, host, background);
  KvHatchCacheElement& slot = (*this)[key];
  AcDbHatch* const held[] = {slot.m_pHatch, slot.m_pBackground != slot.m_pHatch ? slot.m_pBackground : nullptr};
  slot.m_pHatch = slot.m_pBackground = nullptr;
  for (AcDbHatch* old : held)
    if (old != host && old != background) DeleteHostHatch(old);
  slot = element;
  return S_OK;
}

bool KvIsSolidHatch(const kvsHatch& hatch) {
  switch (hatch.patternType) {
    case 0:
      return hatch.patternSpacing < 0.0001;
    case 1:
      return hatch.patternName.CompareNoCase(u"SOLID") == 0;
    default:
      return false;
  }
}

void KvLineCoefficients(const KvGePoint2d& p, const KvGePoint2d& q, double& a, double& b, double& c) {
  a = p.y - q.y;
  b = q.x - p.x;
  c = p.x * q.y - q.x * p.y;
}

bool KvIntersectLines(double a1, double b1, double c1, double a2, double b2, double c2, KvGePoint3d& point) {
  if (std::fabs(a1 * b2 - b1 * a2) <= 0.0001) return false;
  point.set((b1 * c2 - c1 * b2) / (a1 * b2 - b1 * a2), (a1 * c2 - c1 * a2) / (b1 * a2 - a1 * b2), 0.0);
  return true;
}

double KvAngleToRange(double angle) {
  constexpr double kPi = 3.14159265358979323846;
  // Whole turns are taken off one at a time where that ends soon; a far angle first loses its turns
  // at once, since subtracting 2π from it would change nothing and never end. NaN and infinities
  // become NaN here.
  if (!(std::fabs(angle) <= 64 * kPi)) angle = std::fmod(angle, 2 * kPi);
  while (angle > kPi) angle -= 2 * kPi;
  while (angle < -kPi) angle += 2 * kPi;
  return angle;
}
