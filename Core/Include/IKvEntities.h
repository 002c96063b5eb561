// The platform's entity interfaces: IKvEntity, the entity part of a platform object that its database
// object carries (IKvDbObject::m_pSink) or that a platform object implements itself, and IKvCdEntity,
// an entity part with its own geometry caches and covering items.
//
// Implementation notes: slots are declared in the order of the platform's tables, one each; slots the
// system does not call yet carry numbered placeholders that answer E_NOTIMPL. The bodies every entity
// shares are inline here; the constructor, destructor, query, writeEnabled, onEdit, isKindOf and
// IKvCdEntity's invalidate come from the control library. The owner is held without a reference: the
// owner's m_pSink holds the entity part, and the owner's destructor clears the entity's owner.
#pragma once

#include <IKvObjects.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

// The edit mode of an entity the user places (onEdit).
inline constexpr DWORD KVS_EDIT_PLACE = 0x20000000;

// Bits of the entity flags word (IKvEntity::entityFlags), the entity's kind word.
inline constexpr DWORD KVS_ENTITY_CD = 0x1;           // set by IKvCdEntity's constructor
inline constexpr DWORD KVS_ENTITY_CURVES = 0x2;       // the geometry lists bound the entity
inline constexpr DWORD KVS_ENTITY_STD_GEOMETRY = 0x4;  // a standard geometry or block reference
inline constexpr DWORD KVS_ENTITY_3D = 0x200;         // a 3D object
inline constexpr DWORD KVS_ENTITY_3D_BOUNDS = 0x400;  // with 0x200: bounds come from the host only

#define KVS_ENTITY_SLOT(n) \
  virtual HRESULT _entSlot##n() { return E_NOTIMPL; }

// ---- IKvEntity --------------------------------------------------------------------------------------
class KVS_KVXCTL_API IKvEntity : public virtual IKvObject {
 public:
  // Enters IID_IKvEntity; no owner, flags word 0, empty covering list.
  IKvEntity();

