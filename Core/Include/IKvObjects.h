// The platform's object interfaces: progress, document plotter, property source, auto-free, property
// carrier, parameter redefinition, database object, 3D constraint and database entity.
//
// Implementation notes: every interface but IKvsProgress derives virtually from IKvObject, so an object
// holds one IKvObject part whatever interfaces it implements. Virtual methods are declared in the order
// of the platform's tables, one slot each; slots without a name in the platform's headers carry a
// numbered placeholder with the interface's prefix (so that a class implementing two interfaces never
// overrides both with one method). An interface's IKvObject overrides (query, interface id, destructor)
// follow its own slots, so that these keep their order in the interface's own table. Objects of
// IKvObject-based interfaces are made with KvsNew and freed through KvsDelete by the deleting
// destructor; IKvsProgress objects use IMObject's allocation. Host types are only named, never used.
#pragma once

#include <KT/KT.h>
#include <KT/KtObject.h>
#include <KVSGeometry.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTypValues.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <KvsPlatform.h>
#include <KvsPtr.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The bodies that the control library supplies (IKvDbObject's constructor and outside slots,
// IKvDbEntity's get3dIDInfo) are exported from it.
#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// Types of other headers and libraries, named by pointer or reference only.
class IKv3dFEVIDInfo;
class IKvAlbums;
class IKvDocument;
class IKvEntity;
class IKvsStream;
class KvGripData;
class KvPendingReferenceMap;
class AcDbObject;
struct KvPropertyInfo;

// One hyperlink of an entity: the link's name (its address), its description and the sub-location
// inside the target.
class KvHyperlink {
 public:
  KvsStringW m_name;
  KvsStringW m_description;
  KvsStringW m_subLocation;

  bool operator==(const KvHyperlink& other) const {
    return m_name == other.m_name && m_description == other.m_description && m_subLocation == other.m_subLocation;
  }
};
template <>
struct KvsIsRawMovable<KvHyperlink> : std::true_type {};

// Bits of IKvDbObject's change-flags word m_lStatus.
inline constexpr LONG KVS_DB_CHANGED = 0x1;
// The host entity lies on a locked layer: the object refuses to be changed or erased.
inline constexpr LONG KVS_DB_UPDATE_REFUSED = 0x200;

// ---- IKvsProgress ----------------------------------------------------------------------------------
// A progress indicator. Slots 0-2 are IMObject's (destructor, AddRef, Release); the count starts at 1.
class IKvsProgress : public IMObject {
 public:
  ~IKvsProgress() override = default;

  virtual bool SetPos(double position) = 0;              // 3
  virtual bool Step(double step) = 0;                    // 4
  virtual void SetRange(double low, double high) = 0;    // 5
  virtual HRESULT SetCaption(const WCHAR* caption) = 0;  // 6
  // 7: ends the indication. Default: nothing.
  virtual void Stop() {}
};

// ---- IKvsGraphics ----------------------------------------------------------------------------------
// The transient-graphics client: feature markers of platform objects, custom markers, geometry lists
// shown on top of the drawing, and the interactive pick of a feature. Slots 0-2 are IMObject's; the
// count starts at 1. Ids are the client's own (markers, features) or the container's (geometry lists);
// colours are colour indices, 0x1000000 standing for the platform's default marker colour.
struct IKvsGraphics : public IMObject {
  ~IKvsGraphics() override = default;

