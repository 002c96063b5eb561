// The platform's object model: the global manager pointers and the interfaces of the managers this
// layer supplies (object manager, context, default parameters).
#pragma once

#include <KT/KT.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypValues.h>
#include <Windows/Types.h>

#include <cstdint>

#define KVS_KVTYP_API __attribute__((visibility("default")))

// ---- Managers this layer supplies ----------------------------------------------------------------
// Named virtual methods. The system's code numbers some of their slots; the map is:
//   IKvObjManager:      slot 1  → RegisterFactory          slot 2  → UnregisterFactory
//                       slot 6  → CreateObject             slot 8  → RegisterObject
//                       slot 10 → OnIdChanged              slot 11 → GetObjectByID
//                       slot 26 → OnObjectChanged          slot 28 → OnDependency
//                       slot 29 → Flush                    slot 36 → GetMode
//                       slot 42 → GetRefreshStamp          slot 43 → _slot43
//                       slot 46 → OnGripTrigger            slot 47 → SetMode
//                       slot 53 → BeginBatch               slot 54 → EndBatch
//                       slot 55 → IsRefreshSuspended       slot 56 → BeginLoad
//                       slot 57 → EndLoad                  (no number) UnregisterObject
//                       (no number) GetState
//   IKvContext:         slot 2  → GetProductCode           slot 21 → GetName(kind)
//                       slot 22 → ReportUnreadableRecord   (no number) GetFlags, GetMainWnd,
//                       (no number) GetFolder(kind)
//   IKvDefParamManager: slot 3  → SetDocument(document)
//                       slot 7  → getDefParam(id, standard, value)
//                       slot 8  → GetDefParam(id, standard, defaultValue)
//                       slot 9  → GetDefParamReal(id, standard, defaultValue)
//                       slot 10 → GetDefParamValue(id, standard, reserved)

class IKvDocument;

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

  // ---- Notices ----
  // An object's work id changed (the system tells the old id, then the new one).
  virtual HRESULT OnIdChanged(const kvsWorkID& id) = 0;
  // An object changed; flags: the change's kind word.
  virtual HRESULT OnObjectChanged(const kvsWorkID& id, DWORD flags) = 0;
  // object depends on other; kind: the dependency's kind.
  virtual HRESULT OnDependency(const kvsWorkID& object, const kvsWorkID& other, std::int32_t kind) = 0;
  // Carries out the pending notices.
  virtual HRESULT Flush() = 0;
  // A trigger grip is about to run.
  virtual HRESULT OnGripTrigger() = 0;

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

 protected:
  ~IKvObjManager() = default;
};

// A sub-entity work id decoded: the owner's work id, the sub-entity type and its index in the owner.
struct KvSubentId {
  kvsWorkID owner;
  std::int32_t type = 0;
  std::int32_t index = 0;
};

// The platform's sub-entity identification service.
struct IKvSubentIdent {
  // The sub-entity data of a work id into data: S_OK when it is a sub-entity id, S_FALSE when not.
  virtual HRESULT getSubentDataByID(const kvsWorkID& id, KvSubentId& data) = 0;

 protected:
  ~IKvSubentIdent() = default;
};

// Bits of the context's flags word that the system tests.
inline constexpr DWORD KVS_CONTEXT_FLAG_24 = 1u << 24;
inline constexpr DWORD KVS_CONTEXT_FLAG_26 = 1u << 26;
inline constexpr DWORD KVS_CONTEXT_FLAG_27 = 1u << 27;
inline constexpr DWORD KVS_CONTEXT_FLAG_28 = 1u << 28;
inline constexpr DWORD KVS_CONTEXT_FLAG_30 = 1u << 30;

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
  // A record of a class was met in a version this build cannot read.
  virtual HRESULT ReportUnreadableRecord(const WCHAR* className, std::int32_t version) = 0;
  // The context's folder of a kind (43: the configuration whose default parameters name the default
  // database): the document the default-parameter manager reads it through (SetDocument). Null when
  // the context keeps no folder of that kind; a context without folders keeps none. Not referenced.
  virtual IKvDocument* GetFolder(std::int32_t /*kind*/) { return nullptr; }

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

// The platform's style manager: the slots the system's conversions call (the full interface comes
// with the style manager itself). Slot map:
//   slot 1  → CurrentTextStyle(standard)        slot 14 → GetCurrentScale(drawing)
//   slot 15 → SetCurrentScale(scale, drawing)   slot 18 → GetStandardLinetypeName(code, name)
//   slot 19 → GetStandardLinetypeIndex(name)    slot 22 → GetLineTypeColor(code, standard)
//   slot 23 → GetLineTypeWeight(code, standard) slot 29 → GetScaleByName(name, scale)
struct IKvStyleManager {
  // true: the standard text style's name; false: the current drawing's current text style (empty
  // without one).
  virtual KvsStringW CurrentTextStyle(bool standard) = 0;
  // The current scale (drawing: of the drawing rather than of the sheet).
  virtual double GetCurrentScale(bool drawing) = 0;
  virtual HRESULT SetCurrentScale(double scale, bool drawing) = 0;
  // The name of a standard linetype code into name: S_OK; S_FALSE and an empty name for a code that
  // is not a standard linetype.
  virtual HRESULT GetStandardLinetypeName(std::int32_t code, KvsStringW& name) = 0;
  // The code of a standard linetype name (compared ignoring case); 0 for any other name or null.
  virtual std::int32_t GetStandardLinetypeIndex(const WCHAR* name) = 0;
  // A line code's colour word and lineweight under a drawing standard (the system passes 0x8000).
  virtual DWORD GetLineTypeColor(std::int32_t code, std::int32_t standard) = 0;
  virtual std::int32_t GetLineTypeWeight(std::int32_t code, std::int32_t standard) = 0;
  // A scale written as text ("1/100") into scale: S_OK; E_FAIL (scale untouched) for text that is
  // not a scale.
  virtual HRESULT GetScaleByName(const WCHAR* name, double& scale) = 0;

 protected:
  ~IKvStyleManager() = default;
};

// ---- The system's interfaces, declared with the core headers -----------------------------------
struct IKvNativeGate;
struct IKvDocumentsManager;
struct IKvsTransactionManager;
class m3dServer;

// ---- Global manager pointers -------------------------------------------------------------------
// The object manager, the context and the default-parameter manager start at this layer's own
// managers (in programs they answer their defaults and record nothing); the others start null (under
// the test main the KvTyp reset installs its recording style manager in gpKvStyleManager). The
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
