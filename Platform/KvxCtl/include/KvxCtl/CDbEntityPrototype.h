// The platform's entity base: CDbObjectPrototype with IKvDbEntity, the common-property cache, the
// hyperlinks, the visibility setting, the highlight marker and the bound block, and the geometry
// queries answered from the entity part's list (m_pSink).
#pragma once

#include <IKvEntities.h>
#include <IKvObjects.h>
#include <KvTyp/KvTypDimension.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvxCtl/KvxCtl.h>

#include <cstddef>
#include <cstdint>

// The class id of the platform's entity base {10100003-0001-AAAA-AAAA-050B00000000}.
inline constexpr CLSID CLSID_CDbEntityPrototype = KvsPlatformGuid(0x10100003, KVS_GUID_GROUP_OBJECT_MODEL);

// Bits of m_lStatus the entity base sets.
inline constexpr LONG KVS_DB_HIGHLIGHTED = 0x10;        // highlighted (with m_highlightMarker)
inline constexpr LONG KVS_DB_BOUND_DIRTY = 0x100;       // the bound block must be recomputed
inline constexpr LONG KVS_DB_HYPERLINKS_SET = 0x100000;  // hyperlinks to be written to the host entity
// The highlight marker of an entity that was never highlighted.
inline constexpr DWORD KVS_HIGHLIGHT_MARKER_NONE = 0xFA000000;
// The visibility setting of an entity whose visibility was never set.
inline constexpr std::int32_t KVS_VISIBILITY_UNSET = -1;

