// The platform's object model: the global manager pointers and the interfaces of the managers this
// layer supplies (object manager, context, default parameters) and the style manager's interface.
#pragma once

#include <IKvStyles.h>
#include <KT/KT.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypValues.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <KvsStrings.h>
#include <Windows/Types.h>

#include <cstdint>

#define KVS_KVTYP_API __attribute__((visibility("default")))

// ---- Managers this layer supplies ----------------------------------------------------------------
// Named virtual methods. The system's code numbers some of their slots; the map is:
//   IKvObjManager:      slot 1  → RegisterFactory          slot 2  → UnregisterFactory
//                       slot 6  → CreateObject             slot 8  → RegisterObject
//                       slot 10 → OnIdChanged              slot 11 → GetObjectByID
//                       slot 14 → AddObject                slot 16 → RemoveObject
//                       slot 25 → OnObjectAppended         slot 26 → OnObjectChanged
//                       slot 27 → OnObjectErased           slot 28 → OnDependency
//                       slot 29 → Flush                    slot 31 → GetObjectsOfClass
//                       slot 32 → ListObjects
//                       slot 36 → GetMode                  slot 38 → OnIdsHandedOver
//                       slot 42 → GetRefreshStamp          slot 43 → _slot43
//                       slot 46 → OnGripTrigger            slot 47 → SetMode
//                       slot 48 → OnObjectWriting
//                       slot 53 → BeginBatch               slot 54 → EndBatch
//                       slot 55 → IsRefreshSuspended       slot 56 → BeginLoad
//                       slot 57 → EndLoad                  slot 70 → IsKnownObject
//                       slot 73 → _slot73                  (no number) UnregisterObject
//                       (no number) GetState               (no number) OnNewClassId
//                       (no number) SelectObjects        slot 64 → IsObjectOfClass
//                       (slot not known) GetEditIds   (slot not known) FinishEdit
//   IKvContext:         slot 2  → GetProductCode           slot 8  → GetAppName(which)
//                       slot 21 → GetName(kind)
//                       slot 22 → ReportUnreadableRecord   slot 23 → GetEntityMonitor
//                       slot 39 → Advise                   slot 40 → Unadvise
//                       (no number) GetFlags, GetMainWnd,
//                       (no number) GetFolder(kind), GetSettings(section), GetList,
//                       AddToList, ShowMessage, ShowHelp, RunCommand, GetIcon,
//                       AddCommand, GetModulePath
//   IKvDefParamManager: slot 3  → SetDocument(document)
//                       slot 7  → getDefParam(id, standard, value)
//                       slot 8  → GetDefParam(id, standard, defaultValue)
//                       slot 9  → GetDefParamReal(id, standard, defaultValue)
//                       slot 10 → GetDefParamValue(id, standard, reserved)

class IKvDbObject;
class IKvDocument;
class IKvsProgress;
struct IEntityMonitor;
class KvsEntityGeometry;
struct IKvEventsSink;
struct kvsCmd;
// The object query record of the listing (KvTyp/KvTypPlotRequest.h).
struct PlotRequest;
// The style manager's XML settings document (its reader defines it).
struct KvXmlSettings;

// A class factory: makes a new object of its class and sets *object to its IKvObject part (the new
// object's count is 0; whoever keeps it takes the first reference). E_POINTER for a null out pointer.
using KvObjectFactory = HRESULT (*)(IKvObject** object);

// The platform object manager.
struct IKvObjManager {
  // ---- Class factories ----
  // Registers the factory of a class id (a later registration replaces the earlier one); name and
  // image are the class's display name (null: none) and image index; the last two are reserved (0).
  virtual HRESULT RegisterFactory(REFCLSID classId, KvObjectFactory factory, const WCHAR* name,
                                  std::int32_t image, std::int32_t reserved1, std::int32_t reserved2) = 0;
  // S_FALSE when the class id has no factory.
  virtual HRESULT UnregisterFactory(REFCLSID classId) = 0;
  // A new object of a class into *object, with one reference for the caller. flags: the caller's
  // creation flags (the system passes 0 or 1). E_FAIL with a null *object when the class is unknown
  // or the object cannot be made; E_POINTER for a null out pointer.
  virtual HRESULT CreateObject(REFCLSID classId, IKvObject** object, DWORD flags = 0) = 0;

