// The platform's control library: the base bodies of the platform's object interfaces (IKvDbObject's
// constructor and outside slots, IKvDbEntity's 3D id information), the platform object base
// CDbObjectPrototype and, later, its controls.
#pragma once

#include <IKvObjects.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypStream.h>
#include <KvsIds.h>
#include <KvsMap.h>
#include <KvsPtr.h>
#include <KvsStrings.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// ---- The library as a module --------------------------------------------------------------------
// While the library is loaded it is "KvxCtl" in the module table (GetModuleHandleW(u"KvxCtl.dll"))
// exporting GetNativeEventsDispatcher and KvWriteDocumentVersion (KvxCtl/NativeEventsDispatcher.h),
// and LoadStringW through that handle reads its string table:
inline constexpr UINT KVX_IDS_IMAGE_REFERENCE = 497;  // the image reference's display name, "Raster Image"

// ---- Layers ------------------------------------------------------------------------------------------
// The name of the platform's unplotted layer (viewport clip boundaries and similar helpers live on it):
// "KV_UNPLOTTED". Tests may set another name (KvxCtl/Testing/KvxCtlTesting.h). The text stays valid until
// the name is set again.
KVS_KVXCTL_API const WCHAR* KvGetUnplottedLayerName();

// ---- Focus ---------------------------------------------------------------------------------------
// Whether the host's framework may give the focus to a window that holds the platform's controls:
// TRUE unless a test sets another answer (KvxCtl/Testing/KvxCtlTesting.h); the window is not asked.
KVS_KVXCTL_API BOOL KvCanFrameworkTakeFocus(HWND window);

// ---- CDbObjectPrototype ----------------------------------------------------------------------------
// The class id of the platform's object base {10100002-0001-AAAA-AAAA-050B00000000}; an object built on
// it answers it as an interface and as its type.
inline constexpr CLSID CLSID_CDbObjectPrototype = KvsPlatformGuid(0x10100002, KVS_GUID_GROUP_OBJECT_MODEL);

// The style number of an object that has none of its own.
inline constexpr std::int32_t KVS_STYLE_NUMBER_DEFAULT = 32768;

// An object's parameter redefinitions: parameter id → value, node blocks of 10 entries. Made with
// KT's allocator, so a failed allocation answers null.
class KvDbRedefinitionMap : public KvsMap<std::int32_t, std::int32_t, KVSVariant> {
 public:
  KvDbRedefinitionMap() : KvsMap(10) {}

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A second record an object may own: an id and a 32-bit value kept for the platform.
struct KvDbObjectExtra {
  GUID id = GUID_NULL;
  std::int32_t value = 0;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The platform's object base: IKvDbObject with the property source and the parameter redefinitions,
// the object's GUID, its named values (xdata), its dependents and its project nodes.
//
// Tables: the first is IKvParameterRedefinition's 13 slots followed by the base's own (13 style number
// from the style manager, 14 markHostModified, 15 OnErase, 16 and 17 the redefinitions in a stream,
// 18 read_version1, 19 checkGUID, 20 getAllPrjNodes), 21 slots in all. IKvDbObject, IKvPropertySource
// and IKvObject are virtual bases, so a derived class builds them once.
//
// Implementation notes: the inline members are the header's part (members, constructor, destructor,
// query, type id, the parameter value by value, slots 14 and 29 of the tables); the rest is compiled
// into this library. Changes are journaled to kvxctl.object under the test main; erase, update and
// removeFromDocument answer what the test control scripts (KvxCtl/Testing/KvxCtlTesting.h).
class KVS_KVXCTL_API CDbObjectPrototype : public IKvParameterRedefinition, public virtual IKvDbObject {
 public:
  using RedefinitionMap = KvDbRedefinitionMap;
  // Project node name → node (the held object is released when its entry goes).
  using PrjNodeMap = KvsMap<KvsStringW, const WCHAR*, MObjPtr<IKvObject>>;

  // A new object: a fresh work id, a zero GUID until one is set (checkGUID gives a fresh one), no
  // flags, stamp -1, nothing else held.
  CDbObjectPrototype() : m_prjNodes(10) {
    AddInterface(CLSID_CDbObjectPrototype, this);
    m_ID.Generate();
  }
  ~CDbObjectPrototype() override {
    delete m_pRedefinitions;
    delete m_pExtra;
  }