// The platform's entity base.
//
// Tables: its own table is IKvDimensionScale's (slot 0 stores the measurement factor, so that a
// platform dimension asking its owner for {10100003-0001-...} reaches it) followed by moveGripPoints
// and updateBound; IKvDbEntity, CDbObjectPrototype, IKvCtrDriver and the object interfaces are virtual
// bases, built once by the derived class. A plain entity drives no constraints: the driver's slots keep
// their defaults. The class id and IKvDimensionScale's id are the same, and both parts sit
// at the object's address.
//
// Implementation notes: the constructor and the members are the header's part (the constructor is
// compiled into whichever module builds the class); the rest is compiled into this library. The
// getters that IKvDbEntity leaves pure stay pure here: the class bound to a host entity answers them.
// transform, getBoundingBox, getOsnapPoints, getGripPoints and explode answer what the test control
// scripts when a value is set (KvxCtl/Testing/KvxCtlTesting.h), and then do nothing else.
class KVS_KVXCTL_API CDbEntityPrototype : public IKvDimensionScale,
                                          public virtual IKvDbEntity,
                                          public virtual CDbObjectPrototype,
                                          public virtual IKvCtrDriver {
 public:
  // Empty bound block, property cache and hyperlinks; visibility not set, no highlight marker, both
  // scales 1.0, and the bound block marked for recomputing.
  CDbEntityPrototype() : m_bound(true) {
    AddInterface(CLSID_CDbEntityPrototype, this);
    m_lStatus |= KVS_DB_BOUND_DIRTY;
  }
  ~CDbEntityPrototype() override = default;

  // ---- Own slots ----
  // IKvDimensionScale 0: keeps the factor the dimension's measurement is multiplied by; S_OK.
  HRESULT setMeasurementFactor(double factor) override {
    m_measurementFactor = factor;
    return S_OK;
  }
  // Moves the grip points (stretch false) or stretch points (true) of the entity part's list by offset
  // (each item transformed by the translation; both kinds are the list's items); E_NOTIMPL without an
  // entity part.
  virtual HRESULT moveGripPoints(const KvsArray<std::int32_t>& indices, const KvGeVector3d& offset, bool stretch);
  // 1: recomputes the bound block from the entity part's list and clears 0x100; S_FALSE (bound block
  // invalid) when the list is empty or there is no entity part.
  virtual HRESULT updateBound();

  // ---- IKvDbEntity: the setters store into the property cache and mark the object changed ----
  HRESULT setLayer(const WCHAR* name) override;                 // 769
  HRESULT setColor(DWORD colour) override;                      // 260
  HRESULT setLinetype(std::int32_t code) override;              // 262; drops a cached 777
  HRESULT setLinetypeName(const WCHAR* name) override;          // 777; drops a cached 262
  HRESULT setLinetypeScale(double scale) override;              // 514
  HRESULT setLineWeight(std::int32_t lineweight) override;      // 261
  // 13: keeps the array and sets 0x100000.
  HRESULT setHyperlinks(const KvsArray<KvHyperlink>& hyperlinks) override;
  // 15-18: the real properties "Scale" and "DimScale".
  HRESULT setScale(double scale) override;
  double getScale() override { return m_scale; }
  HRESULT setDimScale(double scale) override;
  double getDimScale() override { return m_dimScale; }
  // 19: the identity, then the entity part's placement matrix; E_FAIL without an entity part.
  HRESULT getMatrix(KvGeMatrix3d& matrix) override;
  // 20: the entity part's transformBy. When the part keeps no placement of its own (a failure), its
  // lists are left to the caller, who moves them once (the part's transformBy then did nothing). Sets
  // 0x100 and marks the object changed; S_OK. Without an entity part: E_NOTIMPL, nothing changed.
  HRESULT transform(const KvGeMatrix3d& matrix) override;
  // 21: the bound block while 0x100 is clear; otherwise the orthogonal box of the entity part's list
  // (kept as the bound block, 0x100 cleared). E_FAIL, box invalid, when there is none.
  HRESULT getBoundingBox(kvsBoundBlock& box) override;
  // 22, 23: the defining points of the list's items (point items, curve ends, arc centres, text
  // positions), in list order; S_FALSE when there are none, E_NOTIMPL without an entity part.
  HRESULT getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                         KvsArray<KvGePoint3d>& points) override;
  HRESULT getGripPoints(KvsArray<KvGePoint3d>& points, bool stretch, bool baseOnly) override;
  // 35, 36: the entity part's grips and their move when the part is a KvGripSource
  // (KvxCtl/KvGripData.h); E_NOTIMPL otherwise, nothing changed.
  HRESULT onGetGripPoints(KvsArray<KvGripData*>& grips, double viewUnitSize, std::int32_t gripSize,
                          const KvGeVector3d& viewDirection, std::int32_t flags) override;
  HRESULT onMoveGripPointsAt(const KvsArray<KvGripData*>& grips, const KvGeVector3d& offset,
                             std::int32_t flags) override;
  // 24: no commands: the array emptied, S_FALSE.
  HRESULT getContextMenu(KvsArray<ContextCommandEntry>& commands) override;
  // 25: appends a copy of the entity part's list; E_NOTIMPL when it is empty or missing.
  HRESULT explode(kvsGeomEntArray& pieces) override;
  // 26: 1 visible, 0 invisible, -1 not set.
  HRESULT setVisibility(std::int32_t visibility) override;
  // 28: sets or clears 0x10 and keeps the marker (on) or the no-marker value (off); S_OK. Journaled.
  HRESULT highlight(bool on, DWORD marker) override;
  // 29, 30: no parameters of its own: E_NOTIMPL, so that the host's extension answers.
  HRESULT getParamAtPoint(const KvGePoint3d& point, KvGeometryParam& param) override;
  HRESULT getPointAtParam(const KvGeometryParam& param, KvGePoint3d& point,
                          KvsEntityGeometry* geometry = nullptr) override;

  // ---- IKvDbObject ----
  // 2, 4: the object base's block, then a version block 1.1 with the visibility, both scales, the
  // hyperlinks and whether the entity part's data follows, then that data (IKvEntity::write/read;
  // E_NOTIMPL there counts as no data), then whether a standard geometry part's lists follow and those
  // lists, then the block's end. read also takes a block 1.0 (no lists) and refuses another tag or
  // major version with KVS_E_STREAM_FORMAT. It takes the base's and its own fields over only when the
  // whole block has read; a refusal leaves the object and its entity part as they were and the stream
  // at the block's start.
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;

  // ---- IKvPropertySource: the entity part's properties, then the named values ----
  // getProperties lists the entity part's names (when its slot 27 succeeds) ahead of the object base's;
  // getProperty and setProperty take the entity part's answer when it succeeds, else the base's.
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;

  // ---- IKvObject ----
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == CLSID_CDbEntityPrototype) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    if (riid == IID_IKvCtrDriver) {
      *ppv = static_cast<IKvCtrDriver*>(this);
      AddRef();
      return S_OK;
    }
    const HRESULT hr = IKvDbEntity::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr)) return hr;
    return CDbObjectPrototype::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &CLSID_CDbEntityPrototype; }
  bool isKindOf(REFIID id) override { return id == CLSID_CDbEntityPrototype || IKvDbEntity::isKindOf(id); }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- Members ----
  KvGeomExtendedPropArray m_propCache;  // 260, 261, 262, 514, 769, 777
  KvsArray<KvHyperlink> m_hyperlinks;
  std::int32_t m_visibility = KVS_VISIBILITY_UNSET;
  DWORD m_highlightMarker = KVS_HIGHLIGHT_MARKER_NONE;
  double m_scale = 1.0;
  double m_dimScale = 1.0;
  double m_measurementFactor = 1.0;
  // The style manager's current scale asked with false ([0]) and with true ([1]).
  double m_currentScales[2] = {1.0, 1.0};
  kvsBoundBlock m_bound;  // the base's bound block (valid once computed)

 protected:
  // The entity part's defining points (getOsnapPoints, getGripPoints).
  HRESULT ListPoints(KvsArray<KvGePoint3d>& points);
};