  // ---- Loaded objects ----
  // Registers a loaded object under its work id (getWorkID), holding one reference; registering an id
  // again replaces the object held. E_INVALIDARG for a null object or a null work id.
  virtual HRESULT RegisterObject(IKvObject* object) = 0;
  // Drops the object registered under an id (S_FALSE when there is none).
  virtual HRESULT UnregisterObject(const kvsWorkID& id) = 0;
  // The object registered under an id into *object, with one reference for the caller; S_FALSE and
  // null when there is none.
  virtual HRESULT GetObjectByID(const kvsWorkID& id, IKvObject** object) = 0;

  // ---- The current document and the user's selection ----
  // Adds a new object to the current document, which then holds it (and makes its host object).
  // E_INVALIDARG for a null object.
  virtual HRESULT AddObject(IKvObject* object) = 0;
  // Takes the object of an id out of the current document again; S_FALSE when it holds none.
  virtual HRESULT RemoveObject(const kvsWorkID& id) = 0;
  // Lets the user select objects and appends their work ids to ids. mode: the caller's selection mode
  // (the system passes 0 or 1; 1 picks one object); prompt: the text shown (null: the platform's own).
  // point and geometry, when given, receive the pick point and the picked piece of geometry. A
  // non-negative answer when the selection succeeded (it may be empty; 1 for an empty input), a failure
  // when it was cancelled.
  virtual HRESULT SelectObjects(KvsArray<kvsWorkID>& ids, std::int32_t mode, const WCHAR* prompt,
                                KvGePoint3d* point = nullptr, KvsEntityGeometry* geometry = nullptr) = 0;

  // ---- Notices ----
  // An object's work id changed (the system tells the old id, then the new one).
  virtual HRESULT OnIdChanged(const kvsWorkID& id) = 0;
  // An object changed; flags: the change's kind word.
  virtual HRESULT OnObjectChanged(const kvsWorkID& id, DWORD flags) = 0;
  // 28: object depends on other; kind: the dependency's kind. The event bridge sends the same notice
  // for a host object modified: (null document id, the object's id, 1 for the module's own entity
  // classes or 7 for other user entities).
  virtual HRESULT OnDependency(const kvsWorkID& object, const kvsWorkID& other, std::int32_t kind) = 0;
  // 25: a new host object was appended; code 1 for the module's own entity classes, 0 for others.
  virtual HRESULT OnObjectAppended(const kvsWorkID& id, std::int32_t code) = 0;
  // 27: a host object was erased; code as for slot 25.
  virtual HRESULT OnObjectErased(const kvsWorkID& id, std::int32_t code) = 0;
  // 38: a list of ids handed over to the platform.
  virtual HRESULT OnIdsHandedOver(const KvsArray<kvsWorkID>& ids) = 0;
  // A class id new to the platform was registered (a foreign host class the gate made an id for).
  virtual HRESULT OnNewClassId(REFCLSID classId) = 0;
  // Carries out the pending notices and writes back the objects changed since their last write.
  virtual HRESULT Flush() = 0;
  // 46: a trigger grip is about to run. The event bridge calls the same slot before a host
  // transaction starts (while no platform flush runs and slot 73 answers false).
  virtual HRESULT OnGripTrigger() = 0;
  // 48: a database object is about to write itself into its host object (given its IKvDbObject part).
  // Default: S_OK.
  virtual HRESULT OnObjectWriting(IKvDbObject* /*object*/) { return S_OK; }

  // ---- Loaded objects by class; known ids ----
  // 31: every loaded object whose class is registered under className (the factory's name, compared
  // exactly) and that answers iid, appended to objects in work-id order, each with one reference for
  // the caller (the object's IKvObject part). S_FALSE when none is added; E_INVALIDARG
  // for a null name.
  virtual HRESULT GetObjectsOfClass(const WCHAR* className, REFIID iid, KvsArray<IKvObject*>& objects) = 0;
  // 70: whether the platform knows an object of that id.
  virtual bool IsKnownObject(const kvsWorkID& id) = 0;
  // 73: the platform's yes/no state of slot 73 (a flush is not wanted now).
  virtual bool _slot73() = 0;