  // 3: shows every feature of the object that passes the filter (0x1 points, 0x2 vectors, 0x4 others).
  virtual HRESULT ShowFeatures(const kvsWorkID& /*objectId*/, DWORD /*filter*/, DWORD /*colour*/) {
    return E_NOTIMPL;
  }
  // 4: hides every feature of the object.
  virtual HRESULT HideFeatures(const kvsWorkID& /*objectId*/) { return E_NOTIMPL; }
  // 5: shows the object's feature of that name (any case).
  virtual HRESULT ShowFeature(const kvsWorkID& /*objectId*/, const WCHAR* /*name*/, DWORD /*filter*/,
                              DWORD /*colour*/) {
    return E_NOTIMPL;
  }
  // 6: hides the object's feature of that name.
  virtual HRESULT HideFeature(const kvsWorkID& /*objectId*/, const WCHAR* /*name*/) { return E_NOTIMPL; }
  // 7: adds a custom marker (id KVS_GRAPHICS_NEW_MARKER in, its id out) or updates the one of the id;
  // point or vector may be null, not both.
  virtual HRESULT SetMarker(const KvGePoint3d* /*point*/, const KvGeVector3d* /*vector*/, DWORD /*kind*/,
                            DWORD& /*id*/, DWORD /*colour*/) {
    return E_NOTIMPL;
  }
  // 8: removes the custom marker or feature of the id.
  virtual HRESULT RemoveMarker(DWORD /*id*/) { return E_NOTIMPL; }
  // 9: removes every marker, feature and geometry list of this client.
  virtual HRESULT Clear() { return E_NOTIMPL; }
  // 10: lets the user pick one of the object's shown features (pick mode 0x1 points, 0x2 vectors);
  // the feature's name with ":pnt" or ":vec" appended, empty when nothing was picked.
  virtual KvsStringW PickFeature(const kvsWorkID& /*objectId*/, DWORD /*pickMode*/, const WCHAR* /*prompt*/,
                                 DWORD /*colour*/) {
    return KvsStringW();
  }
  // 11: an enhanced metafile of the objects (none: the user selects them).
  virtual HRESULT CreateEmf(HENHMETAFILE* /*metafile*/, const KvsArray<kvsWorkID>& /*ids*/) { return E_NOTIMPL; }
  virtual HRESULT _graphics13() { return E_NOTIMPL; }
  virtual HRESULT _graphics14() { return E_NOTIMPL; }
  // 15: shows a geometry list (id 0 in: a new item, its id out).
  virtual HRESULT AddGeometry(DWORD& /*id*/, const kvsGeomEntArray& /*geometry*/) { return E_NOTIMPL; }
  // 16: removes the geometry list of the id.
  virtual HRESULT RemoveGeometry(DWORD /*id*/) { return E_NOTIMPL; }
};

// The marker id that asks IKvsGraphics::SetMarker for a new marker.
inline constexpr DWORD KVS_GRAPHICS_NEW_MARKER = 0x80000000;

// ---- IKvDocPlotter ---------------------------------------------------------------------------------
// The document plotter: plot devices, media and style sheets, sheet windows and sheet layouts, and the
// plot job. All slots are pure; the interface keeps IKvObject's query and interface id.
class IKvDocPlotter : public virtual IKvObject {
 public:
  virtual HRESULT GetDeviceList(KvsArray<KvsStringW>& devices) = 0;  // 0
  virtual HRESULT SetDevice(KvsStringW device) = 0;
  virtual HRESULT MustPlotToFile() = 0;
  virtual HRESULT GetFileExtension(KvsStringW& extension) = 0;
  virtual HRESULT SetOutputFile(KvsStringW path) = 0;
  // 5: localNames may be null.
  virtual HRESULT GetMediaList(KvsArray<KvsStringW>& canonicalNames, KvsArray<KvsStringW>* localNames) = 0;
  virtual HRESULT SetMedia(KvsStringW canonicalName) = 0;
  virtual HRESULT GetStyleSheetList(KvsArray<KvsStringW>& styleSheets) = 0;
  virtual HRESULT SetStyleSheet(KvsStringW name) = 0;
  // 9: window and document may be null.
  virtual HRESULT SplitIntoSheets(KvsArray<kvsBoundBlock>& sheets, const kvsBoundBlock* window,
                                  IKvDocument* document, int ignoreMargins, double scale) = 0;
  virtual HRESULT SetPreview(int preview) = 0;  // 10
  virtual HRESULT PlotSheet(IKvDocument* document, const kvsBoundBlock* window, double scale,
                            bool originAtPaperCorner) = 0;
  virtual HRESULT EndPlot() = 0;
  virtual HRESULT GetPaperMargins(double& xMin, double& yMin, double& xMax, double& yMax) = 0;
  virtual HRESULT GetPaperSize(double& width, double& height) = 0;
  virtual HRESULT GetMediaSizes(KvsArray<KvsStringW>& canonicalNames,
                                KvsArray<KvGeVector2d>& sizes) = 0;  // 15
  virtual HRESULT SetupSheetLayout(IKvDocument* sheetDocument, const WCHAR* device,
                                   const KvsArray<KvsStringW>& canonicalNames,
                                   const KvsArray<KvGeVector2d>& sizes, const kvsBoundBlock& frame) = 0;
  virtual HRESULT CreateSheet(IKvDocument* document, const kvsBoundBlock& frame, double scale,
                              KvsStringW sheetName) = 0;  // 17