  // ---- IKvParameterRedefinition (slots 1-12 compiled into the library) ----
  // 0: the parameter's value: the redefinition, else the platform's default.
  KVSVariant GetParamValue(std::int32_t id) override {
    KVSVariant value;
    GetParam(id, value);
    return value;
  }
  HRESULT GetIntParam(std::int32_t id, std::int32_t& value) override;
  HRESULT GetBoolParam(std::int32_t id, bool& value) override;
  HRESULT GetRealParam(std::int32_t id, double& value) override;
  HRESULT GetStringParam(std::int32_t id, KvsStringW& value) override;
  HRESULT SetParam(std::int32_t id, const KVSVariant& value) override;
  HRESULT SetIntParam(std::int32_t id, std::int32_t value) override;
  HRESULT SetBoolParam(std::int32_t id, bool value) override;
  HRESULT SetRealParam(std::int32_t id, double value) override;
  HRESULT SetStringParam(std::int32_t id, const WCHAR* value) override;
  // S_FALSE when the parameter was not redefined.
  HRESULT RemoveRedefinition(std::int32_t id) override;
  HRESULT GetRedefined(KvsArray<std::int32_t>& ids) override;
  // Takes over every redefinition of source (E_INVALIDARG for none).
  HRESULT MatchProperties(IKvParameterRedefinition* source) override;

  // ---- Own slots 13-20 ----
  // 13: the style manager's standard number for an argument (its slot 44), kept as the object's style
  // number and answered; without a style manager the stored number answers.
  virtual std::int32_t resolveStyleNumber(std::int32_t argument);
  // 14: marks the host object modified; classes bound to a host object override it.
  virtual HRESULT markHostModified() { return E_NOTIMPL; }
  // 15: called by erase; journaled.
  virtual HRESULT OnErase();
  // 16: the redefinitions: a 32-bit count, then (32-bit id, value) pairs in the map's order.
  virtual HRESULT writeRedefinitions(IKvsStream* pStream);
  // 17: reads what slot 16 wrote. A count of 0 deletes the redefinitions. A negative count, or one
  // larger than the bytes the stream still holds, answers KVS_E_STREAM_FORMAT; the first failed read
  // answers its code. On any failure the redefinitions stay as they were and nothing is kept.
  virtual HRESULT readRedefinitions(IKvsStream* pStream);
  // 18: the data of the first stream version, which this library never wrote: E_NOTIMPL.
  virtual HRESULT read_version1(IKvsStream* pStream);
  // 19: gives the object a fresh GUID when it has none (S_OK), else S_FALSE.
  virtual HRESULT checkGUID();
  // 20: the names of the project nodes; S_FALSE when there are none.
  virtual HRESULT getAllPrjNodes(KvsArray<KvsStringW>& names);
  // Named slots of the entity classes that keep drawing scales: resets the object's current scales
  // (nothing kept here: S_OK), and attaches the object's association containers (none here: E_NOTIMPL).
  virtual HRESULT resetScales() { return S_OK; }
  virtual HRESULT attachAssociations() { return E_NOTIMPL; }

  // ---- IKvDbObject ----
  // 0: sets KVS_DB_CHANGED and marks the host object modified (its answer is not used).
  HRESULT writeEnabled(DWORD flags) override;
  // 1: OnErase, then the scripted answer (S_OK).
  HRESULT erase() override;
  // 2, 4: a version block 1.0 with the work id, the GUID, the named values and the redefinitions.
  // read refuses another tag or major version with KVS_E_STREAM_FORMAT before reading anything; it
  // takes the block over whole or not at all, and tells an ids watcher about its ids only when the
  // whole block reads.
  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;
  // 6: the scripted answer; S_OK when KVS_DB_CHANGED is set, else S_FALSE.
  HRESULT update() override;
  // 7: copies are made by the object manager's classes: E_NOTIMPL, copy emptied.
  HRESULT getCopy(MComQIPtr<IKvDbObject, &IID_IKvDbObject>& copy) override;
  IKvParameterRedefinition* PR() override { return this; }
  // 16: the style number.
  std::int32_t _dbSlot16() override { return m_styleNumber; }
  // 17: journaled; the scripted answer (S_OK).
  HRESULT removeFromDocument() override;
  HRESULT onSystemEvent(std::int32_t event, WPARAM wParam, LPARAM lParam) override;
  HRESULT setGUID(const GUID& guid) override;
  // 29: the object's id from its GUID (index -1); a failure of getGUID is answered unchanged.
  HRESULT getObjectGuid(kvsWorkID& id) override {
    GUID guid;
    const HRESULT hr = getGUID(guid);
    if (FAILED(hr)) return hr;
    id = kvsWorkID(guid);
    return hr;
  }
  HRESULT getGUID(GUID& guid) override;
  // 32, 33: no album service: no node, S_FALSE.
  MComQIPtr<IKvPropertySource, &IID_IKvPropertySource> getAlbumsNode() override;
  HRESULT setAlbumsNode(IKvPropertySource* node) override;
  // 34, 35: the project node of a name (empty when absent); a null node removes the name.
  MComQIPtr<IKvObject, &IID_IKvObject> getPrjNode(const WCHAR* name) override;
  HRESULT setPrjNode(const WCHAR* name, IKvObject* node) override;
  HRESULT updateProjectData() override;
  // 38: the work id's GUID as text.
  HRESULT getHandle(KvsStringW& handle) override;
  // 40: the parent's work id becomes the parent id (null clears it).
  HRESULT setParent(IKvDbObject* parent) override;