  // ---- Words and state ----
  // The current mode word. The arguments say which mode is asked for: the system asks with (1, 0, 0)
  // where a platform stream's ids are read and with none (zeros) elsewhere.
  virtual DWORD GetMode(std::int32_t kind = 0, std::int32_t reserved1 = 0, std::int32_t reserved2 = 0) = 0;
  // The state word (its state query). Bits the system tests: 16 an undo is replayed, 32 and 64 while
  // platform streams read ids; the value 1 suppresses display refreshes.
  virtual DWORD GetState() = 0;
  // Stores the mode word; answers the one it replaced.
  virtual DWORD SetMode(DWORD mode) = 0;
  // The refresh stamp: changes whenever the platform's objects are to refresh themselves.
  virtual LONG GetRefreshStamp() = 0;
  // The platform's yes/no state of slot 43 (a running operation may be cancelled).
  virtual bool _slot43() = 0;
  // True while refreshing the display is suspended.
  virtual bool IsRefreshSuspended() = 0;

  // ---- Batches and loads (each begin has its end) ----
  // database: the host database the batch works on (opaque to the platform; null for none).
  virtual HRESULT BeginBatch(void* database) = 0;
  virtual HRESULT EndBatch() = 0;
  virtual HRESULT BeginLoad() = 0;
  virtual HRESULT EndLoad() = 0;

  // ---- Palette edits ----
  // The work ids of the objects under edit (the platform's record of the palette's selection) into
  // ids, emptied first. Default: none, S_OK.
  virtual HRESULT GetEditIds(KvsArray<kvsWorkID>& ids) {
    ids.RemoveAll();
    return S_OK;
  }
  // Follows Flush at the end of every palette edit. Default: S_OK.
  virtual HRESULT FinishEdit() { return S_OK; }

  // ---- Class flags ----
  // The flag word of a class id (KVS_CLASS_FLAG_MESH_BASED, 0x4000: a mesh-based 3D object). Default:
  // 0 for every class.
  virtual DWORD GetClassFlags(REFCLSID /*classId*/) { return 0; }

  // ---- Listing ----
  // 32: the work ids of the objects the query record asks for (of its class ids, inside its bounds)
  // into ids, emptied first. Default: none, S_OK.
  virtual HRESULT ListObjects(KvsArray<kvsWorkID>& ids, const PlotRequest& /*request*/) {
    ids.RemoveAll();
    return S_OK;
  }

  // ---- Class test ----
  // 64: S_OK when the object of the id is of the class (its own class id or one it derives from),
  // S_FALSE when it is not or the manager holds no object of that id. Default: S_FALSE.
  virtual HRESULT IsObjectOfClass(const kvsWorkID& /*id*/, REFCLSID /*classId*/) { return S_FALSE; }

 protected:
  ~IKvObjManager() = default;
};

// A sub-entity work id decoded: the owner's work id, the sub-entity type and its index in the owner.
struct KvSubentId {
  kvsWorkID owner;
  std::int32_t type = 0;
  std::int32_t index = 0;
  std::int64_t marker = 0;  // the sub-entity's graphics marker in its owner's drawing (0: none known)
};

struct KvFEVRefKeyData;  // KvTyp/KvTypGeometry.h

// The platform's sub-entity identification service.
struct IKvSubentIdent {
  // The sub-entity data of a work id into data: S_OK when it is a sub-entity id, S_FALSE when not.
  virtual HRESULT getSubentDataByID(const kvsWorkID& id, KvSubentId& data) = 0;

  // ---- Sub-entity ids from markers ----
  // The sub-entity id of the sub-entity a graphics marker names on a leaf object, for a code (10 face,
  // 11 edge) into id: S_OK; S_FALSE and the null id when the platform has none. Default: S_FALSE.
  virtual HRESULT getSubentIdByMarker(const kvsWorkID& /*leafId*/, std::int64_t /*marker*/, std::int32_t /*code*/,
                                      kvsWorkID& id) {
    id = kvsWorkID();
    return S_FALSE;
  }

  // ---- Making sub-entity ids ----
  // The sub-entity id of (owner, type, index) into id: S_OK; the same triple always gives the same id,
  // which getSubentDataByID decodes back. E_INVALIDARG (id untouched) for a null owner.
  virtual HRESULT makeSubentID(const kvsWorkID& owner, std::int32_t type, std::int32_t index, kvsWorkID& id) = 0;

  // ---- Where a sub-entity sits ----
  // The platform id of the object a sub-entity id belongs to into parentId and, when the sub-entity is
  // named by a body's reference key rather than by a marker, that key into refKey (owned by the service,
  // valid until it next changes; null otherwise): S_OK. S_FALSE with the null id and a null key when the
  // id names no sub-entity. Default: S_FALSE.
  virtual HRESULT getSubentParent(const kvsWorkID& /*id*/, kvsWorkID& parentId, const KvFEVRefKeyData*& refKey) {
    parentId = kvsWorkID();
    refKey = nullptr;
    return S_FALSE;
  }

