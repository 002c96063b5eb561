// CDbEntity: the platform entity bound to a host entity. It answers the common properties from the
// host entity with a per-object cache, computes the bounding box, explodes, highlights, and answers
// what the entity base (CDbEntityPrototype) cannot from the host entity.
//
// Implementation notes: the operations that open the host entity are compiled into the gate
// (GateObjects); this header declares them, so that core headers stay free of the host. The entity
// base's constructor (compiled here) sets the defaults: bound block dirty (0x100), visibility not set,
// no highlight marker, scales 1.0. A getter whose host entity cannot be opened answers its default and
// caches nothing, so a later call reads the host again. An orthogonal bounding box stays in
// m_cachedBounds until m_boundsDirty is set again; an entity part whose own box and lists give none
// answers E_FAIL rather than an empty box.
#pragma once

#include <CDbObject.h>
#include <KvsIds.h>
#include <KvxCtl/CDbEntityPrototype.h>

#include <cstdint>

// The standard host-entity property carrier, made on first use by the entity's property source.
class CKvStdPropertyCarrier;
class AcDbEntity;

// Bit 19 of m_lStatus, toggled by IKvDbEntity slot 39 (true clears it, false sets it).
inline constexpr LONG KVS_DB_ENTITY_BIT19 = 0x80000;
// The type flag under which slots 15 and 17 set "Scale" and "DimScale" through setProperty.
inline constexpr DWORD KVS_PROPERTY_REAL_SCALE = 0x2000;
// The id an entity part answers when it carries a 3D body (its parts' bounds come from the 3D server).
inline constexpr IID KVS_IID_3D_BODY_ENTITY = KvsPlatformGuid(0x00000007, KVS_GUID_GROUP_3D_BODIES);

class CDbEntity : public CDbEntityPrototype, public virtual CDbObject {
 public:
  CDbEntity() = default;
  ~CDbEntity() override = default;

  // ---- IKvDbEntity: common properties, cached in m_propCache on first read ----
  KvsStringW getLayer() override;                 // 769
  DWORD getColor() override;                      // 260; 0xFC000000 when the entity cannot be opened
  std::int32_t getLinetype() override;            // 262, or the code of a cached 777
  KvsStringW getLinetypeName() override;          // 777, or the name of a cached 262
  double getLinetypeScale() override;             // 514; 1.0 when the entity cannot be opened
  std::int32_t getLineWeight() override;          // 261; -4 when the entity cannot be opened
  // 12: while 0x100000 is set the stored array, otherwise the host entity's hyperlinks.
  HRESULT getHyperlinks(KvsArray<KvHyperlink>& hyperlinks) override;
  // 27: the base's setting when not negative, otherwise the host entity's (not cached).
  double getVisibility(const kvsWorkID* view, std::int32_t mode, void* context) override;

  // 15, 17: through setProperty with KVS_PROPERTY_REAL_SCALE; the getters are the base's.
  HRESULT setScale(double scale) override;
  HRESULT setDimScale(double scale) override;

  // ---- IKvDbEntity: geometry ----
  HRESULT getBoundingBox(kvsBoundBlock& box) override;  // 21
  HRESULT explode(kvsGeomEntArray& pieces) override;    // 25
  HRESULT highlight(bool on, DWORD marker) override;    // 28
  // 39: true clears KVS_DB_ENTITY_BIT19, false sets it.
  HRESULT _entSlot39(bool flag) override {
    if (flag)
      m_lStatus &= ~KVS_DB_ENTITY_BIT19;
    else
      m_lStatus |= KVS_DB_ENTITY_BIT19;
    return S_OK;
  }

  // ---- Host link ----
  // Writes the common entity properties the platform changed (linetype by name or code, hyperlinks
  // while KVS_DB_HYPERLINKS_SET) to a host entity open for write; E_INVALIDARG, reported, for none.
  virtual HRESULT writeHostProperties(AcDbEntity* pObj);
  // Takes a host entity's common properties afresh: the property cache emptied (the getters then read
  // the host entity) and the cached bounds marked dirty; E_INVALIDARG, reported, for none.
  virtual HRESULT readHostProperties(AcDbEntity* pObj);

  // ---- IKvDbObject ----
  // 2, 4: the entity base's part, then CDbObject's; a failure is reported and answered.
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;

  // ---- IKvObject ----
  // The entity base's class id answers the CDbEntity; then the entity base's chain (IKvDbEntity), then
  // CDbObject's.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  const IID* getTypeID() override { return &CLSID_CDbEntityPrototype; }
  bool isKindOf(REFIID id) override { return CDbEntityPrototype::isKindOf(id); }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- Members ----
  bool m_boundsDirty = true;        // the cached bounds must be recomputed
  kvsBoundBlock m_cachedBounds;     // the last box getBoundingBox computed
  std::int32_t m_carrierStamp = -1;  // refresh stamp at which the property carrier was last filled
  MObjPtr<IKvObject> m_pCarrier;    // the CKvStdPropertyCarrier, made on first use; null until then

 private:
  // The box from the 3D server or the host entity, kept in the base's bound block (0x100 cleared); while
  // 0x100 is clear the base's bound block itself. failure is answered when nothing gives a box.
  HRESULT BoundsFromHost(kvsBoundBlock& box, HRESULT failure);
};