  ~IKvDocPlotter() override = default;
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvPropertySource -----------------------------------------------------------------------------
// An object's named properties. flags selects the property family (the persistence callers pass
// 0x2000). The defaults are silent not-implemented bodies that leave their out values empty.
class IKvPropertySource : public virtual IKvObject {
 public:
  IKvPropertySource() { AddInterface(IID_IKvPropertySource, this); }

  // 0: the property names. Default: empties the array.
  virtual HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD /*flags*/) {
    names.RemoveAll();
    return E_NOTIMPL;
  }
  // 1: one property's value. Default: empties the value (type 0).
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

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvPropertySource) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvPropertySource; }
  ~IKvPropertySource() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvAutoFree -----------------------------------------------------------------------------------
// Marks an object that the platform frees by itself. Keeps IKvObject's interface id.
class IKvAutoFree : public virtual IKvObject {
 public:
  IKvAutoFree() { AddInterface(IID_IKvAutoFree, this); }

  virtual LONG _afSlot0() { return 0; }  // 0

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvAutoFree) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvAutoFree() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvPropertyCarrier ----------------------------------------------------------------------------
// A property source that carries the properties of another object, bound to it by work id and kind.
// Its first table is IKvPropertySource's followed by slots 4-7; its second is IKvAutoFree's. An object
// holds three interface entries: the property source, the auto-free and the carrier.
class IKvPropertyCarrier : public IKvPropertySource, public IKvAutoFree {
 public:
  IKvPropertyCarrier() { AddInterface(IID_IKvPropertyCarrier, this); }

  // 4: binds the carrier to an object (its work id and the 16-byte id of its kind).
  virtual HRESULT bind(const kvsWorkID& id, const GUID& kindId) = 0;
  // 5: adds a property (English name, group, description, value) to the carried list.
  virtual HRESULT AddProperty(const KvsStringW& name, DWORD group, const KvPropertyInfo& info,
                              const KVSVariant& value) = 0;
  virtual void clear() = 0;    // 6: empties the property list
  virtual bool isEmpty() = 0;  // 7

  // Own id, then the IKvPropertySource chain, then the IKvAutoFree chain.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvPropertyCarrier) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    const HRESULT hr = IKvPropertySource::QueryInterface(riid, ppv);
    if (SUCCEEDED(hr)) return hr;
    return IKvAutoFree::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvPropertyCarrier; }
  ~IKvPropertyCarrier() override = default;

  // One operator pair, so that the deleting destructor does not meet both bases' operators.
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvParameterRedefinition ----------------------------------------------------------------------
// An object's redefinitions of the platform's default parameters, by parameter id. All slots are pure;
// the interface keeps IKvObject's interface id and registers nothing.
class IKvParameterRedefinition : public virtual IKvObject {
 public:
  virtual KVSVariant GetParamValue(std::int32_t id) = 0;  // 0: the parameter's value
  virtual HRESULT GetIntParam(std::int32_t id, std::int32_t& value) = 0;
  virtual HRESULT GetBoolParam(std::int32_t id, bool& value) = 0;
  virtual HRESULT GetRealParam(std::int32_t id, double& value) = 0;
  virtual HRESULT GetStringParam(std::int32_t id, KvsStringW& value) = 0;
  virtual HRESULT SetParam(std::int32_t id, const KVSVariant& value) = 0;  // 5
  virtual HRESULT SetIntParam(std::int32_t id, std::int32_t value) = 0;
  virtual HRESULT SetBoolParam(std::int32_t id, bool value) = 0;
  virtual HRESULT SetRealParam(std::int32_t id, double value) = 0;
  virtual HRESULT SetStringParam(std::int32_t id, const WCHAR* value) = 0;
  virtual HRESULT RemoveRedefinition(std::int32_t id) = 0;  // 10
  virtual HRESULT GetRedefined(KvsArray<std::int32_t>& ids) = 0;
  virtual HRESULT MatchProperties(IKvParameterRedefinition* source) = 0;  // 12

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvParameterRedefinition) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvParameterRedefinition() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvDbObject -----------------------------------------------------------------------------------
// A platform object stored in a drawing. Its constructor, destructor, slots 10, 11, 31, 39 and 43-45
// and its IKvObject operations (query, 4, 5, 13, 15) come from the control library; the members below
// belong to that library's part of the object and are read and written by the platform's classes.
class KVS_KVXCTL_API IKvDbObject : public virtual IKvPropertySource {
 public:
  // Members as a new object has them: no sink, null ids, no flags, stamp -1, no children.
  IKvDbObject();

