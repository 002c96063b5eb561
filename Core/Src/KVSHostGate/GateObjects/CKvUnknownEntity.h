// CKvUnknownEntity: the platform's foreign entity over a host entity no more specific platform object
// describes. It reads and writes the entity's properties by display name through the host's property
// palette, tells which entities a covering entity (a wipeout) hides and by what outline, and keeps its
// class name, class id and covering list on a copy stream.
//
// Implementation notes: a value holder like every entity wrapper; the host entity belongs to the owner
// (the carrying CKvDbEntity) and is opened only for the length of one operation, by the work id or by
// the owner's host id. The property cache is rebuilt lazily after each attach and after every
// successful write; the last record of a display name wins every look-up.
#pragma once

#include <IKvAddToDocument.h>
#include <IKvEntities.h>
#include <KvTyp/KvTypValues.h>
#include <Windows/Types.h>

class AcDbEntity;
class AcDbObject;
struct IDynamicProperty;
struct IUnknown;

// One cached property: the display name, the value when the cache was built, and the host's read-only
// answer.
struct KvAlienProperty {
  KvsStringW name;
  KVSVariant value;
  bool readOnly = false;
};
template <>
struct KvsIsRawMovable<KvAlienProperty> : std::true_type {};

// The entity flags word of a foreign entity an extension reports covering (bits 0x4 and 0x40).
inline constexpr DWORD KVS_ALIEN_COVERING_FLAGS = 0x44;

class CKvUnknownEntity : public IKvAlienEntity, public IKvAlienEntity2 {
 public:
  // Empty name, stale cache, null class id, entity flags word 0.
  CKvUnknownEntity();

  // ---- Own table ----
  // 0: not supported; logs its not-implemented notice every call, point untouched.
  HRESULT getInsertPoint(KvGePoint3d& point) override;
  // 1: appends the clip outline of a host wipeout: E_FAIL (nothing appended) for any other entity, a
  // failed conversion or an entity that does not open.
  HRESULT getCoveringGeometry(kvsGeomEntArray& items) override;
  // 2: takes the entity's class name and id, marks the cache stale, and takes covering and linetype
  // scale from the class's KvRxObjectExtension (the entity's own scale without one). S_OK.
  virtual HRESULT attachHostEntity(AcDbEntity* pEnt, double* linetypeScale);
  // 3: rebuilds the cache from the entity's property manager and per-instance sources. S_FALSE with
  // an empty cache when the class has no property extension or manager; a failing count or automation
  // object answers its failure (the latter with what the manager gave).
  virtual HRESULT readProperties(AcDbEntity* pEnt);
  // 4: readProperties with the entity opened for read by the work id; answers the host's status of a
  // failed open or of the close.
  virtual HRESULT refreshProperties();
  // 5: one property into a record: E_INVALIDARG for null arguments, the display name's or value's
  // failure as it is (S_FALSE too, record value untouched), E_FAIL for a value of another kind.
  virtual HRESULT readDynamicProperty(AcDbEntity* pEnt, IDynamicProperty* pDP, KvAlienProperty& prop);
  // 6: a foreign entity is never added to a document: E_NOTIMPL, silent.
  HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) override;

  // ---- IKvEntity ----
  // Class name, owner's geometry and class id on a copy stream only, inside a version block 1.0.1.
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;
  // The cached names, last cached first. S_OK.
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  // The cached value; "Name" (any case) without a record gives the class name; E_FAIL otherwise.
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  // Writes through the host property of that display name, keeping the property's value kind, and
  // rebuilds the cache after a successful write. E_INVALIDARG for an unknown or read-only name or a
  // value the property's kind does not take; E_FAIL without an owner, manager or matching property.
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  // Read-only flag (1 or 0) and both texts (the name) of a cached property; E_FAIL without a record.
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;

  // ---- IKvCdEntity ----
  // The covered ids back to the host entity through the extension: E_NOTIMPL without one, E_FAIL when
  // it refuses or the entity does not open.
  HRESULT updateCovering() override;
  // The original cache from the owner's explode; E_FAIL without an owner entity.
  HRESULT updateOriginalCache() override;

  // ---- IKvObject ----
  // The own class id (IKvAlienEntity2's part), the stored class id, IKvCdEntity only while the flags
  // word has one of the bits 0x7, then IKvAlienEntity's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The stored class id; the foreign entities' class id while it is null.
  const IID* getTypeID() override;
  bool isKindOf(REFIID id) override;
  ~CKvUnknownEntity() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  KvsStringW m_className;
  bool m_propsDirty = true;
  GUID m_classGuid = GUID_NULL;
  KvsArray<KvAlienProperty> m_props;

 private:
  // The index of the last record of that name (case ignored), after a refresh of a stale cache; -1.
  int findProperty(const KvsStringW& name);
  // Whether the flags word makes this an IKvCdEntity (bits 0x1, 0x2, 0x4).
  bool answersCd() { return (entityFlags() & 0x7) != 0; }
};

// The host automation object of a host object, through its document's ObjectIdToObject, with the
// reference it came with. E_INVALIDARG for null arguments; E_FAIL without a document or a document
// automation object; ObjectIdToObject's failure as it is.
HRESULT GetAcDbObjectIUnknown(AcDbObject* pObj, IUnknown** ppUnk);
