// The platform's entity interfaces: IKvEntity, the entity part of a platform object that its database
// object carries (IKvDbObject::m_pSink) or that a platform object implements itself; IKvCdEntity, an
// entity part with its own geometry caches and covering items; IKvAlienEntity (foreign entities),
// IKvBlockRef (block references), IKvImageRef (raster images) and IKv3dConstraintCompatible (entities 3D
// constraints may attach to).
//
// Implementation notes: slots are declared in the order of the platform's tables, one each; slots the
// system does not call yet carry numbered placeholders that answer E_NOTIMPL without a message. The
// bodies every entity shares are inline here, so that each module compiles its own copy: the gate's
// wrappers and the control library's sample sinks run the same bodies. The control library supplies,
// out of line, IKvEntity's constructor and destructor, writeEnabled, onEdit, isKindOf, the group
// pointer operations, the dependency queries and IKvCdEntity's isKindOf and invalidate; KvTyp supplies
// IKv3dConstraintCompatible's two answers. The owner is held without a reference: the owner's m_pSink
// holds the entity part, and the owner's destructor clears the entity's owner.
#pragma once

#include <IKvObjects.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypRasterImage.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>

class AcDbObjectId;
class KvsParamList;

// The edit mode of an entity the user places (onEdit).
inline constexpr DWORD KVS_EDIT_PLACE = 0x20000000;

// Bits of the entity flags word (IKvEntity::entityFlags), the entity's kind word.
inline constexpr DWORD KVS_ENTITY_CD = 0x1;            // set by IKvCdEntity's constructor
inline constexpr DWORD KVS_ENTITY_CURVES = 0x2;        // the geometry lists bound the entity
inline constexpr DWORD KVS_ENTITY_STD_GEOMETRY = 0x4;  // a standard geometry or block reference
inline constexpr DWORD KVS_ENTITY_3D = 0x200;          // a 3D object
inline constexpr DWORD KVS_ENTITY_3D_BOUNDS = 0x400;   // with 0x200: bounds come from the host only

// The kinds of parameter notice (slot 17): the old class name of a record read ("OldClass", a string);
// the entity part of the object that takes this object's place ("newobject", a real whose 8 bytes are
// that part's address).
inline constexpr DWORD KVS_PARAMS_OLD_CLASS = 0x4000;
inline constexpr DWORD KVS_PARAMS_HANDED_OVER = 0x40000;

// Bit of IKvCdEntity's own flags word: the entity has mask outlines.
inline constexpr DWORD KVS_CD_MASK_OUTLINES = 0x100;

// The real member of IKvCdEntity as the standard geometry objects and block references set it.
inline constexpr double KVS_CD_REAL_STANDARD = -100000.0;

