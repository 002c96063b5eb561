// The platform's 3D body over one host 3D solid: builds it from planar profiles (extrusion, revolution,
// sweep), combines, moves, bounds, copies and splits it, and draws it into a platform image.
//
// Implementation notes: the solid is owned and never added to a database. The building operations work
// on copies of their inputs and leave the body as it was when a step fails (every failure is logged);
// their result pointers are always empty. The body does not stream its solid.
#pragma once

#include "acad3dSrvImpl/CDumbKv3dFEVGeomCache.h"
#include "acad3dSrvImpl/CDumbKv3dFEVIDInfo.h"

#include <IKvModeler.h>

#include <cstddef>
#include <cstdint>

class AcDb3dSolid;

class CKv3dAcNativeBodyConstructor : public IKv3dBodyConstructor,
                                     public CDumbKv3dFEVIDInfo,
                                     public CDumbKv3dFEVGeomCache {
 public:
  // An empty solid.
  CKv3dAcNativeBodyConstructor();
  ~CKv3dAcNativeBodyConstructor() override;

  // ---- IKvObject ----
  // IKv3dBodyConstructor, IKv3dBody, IKv3dFEVIDInfo, IKv3dFEVGeomCache, then IKvObject's answers.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override;  // IID_IKv3dBodyConstructor

  // ---- IKv3dBodyConstructor ----
  HRESULT Reset() override;  // 0: a new empty solid
  IKv3dExtrudeFeaturePtr AddExtrude(const KvGePlane& plane, const kvsPline3d& profile, double distance,
                                    double taperAngle, std::int32_t operation, std::int32_t direction) override;
  IKv3dRevolveFeaturePtr AddRevolve(const KvGePlane& plane, const KvGeLine3d& axis, double angle,
                                    const kvsPline3d& profile, std::int32_t operation,
                                    std::int32_t direction) override;
  IKv3dSweepFeaturePtr AddExtrudeAlongPath(const KvGePlane& plane, const kvsPline3d* pSimpleProfile,
                                           const KvsEntityGeometry* pPath, double taperAngle,
                                           std::int32_t operation, std::int32_t profileOrientation) override;
  bool _bcOp26(const kvsWorkID& id, std::int32_t kind, std::int32_t index) override;  // false
  void _bcOp27() override;                                                            // nothing
  void _bcOp28() override;                                                            // nothing
  std::int32_t _bcOp29(const kvsWorkID& id, std::int32_t kind, std::int32_t index) override;  // 2
  // 30: no solid, or a solid without a face.
  bool IsEmpty() override;
  // 65: the body keeps one lump; each other lump goes to a new body holder in the list.
  HRESULT SeparateLumps(KvsArray<IKv3dBodyHolderPtr>& bodies) override;

  // ---- IKv3dBody ----
  HRESULT writeEnabled() override;  // E_NOTIMPL
  HRESULT transformBody(const KvGeMatrix3d& transform) override;
  HRESULT combineBody(IKv3dBody* other, std::int32_t kind) override;
  HRESULT drawToImage(IUnknown* reserved, CxImage* image, DWORD flags, double deviation) override;
  HRESULT _bodyOp6(KvsArray<kvsWorkID>& ids) override;                                    // logged E_NOTIMPL
  HRESULT _bodyOp7(const KvFEVRefKeyData& key, KvsEntityGeometry& geometry) override;     // logged E_NOTIMPL
  DWORD _bodyOp11() override;                                                             // 0xFFFFFFFF
  HRESULT getBounds(kvsBoundBlock& bounds) override;
  HRESULT cloneTo(IKv3dBody* target) override;

  // ---- IKv3dFEVIDInfo / IKv3dFEVGeomCache ----
  // E_INVALIDARG for a null stream, else E_NOTIMPL: the solid is not streamed.
  HRESULT save(IKvsStream* stream) override;
  // The body becomes empty (Reset); E_NOTIMPL.
  HRESULT load(IKvsStream* stream) override;

  // ---- Own ----
  // Deletes the current solid and takes this one (null leaves the body without a solid).
  void SetSolid(AcDb3dSolid* solid);
  AcDb3dSolid* solid() const { return m_pSolid; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  AcDb3dSolid* m_pSolid = nullptr;
};

// The factory of class CLSID_KvBodyConstructorFactory: one new empty body, as its IKvObject.
HRESULT KvBodyConstructorFactory(IKvObject** object);
