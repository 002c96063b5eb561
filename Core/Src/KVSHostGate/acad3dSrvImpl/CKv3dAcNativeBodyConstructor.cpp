// The platform's 3D body over one host 3D solid.
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/CEntCvtStandards.h"
#include "acad3dSrvImpl/KvProfileRegion.h"
#include "acad3dSrvImpl/KvSolidImage.h"

#include <GeoCore/GePlaneMatrix.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsIds.h>

#include <Host/AcBr.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>

#include <cmath>
#include <memory>

namespace {

// Builds and edits one host solid, which the body owns through m_pSolid and replaces only through
// SetSolid. Extrusions and revolutions turn the profile into a region in the plane's own
// coordinates, shape a new solid there and move it to the world. That solid then becomes the
// body's own if the body was empty, or is combined with the existing one; path sweeps do the same
// without the move. Combining and cloning give the receiving body a copy, and separated lumps are
// handed over, so two bodies never share a solid. The building methods return an empty feature
// pointer on every path, so their effect shows only in the solid.
constexpr double PI = 3.14159265358979323846;
constexpr double PI2 = 2.0 * PI;
// The one profile orientation a sweep supports: the profile stays where it is, normal to the path.
constexpr std::int32_t kKvNormalToPath = 0;

// The matrix that takes a plane's own coordinates (the profile's, the extrusion along +Z) to the world.
AcGeMatrix3d PlaneToWorld(const KvGePlane& plane) {
  return kv2ac(kvs::standin::GePlaneToWorld(plane));
}

// A copy of a solid (its class's clone), null when the host gives none.
AcDb3dSolid* CloneSolid(const AcDb3dSolid* solid) {
  if (!solid) return nullptr;
  AcRxObject* copy = solid->clone();
  AcDb3dSolid* result = AcDb3dSolid::cast(copy);
  // A clone that is not a 3D solid has no other owner, so it is deleted here; when the clone
  // itself is null, the delete does nothing.
  if (!result) delete copy;
  return result;
}

}  // namespace

// ---- Life ------------------------------------------------------------------------------------------

CKv3dAcNativeBodyConstructor::CKv3dAcNativeBodyConstructor() : m_pSolid(new AcDb3dSolid) {}

CKv3dAcNativeBodyConstructor::~CKv3dAcNativeBodyConstructor() {
  delete m_pSolid;
}

// Takes ownership of the given solid and deletes the one held before, so callers must not delete
// or reuse what they pass. Null is accepted and leaves the body without a solid, which is why
// other methods test m_pSolid.
void CKv3dAcNativeBodyConstructor::SetSolid(AcDb3dSolid* solid) {
  // Without this test, passing the solid already held would delete it and then keep the dead
  // pointer.
  if (solid == m_pSolid) return;
  delete m_pSolid;
  m_pSolid = solid;
}

HRESULT KvBodyConstructorFactory(IKvObject** object) {
  if (!object) return E_INVALIDARG;
  auto* body = new CKv3dAcNativeBodyConstructor;
  *object = body ? static_cast<IKvObject*>(body) : nullptr;
  RETERRIF(!body, E_OUTOFMEMORY);
  return S_OK;
}

// ---- IKvObject -------------------------------------------------------------------------------------

HRESULT CKv3dAcNativeBodyConstructor::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  // Each cast picks the sub-object of the requested interface. This has to happen before the
  // address is stored as void*, since no adjustment is possible afterwards. Other ids go to the
  // base class, which fills ppv itself.
  void* part = nullptr;
  if (riid == IID_IKv3dBodyConstructor)
    part = static_cast<IKv3dBodyConstructor*>(this);
  else if (riid == IID_IKv3dBody)
    part = static_cast<IKv3dBody*>(this);
  else if (riid == IID_IKv3dFEVIDInfo)
    part = static_cast<IKv3dFEVIDInfo*>(this);
  else if (riid == IID_IKv3dFEVGeomCache)
    part = static_cast<IKv3dFEVGeomCache*>(this);
  else
    return IKvObject::QueryInterface(riid, ppv);
  *ppv = part;
  AddRef();
  return S_OK;
}

const IID* CKv3dAcNativeBodyConstructor::getTypeID() {
  return &IID_IKv3dBodyConstructor;
}

// ---- IKv3dBodyConstructor: state ---------------------------------------------------------------------

HRESULT CKv3dAcNativeBodyConstructor::Reset() {
  if (m_pSolid) m_pSolid->assertWriteEnabled();
  // A new empty solid is put in place instead of null, so later operations still have an object to
  // work on.
  SetSolid(new AcDb3dSolid);
  return S_OK;
}