  virtual HRESULT writeEnabled(DWORD flags) = 0;  // 0
  virtual HRESULT erase() = 0;
  virtual HRESULT write(IKvsStream* pStream) = 0;
  virtual HRESULT _dbSlot3() { return S_FALSE; }
  virtual HRESULT read(IKvsStream* pStream) = 0;
  virtual HRESULT _dbSlot5() { return S_FALSE; }  // 5
  virtual HRESULT update() = 0;
  virtual HRESULT getCopy(MComQIPtr<IKvDbObject, &IID_IKvDbObject>& copy) = 0;
  virtual MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() = 0;
  virtual kvsWorkID getOwnerId() = 0;
  // 10, 11: the change-flags word m_lStatus.
  virtual LONG getObjChangesFlags();
  virtual void setObjChangesFlags(LONG flags);
  virtual HRESULT AddDependentId(const kvsWorkID& id, bool link) = 0;
  virtual HRESULT RemoveDependentId(const kvsWorkID& id, bool link) = 0;
  virtual HRESULT GetDependentIds(KvsArray<kvsWorkID>& ids) = 0;
  // 15: the object's parameter redefinitions. Default: none.
  virtual IKvParameterRedefinition* PR() { return nullptr; }
  virtual std::int32_t _dbSlot16() { return 1; }
  virtual HRESULT removeFromDocument() = 0;
  virtual bool _dbSlot18() { return false; }
  // 19: the notice that the object's host object is in place in a drawing (the document's add
  // operation sends it last). Default: nothing (E_NOTIMPL).
  virtual HRESULT onHostObjectAppended() { return E_NOTIMPL; }
  // 20: brings the object up to date from its host object; id may be null.
  virtual HRESULT syncEntity(const kvsWorkID* id) = 0;
  virtual HRESULT _dbSlot21() { return E_NOTIMPL; }
  virtual HRESULT _dbSlot22() { return E_NOTIMPL; }
  virtual HRESULT onSystemEvent(std::int32_t /*event*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return E_NOTIMPL;
  }
  // 24-26: the host field dialogs of a property source over a host entity. insertField runs the insert
  // dialog (parent: the given window, null for the platform's main window) and gives the new field's
  // property name back; editField runs the edit dialog on the named field; removeField removes it.
  // Default: E_NOTIMPL.
  virtual HRESULT insertField(HWND /*parent*/, KvsStringW& /*name*/) { return E_NOTIMPL; }
  virtual HRESULT editField(const KvsStringW& /*name*/, HWND /*parent*/) { return E_NOTIMPL; }
  virtual HRESULT removeField(const KvsStringW& /*name*/) { return E_NOTIMPL; }
  virtual std::int32_t _dbSlot27() { return 0; }
  virtual HRESULT setGUID(const GUID& guid) = 0;  // 28
  virtual HRESULT getObjectGuid(kvsWorkID& id) = 0;
  virtual HRESULT getGUID(GUID& guid) = 0;
  // 31: the albums the object belongs to (one reference for the caller); albums may be null.
  virtual HRESULT getAlbums(IKvAlbums** albums);
  virtual MComQIPtr<IKvPropertySource, &IID_IKvPropertySource> getAlbumsNode() {
    return MComQIPtr<IKvPropertySource, &IID_IKvPropertySource>();
  }
  virtual HRESULT setAlbumsNode(IKvPropertySource* /*node*/) { return E_NOTIMPL; }
  virtual MComQIPtr<IKvObject, &IID_IKvObject> getPrjNode(const WCHAR* /*name*/) {
    return MComQIPtr<IKvObject, &IID_IKvObject>();
  }
  virtual HRESULT setPrjNode(const WCHAR* /*name*/, IKvObject* /*node*/) { return E_NOTIMPL; }  // 35
  virtual void _dbSlot36() {}
  virtual HRESULT updateProjectData() { return E_NOTIMPL; }
  virtual HRESULT getHandle(KvsStringW& handle) = 0;
  // 39: the id of the object's parent.
  virtual HRESULT setParentID(const kvsWorkID& parentId);
  virtual HRESULT setParent(IKvDbObject* /*parent*/) { return E_NOTIMPL; }  // 40
  virtual LONG& _dbSlot41() { return m_lChangeCount; }
  virtual DWORD& _dbSlot42() { return m_dwFlags2; }
  // 43: the ids of the object's children; flags is reserved.
  virtual HRESULT getChildrenIDsEx(KvsArray<kvsWorkID>& ids, DWORD flags);
  // 44: the id set by setParentID.
  virtual HRESULT getParent(kvsWorkID& parentId);
  virtual bool canBeErased();  // 45