 protected:
  ~IKvSubentIdent() = default;
};

// Bits of the context's flags word that the system tests.
inline constexpr DWORD KVS_CONTEXT_FLAG_24 = 1u << 24;
inline constexpr DWORD KVS_CONTEXT_FLAG_26 = 1u << 26;
inline constexpr DWORD KVS_CONTEXT_FLAG_27 = 1u << 27;
inline constexpr DWORD KVS_CONTEXT_FLAG_28 = 1u << 28;
inline constexpr DWORD KVS_CONTEXT_FLAG_30 = 1u << 30;

// One section of the platform's settings, handed out by the context with one reference for the
// caller, who releases it after use. Values are KT's settings (KtGetProfileString/KtWriteProfileString
// of the same section and key): one store, whichever way a value is written.
struct IKvSettings {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  // The value of key; defaultValue (null: empty) when the section has none.
  virtual KvsStringW GetString(const WCHAR* key, const WCHAR* defaultValue = nullptr) = 0;
  // Stores value (null: empty) under key: S_OK, or E_FAIL when the store refuses it (see KT).
  virtual HRESULT SetString(const WCHAR* key, const WCHAR* value) = 0;

 protected:
  ~IKvSettings() = default;
};

// Kinds of IKvContext::ShowMessage and the message box each gives.
inline constexpr std::int32_t KVS_MESSAGE_INFORMATION = 0;  // MB_OK | MB_ICONINFORMATION
inline constexpr std::int32_t KVS_MESSAGE_WARNING = 1;      // MB_OK | MB_ICONWARNING
inline constexpr std::int32_t KVS_MESSAGE_ERROR = 2;        // MB_OK | MB_ICONERROR

// The icon id the context answers (IKvContext::GetIcon): the platform's program icon.
inline constexpr std::int32_t KVS_CONTEXT_ICON_PROGRAM = 101;

// The platform context.
struct IKvContext {
  // The product code (1, 2, 8 or 32).
  virtual std::int32_t GetProductCode() = 0;
  // The flags word (bits 24, 26, 27, 28 and 30 steer the system).
  virtual DWORD GetFlags() = 0;
  // The platform's main window (null when it has none).
  virtual HWND GetMainWnd() = 0;
  // The name of a kind: 0 product, 5 application, 7 folder (ends with a separator), 54 help file,
  // 55 global and 56 local command prefix. An unknown kind gives the empty string.
  virtual KvsStringW GetName(std::int32_t kind) = 0;
  // Slot 8: the application's name; which 0 gives the name of kind 5, any other value the empty string.
  virtual KvsStringW GetAppName(std::int32_t which) = 0;
  // A record of a class was met in a version this build cannot read.
  virtual HRESULT ReportUnreadableRecord(const WCHAR* className, std::int32_t version) = 0;
  // The context's folder of a kind (43: the configuration whose default parameters name the default
  // database): the document the default-parameter manager reads it through (SetDocument). Null when
  // the context keeps no folder of that kind; a context without folders keeps none. Not referenced.
  virtual IKvDocument* GetFolder(std::int32_t /*kind*/) { return nullptr; }
  // 23: the interactive input service (KvTyp/KvTypInput.h) with one reference for the caller; null
  // when the context has none.
  virtual IEntityMonitor* GetEntityMonitor() { return nullptr; }
  // 25: a new progress indicator (the system passes a = 0 and b = 0) with one reference for the caller;
  // null when the context has none.
  virtual IKvsProgress* GetProgress(std::int32_t /*a*/, std::int32_t /*b*/) { return nullptr; }

  // ---- Settings ----
  // The settings object of a section (null: the context has no such section, or a null name).
  virtual IKvSettings* GetSettings(const WCHAR* section) = 0;
  // The remembered list of a section and key (KT's remembered lists), most recent first, into values
  // (emptied first): S_OK; S_FALSE when the context has no such section.
  virtual HRESULT GetList(const WCHAR* section, const WCHAR* key, KvsArray<KvsStringW>& values) = 0;
  // Remembers value in a list (KtAddProfileListValue: first non-zero puts it first; at most maxCount,
  // which the system passes as 10). S_OK; E_FAIL when the section is absent or KT refuses the value.
  virtual HRESULT AddToList(const WCHAR* section, const WCHAR* key, const WCHAR* value, std::int32_t first,
                            std::int32_t maxCount) = 0;