bool CKv3dAcNativeBodyConstructor::_bcOp26(const kvsWorkID& /*id*/, std::int32_t /*kind*/,
                                           std::int32_t /*index*/) {
  return false;
}

void CKv3dAcNativeBodyConstructor::_bcOp27() {}

void CKv3dAcNativeBodyConstructor::_bcOp28() {}

std::int32_t CKv3dAcNativeBodyConstructor::_bcOp29(const kvsWorkID& /*id*/, std::int32_t /*kind*/,
                                                   std::int32_t /*index*/) {
  return 2;
}

// Decides by faces: a missing solid, a body the traverser reports as empty, or one with no first
// face all count as empty. The building methods and combineBody call this first to choose between
// taking over a solid and running a boolean.
bool CKv3dAcNativeBodyConstructor::IsEmpty() {
  if (!m_pSolid) return true;
  AcBrBrep brep;
  brep.set(*m_pSolid);
  AcBrBrepFaceTraverser faces;
  if (faces.setBrep(brep) == AcBr::eEmptyBody) return true;
  return faces.done();
}

// ---- IKv3dBodyConstructor: building --------------------------------------------------------------------
//
// Each operation builds its result in a new solid: the body's own solid is touched only by the last step
// (taking the new solid when the body was empty, the boolean otherwise), so a failing step leaves the body
// as it was.

IKv3dExtrudeFeaturePtr CKv3dAcNativeBodyConstructor::AddExtrude(const KvGePlane& plane, const kvsPline3d& profile,
                                                                double distance, double dAngle,
                                                                std::int32_t operation, std::int32_t direction) {
  using Acad::eOk;
  const AcDb::BoolOperType boolKind = KvBoolOperOf(operation);
  const bool bEmpty = IsEmpty();
  // An empty body has nothing to subtract from or intersect with, so only a union can start one.
  if (bEmpty && boolKind != AcDb::kBoolUnite) return {};
  kvsPline3d profileCopy(profile);
  if (KvIsDegenerateProfile(profileCopy)) return {};
  // Works on the copy, so the caller's profile keeps its direction.
  KvOrientProfileCCW(profileCopy);
  const std::unique_ptr<AcDbRegion> region(KvProfileToRegion(profileCopy));
  AcDbRegion* pR2d = region.get();
  std::unique_ptr<AcDb3dSolid> target;
  std::unique_ptr<AcDb3dSolid> second;
  do {
    BREAKERRIF(!pR2d, E_FAIL);
    target.reset(new AcDb3dSolid);
    AcDb3dSolid* pExtrusionResult = target.get();
    BREAKERRIF(!pExtrusionResult, E_OUTOFMEMORY);
    // A break inside the switch leaves only the switch, not the surrounding loop. The flag is set
    // as the last step of a case, so the test after the switch can tell a finished extrusion from
    // a failed step or an unknown direction.
    bool built = false;
    switch (direction) {
      case 1:
        BREAKERRIF(Acad::eOk != pExtrusionResult->extrude(pR2d, distance, dAngle), E_FAIL);
        built = true;
        break;
      case 2:
        BREAKERRIF(Acad::eOk != pExtrusionResult->extrude(pR2d, -distance, dAngle), E_FAIL);
        built = true;
        break;
      case 3:
        if (std::fabs(dAngle) < 1e-5) {
          // Without a taper, the symmetric case needs only one extrusion: the region is first
          // moved back by half the distance. For a distance of 10 it starts at z = -5 and the
          // solid ends at z = 5.
          BREAKERRIF(eOk != pR2d->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0.0, 0.0, -distance / 2))),
                     E_FAIL);
          // clang-format off
          BREAKERRIF(eOk != pExtrusionResult->extrude(pR2d, distance, 0), E_FAIL);
          // clang-format on
        } else {
          // clang-format off
          BREAKERRIF(eOk != pExtrusionResult->extrude(pR2d, distance/2, dAngle), E_FAIL);
          // With a taper, two halves are built from the unmoved region and united, so that both
          // taper away from the profile plane. For a distance of 10 they span 0 to 5 and 0 to -5.
          // A single extrusion from a shifted region would taper one way through the whole length.
          second.reset(new AcDb3dSolid);
          AcDb3dSolid* pFeat = second.get();
          BREAKERRIF(!pFeat, E_OUTOFMEMORY);
          BREAKERRIF(eOk != pFeat->extrude(pR2d, -distance/2, dAngle), E_FAIL);
          BREAKERRIF(eOk != pExtrusionResult->booleanOper(AcDb::kBoolUnite, pFeat), E_FAIL);
          // clang-format on
        }
        built = true;
        break;
      default:
        LOGERR(E_INVALIDARG);
        break;
    }
    if (!built) break;
    // The move to the world must come after the extrusion, which runs along the region's own Z,
    // and before the boolean, because the body's solid is already in world coordinates.
    BREAKERRIF(Acad::eOk != pExtrusionResult->transformBy(PlaneToWorld(plane)), E_FAIL);
    if (bEmpty) {
      // Ownership passes to the body here; release keeps the smart pointer from deleting the solid
      // at the end of the method.
      SetSolid(target.release());
      break;
    }
    const Acad::ErrorStatus res = m_pSolid->booleanOper(boolKind, pExtrusionResult);
    LOGERRIF(res != Acad::eOk, E_FAIL);
  } while (false);
  return {};
}