// What an entity drawn per viewport is asked for in one viewport (slot 3): the caller fills the viewport
// part, the entity the transform and the geometry.
struct KvViewportDrawRecord {
  std::intptr_t viewportId = 0;           // the viewport entity's host id (its old id); 0 without one
  KvGeVector3d viewDirection;             // from the target to the camera
  std::intptr_t viewportNumber = 0;       // the drawing's number of the viewport
  std::int32_t hasViewportObject = 0;     // 1 when the viewport id is not 0
  double scale = 1.0;                     // the viewport's custom scale; 1.0 without a viewport object
  KvGeMatrix3d transform;                 // pushed as the model transform while the geometry is drawn
  kvsGeomEntArray geometry;               // drawn in the viewport
};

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
  // 3: the geometry of an entity drawn per viewport (entity flag 0x100) for the viewport of record.
  // 0 when the record's transform and geometry are to be drawn. Default: E_NOTIMPL.
  virtual HRESULT getViewportGeometry(KvViewportDrawRecord& /*record*/) { return E_NOTIMPL; }
  // 4, 5: the entity's data in a stream, after its owner's part. Every entity class that keeps data
  // gives them; a class that does not answers E_NOTIMPL rather than failing on a missing body.
  virtual HRESULT write(IKvsStream* /*pStream*/) { return E_NOTIMPL; }
  virtual HRESULT read(IKvsStream* /*pStream*/) { return E_NOTIMPL; }
  // 6: appends the entity's grip points (stretch: its stretch points) in its own order. Default: E_NOTIMPL.
  virtual HRESULT getEntityGripPoints(KvsArray<KvGePoint3d>& /*points*/, bool /*stretch*/) { return E_NOTIMPL; }
  // 7: moves the grip points (stretch: the stretch points) with the indices by offset. Default: E_NOTIMPL.
  virtual HRESULT moveEntityGripPoints(const KvsArray<std::int32_t>& /*indices*/, const KvGeVector3d& /*offset*/,
                                       bool /*stretch*/) {
    return E_NOTIMPL;
  }
  // 8: transforms the entity's own data. Default: E_NOTIMPL (the caller then transforms the lists).
  virtual HRESULT transformBy(const KvGeMatrix3d& /*matrix*/) { return E_NOTIMPL; }
  // 9: takes over the properties of source that flags name (the host's match-property bits).
  // Default: E_NOTIMPL.
  virtual HRESULT matchProperties(IKvEntity* /*source*/, DWORD /*flags*/) { return E_NOTIMPL; }
  // 10: the user edits the entity interactively, starting from point; mode: the edit's kind bits (the
  // system passes 0x20000000 to place an entity). 0 when the edit is done, non-zero when the user
  // dropped it.
  virtual HRESULT onEdit(const KvGePoint3d& point, DWORD mode);
  // 11: the entity's placement matrix. Default: the identity, E_NOTIMPL.
  virtual HRESULT getMatrix(KvGeMatrix3d& matrix) {
    matrix.setToIdentity();
    return E_NOTIMPL;
  }
  // 12: the entity's own bounding box. Default: E_NOTIMPL, box untouched.
  virtual HRESULT getBoundingBox(kvsBoundBlock& /*box*/) { return E_NOTIMPL; }
  // 13: explodes the entity into platform objects appended to objects, each with one reference for
  // the caller. 0 when it did. Default: E_NOTIMPL, nothing appended.
  virtual HRESULT explodeToObjects(KvsArray<IKvDbObject*>& /*objects*/) { return E_NOTIMPL; }
  // 14: the carrying host object was closed after a change; isNew: it was new in that open. Default:
  // E_NOTIMPL.
  virtual HRESULT onHostClosed(bool /*isNew*/) { return E_NOTIMPL; }
  // 15: brings the entity's own data up to date before its owner writes it to the host object.
  // Default: E_NOTIMPL.
  virtual HRESULT updateData() { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(16)
  // 17: named parameters handed to the entity; flags say what they are for (KVS_PARAMS_OLD_CLASS: the
  // class name of an older drawing as "OldClass"; KVS_PARAMS_HANDED_OVER: a hand-over with "newobject").
  // Default: E_NOTIMPL.
  virtual HRESULT setParameters(KvsParamList& /*params*/, DWORD /*flags*/) { return E_NOTIMPL; }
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
  // 37-40: the owner entity's real properties "Scale" and "DimScale"; without an owner that answers
  // IKvDbEntity the setters do nothing and the getters answer 1.0.
  virtual void setScale(double scale) {
    if (auto entity = ownerEntity()) entity->setScale(scale);
  }
  virtual double getScale() {
    auto entity = ownerEntity();
    return entity ? entity->getScale() : 1.0;
  }
  virtual void setDimScale(double scale) {
    if (auto entity = ownerEntity()) entity->setDimScale(scale);
  }
  virtual double getDimScale() {
    auto entity = ownerEntity();
    return entity ? entity->getDimScale() : 1.0;
  }
  KVS_ENTITY_SLOT(41)
  KVS_ENTITY_SLOT(42)
  virtual HRESULT _entSlot43() { return S_OK; }
  // 44: appends the entity's second list (drawn when its owner's status has 0x10). 0 when only that
  // list is to be drawn; anything else lets the entity's own list be drawn too. Default: E_NOTIMPL.
  virtual HRESULT getSecondGeometry(kvsGeomEntArray& /*list*/) { return E_NOTIMPL; }
  KVS_ENTITY_SLOT(45)
  KVS_ENTITY_SLOT(46)
  // 47: whether the entity is a 3D object (bit 0x200 of the flags word).
  virtual bool is3d() { return (entityFlags() & KVS_ENTITY_3D) != 0; }
  virtual bool _entSlot48() { return true; }
  virtual bool _entSlot49() { return false; }
  KVS_ENTITY_SLOT(50)
  // 51-58: the entity's dependencies on other objects, by work id. The lists come back emptied.
  virtual HRESULT getDependsOn(KvsArray<kvsWorkID>& ids);
  virtual HRESULT getAllDependsOn(KvsArray<kvsWorkID>& ids);
  virtual bool doesDependOn(const kvsWorkID& id);
  virtual bool doesDependOn(IKvEntity* entity);
  virtual HRESULT getDependent(KvsArray<kvsWorkID>& ids);
  virtual HRESULT getAllDependent(KvsArray<kvsWorkID>& ids);
  virtual HRESULT getCriticalDependsOn(KvsArray<kvsWorkID>& ids);
  virtual HRESULT getCriticalAllDependsOn(KvsArray<kvsWorkID>& ids);
  // 59: the entity's answer to the extra geometry object of a new entity: 0 draws only the extra
  // list, 1 both lists, anything else only the entity's own list. Default: E_NOTIMPL.
  virtual HRESULT takeExtraGeometry(IKvObject* /*extra*/) { return E_NOTIMPL; }
  virtual bool _entSlot60() { return true; }
  // 61: fills item with the entity's curve (a segment, circular or elliptical arc, NURBS curve or
  // polyline) and, when properties is given, the extended properties that go with it. Non-negative on
  // success; item untouched on failure. Default: E_NOTIMPL (no curve).
  virtual HRESULT getCurveItem(KvsEntityGeometry& /*item*/, KvGeomExtendedPropArray* /*properties*/) {
    return E_NOTIMPL;
  }
  // 62: makes item (with the extended properties, none when null) the entity's curve. 0 when taken.
  // Default: E_NOTIMPL.
  virtual HRESULT setCurveItem(const KvsEntityGeometry& /*item*/, const KvGeomExtendedPropArray* /*properties*/) {
    return E_NOTIMPL;
  }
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
  // IKvObject's own answer (IUnknown, IKvObject), then IID_IKvEntity (this part), then the owner's
  // query under KT's re-entry guard (bit 0x40 of either object stops the hand-on; an owner that throws
  // counts as no answer). Every answer adds one reference; E_NOINTERFACE when nothing answers.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IKvObject) return IKvObject::QueryInterface(riid, ppv);
    if (riid == IID_IKvEntity) {
      *ppv = static_cast<IKvEntity*>(this);
      AddRef();
      return S_OK;
    }
    if (SUCCEEDED(QueryOwner(m_pOwner, riid, ppv)) && *ppv) return S_OK;
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT _onResetGrpPtrs() override;
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override;
  // The owner's work id; this module's null id without an owner.
  const kvsWorkID& getWorkID() override { return m_pOwner ? m_pOwner->getWorkID() : kvsNullWorkID; }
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

  // The owner as a database entity, by its query; null without an owner or when it is none.
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> ownerEntity() {
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
    if (m_pOwner) KvsQueryInterface(static_cast<IKvObject*>(m_pOwner), IID_IKvDbEntity, entity);
    return entity;
  }

  IKvDbObject* m_pOwner = nullptr;
  DWORD m_entityFlagsWord = 0;
  DWORD* m_pEntityFlags = &m_entityFlagsWord;
  kvsGeomEntArray m_coveringList;
  kvsGeomEntArray* m_pCovering = &m_coveringList;
};

