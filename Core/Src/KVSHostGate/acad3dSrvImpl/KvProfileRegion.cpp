// The body constructor's profile preparation.
#include "acad3dSrvImpl/KvProfileRegion.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/CEntCvtStandards.h"

#include <KvTyp/KvTypServices.h>
#include <KvsDebug.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>

#include <memory>

AcDb::BoolOperType KvBoolOperOf(std::int32_t operation) {
  switch (operation) {
    case 2: return AcDb::kBoolIntersect;
    case 3: return AcDb::kBoolSubtract;
    default: return AcDb::kBoolUnite;
  }
}

bool KvIsDegenerateProfile(const kvsPline3d& profile) {
  const KvGeTol tol = gp3dSite ? gp3dSite->GetTolerance() : KvGeContext::gTol;
  if (!profile.isClosed(tol) || profile.hasSplines()) return false;
  double area = 0.0;
  if (!profile.getArea(area, tol.equalPoint())) return false;
  return 2.0 * tol.equalPoint() * area >= area;
}

void KvOrientProfileCCW(kvsPline3d& profile) {
  if (profile.isClockWise(gDefPolTol)) profile.reverse();
}

namespace {

constexpr const char* kSource = "CKv3dAcNativeBodyConstructor";

// Host objects made here and not handed on (kept as AcRxObject pointers, as the host reads them): deleted
// when the list goes.
class OwnedEntities {
 public:
  OwnedEntities() = default;
  OwnedEntities(const OwnedEntities&) = delete;
  OwnedEntities& operator=(const OwnedEntities&) = delete;
  ~OwnedEntities() {
    for (int i = 0; i < m_items.length(); ++i) delete static_cast<AcRxObject*>(m_items[i]);
  }
  AcDbVoidPtrArray& items() { return m_items; }
  // Hands the entity at a place to the caller; the list forgets it.
  void* release(int index) {
    void* item = m_items[index];
    m_items[index] = nullptr;
    return item;
  }

 private:
  AcDbVoidPtrArray m_items;
};

}  // namespace

AcDbRegion* KvProfileToRegion(const kvsPline3d& profile) {
  OwnedEntities curves;
  for (int i = 0; i < profile.numSegments(); ++i) {
    const std::unique_ptr<KvGeCurve3d> segment(profile.getSegmentCurve(i));
    if (!segment) continue;
    const KvsEntityGeometry pEnt(*segment);
    AcDbEntity* pCurve = nullptr;
    const HRESULT hr = CEntCvt::ConvertGeom(pCurve, pEnt, KVS_STD_CUSTOM, nullptr, nullptr, nullptr);
    if (FAILED(hr) || !pCurve) {
      ReportError(FAILED(hr) ? hr : E_FAIL,
                  u"ERRCONTINUE2 marco, expr:CEntCvt::ConvertGeom(pEnt, *pCurve, KVS_STD_CUSTOM) ", kSource,
                  __LINE__);
      continue;
    }
    curves.items().append(static_cast<AcRxObject*>(pCurve));
  }
  OwnedEntities regions;
  const Acad::ErrorStatus es = AcDbRegion::createFromCurves(curves.items(), regions.items());
  if (es != Acad::eOk || regions.items().length() != 1) return nullptr;
  AcDbRegion* region = AcDbRegion::cast(static_cast<AcRxObject*>(regions.items()[0]));
  if (!region) return nullptr;
  regions.release(0);
  return region;
}