IKv3dRevolveFeaturePtr CKv3dAcNativeBodyConstructor::AddRevolve(const KvGePlane& plane, const KvGeLine3d& axis,
                                                                double angle, const kvsPline3d& profile,
                                                                std::int32_t operation, std::int32_t direction) {
  using Acad::eOk;
  const AcDb::BoolOperType boolKind = KvBoolOperOf(operation);
  const bool bEmpty = IsEmpty();
  if (bEmpty && boolKind != AcDb::kBoolUnite) return {};
  kvsPline3d profileCopy(profile);
  if (KvIsDegenerateProfile(profileCopy)) return {};
  KvOrientProfileCCW(profileCopy);
  const std::unique_ptr<AcDbRegion> region(KvProfileToRegion(profileCopy));
  AcDbRegion* pR2d = region.get();
  // The axis is used before the plane transform is applied, so it has to be given in the plane's
  // own coordinates, like the profile.
  const AcGePoint3d axisPoint = kv2ac(axis.pointOnLine());
  const AcGeVector3d axisDir = kv2ac(axis.direction());
  std::unique_ptr<AcDb3dSolid> target;
  do {
    BREAKERRIF(!pR2d, E_FAIL);
    target.reset(new AcDb3dSolid);
    AcDb3dSolid* pRevolutionResult = target.get();
    BREAKERRIF(!pRevolutionResult, E_OUTOFMEMORY);
    bool built = false;
    // An angle within 1e-6 of a full turn is replaced by exactly PI2, so that rounding leaves no
    // thin gap. Direction is not looked at in this case, since either way round gives the same
    // solid.
    if (std::fabs(angle - PI2) < 1e-6) {
      BREAKERRIF(Acad::eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, PI2), E_FAIL);
      built = true;
    } else {
      switch (direction) {
        case 3:
          // The symmetric case turns the region back by half the angle and then falls through to
          // the forward revolve. For an angle of PI/2 the solid runs from -PI/4 to PI/4 around the
          // axis.
          BREAKERRIF(eOk != pR2d->transformBy(AcGeMatrix3d::rotation(-angle / 2, axisDir, axisPoint)), E_FAIL);
          [[fallthrough]];
        case 1:
          BREAKERRIF(eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, angle), E_FAIL);
          built = true;
          break;
        case 2:
          BREAKERRIF(eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, -angle), E_FAIL);
          built = true;
          break;
        default:
          LOGERR(E_INVALIDARG);
          break;
      }
    }
    // Reached with built still false after a failed step or an unknown direction; the unfinished
    // solid is then dropped and the body is not touched.
    if (!built) break;
    BREAKERRIF(Acad::eOk != pRevolutionResult->transformBy(PlaneToWorld(plane)), E_FAIL);
    if (bEmpty) {
      SetSolid(target.release());
      break;
    }
    const Acad::ErrorStatus res = m_pSolid->booleanOper(boolKind, pRevolutionResult);
    LOGERRIF(res != Acad::eOk, E_FAIL);
  } while (false);
  return {};
}