// ---- IKvCdEntity ------------------------------------------------------------------------------------
// An entity part with its own geometry: the original cache, a second list of covering items picked by
// code, the ids it covers, outlines and its own flags word (KVS_CD_MASK_OUTLINES).
//
// The code of a covering item is its colour word (KvsEntityGeometry::color), read as a signed 32-bit
// value: the same field by which the custom entity's drawing takes the mask outlines of this list
// (colour 0 or 1), which is code 1's rule below.
class KVS_KVXCTL_API IKvCdEntity : public virtual IKvEntity {
 public:
  // Empty lists; enters IID_IKvCdEntity; sets bit 0x1 of the entity flags word; own flags, real and
  // 64-bit member 0.
  IKvCdEntity() {
    AddInterface(IID_IKvCdEntity, static_cast<IKvCdEntity*>(this));
    entityFlags() |= KVS_ENTITY_CD;
  }

  // 0, 1: Default: E_NOTIMPL.
  virtual HRESULT updateCovering() { return E_NOTIMPL; }
  virtual HRESULT updateOriginalCache() { return E_NOTIMPL; }
  // 2: appends, in order, the items of the second list whose code is code, or 0 when code is 1, or 21
  // and above when code is 555; each appended copy is transformed by matrix when one is given. S_OK
  // when anything was appended; S_FALSE otherwise (also for an empty list).
  virtual HRESULT getCoveringItems(kvsGeomEntArray& items, std::int32_t code, const KvGeMatrix3d* matrix) {
    if (m_coveringItems.GetSize() == 0) return S_FALSE;
    bool appended = false;
    for (int i = 0; i < m_coveringItems.GetSize(); ++i) {
      const std::int32_t own = CoveringCode(m_coveringItems[i]);
      if (own != code && !(code == 1 && own == 0) && !(code == 555 && own >= 21)) continue;
      const int at = items.Add(m_coveringItems[i]);
      if (matrix) items[at].transformBy(*matrix);
      appended = true;
    }
    return appended ? S_OK : S_FALSE;
  }
  // 3: removes items of the second list from the last to the first: with code -1 every item whose
  // code is below 20; otherwise those of the code itself, with those of code 0 when code is 1 and
  // those of code 537 when it is not. S_OK.
  virtual HRESULT removeCoveringItems(std::int32_t code) {
    for (int i = m_coveringItems.GetSize() - 1; i >= 0; --i) {
      const std::int32_t own = CoveringCode(m_coveringItems[i]);
      const bool remove = code == -1 ? own < 20 : (own == code || own == (code == 1 ? 0 : 537));
      if (remove) m_coveringItems.RemoveAt(i);
    }
    return S_OK;
  }
  virtual HRESULT _cdSlot4() { return E_NOTIMPL; }
  virtual HRESULT _cdSlot5() { return E_NOTIMPL; }