  // 0: the class id of the database object that carries such an entity: CKvDbEntity's.
  virtual const CLSID* getDbClassID() { return &IID_IKvDbEntity; }
  // 1: the entity is about to change: hands flags on to the owner's writeEnabled (S_FALSE without one).
  virtual HRESULT writeEnabled(DWORD flags);
  KVS_ENTITY_SLOT(2)
  KVS_ENTITY_SLOT(3)
  // 4, 5: the entity's data in a stream, after its owner's part. Default: nothing kept, E_NOTIMPL.
  virtual HRESULT write(IKvsStream* /*pStream*/) { return E_NOTIMPL; }
  virtual HRESULT read(IKvsStream* /*pStream*/) { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(6)
  KVS_ENTITY_SLOT(7)
  // 8: transforms the entity's own data. Default: E_NOTIMPL (the caller then transforms the lists).
  virtual HRESULT transformBy(const KvGeMatrix3d& /*matrix*/) { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(9)
  // 10: the user edits the entity interactively, starting from point; mode: the edit's kind bits (the
  // system passes 0x20000000 to place an entity). 0 when the edit is done, non-zero when the user
  // dropped it. The control library's body answers from the script.
  virtual HRESULT onEdit(const KvGePoint3d& point, DWORD mode);
  // 11: the entity's placement matrix. Default: the identity, E_NOTIMPL.
  virtual HRESULT getMatrix(KvGeMatrix3d& matrix) {
    matrix.setToIdentity();
    return E_NOTIMPL;
  }
  // 12: the entity's own bounding box. Default: E_NOTIMPL, box untouched.
  virtual HRESULT getBoundingBox(kvsBoundBlock& /*box*/) { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(13)
  KVS_ENTITY_SLOT(14)
  KVS_ENTITY_SLOT(15)
  KVS_ENTITY_SLOT(16)
  KVS_ENTITY_SLOT(17)
  KVS_ENTITY_SLOT(18)
  KVS_ENTITY_SLOT(19)
  KVS_ENTITY_SLOT(20)
  KVS_ENTITY_SLOT(21)
  KVS_ENTITY_SLOT(22)
  KVS_ENTITY_SLOT(23)
  KVS_ENTITY_SLOT(24)
  KVS_ENTITY_SLOT(25)
  KVS_ENTITY_SLOT(26)
  // 27-30: the entity's named properties. Defaults: empty answers, E_NOTIMPL.
  virtual HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD /*flags*/) {
    names.RemoveAll();
    return E_NOTIMPL;
  }
  virtual HRESULT getProperty(const KvsStringW& /*name*/, DWORD /*flags*/, KVSVariant& value) {
    value.SetType(KVSVariant::kKvsEmpty);
    return E_NOTIMPL;
  }
  virtual HRESULT setProperty(const KvsStringW& /*name*/, DWORD /*flags*/, const KVSVariant& /*value*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT getPropertyInfo(const KvsStringW& /*name*/, DWORD /*flags*/, KvPropertyInfo& /*info*/) {
    return E_NOTIMPL;
  }
  // 31: the owner's parameter redefinitions; none without an owner.
  virtual IKvParameterRedefinition* PR() { return m_pOwner ? m_pOwner->PR() : nullptr; }
  // 32: empties ids; E_NOTIMPL.
  virtual HRESULT _entSlot32(KvsArray<std::int32_t>& ids) {
    ids.RemoveAll();
    return E_NOTIMPL;
  }
  // 33: the owner's style number (its slot 16); 1 without an owner.
  virtual std::int32_t styleNumber() { return m_pOwner ? m_pOwner->_dbSlot16() : 1; }
  // 34: sets *value to 0; E_NOTIMPL.
  virtual HRESULT _entSlot34(std::int32_t /*a*/, std::int32_t /*b*/, std::int32_t* value) {
    if (value) *value = 0;
    return E_NOTIMPL;
  }
  virtual bool _entSlot35() { return false; }
  KVS_ENTITY_SLOT(36)
  // 37-40: the owner entity's real properties "Scale" and "DimScale"; 1.0 (and nothing set) without
  // an owner entity.
  virtual void setScale(double scale);
  virtual double getScale();
  virtual void setDimScale(double scale);
  virtual double getDimScale();
  KVS_ENTITY_SLOT(41)
  KVS_ENTITY_SLOT(42)
  virtual HRESULT _entSlot43() { return S_OK; }
  KVS_ENTITY_SLOT(44)
  KVS_ENTITY_SLOT(45)
  KVS_ENTITY_SLOT(46)
  // 47: whether the entity is a 3D object (bit 0x200 of the flags word).
  virtual bool is3d() { return (entityFlags() & KVS_ENTITY_3D) != 0; }
  virtual bool _entSlot48() { return true; }
  virtual bool _entSlot49() { return false; }
  KVS_ENTITY_SLOT(50)
  KVS_ENTITY_SLOT(51)
  KVS_ENTITY_SLOT(52)
  KVS_ENTITY_SLOT(53)
  KVS_ENTITY_SLOT(54)
  KVS_ENTITY_SLOT(55)
  KVS_ENTITY_SLOT(56)
  KVS_ENTITY_SLOT(57)
  KVS_ENTITY_SLOT(58)
  KVS_ENTITY_SLOT(59)
  virtual bool _entSlot60() { return true; }
  KVS_ENTITY_SLOT(61)
  KVS_ENTITY_SLOT(62)
  KVS_ENTITY_SLOT(63)
  KVS_ENTITY_SLOT(64)
  KVS_ENTITY_SLOT(65)
  KVS_ENTITY_SLOT(66)
  KVS_ENTITY_SLOT(67)
  KVS_ENTITY_SLOT(68)
  KVS_ENTITY_SLOT(69)
  KVS_ENTITY_SLOT(70)
  KVS_ENTITY_SLOT(71)
  KVS_ENTITY_SLOT(72)
  KVS_ENTITY_SLOT(73)
  KVS_ENTITY_SLOT(74)
  KVS_ENTITY_SLOT(75)
  KVS_ENTITY_SLOT(76)
  KVS_ENTITY_SLOT(77)
  KVS_ENTITY_SLOT(78)
  KVS_ENTITY_SLOT(79)
  KVS_ENTITY_SLOT(80)
  KVS_ENTITY_SLOT(81)
  KVS_ENTITY_SLOT(82)
  KVS_ENTITY_SLOT(83)
  KVS_ENTITY_SLOT(84)
  KVS_ENTITY_SLOT(85)
  KVS_ENTITY_SLOT(86)
  KVS_ENTITY_SLOT(87)
  KVS_ENTITY_SLOT(88)
  KVS_ENTITY_SLOT(89)
  KVS_ENTITY_SLOT(90)
  KVS_ENTITY_SLOT(91)
  KVS_ENTITY_SLOT(92)
  KVS_ENTITY_SLOT(93)
  KVS_ENTITY_SLOT(94)
  KVS_ENTITY_SLOT(95)
  KVS_ENTITY_SLOT(96)
  KVS_ENTITY_SLOT(97)
  KVS_ENTITY_SLOT(98)
  KVS_ENTITY_SLOT(99)
  KVS_ENTITY_SLOT(100)
  KVS_ENTITY_SLOT(101)
  KVS_ENTITY_SLOT(102)
  KVS_ENTITY_SLOT(103)
  // 104: the entity's base point (the point it is placed by).
  virtual HRESULT getBasePoint(KvGePoint3d& /*point*/) { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(105)
  // 106: fits the entity to a box (an orthogonal box in world coordinates).
  virtual HRESULT setBox(const kvsBoundBlock& /*box*/) { return E_NOTIMPL; }

  // ---- The IKvObject part ----
  // IKvObject's own answer, then IID_IKvEntity, then the owner (under KT's re-entry guard).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The owner's work id; the null id without an owner.
  const kvsWorkID& getWorkID() override { return m_pOwner ? m_pOwner->getWorkID() : IKvObject::getWorkID(); }
  bool isKindOf(REFIID id) override;
  ~IKvEntity() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- The entity's state ----
  IKvDbObject* owner() const { return m_pOwner; }
  // Links the pair both ways: owner->m_pSink holds this part, this part names the owner (null unlinks
  // this part only).
  void attachTo(IKvDbObject* owner);
  // The entity flags word (the kind word the database entity reads).
  DWORD& entityFlags() { return *m_pEntityFlags; }
  // The entity's current geometry list (the covering list).
  kvsGeomEntArray& covering() { return *m_pCovering; }

 private:
  friend class IKvDbObject;
  IKvDbObject* m_pOwner = nullptr;
  DWORD m_entityFlagsWord = 0;
  DWORD* m_pEntityFlags = &m_entityFlagsWord;
  kvsGeomEntArray m_coveringList;
  kvsGeomEntArray* m_pCovering = &m_coveringList;
};

// ---- IKvCdEntity ------------------------------------------------------------------------------------
// An entity part with its own geometry: the original cache, a second list of covering items with their
// codes, the ids it covers and its own flags word (0x100: the entity has mask outlines).
class KVS_KVXCTL_API IKvCdEntity : public virtual IKvEntity {
 public:
  // Enters IID_IKvCdEntity and sets bit 0x1 of the entity flags word; empty lists, flags 0, real 0.
  IKvCdEntity();

  // 0, 1: Default: E_NOTIMPL.
  virtual HRESULT updateCovering() { return E_NOTIMPL; }
  virtual HRESULT updateOriginalCache() { return E_NOTIMPL; }
  // 2: appends the items of the second list whose code (property 256) is code (0 counts as 1; 555
  // takes every code from 21 up), each transformed by matrix when given. S_FALSE when nothing was
  // appended (also for an empty list), else S_OK.
  virtual HRESULT getCoveringItems(kvsGeomEntArray& items, std::int32_t code, const KvGeMatrix3d* matrix);
  // 3: removes items of the second list from the last to the first: code -1 every code below 20;
  // otherwise the code itself, with 0 when code is 1, else with 537. S_OK.
  virtual HRESULT removeCoveringItems(std::int32_t code);
  virtual HRESULT _cdSlot4() { return E_NOTIMPL; }
  virtual HRESULT _cdSlot5() { return E_NOTIMPL; }

  // Own id, then IKvEntity's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvCdEntity) {
      *ppv = static_cast<IKvCdEntity*>(this);
      AddRef();
      return S_OK;
    }
    return IKvEntity::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvCdEntity; }
  bool isKindOf(REFIID id) override;
  // Empties the original cache and the second list.
  void invalidate() override;
  ~IKvCdEntity() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  kvsGeomEntArray m_2dOriginalCache;   // the entity's own geometry
  kvsGeomEntArray m_coveringItems;     // the second list (mask outlines and covering items by code)
  KvsArray<kvsWorkID> m_coveredIds;    // the entities this entity covers
  KvsArray<kvsPline3d> m_outlines;
  DWORD m_cdFlags = 0;                 // 0x100: the entity has mask outlines
  double m_cdReal = 0.0;
  std::int64_t m_cdValue = 0;
  KvsArray<std::int64_t> m_cdValues;
};

// The code a covering item carries (its property 256, 0 when it has none).
KVS_KVXCTL_API std::int32_t KvCoveringCode(const KvsEntityGeometry& item);

#undef KVS_ENTITY_SLOT