  // ---- The user ----
  // Shows text in a message box of the kind (KVS_MESSAGE_...; any other kind is a plain MB_OK box)
  // owned by the main window, captioned with the product name (name kind 0); the button answered.
  virtual int ShowMessage(const WCHAR* text, std::int32_t kind = KVS_MESSAGE_INFORMATION) = 0;
  // Shows a topic of the platform's help for a window.
  virtual HRESULT ShowHelp(HWND window, const WCHAR* topic) = 0;
  // Runs a command that a module registered with the platform; the system passes (name, true, 0,
  // false, false). S_OK when it ran; E_FAIL for a name no module registered. A command a module added
  // (AddCommand) runs through the native gate's slot 18: gpKvNativeGate->ExecuteCommand(name, first,
  // argument as a pointer-sized value, second), whose answer is answered (third is not passed on).
  virtual HRESULT RunCommand(const WCHAR* name, bool first, std::int32_t argument, bool second, bool third) = 0;
  // Registers a module's command: the record goes to the native gate's slot 17
  // (gpKvNativeGate->RegisterCommand), whose answer is answered; E_FAIL without a native gate or for a
  // null record. The platform keeps the global name of an accepted command only: the caller may destroy
  // the record right after the call.
  virtual HRESULT AddCommand(kvsCmd* command) = 0;
  // An icon of the platform by id: KVS_CONTEXT_ICON_PROGRAM gives the program icon; null otherwise.
  // The handle belongs to the context (never destroyed by callers).
  virtual HICON GetIcon(std::int32_t id) = 0;

  // ---- Modules ----
  // The path of the library the platform has a module load and keep (its module-path query): a path
  // for LoadLibraryW; empty when there is none.
  virtual KvsStringW GetModulePath() = 0;
  // Slot 39: advises a sink of the platform's own events. reserved: 0; cookie: the run-time library's
  // advise cookie (KtGetAdviseCookie(0)). E_POINTER for a null sink.
  virtual HRESULT Advise(IKvEventsSink* sink, std::int32_t reserved, DWORD cookie) = 0;
  // Slot 40: the sink stops receiving events. reserved: 0.
  virtual HRESULT Unadvise(IKvEventsSink* sink, std::int32_t reserved) = 0;

 protected:
  ~IKvContext() = default;
};

// The platform's default parameters, by parameter id, under a standard (the system passes 0x8000).
struct IKvDefParamManager {
  // The document whose parameters are read (null: none).
  virtual HRESULT SetDocument(IKvDocument* document) = 0;
  // The 32-bit value of a parameter; 0 for an unknown id. value is passed through (callers give null).
  virtual std::int32_t getDefParam(std::int32_t id, std::int32_t standard, void* value) = 0;
  // A parameter read as a flag (non-zero is true); an unknown id gives defaultValue read the same way.
  virtual bool GetDefParam(std::int32_t id, std::int32_t standard, std::int32_t defaultValue) = 0;
  // A parameter read as a real; an unknown id gives defaultValue.
  virtual double GetDefParamReal(std::int32_t id, std::int32_t standard, double defaultValue) = 0;
  // A parameter's value of any kind (text, real, ...); an unknown id gives the empty value.
  // reserved: 0.
  virtual KVSVariant GetDefParamValue(std::int32_t id, std::int32_t standard, std::int32_t reserved) = 0;

 protected:
  ~IKvDefParamManager() = default;
};