  // IID_IKvCdEntity gives this part; any other id goes to IKvEntity's query.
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
  // The lists go in the reverse order of their construction.
  ~IKvCdEntity() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // The code of a covering item: its colour word.
  static std::int32_t CoveringCode(const KvsEntityGeometry& item) { return static_cast<std::int32_t>(item.color()); }

  kvsGeomEntArray m_2dOriginalCache;  // the entity's own geometry
  kvsGeomEntArray m_coveringItems;    // the second list (mask outlines and covering items by code)
  KvsArray<kvsWorkID> m_coveredIds;   // the entities this entity covers
  KvsArray<kvsPline3d> m_outlines;
  DWORD m_cdFlags = 0;  // KVS_CD_MASK_OUTLINES
  double m_cdReal = 0.0;
  std::int64_t m_cdValue = 0;
  KvsArray<std::int64_t> m_cdValues;
};

// ---- IKvExtraGeometry -------------------------------------------------------------------------------
// The object the object manager makes for a new entity that asks for extra geometry: it fills a list
// the custom entity draws beside (or instead of) the entity's own.
class IKvExtraGeometry : public virtual IKvObject {
 public:
  IKvExtraGeometry() { AddInterface(IID_IKvExtraGeometry, static_cast<IKvExtraGeometry*>(this)); }