  // ---- The IKvObject part ----
  // Own id, then the IKvPropertySource chain, then the entity part in m_pSink under KT's re-entry guard
  // (KT's QueryOwner).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  HRESULT _onResetGrpPtrs() override;
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override;
  const kvsWorkID& getWorkID() override { return m_ID; }
  bool isKindOf(REFIID id) override;
  void invalidate() override;
  ~IKvDbObject() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- The control library's part of the object ----
  // The entity part (kind and geometry), empty for plain objects; linked both ways by
  // IKvEntity::attachTo, and unlinked by this object's destructor.
  MObjPtr<IKvEntity, &IID_IKvEntity> m_pSink;
  kvsWorkID m_ID;                     // the object's own work id
  LONG m_lStatus = 0;                 // change flags (KVS_DB_CHANGED, ...)
  LONG m_lStamp = -1;                 // the object manager's refresh stamp of the last refresh
  LONG m_lChangeCount = 0;            // slot 41
  DWORD m_dwFlags2 = 0;               // slot 42
  kvsWorkID m_parentID;               // slots 39 and 44
  KvsArray<kvsWorkID> m_childrenIDs;  // slot 43
  // The cached index of the object's host id in the platform's id table; -1 when none is cached. The
  // gate sets -1 when it hands the object out or changes its host object's text, so the next use looks
  // the host id up again.
  std::int32_t m_nHostIdIndex = -1;

  // ---- What the document's add operation reads and records (the control library's part) ----
  // The key of the document the object was added to; null until it is added.
  kvsWorkID m_documentId;
  // Category bits: an object has none until they are set; the space filter tests them.
  void setCategory(DWORD bits) {
    m_dwCategory = bits;
    m_bHasCategory = true;
  }
  void clearCategory() {
    m_dwCategory = 0;
    m_bHasCategory = false;
  }
  // False (bits 0) when the object has no category.
  bool getCategory(DWORD& bits) const {
    bits = m_bHasCategory ? m_dwCategory : 0;
    return m_bHasCategory;
  }
  // Pending references: host objects (KvPendingReferences.h) this object refers to, each under a
  // name, until its own host object exists. Adding an object again replaces its name. E_POINTER for
  // a null object, E_OUTOFMEMORY when the map cannot be made. The map holds the objects' pointers
  // only: whoever empties it closes or deletes them.
  HRESULT addPendingReference(AcDbObject* object, const WCHAR* name);
  // The map; null while no reference is pending.
  KvPendingReferenceMap* pendingReferences() const { return m_pPendingRefs; }
  // Forgets every pending reference (the objects are left as they are).
  void clearPendingReferences();

 private:
  DWORD m_dwCategory = 0;
  bool m_bHasCategory = false;
  KvPendingReferenceMap* m_pPendingRefs = nullptr;  // made on demand
};

// ---- IKvDb3dConstraint -----------------------------------------------------------------------------
// A 3D constraint stored in a drawing. All own slots are pure.
class IKvDb3dConstraint : public virtual IKvDbObject {
 public:
  IKvDb3dConstraint() { AddInterface(IID_IKvDb3dConstraint, this); }

  virtual HRESULT _cnsSlot0() = 0;  // 0
  virtual HRESULT _cnsSlot1() = 0;
  virtual kvsWorkID _cnsSlot2() = 0;
  virtual kvsWorkID _cnsSlot3() = 0;
  virtual kvsWorkID _cnsSlot4() = 0;
  virtual kvsWorkID _cnsSlot5() = 0;  // 5
  virtual bool _cnsSlot6() = 0;
  virtual bool _cnsSlot7() = 0;
  virtual void _cnsSlot8(KvsArray<kvsWorkID>& ids) = 0;  // fills the out-array
  virtual bool _cnsSlot9() = 0;
  virtual bool _cnsSlot10() = 0;  // 10
  virtual bool _cnsSlot11() = 0;
  virtual bool _cnsSlot12() = 0;
  virtual std::int32_t _cnsSlot13() = 0;  // 13

