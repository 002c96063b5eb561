// CKvDbEntity: the registered platform entity class over a host entity (class {00000003-0001-...},
// the IID of IKvDbEntity). It combines CDbEntity with CKvDbObject; the custom host entities and plain
// host entities are seen through it.
//
// Implementation notes: the bodies that open the host entity are compiled into the gate (GateObjects).
// update (slot 6) and syncEntity (slot 20) are CKvDbObject's until the entity's own write-back and
// refresh exist.
#pragma once

#include <CDbEntity.h>
#include <CKvDbObject.h>
#include <KvsMap.h>

#include <cstdint>

// A host field object, kept by name while the entity has no owner.
class AcDbField;

class CKvDbEntity : public CDbEntity, public CKvDbObject {
 public:
  CKvDbEntity() = default;
  // Deletes the pending-field map (and the fields it still holds).
  ~CKvDbEntity() override;

  // ---- IKvDbEntity ----
  HRESULT transform(const KvGeMatrix3d& matrix) override;  // 20
  HRESULT getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                         KvsArray<KvGePoint3d>& points) override;                       // 22
  HRESULT getGripPoints(KvsArray<KvGePoint3d>& points, bool stretch, bool baseOnly) override;  // 23
  HRESULT getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) override;    // 29
  HRESULT getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point,
                          KvsEntityGeometry* geometry = nullptr) override;              // 30
  HRESULT getBlockTransform(KvGeMatrix3d& matrix) override;                             // 37

  // ---- IKvDbObject ----
  HRESULT write(IKvsStream* pStream) override { return CDbEntity::write(pStream); }
  HRESULT read(IKvsStream* pStream) override { return CDbEntity::read(pStream); }
  HRESULT removeFromDocument() override;  // 17

  // ---- IKvObject ----
  // IID_IKvDbEntity: the IKvDbEntity part; CLSID_CKvDbObject: the CKvDbObject part;
  // IID_KvsPlatformObjectPrototype: the CKvDbEntity itself; anything else: CDbEntity's chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &IID_IKvDbEntity; }
  bool isKindOf(REFIID id) override { return CDbEntity::isKindOf(id); }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // Field name -> host field made while the entity had no owner (10 buckets, made on first use).
  using PendingFieldMap = KvsMap<KvsStringW, const KvsStringW&, AcDbField*, AcDbField*>;
  PendingFieldMap* m_pPendingFields = nullptr;
};