  // 0: appends the extra items to list.
  virtual HRESULT fillGeometry(kvsGeomEntArray& list) = 0;

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvExtraGeometry) {
      *ppv = static_cast<IKvExtraGeometry*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvExtraGeometry() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvAlienEntity ---------------------------------------------------------------------------------
// A foreign entity: a host entity that no more specific platform object describes.
class IKvAlienEntity : public virtual IKvCdEntity {
 public:
  IKvAlienEntity() { AddInterface(IID_IKvAlienEntity, static_cast<IKvAlienEntity*>(this)); }

  // 0: the entity's insertion point.
  virtual HRESULT getInsertPoint(KvGePoint3d& point) = 0;
  // 1: appends the entity's covering outline. Default: E_FAIL, nothing appended.
  virtual HRESULT getCoveringGeometry(kvsGeomEntArray& /*items*/) { return E_FAIL; }

  // IID_IKvAlienEntity gives this part; any other id goes to IKvEntity's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvAlienEntity) {
      *ppv = static_cast<IKvAlienEntity*>(this);
      AddRef();
      return S_OK;
    }
    return IKvEntity::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvAlienEntity; }
  ~IKvAlienEntity() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKv3dConstraintCompatible ---------------------------------------------------------------------
// An entity that 3D constraints may attach to. Its two answers are KvTyp's.
class KVS_KVTYP_API IKv3dConstraintCompatible : public virtual IKvObject {
 public:
  IKv3dConstraintCompatible() {
    AddInterface(IID_IKv3dConstraintCompatible, static_cast<IKv3dConstraintCompatible*>(this));
  }

  // 0: whether constraints may attach. KvTyp: false.
  virtual bool canBeConstrainted();
  // 1: the ids of the constraints attached. KvTyp: ids emptied, S_OK.
  virtual HRESULT getAttached3dConstraints(KvsArray<kvsWorkID>& ids);

  // IID_IKv3dConstraintCompatible gives this part; otherwise IKvObject's own answer (IUnknown,
  // IKvObject), else E_NOINTERFACE.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IKv3dConstraintCompatible) {
      *ppv = static_cast<IKv3dConstraintCompatible*>(this);
      AddRef();
      return S_OK;
    }
    if (riid == IID_IUnknown || riid == IID_IKvObject) return IKvObject::QueryInterface(riid, ppv);
    return E_NOINTERFACE;
  }
  ~IKv3dConstraintCompatible() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvBlockRef ------------------------------------------------------------------------------------
// A block reference: the block's name, placement and transform, the block's entities, whether the block
// is external or dynamic, and the document of its definition.
//
// Implementation notes: slots 13 to 17 answer neutrally (no 3D body, not fixed); their bodies live here
// rather than in a layer library so the interface's table is made wherever the interface is used.
class IKvBlockRef : public virtual IKvCdEntity, public virtual IKv3dConstraintCompatible {
 public:
  IKvBlockRef() { AddInterface(IID_IKvBlockRef, static_cast<IKvBlockRef*>(this)); }