IKv3dSweepFeaturePtr CKv3dAcNativeBodyConstructor::AddExtrudeAlongPath(const KvGePlane& /*plane*/,
                                                                       const kvsPline3d* pSimpleProfile,
                                                                       const KvsEntityGeometry* pPath,
                                                                       double taperAngle, std::int32_t operation,
                                                                       std::int32_t profileOrientation) {
  HRESULT hr = S_OK;
  LOGERRIF_OPER(profileOrientation != kKvNormalToPath, E_NOTIMPL);
  if (FAILED(hr)) return {};
  // The taper has to stay below a right angle by more than 1e-6 radians, in either sign: 1.5
  // passes, 1.571 is refused.
  RETERRIF3(fabs(taperAngle) >= PI / 2 - 1e-6, E_INVALIDARG, {});
  RETERRIF3(!pSimpleProfile || !pPath || !pPath->asCurve(), E_FAIL, {});
  if (KvIsDegenerateProfile(*pSimpleProfile)) return {};
  const AcDb::BoolOperType boolKind = KvBoolOperOf(operation);
  const bool bEmpty = IsEmpty();
  if (bEmpty && boolKind != AcDb::kBoolUnite) return {};

  AcDbEntity* pAcPathEnt = nullptr;
  hr = CEntCvt::ConvertGeom(pAcPathEnt, KvsEntityGeometry(*pPath), KVS_STD_ALL, nullptr, nullptr, nullptr);
  // A failed conversion is only reported here; whether the sweep goes on is decided by the check
  // of pAcPathEnt at the top of the loop.
  if (FAILED(hr))
    ReportError(hr,
                u"LOGERR2 marco, expr:CEntCvt::ConvertGeom(pAcPathEnt, KvsEntityGeometry(*pPath), KVS_STD_ALL) ",
                __FILE__, __LINE__);
  // The converted path is a temporary owned by this method, so it is freed on every way out,
  // including when it turns out not to be a curve.
  const std::unique_ptr<AcDbEntity> pathEntity(pAcPathEnt);
  std::unique_ptr<AcDbRegion> region;
  std::unique_ptr<AcDb3dSolid> target;
  do {
    // Makes sure that the cast to AcDbCurve in the sweep call below cannot give null.
    BREAKERRIF(!pAcPathEnt || !pAcPathEnt->isKindOf(AcDbCurve::desc()), E_FAIL);
    kvsPline3d profileCopy(*pSimpleProfile);
    KvOrientProfileCCW(profileCopy);
    region.reset(KvProfileToRegion(profileCopy));
    AcDbRegion* pAcProfileRegion = region.get();
    BREAKERRIF(!pAcProfileRegion, E_FAIL);
    target.reset(new AcDb3dSolid);
    BREAKERRIF(!target, E_OUTOFMEMORY);
    Acad::ErrorStatus res =
        target->extrudeAlongPath(pAcProfileRegion, AcDbCurve::cast(pAcPathEnt), taperAngle);
    BREAKERRIF(res != Acad::eOk, E_FAIL);
    if (bEmpty) {
      // No plane transform comes before this, unlike in the other building methods: the solid is
      // taken over where the sweep made it.
      SetSolid(target.release());
      break;
    }
    res = m_pSolid->booleanOper(boolKind, target.get());
    BREAKERRIF(res != Acad::eOk, E_FAIL);
  } while (false);
  return {};
}

// ---- IKv3dBodyConstructor: lumps -------------------------------------------------------------------------

HRESULT CKv3dAcNativeBodyConstructor::SeparateLumps(KvsArray<IKv3dBodyHolderPtr>& bodies) {
  // Emptied first, so that the early returns leave no bodies from an earlier call in the array.
  bodies.RemoveAll();
  if (!m_pSolid) return S_OK;
  AcArray<AcDb3dSolid*> lumps;
  if (m_pSolid->separateBody(lumps) != Acad::eOk) {
    // The solids in the array belong to this method from here on, so any delivered before the
    // failure must be deleted.
    for (int i = 0; i < lumps.length(); ++i) delete lumps[i];
    return E_FAIL;
  }
  if (lumps.length() == 0) return S_OK;
  // Sized once so that lump i lands in slot i. A lump that gets no body is skipped and its slot is
  // never assigned, so the result can have gaps.
  bodies.SetSize(lumps.length());
  HRESULT hr = S_OK;
  for (int i = 0; i < lumps.length(); ++i) {
    IKv3dBodyHolderPtr holder;
    IKvObject* made = nullptr;
    if (gpKvObjManager && SUCCEEDED(gpKvObjManager->CreateObject(CLSID_KvBodyHolder, &made, 0)) && made) {
      holder = made;
      // Drops the reference that came with the creation; the holder keeps the object alive from
      // here.
      made->Release();
    }
    // Only a body of this class can take a host solid, so a holder with another kind of body is
    // treated like no holder at all.
    auto* pCBC = holder ? dynamic_cast<CKv3dAcNativeBodyConstructor*>(holder->body()) : nullptr;
    LOGERRIF_OPER(!pCBC, E_UNEXPECTED);
    if (!pCBC) {
      delete lumps[i];
      continue;
    }
    // The new body deletes its initial solid and becomes the owner of the lump, which must not be
    // deleted here afterwards.
    pCBC->SetSolid(lumps[i]);
    bodies[i] = holder;
  }
  return hr;
}

// ---- IKv3dBody -------------------------------------------------------------------------------------------