  // Own id, then IKvDbObject's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDb3dConstraint) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvDbObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDb3dConstraint; }
  ~IKvDb3dConstraint() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- ContextCommandEntry ---------------------------------------------------------------------------
// One command a platform entity offers in the host's context menu: the item's caption (empty: a
// separator), the command name run when it is chosen, whether it is offered for a selection of one
// object only, and sub-commands (non-empty: the item is a sub-menu).
struct ContextCommandEntry;
template <>
struct KvsIsRawMovable<ContextCommandEntry> : std::true_type {};
struct ContextCommandEntry {
  KvsStringW m_text;
  KvsStringW m_commandName;
  BYTE m_oneObjectOnly = 0;
  KvsArray<ContextCommandEntry> m_subCommands;

  // Two entries are the same command when every field, sub-commands included, is equal.
  bool operator==(const ContextCommandEntry& other) const {
    if (!(m_text == other.m_text) || !(m_commandName == other.m_commandName) ||
        m_oneObjectOnly != other.m_oneObjectOnly || m_subCommands.GetSize() != other.m_subCommands.GetSize())
      return false;
    for (int i = 0; i < m_subCommands.GetSize(); ++i)
      if (!(m_subCommands[i] == other.m_subCommands[i])) return false;
    return true;
  }
};

// ---- IKvDbEntity -----------------------------------------------------------------------------------
// A platform entity stored in a drawing: common properties, geometry queries and edits. The defaults
// send no monitor lines.
class KVS_KVXCTL_API IKvDbEntity : public virtual IKvDbObject {
 public:
  IKvDbEntity() { AddInterface(IID_IKvDbEntity, this); }