  // 0: the host reference's insertion point.
  virtual HRESULT getInsertPoint(KvGePoint3d& point) = 0;
  // 1
  virtual HRESULT setInsertPoint(const KvGePoint3d& point) = 0;
  // 2: appends the work ids of the block's entities, or of the reference's exploded parts.
  virtual HRESULT getEntities(KvsArray<kvsWorkID>& ids, bool explode) = 0;
  // 3
  virtual HRESULT setBlockName(const KvsStringW& name) = 0;
  // 4
  virtual const WCHAR* getBlockName() = 0;
  // 5
  virtual HRESULT setScale(double x, double y, double z) = 0;
  // 6: axis 0 (x), 1 (y) or 2 (z).
  virtual double getScale(unsigned axis) = 0;
  // 7
  virtual HRESULT setRotation(double angle) = 0;
  // 8
  virtual double getRotation() = 0;
  // 9
  virtual bool isXref() = 0;
  // 10
  virtual bool isDynamic() = 0;
  // 11
  virtual HRESULT getTransform(KvGeMatrix3d& matrix) = 0;
  // 12: the document of the block's definition; null here.
  virtual MComQIPtr<IKvDocument, &IID_IKvDocument> getBlockDocument() { return {}; }
  // 13: whether the reference carries a 3D body: false.
  virtual bool has3d(bool /*check*/) { return false; }
  // 14: the host 3D boolean feature: the null work id.
  virtual kvsWorkID getHost3dBooleanFeature() { return kvsWorkID(); }
  // 15: 0.
  virtual std::int32_t _blockRefSlot15() { return 0; }
  // 16: false.
  virtual bool isFixed() { return false; }
  // 17: false, nothing kept.
  virtual bool setIsFixed(bool /*fixed*/) { return false; }

  // IID_IKvBlockRef gives this part; then IKvCdEntity's query; when that finds nothing,
  // IKv3dConstraintCompatible's.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvBlockRef) {
      *ppv = static_cast<IKvBlockRef*>(this);
      AddRef();
      return S_OK;
    }
    const HRESULT hr = IKvCdEntity::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr) || !ppv) return hr;
    return IKv3dConstraintCompatible::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvBlockRef; }
  ~IKvBlockRef() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvImageRef ------------------------------------------------------------------------------------
// A raster image: its file, placement, pixel-to-model matrix and clip boundary, and its vectorizing by
// the outside vectorizer. The constructor enters the class id of image references too, so a query by
// the class id gives this part.
class IKvImageRef : public virtual IKvEntity {
 public:
  IKvImageRef() {
    AddInterface(IID_IKvImageRef, static_cast<IKvImageRef*>(this));
    AddInterface(CLSID_CKvImageRef, static_cast<IKvImageRef*>(this));
  }

  // 0: appends what the vectorizer finds in the image to list; S_OK when it reports success.
  virtual HRESULT vectorize(kvsGeomEntArray* list, const KvVectorizeOptions* options) = 0;
  // 1: the pixel-to-model matrix.
  virtual HRESULT getTransform(KvGeMatrix3d& matrix) = 0;
  // 2: the clip boundary from model points (a rectangle or a polygon); an empty list turns clipping off.
  virtual HRESULT setClipBoundary(bool rectangle, const KvsArray<KvGePoint3d>& points) = 0;
  // 3: the clip boundary as model points; S_FALSE without one.
  virtual HRESULT getClipBoundary(bool& rectangle, KvsArray<KvGePoint3d>& points) = 0;
  // 4
  virtual HRESULT setFileName(const WCHAR* name) = 0;
  // 5
  virtual KvsStringW getFileName() = 0;
  // 6: insertion point and the bottom and left edges.
  virtual HRESULT setOrientation(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v) = 0;
  // 7
  virtual HRESULT getOrientation(KvGePoint3d& origin, KvGeVector3d& u, KvGeVector3d& v) = 0;
  // 8: puts the image into the block table record on the layer (the document's add operation).
  virtual HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) = 0;

  // The interface id and the class id give this part; any other id goes to IKvEntity's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && (riid == IID_IKvImageRef || riid == CLSID_CKvImageRef)) {
      *ppv = static_cast<IKvImageRef*>(this);
      AddRef();
      return S_OK;
    }
    return IKvEntity::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &CLSID_CKvImageRef; }
  const CLSID* getDbClassID() override { return &IID_IKvDbEntity; }
  ~IKvImageRef() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

#undef KVS_ENTITY_SLOT

// IKvBlockRef's slot 12 hands out a document pointer, which needs the document interface complete.
#include <IKvDocuments.h>