// The platform's style manager: every slot of its table, in slot order. The slots the system's
// conversions call (1, 14, 15, 18, 19, 22, 23, 29) are pure; every other slot has a default body that
// does nothing: empty pointers and texts, E_NOTIMPL, 0, false, scales 1.0. Slot map:
//   slot 0  → GetTextStyle(name)                 slot 1  → CurrentTextStyle(standard)
//   slot 2  → GetTextStyleNames(names)           slot 3  → CreateTextStyle(name, style)
//   slot 4  → GetDimStyle(name)                  slot 5  → CurrentDimStyle(standard)
//   slot 6  → GetDimStyleNames(names)            slot 7  → GetLayer(name)
//   slot 8  → CurrentLayer()                     slot 9  → SetCurrentLayer(name)
//   slot 10 → GetLayerNames(names)               slot 11 → CreateLayer(name, layer)
//   slot 12 → GetDefUnplottedLayerName()         slot 13 → GetDefInvisibleLayerName()
//   slot 14 → GetCurrentScale(drawing)           slot 15 → SetCurrentScale(scale, drawing)
//   slot 16 → GetLinetypeNames(names, document)  slot 17 → CreateLinetypeCombo(...)
//   slot 18 → GetStandardLinetypeName(code, name) slot 19 → GetStandardLinetypeIndex(name)
//   slot 20 → DestroyLinetypeCombo(window)       slot 21 → FillLinetypeCombo(window, ...)
//   slot 22 → GetLineTypeColor(code, standard)   slot 23 → GetLineTypeWeight(code, standard)
//   slot 24 → SelectColor(colour)                slot 25 → IsDimAssociative()
//   slot 26 → GetStandardStyleName()             slot 27 → GetScales(names, scales, drawing)
//   slot 28 → GetNearestScale(scale, drawing)    slot 29 → GetScaleByName(name, scale, drawing)
//   slot 30 → GetScaleName(scale, name, drawing, extra)  slot 31 → GetDefaultScale(drawing)
//   slot 32 → GetModelUnits(names, values)       slot 33 → SelectModelUnits(value)
//   slot 34 → useModelUnits()                    slot 35 → GetCurentModelUnits()
//   slot 36 → GetRtfRawA(text)                   slot 37 → GetRtfRawW(text)
//   slot 38 → GetRtfRawWithSymbolsA(text)        slot 39 → GetRtfRawWithSymbolsW(text)
//   slot 40 → ConvertToNative(text, factor, flags) slot 41 → ConvertFromNative(text, platform id)
//   slot 42 → SplitRtf(text, lines)              slot 43 → MakeSingleLine(text)
//   slot 44 → getStandard(argument)              slot 45 → getAvalibleStandards(standards)
//   slot 46 → getXMLSettings(load)               slot 47 → GetUnitsPrecision(linear)
//   slot 48 → GetLinetypeScale()                 slot 49 → GetSnapModes(osmode, autosnap)
//   slot 50 → getStandardTextHeights(reals)      slot 51 → getStandardTextHeights(texts)
//   slot 52 → IsRtf(text)                        slot 53 → GetLinetypeName(code, document)
//   slot 54 → Value2String(value)                slot 55 → SetExclusive(value)
//   slot 56 → the destructor
struct IKvStyleManager {
  using TextStylePtr = MComQIPtr<IKvTextStyle, &IID_IKvTextStyle>;
  using DimStylePtr = MComQIPtr<IKvDimStyle, &IID_IKvDimStyle>;
  using LayerPtr = MComQIPtr<IKvLayer, &IID_IKvLayer>;

  // ---- Text styles (0-3) ----
  // 0: the named text style (null or empty: the standard one) of the current drawing.
  virtual TextStylePtr GetTextStyle(const WCHAR* /*name*/) { return TextStylePtr(); }
  // 1: true: the standard text style's name; false: the current drawing's current text style (empty
  // without one).
  virtual KvsStringW CurrentTextStyle(bool standard) = 0;
  // 2: the names of the drawing's text styles (the array is cleared first).
  virtual HRESULT GetTextStyleNames(KvsArray<KvsStringW>& /*names*/) { return E_NOTIMPL; }
  // 3: makes a text style (S_FALSE when it exists); style (may be null) receives it with one reference.
  virtual HRESULT CreateTextStyle(const WCHAR* /*name*/, IKvTextStyle** /*style*/) { return E_NOTIMPL; }

  // ---- Dimension styles (4-6) ----
  virtual DimStylePtr GetDimStyle(const WCHAR* /*name*/) { return DimStylePtr(); }
  // 5: true: the standard dimension style's name; false: the drawing's current one.
  virtual KvsStringW CurrentDimStyle(bool /*standard*/) { return KvsStringW(); }
  virtual HRESULT GetDimStyleNames(KvsArray<KvsStringW>& /*names*/) { return E_NOTIMPL; }

  // ---- Layers (7-13) ----
  virtual LayerPtr GetLayer(const WCHAR* /*name*/) { return LayerPtr(); }
  virtual KvsStringW CurrentLayer() { return KvsStringW(); }
  virtual HRESULT SetCurrentLayer(const WCHAR* /*name*/) { return E_NOTIMPL; }
  virtual HRESULT GetLayerNames(KvsArray<KvsStringW>& /*names*/) { return E_NOTIMPL; }
  // 11: makes a layer (S_FALSE when it exists); layer (may be null) receives it with one reference.
  virtual HRESULT CreateLayer(const WCHAR* /*name*/, IKvLayer** /*layer*/) { return E_NOTIMPL; }
  virtual KvsStringW GetDefUnplottedLayerName() { return KvsStringW(); }
  virtual KvsStringW GetDefInvisibleLayerName() { return KvsStringW(); }