  virtual HRESULT setLayer(const WCHAR* name) = 0;  // 0
  virtual KvsStringW getLayer() = 0;
  virtual HRESULT setColor(DWORD colour) = 0;  // platform colour word
  virtual DWORD getColor() = 0;
  virtual HRESULT setLinetype(std::int32_t code) = 0;
  virtual std::int32_t getLinetype() = 0;  // 5
  virtual HRESULT setLinetypeName(const WCHAR* name) = 0;
  virtual KvsStringW getLinetypeName() = 0;
  virtual HRESULT setLinetypeScale(double scale) = 0;
  virtual double getLinetypeScale() = 0;
  virtual HRESULT setLineWeight(std::int32_t lineweight) = 0;  // 10: platform lineweight
  virtual std::int32_t getLineWeight() = 0;
  virtual HRESULT getHyperlinks(KvsArray<KvHyperlink>& hyperlinks) = 0;
  virtual HRESULT setHyperlinks(const KvsArray<KvHyperlink>& hyperlinks) = 0;
  virtual HRESULT matchProperties(IKvDbEntity* /*source*/, DWORD /*flags*/) { return E_NOTIMPL; }
  virtual HRESULT setScale(double scale) = 0;  // 15: the real property "Scale"
  virtual double getScale() = 0;
  virtual HRESULT setDimScale(double scale) = 0;  // 17: the real property "DimScale"
  virtual double getDimScale() = 0;
  virtual HRESULT getMatrix(KvGeMatrix3d& matrix) = 0;        // 19: the placement matrix
  virtual HRESULT transform(const KvGeMatrix3d& matrix) = 0;  // 20
  virtual HRESULT getBoundingBox(kvsBoundBlock& box) = 0;
  virtual HRESULT getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint,
                                 const KvGePoint3d& lastPoint, KvsArray<KvGePoint3d>& points) = 0;
  virtual HRESULT getGripPoints(KvsArray<KvGePoint3d>& /*points*/, bool /*stretch*/, bool /*baseOnly*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT getContextMenu(KvsArray<ContextCommandEntry>& commands) = 0;  // 24
  virtual HRESULT explode(kvsGeomEntArray& pieces) = 0;  // 25
  // 26, 27: 1 visible, 0 invisible, -1 not set; the reading is a degree of visibility. view and
  // context may be null.
  virtual HRESULT setVisibility(std::int32_t visibility) = 0;
  virtual double getVisibility(const kvsWorkID* view, std::int32_t mode, void* context) = 0;
  virtual HRESULT highlight(bool on, DWORD marker) = 0;
  // 29: the parameter record of a point on the entity. Default: E_NOTIMPL, record untouched.
  virtual HRESULT getParamAtPoint(const KvGePoint3d& /*point*/, KvGeometryParam& /*param*/) { return E_NOTIMPL; }
  // 30: the point of a parameter record; geometry, when given, receives the piece the point lies on.
  // Default: E_NOTIMPL, point untouched.
  virtual HRESULT getPointAtParam(const KvGeometryParam& /*param*/, KvGePoint3d& /*point*/,
                                  KvsEntityGeometry* /*geometry*/ = nullptr) {
    return E_NOTIMPL;
  }
  virtual HRESULT getNearestPoint(const KvGePoint3d& /*point*/, KvGePoint3d& /*nearest*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT checkRefObject(const kvsWorkID& /*id*/) { return E_FAIL; }
  virtual HRESULT FormatProperty(const WCHAR* /*name*/, const KVSVariant& /*value*/, KvsStringW& /*text*/) {
    return E_NOTIMPL;
  }
  // 34: the 3D id information of the entity (one reference for the caller); info may be null.
  virtual HRESULT get3dIDInfo(IKv3dFEVIDInfo** info);
  virtual HRESULT onGetGripPoints(KvsArray<KvGripData*>& /*grips*/, double /*viewUnitSize*/,
                                  std::int32_t /*gripSize*/, const KvGeVector3d& /*viewDirection*/,
                                  std::int32_t /*flags*/) {
    return E_NOTIMPL;
  }  // 35
  virtual HRESULT onMoveGripPointsAt(const KvsArray<KvGripData*>& /*grips*/, const KvGeVector3d& /*offset*/,
                                     std::int32_t /*flags*/) {
    return E_NOTIMPL;
  }
  // 37: the block transform. Default: the identity.
  virtual HRESULT getBlockTransform(KvGeMatrix3d& matrix) {
    matrix.setToIdentity();
    return E_NOTIMPL;
  }
  virtual HRESULT GetReferenceItems(KvsArray<IKvObject*>& /*items*/) { return E_FAIL; }
  virtual HRESULT _entSlot39(bool /*flag*/) { return E_NOTIMPL; }
  // 40: invisible when getVisibility, asked the same, is below 0.01.
  virtual bool isInvisible(const kvsWorkID* view, std::int32_t mode, void* context) {
    return getVisibility(view, mode, context) < 0.01;
  }
  // 41: appends the entity's geometry list, as a geometry reference to it shows it, to list; flags are
  // the caller's (the references pass 2). Default: E_NOTIMPL, nothing appended.
  virtual HRESULT getGeometryEx(kvsGeomEntArray& /*list*/, DWORD /*flags*/) { return E_NOTIMPL; }

  // Own id, then IKvDbObject's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvDbEntity) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvDbObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvDbEntity; }
  ~IKvDbEntity() override = default;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// ---- IKvCtrDriver ----------------------------------------------------------------------------------
// The constraint driver part of a platform entity: applies, updates, installs and erases the geometric
// constraints the entity drives. Every slot defaults to E_NOTIMPL.
class IKvCtrDriver : public virtual IKvObject {
 public:
  IKvCtrDriver() { AddInterface(IID_IKvCtrDriver, this); }

  virtual HRESULT applyConstriants() { return E_NOTIMPL; }  // 0
  virtual HRESULT updateConstriants() { return E_NOTIMPL; }
  virtual HRESULT installConstraints() { return E_NOTIMPL; }
  virtual HRESULT eraseSetupConstraints() { return E_NOTIMPL; }
  virtual HRESULT eraseAll() { return E_NOTIMPL; }
  virtual HRESULT getObjectsConnectedTo(const kvsWorkID& /*id*/, KvsArray<kvsWorkID>& /*ids*/) {  // 5
    return E_NOTIMPL;
  }

  // Own id, then IKvObject.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvCtrDriver) {
      *ppv = static_cast<IKvCtrDriver*>(this);
      AddRef();
      return S_OK;
    }
    return IKvObject::QueryInterface(riid, ppv);
  }
  ~IKvCtrDriver() override = default;
};

// The entity interfaces, which m_pSink holds.
#include <IKvEntities.h>
