// CKvDbEntity: the registered platform entity class over a host entity (class {00000003-0001-...},
// the IID of IKvDbEntity). It combines CDbEntity with CKvDbObject; the custom host entities and plain
// host entities are seen through it.
//
// Implementation notes: the bodies that open the host entity are compiled into the gate (GateObjects).
// update (slot 6) and syncEntity (slot 20) are the entity's own (GateObjects/CKvDbEntityUpdate.cpp, CKvDbEntitySync.cpp): they
// replace CKvDbObject's, writing the common properties and the entity part back and choosing the entity
// part that stands for the host entity.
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
  // Deletes the pending-field map.
  ~CKvDbEntity() override;

  // ---- IKvDbEntity ----
  // 20: the base's answer when it is S_OK, 0x8000000A, E_ABORT, KVS_E_CHANGE_REFUSED or E_ACCESSDENIED;
  // otherwise the host entity (and a viewport's clip entity) is transformed, 0x100 set, a block
  // reference's or raster image's entity part rereads it, S_OK. E_FAIL when an open or the host
  // transform fails.
  HRESULT transform(const KvGeMatrix3d& matrix) override;  // 20
  // 22: a plain host entity's own snaps (a block reference's through its block's geometry reference);
  // the module's own entities and an entity that does not open: the base.
  HRESULT getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                         KvsArray<KvGePoint3d>& points) override;                       // 22
  // 23: the base unless it fails and more than the base was asked; then the host entity's grips replace
  // the output (the base's failure when the host gives none).
  HRESULT getGripPoints(KvsArray<KvGePoint3d>& points, bool stretch, bool baseOnly) override;  // 23
  // 29, 30: the base unless it fails; then the host class's KvRxObjectExtension (E_NOTIMPL without
  // one, E_FAIL when it fails). getPointAtParam answers only a record whose leaf id is this object.
  HRESULT getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) override;    // 29
  HRESULT getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point,
                          KvsEntityGeometry* geometry = nullptr) override;              // 30
  // 37: the identity, a viewport's model-to-paper matrix or a block reference's block transform; E_FAIL
  // when the host entity does not open.
  HRESULT getBlockTransform(KvGeMatrix3d& matrix) override;                             // 37

  // ---- IKvDbObject ----
  // 6: the entity base's update, then the host entity:
  // - a failed base update is answered (KVS_E_CHANGE_REFUSED also drops the pending dependent, xdata and
  //   change bits); 0x100 marks the cached bounds dirty; an unbound object answers S_FALSE;
  // - pending dependents, xdata and hyperlinks are written under one write open;
  // - when the base changed something: the graphics marked modified, the styles the entity part needs
  //   loaded, the property cache (layer, linetype, scale, colour, lineweight) and the visibility
  //   applied, the entity part written back (standard geometry, module solid, block reference, raster
  //   image), the entity drawn when drawing is forced and the display refreshed; 0x1 and 0x2 cleared.
  // A host object that does not open answers the open's code; a refused xdata or hyperlink write is
  // reported and the first such failure answered once the rest is done.
  HRESULT update() override;
  // 20: once per refresh stamp, unless refreshing is suspended or the object is unbound (S_FALSE): the
  // owner resolved (KVS_E_HOST_OBJECT_ERASED for an erased owner), the dependents, children and named
  // values reloaded and, for an entity, the entity part chosen by the host class and refreshed, and
  // KVS_DB_UPDATE_REFUSED set for a locked layer. A host entity its carrier holds open is used as it is
  // (OpenObject answers it). A failed open is answered; named values that cannot be read are reported
  // and answered after the rest.
  HRESULT syncEntity(const kvsWorkID* id) override;
  HRESULT write(IKvsStream* pStream) override { return CDbEntity::write(pStream); }
  HRESULT read(IKvsStream* pStream) override { return CDbEntity::read(pStream); }
  // 17: the base, then the host entity erased (the owner id cleared); E_FAIL when the base, the open or
  // the erase fails. Bit 0x4 is set only while the host entity is being erased.
  HRESULT removeFromDocument() override;  // 17

  // 24-26: the host field dialogs: insert (a new field named by a GUID's registry text, attached under
  // that name, or kept pending while the object has no owner id), edit (S_OK, S_FALSE when cancelled)
  // and remove (from the host entity, else from the pending fields).
  HRESULT insertField(HWND parent, KvsStringW& name) override;  // 24
  HRESULT editField(const KvsStringW& name, HWND parent) override;
  HRESULT removeField(const KvsStringW& name) override;

  // ---- IKvPropertySource ----
  // Families by the type word: KVS_PROPERTY_GROUP_GENERAL the common properties answered from the host
  // entity, KVS_PROPERTY_GROUP_OWN the standard properties through the property carrier, the field bits
  // (KVS_PROPERTY_FIELD_VALUE, _CODE, _LINK) the host fields attached under a property name; other bits
  // go to the entity base (GateObjects/CKvDbEntityProperties.cpp, the fields in CKvDbEntityFields.cpp).
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;

  // Fills the property carrier (m_pCarrier) once per refresh stamp of the object manager.
  HRESULT refreshCarrier();
  // The field half of the property operations: the names of the host entity's fields, a field's value,
  // code or linked object, and a field write.
  HRESULT getFieldNames(KvsArray<KvsStringW>& names);
  HRESULT getFieldProperty(const KvsStringW& name, DWORD flags, KVSVariant& value);
  HRESULT setFieldProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value);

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
  // The map, made with its 10 buckets on first use.
  PendingFieldMap& pendingFields();
  PendingFieldMap* m_pPendingFields = nullptr;
  // The host entity's real linetype scale, as last read or written.
  double m_linetypeScale = 1.0;
};