  // ---- Scale (14, 15) ----
  // The current scale (drawing: under the drafting-standard scale rules).
  virtual double GetCurrentScale(bool drawing) = 0;
  virtual HRESULT SetCurrentScale(double scale, bool drawing) = 0;

  // ---- Linetypes and their combo boxes (16-23) ----
  // 16: the linetype names of a document's drawing (null: the working drawing's document).
  virtual HRESULT GetLinetypeNames(KvsArray<KvsStringW>& /*names*/, IKvDocument* /*document*/) {
    return E_NOTIMPL;
  }
  // 17: a linetype combo box in parent; null when none is made.
  virtual HWND CreateLinetypeCombo(int /*x*/, int /*y*/, int /*width*/, int /*height*/, HWND /*parent*/,
                                   UINT /*id*/, IKvDocument* /*document*/, bool /*withByObject*/,
                                   bool /*themed*/) {
    return nullptr;
  }
  // 18: the name of a standard linetype code into name: S_OK; S_FALSE and an empty name for a code
  // that is not a standard linetype.
  virtual HRESULT GetStandardLinetypeName(std::int32_t code, KvsStringW& name) = 0;
  // 19: the code of a standard linetype name (compared ignoring case); 0 for any other name or null.
  virtual std::int32_t GetStandardLinetypeIndex(const WCHAR* name) = 0;
  virtual void DestroyLinetypeCombo(HWND /*window*/) {}
  virtual HRESULT FillLinetypeCombo(HWND /*window*/, IKvDocument* /*document*/, bool /*withByObject*/,
                                    bool /*themed*/) {
    return E_NOTIMPL;
  }
  // 22, 23: a line code's colour word and lineweight under a drawing standard (the system passes
  // 0x8000).
  virtual DWORD GetLineTypeColor(std::int32_t code, std::int32_t standard) = 0;
  virtual std::int32_t GetLineTypeWeight(std::int32_t code, std::int32_t standard) = 0;

  // ---- Colour, names (24-26) ----
  // 24: the colour the user picks starting from colour (colour itself when cancelled).
  virtual DWORD SelectColor(DWORD colour) { return colour; }
  virtual bool IsDimAssociative() { return false; }
  virtual KvsStringW GetStandardStyleName() { return KvsStringW(); }

  // ---- Scales (27-31) ----
  // 27: the standard scales as names and values (both arrays cleared first).
  virtual HRESULT GetScales(KvsArray<KvsStringW>& /*names*/, KvsArray<double>& /*scales*/, bool /*drawing*/) {
    return E_NOTIMPL;
  }
  virtual double GetNearestScale(double scale, bool /*drawing*/) { return scale; }
  // 29: a scale written as text ("1/100") into scale: S_OK; E_FAIL (scale untouched) for text that is
  // not a scale. drawing selects the scale list (the drafting-standard list when true).
  virtual HRESULT GetScaleByName(const WCHAR* name, double& scale, bool drawing = true) = 0;
  // 30: the name of a scale in the list drawing selects: non-negative with the name; negative (name
  // emptied) for a value with no name. extra, when given, is set when the name is not one of the
  // list's entries (a caller offering the list adds it as one more entry).
  virtual HRESULT GetScaleName(double /*scale*/, KvsStringW& name, bool /*drawing*/ = true, bool* extra = nullptr) {
    name.Empty();
    if (extra) *extra = false;
    return E_NOTIMPL;
  }
  virtual double GetDefaultScale(bool /*drawing*/) { return 1.0; }

  // ---- Model units (32-35) ----
  virtual HRESULT GetModelUnits(KvsArray<KvsStringW>& /*names*/, KvsArray<double>& /*values*/) {
    return E_NOTIMPL;
  }
  virtual HRESULT SelectModelUnits(double /*value*/) { return E_NOTIMPL; }
  virtual bool useModelUnits() { return false; }
  virtual double GetCurentModelUnits() { return 1.0; }