HRESULT CKv3dAcNativeBodyConstructor::writeEnabled() {
  return E_NOTIMPL;
}

HRESULT CKv3dAcNativeBodyConstructor::transformBody(const KvGeMatrix3d& transform) {
  if (!m_pSolid) return E_FAIL;
  return m_pSolid->transformBy(kv2ac(transform)) == Acad::eOk ? S_OK : E_FAIL;
}

// Handles empty operands before the host boolean is tried. If the other body is empty, a union or
// subtraction changes nothing and an intersection empties this one. If only this body is empty, a
// union takes a copy of the other, while the other two kinds leave it empty. All of these count as
// success.
HRESULT CKv3dAcNativeBodyConstructor::combineBody(IKv3dBody* other, std::int32_t kind) {
  AcDb::BoolOperType boolKind = AcDb::kBoolUnite;
  switch (kind) {
    case 1: boolKind = AcDb::kBoolUnite; break;
    case 2: boolKind = AcDb::kBoolIntersect; break;
    case 3: boolKind = AcDb::kBoolSubtract; break;
    default: return E_INVALIDARG;
  }
  auto* pOther = dynamic_cast<CKv3dAcNativeBodyConstructor*>(other);
  if (!pOther) return E_INVALIDARG;
  if (pOther->IsEmpty()) {
    if (boolKind == AcDb::kBoolIntersect) SetSolid(new AcDb3dSolid);
    return S_OK;
  }
  if (!IsEmpty()) {
    // The boolean gets a clone because it may alter its operand, and the other body must stay
    // intact. This also covers a body combined with itself.
    const std::unique_ptr<AcDb3dSolid> copy(CloneSolid(pOther->m_pSolid));
    if (!copy) return E_FAIL;
    return m_pSolid->booleanOper(boolKind, copy.get()) == Acad::eOk ? S_OK : E_FAIL;
  }
  if (boolKind == AcDb::kBoolUnite) {
    AcDb3dSolid* copy = CloneSolid(pOther->m_pSolid);
    if (!copy) return E_FAIL;
    SetSolid(copy);
  }
  return S_OK;
}

HRESULT CKv3dAcNativeBodyConstructor::drawToImage(IUnknown* /*reserved*/, CxImage* image, DWORD flags,
                                                  double deviation) {
  return KvDrawSolidToImage(IKv3dBody::getWorkID(), m_pSolid, image, flags, deviation);
}

HRESULT CKv3dAcNativeBodyConstructor::_bodyOp6(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  RETERR(E_NOTIMPL);
}

HRESULT CKv3dAcNativeBodyConstructor::_bodyOp7(const KvFEVRefKeyData& /*key*/, KvsEntityGeometry& geometry) {
  geometry.setNull();
  RETERR(E_NOTIMPL);
}

DWORD CKv3dAcNativeBodyConstructor::_bodyOp11() {
  return 0xFFFFFFFF;
}

HRESULT CKv3dAcNativeBodyConstructor::getBounds(kvsBoundBlock& bounds) {
  // Invalidated first, so that a failure does not leave the caller with an earlier box.
  bounds.invalidate();
  if (!m_pSolid) return E_FAIL;
  AcDbExtents extents;
  if (m_pSolid->getGeomExtents(extents) != Acad::eOk) return E_FAIL;
  bounds.setToBox(true);
  bounds.extend(ac2kv(extents.minPoint()));
  bounds.extend(ac2kv(extents.maxPoint()));
  return S_OK;
}

// The target's solid is replaced only once the copy exists, so a failed clone leaves the target as
// it was. A body without a solid cannot be cloned and gives E_FAIL.
HRESULT CKv3dAcNativeBodyConstructor::cloneTo(IKv3dBody* target) {
  if (!target) return E_FAIL;
  auto* pTarget = dynamic_cast<CKv3dAcNativeBodyConstructor*>(target);
  if (!pTarget) return E_INVALIDARG;
  AcDb3dSolid* copy = CloneSolid(m_pSolid);
  if (!copy) return E_FAIL;
  pTarget->SetSolid(copy);
  return S_OK;
}

// ---- IKv3dFEVIDInfo / IKv3dFEVGeomCache --------------------------------------------------------------------

HRESULT CKv3dAcNativeBodyConstructor::save(IKvsStream* stream) {
  return stream ? E_NOTIMPL : E_INVALIDARG;
}

HRESULT CKv3dAcNativeBodyConstructor::load(IKvsStream* /*stream*/) {
  // The body is emptied although nothing is read from the stream: after this call its former solid
  // is gone, even though the result is a failure code.
  Reset();
  return E_NOTIMPL;
}