  // ---- IKvPropertySource: the named values ----
  HRESULT getProperties(KvsArray<KvsStringW>& names, DWORD flags) override;
  // E_INVALIDARG for a name that is not held.
  HRESULT getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) override;
  // Replaces or appends the value and sets the xdata change flag (0x1000).
  HRESULT setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) override;
  HRESULT getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) override;

  // ---- IKvObject ----
  // The class id answers the object; anything else goes to IKvDbObject's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == CLSID_CDbObjectPrototype) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    return IKvDbObject::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &CLSID_CDbObjectPrototype; }

  // The parameter's value: the redefinition (S_OK), else the default manager's 32-bit value (S_FALSE).
  HRESULT GetParam(std::int32_t id, KVSVariant& value);

  // The element table (override records by element key) that drawing and explode read; an object
  // without one answers the module-wide empty table.
  const KvsArray<KvElementOverride>& elementTable() const;
  // Gives the object a table of its own (a copy of table).
  void setElementTable(const KvsArray<KvElementOverride>& table);
  // The object has no table of its own again.
  void removeElementTable();

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- Members ----
  KvsArray<KvsStringW> m_xdataNames;        // the named values: names ...
  KvsArray<KVSVariant> m_xdataValues;       // ... and values, in parallel
  KvsArray<kvsWorkID> m_dependentIDs;       // the objects that depend on this one
  std::int32_t m_styleNumber = KVS_STYLE_NUMBER_DEFAULT;
  RedefinitionMap* m_pRedefinitions = nullptr;  // made on demand
  GUID m_guid = GUID_NULL;                  // the object's GUID (zero until set)
  KvDbObjectExtra* m_pExtra = nullptr;
  PrjNodeMap m_prjNodes;
  std::uintptr_t m_reserved = 0;
  // What KvIsTransparentForHatchBoundary answers for the object (false for a new one).
  bool m_transparentForHatchBoundary = false;

 protected:
  // Owns a map being read until it is taken over.
  using RedefinitionHolder = std::unique_ptr<RedefinitionMap>;
  // The fields of the stream block, read before any is taken over.
  struct ReadBlock {
    kvsWorkID id;
    GUID guid = GUID_NULL;
    KvsArray<KvsStringW> names;
    KvsArray<KVSVariant> values;
    RedefinitionHolder redefinitions;
    bool parsed = false;  // false after a scripted answer: nothing to take over
  };
  // Reads the block as read does (the test control's scripted answers, the ids watcher) into block,
  // leaving the object as it is; a failure puts the stream back at the block's start. A derived block
  // that follows this one takes it over with takeOverBlock (which takes nothing from a block that was
  // not parsed) only once its own part has read.
  HRESULT readBlock(IKvsStream* pStream, ReadBlock& block);
  void takeOverBlock(ReadBlock& block);

 private:
  KvsArray<KvElementOverride> m_elementTable;
  bool m_hasElementTable = false;

  RedefinitionMap* Redefinitions();
  // What slot 17 reads, into a new map (none for a count of 0); the object is not touched.
  HRESULT parseRedefinitions(IKvsStream* pStream, RedefinitionHolder& parsed);
  // The stream block after its version tag, into temporaries.
  HRESULT parseBlock(IKvsStream* pStream, ReadBlock& block);
};

// The element table of objects that have none: constant, empty, never allocated.
KVS_KVXCTL_API const KvsArray<KvElementOverride>& KvEmptyElementTable();

// Whether the platform entity lets hatch boundaries pass through it (a hatch command then neither
// draws nor explodes it as a boundary). False for null and for an object not built on the object base.
KVS_KVXCTL_API bool KvIsTransparentForHatchBoundary(IKvDbEntity* entity);

// The description of a hatch parameter text (what a hatch property's value holds), as the palette
// shows it; formatted text that the caller turns plain. The answer a test set (hatchAnswers()), else
// the parameter text itself (null reads as empty). Journaled to "kvxctl.hatch" as
// "KvHatchParamGetInfoString <text>".
KVS_KVXCTL_API KvsStringW KvHatchParamGetInfoString(const WCHAR* parameters);

// The bit of m_lStatus that says the named values changed.
inline constexpr LONG KVS_DB_XDATA_CHANGED = 0x1000;