  // ---- RTF texts (36-43) ----
  // The plain text of an RTF text (A: narrow, W: wide; WithSymbols keeps the special symbols).
  virtual KvsStringA GetRtfRawA(const char* /*text*/) { return KvsStringA(); }
  virtual KvsStringW GetRtfRawW(const WCHAR* /*text*/) { return KvsStringW(); }
  virtual KvsStringA GetRtfRawWithSymbolsA(const char* /*text*/) { return KvsStringA(); }
  virtual KvsStringW GetRtfRawWithSymbolsW(const WCHAR* /*text*/) { return KvsStringW(); }
  // 40, 41: an RTF text to the host's text format and back.
  // The text for the host: the factor scales heights, the flags choose the conversion (0: plain).
  virtual KvsStringW ConvertToNative(const WCHAR* /*text*/, double /*factor*/ = 1.0, DWORD /*flags*/ = 0) {
    return KvsStringW();
  }
  // The host's text for the platform; platformId names the platform's text kind (0: plain).
  virtual KvsStringW ConvertFromNative(const WCHAR* /*text*/, DWORD /*platformId*/ = 0) { return KvsStringW(); }
  // 42: an RTF text split into lines (the array cleared first).
  virtual HRESULT SplitRtf(const WCHAR* /*text*/, KvsArray<KvsStringW>& /*lines*/) { return E_NOTIMPL; }
  virtual KvsStringW MakeSingleLine(const WCHAR* /*text*/) { return KvsStringW(); }

  // ---- Standards (44-46) ----
  // 44: the drafting standard number for an argument (an object's or the caller's standard).
  virtual std::int32_t getStandard(std::int32_t argument) { return argument; }
  virtual HRESULT getAvalibleStandards(KvsArray<std::int32_t>& /*standards*/) { return E_NOTIMPL; }
  // 46: the XML settings document (load: read it when not read yet); null when there is none.
  virtual KvXmlSettings* getXMLSettings(bool /*load*/) { return nullptr; }

  // ---- Drawing values (47-49) ----
  virtual std::int32_t GetUnitsPrecision(bool /*linear*/) { return 0; }
  virtual double GetLinetypeScale() { return 1.0; }
  virtual HRESULT GetSnapModes(std::int32_t& /*osmode*/, std::int32_t& /*autosnap*/) { return E_NOTIMPL; }

  // ---- Text utilities (50-55) ----
  // 50, 51: the standard text heights as reals and as texts (the array cleared first).
  virtual HRESULT getStandardTextHeights(KvsArray<double>& /*heights*/) { return E_NOTIMPL; }
  virtual HRESULT getStandardTextHeights(KvsArray<KvsStringW>& /*heights*/) { return E_NOTIMPL; }
  virtual bool IsRtf(const WCHAR* /*text*/) { return false; }
  // 53: the drawing's name of a linetype code (document null: the working drawing).
  virtual KvsStringW GetLinetypeName(std::int32_t /*code*/, IKvDocument* /*document*/) { return KvsStringW(); }
  virtual KvsStringW Value2String(double /*value*/) { return KvsStringW(); }
  // 55: the re-entry guard: 0 clears it (answers 0); another value answers 1 when set, else sets it.
  virtual DWORD SetExclusive(DWORD /*value*/) { return 0; }

 protected:
  virtual ~IKvStyleManager() = default;  // 56
};

// ---- The system's interfaces, declared with the core headers -----------------------------------
struct IKvNativeGate;
struct IKvDocumentsManager;
struct IKvsTransactionManager;
class m3dServer;

// ---- Global manager pointers -------------------------------------------------------------------
// The object manager, the context and the default-parameter manager start at this layer's own
// managers (in programs they answer their defaults and record nothing); the others start null. The
// gate installs its own managers and puts the previous values back when it leaves.
extern KVS_KVTYP_API IKvObjManager* gpKvObjManager;
extern KVS_KVTYP_API IKvSubentIdent* gpKvSubentIdent;
extern KVS_KVTYP_API IKvContext* gpKvContext;
extern KVS_KVTYP_API IKvDefParamManager* gpKvDefParamManager;
extern KVS_KVTYP_API IKvNativeGate* gpKvNativeGate;
extern KVS_KVTYP_API IKvDocumentsManager* gpKvDocManager;
extern KVS_KVTYP_API IKvStyleManager* gpKvStyleManager;
extern KVS_KVTYP_API IKvsTransactionManager* gpKvTransManager;
extern KVS_KVTYP_API m3dServer* gp3dServer;
