// Test control of KvTyp: the layer's recording managers and their scripted answers.
//
// The globals gpKvObjManager, gpKvContext and gpKvDefParamManager start at these managers. The KvTyp
// reset (registered on the first use of a manager or of an accessor below) puts the managers back to
// their defaults and installs them in those globals again before each test; it also releases every
// object the object manager holds. Calls are journaled, integers in decimal, ids as {GUID} text:
//   kvtyp.objmgr:  "GetMode" ("GetMode <kind> <reserved1> <reserved2>" when one is not 0), "SetMode <mode>",
//                  "RegisterFactory <class> <name> <image>" (name empty when null),
//                  "UnregisterFactory <class>", "CreateObject <class> <flags> <hr>",
//                  "RegisterObject <id>", "UnregisterObject <id>", "GetObjectByID <id>",
//                  "OnIdChanged <id>", "OnObjectChanged <id> <flags>", "OnDependency <id> <id> <kind>",
//                  "OnNewClassId <class>",
//                  "Flush", "OnGripTrigger", "OnObjectWriting <id|null>", "BeginBatch <null|ptr>", "EndBatch", "BeginLoad", "EndLoad",
//                  "AddObject <id|null>", "addToDocument <id|null>", "RemoveObject <id>",
//                  "SelectObjects <mode> <prompt|null>",
//                  "GetEditIds <count answered>", "FinishEdit",
//                  "RegenerateObjects", "EraseObject <id>",
//                  "ListObjects <mode> <class id count> <bounds valid 1/0> <count answered>"
//                  (hr in hex: 0x80004005)
//   kvtyp.context: "GetName <kind>", "GetFolder <kind>", "getDefParam <id> <standard> <null|ptr>",
//                  "GetDefParam <id> <standard> <default>", "GetDefParamReal <id> <standard> <default>",
//                  "GetDefParamValue <id> <standard> <reserved>", "SetDocument <null|ptr>",
//                  "ReportUnreadableRecord <class> <version>", "GetSettings <section>" (" absent" added
//                  when the context has no such section), "GetString <section>|<key>",
//                  "SetString <section>|<key>|<value>", "GetList <section>|<key>",
//                  "AddToList <section>|<key>|<value>|<first>|<maxCount>", "ShowHelp <topic>",
//                  "RunCommand <name> <first> <argument> <second> <third>" for a registered command,
//                  "UnknownCommand ..." (the same fields) for any other name (booleans as 1/0),
//                  "CommitPendingInput", "LogMessage <formatted text>",
//                  "AddCommand <global name> <flags in hex> <hr in hex>", "GetModulePath",
//                  "Advise <reserved> <cookie in hex>", "Unadvise <reserved> <hr in hex>"
// The queries of words and states (product code, flags, main window, refresh stamp, slot 43, refresh
// suspended, icons) are not journaled. Messages (ShowMessage) go through MessageBoxW, so they are
// journaled to "win.msgbox" and answered by the script. End check "kvtyp.settings": every settings
// object the context handed out was released. Fault point "kvtyp.create" (keyed by the class id's {GUID} text) makes
// CreateObject fail with E_FAIL. End check "kvtyp.objmgr": batches and loads are balanced.
#pragma once

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypContextInput.h>
#include <KvTyp/KvTypContextLog.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypObjDocuments.h>
#include <KvTyp/KvTypObjMaintenance.h>
#include <KvTyp/Testing/HeldObjectTable.h>
#include <KvTyp/Testing/KvTypStyleAnswers.h>
#include <Windows/Testing/Script.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct KvsEventParam;

class IKvDbObject;

namespace kvs::testing {

// The user's answer to the object manager's next SelectObjects: the work ids selected, in order, and
// the selection's result (a failure: cancelled, nothing appended); for a pick, the point and the picked
// geometry given to the point and geometry outputs.
struct KVS_KVTYP_API ObjectSelection : ScriptEvent {
  std::vector<kvsWorkID> ids;
  HRESULT answer = S_OK;
  KvGePoint3d point;
  KvsEntityGeometry geometry;
  ObjectSelection() = default;
  explicit ObjectSelection(std::vector<kvsWorkID> i, HRESULT a = S_OK) : ids(std::move(i)), answer(a) {}
  ObjectSelection(std::vector<kvsWorkID> i, HRESULT a, const KvGePoint3d& p, const KvsEntityGeometry& g)
      : ids(std::move(i)), answer(a), point(p), geometry(g) {}
  const char* kind() const override { return "ObjectSelection"; }
};

}  // namespace kvs::testing

namespace kvs::testing::kvtyp {

// Names by kind. Defaults: 0 "KvPlatform" (product), 5 "KvApp" (application), 7 "/opt/kv/" (folder,
// ends with a separator), 54 "kv.chm" (help file), 55 "KV" (global command prefix), 56 "KVL" (local
// command prefix); every other kind is empty until a test sets it. Product code 1, flags word 0, no
// main window. Every one of them is settable (product codes 1, 2, 8, 32 or any other; flags such as
// bit 24, 0x1000000; the main window, e.g. the host's main frame); the reset puts the defaults back.
// The same context serves programs (nothing journaled): its settings and lists are KT's (the profile
// file beside the program), messages go to stderr, no command is registered and help shows nothing.
class KVS_KVTYP_API RecordingContext final : public IKvContext, public IKvContextInput, public IKvContextLog {
 public:
  RecordingContext();
  std::int32_t GetProductCode() override { return m_productCode; }
  DWORD GetFlags() override { return m_flags; }
  HWND GetMainWnd() override { return m_mainWnd; }
  KvsStringW GetName(std::int32_t kind) override;
  // Journaled "GetAppName <which>".
  KvsStringW GetAppName(std::int32_t which) override;
  HRESULT ReportUnreadableRecord(const WCHAR* className, std::int32_t version) override;
  // The folder a test set for the kind (none by default).
  IKvDocument* GetFolder(std::int32_t kind) override;
  // A new recording entity monitor while one is available (KvTyp/Testing/KvTypInputTesting.h).
  IEntityMonitor* GetEntityMonitor() override;
  // A new recording progress indicator (KvTyp/KvTypProgress.h); journaled "GetProgress <a> <b>".
  IKvsProgress* GetProgress(std::int32_t a, std::int32_t b) override;

  IKvSettings* GetSettings(const WCHAR* section) override;
  HRESULT GetList(const WCHAR* section, const WCHAR* key, KvsArray<KvsStringW>& values) override;
  HRESULT AddToList(const WCHAR* section, const WCHAR* key, const WCHAR* value, std::int32_t first,
                    std::int32_t maxCount) override;
  int ShowMessage(const WCHAR* text, std::int32_t kind) override;
  HRESULT ShowHelp(HWND window, const WCHAR* topic) override;
  HRESULT RunCommand(const WCHAR* name, bool first, std::int32_t argument, bool second, bool third) override;
  HICON GetIcon(std::int32_t id) override;
  // The pending-input part (KvTyp/KvTypContextInput.h): journaled "CommitPendingInput".
  void CommitPendingInput() override;
  // The log part (KvTyp/KvTypContextLog.h): journaled "LogMessage <formatted text>"; a null format
  // logs an empty text.
  void LogMessageV(const WCHAR* format, va_list args) override;
  HRESULT AddCommand(kvsCmd* command) override;
  KvsStringW GetModulePath() override;
  // Keeps the sink in advise order (a sink advised twice is kept once).
  HRESULT Advise(IKvEventsSink* sink, std::int32_t reserved, DWORD cookie) override;
  // Drops the sink and answers the scripted result (S_OK unless set); a sink not advised answers
  // E_INVALIDARG.
  HRESULT Unadvise(IKvEventsSink* sink, std::int32_t reserved) override;

  // ---- Test control (the reset undoes each) ----
  // Makes a section absent (names ignore case): no settings object, lists empty and refused. Every
  // section is present by default.
  void setSectionAbsent(const std::u16string& section, bool absent = true);
  // Registers a command by name (ignoring case); RunCommand of it calls run (may be empty). No command
  // is registered by default.
  void registerCommand(const std::u16string& name, std::function<void()> run = {});
  // The global names AddCommand registered (the native gate accepted), in order; the reset empties them.
  const std::vector<std::u16string>& addedCommands() const { return m_addedCommands; }
  // The module path (empty by default).
  void setModulePath(const KvsStringW& path) { m_modulePath = path; }
  // The sinks advised and not yet unadvised, in advise order, with the cookie each was advised with.
  const std::vector<std::pair<IKvEventsSink*, DWORD>>& advisedSinks() const { return m_sinks; }
  // Platform events to the advised sinks, as the platform sends them: each sink advised when the call
  // starts and still advised at its turn is called in advise order (a sink advised during the call
  // misses it); the sinks' answers in that order. Journaled first to kvtyp.context as
  // "sendSystemEvent <code> <param>" (param: the record's number, or "null"), "sendApplyPendingUpdates",
  // "sendValidateParam <param>" and "sendParamChanged <param>".
  std::vector<HRESULT> sendSystemEvent(std::int32_t code, KvsEventParam* param, void* extra);      // sink slot 18
  std::vector<HRESULT> sendApplyPendingUpdates();                                                   // sink slot 20
  std::vector<HRESULT> sendValidateParam(IKvDocument* document, KvsEventParam* param, HWND parent,  // sink slot 23
                                         HRESULT* result, const KVSVariant& value);
  std::vector<HRESULT> sendParamChanged(IKvDocument* document, KvsEventParam* param,                // sink slot 24
                                        const KVSVariant& value);
  // What Unadvise of an advised sink answers (S_OK by default).
  void setUnadviseResult(HRESULT result) { m_unadviseResult = result; }
  // The window of the last ShowHelp (null before any).
  HWND helpWindow() const { return m_helpWindow; }
  // Settings objects handed out and not yet released (all contexts together).
  static int liveSettings();

  void setName(std::int32_t kind, const KvsStringW& name);
  // Makes folder the context's folder of a kind (null: none); the context does not reference it.
  void setFolder(std::int32_t kind, IKvDocument* folder);
  void setProductCode(std::int32_t code) { m_productCode = code; }
  void setFlags(DWORD flags) { m_flags = flags; }
  void setMainWnd(HWND window) { m_mainWnd = window; }
  void reset();

 private:
  std::map<std::int32_t, KvsStringW> m_names;
  std::map<std::int32_t, IKvDocument*> m_folders;
  bool IsAbsent(const WCHAR* section) const;  // true for null too
  std::vector<HRESULT> SendToSinks(const std::function<HRESULT(IKvEventsSink&)>& call);

  std::vector<std::u16string> m_absentSections;
  std::vector<std::pair<std::u16string, std::function<void()>>> m_commands;
  std::vector<std::u16string> m_addedCommands;
  std::vector<std::pair<IKvEventsSink*, DWORD>> m_sinks;
  KvsStringW m_modulePath;
  HRESULT m_unadviseResult = S_OK;
  HWND m_helpWindow = nullptr;
  std::int32_t m_productCode = 1;
  DWORD m_flags = 0;
  HWND m_mainWnd = nullptr;
};

// Default parameters from maps (empty by default): integers (setParam) answer every query; reals
// (setRealParam) answer the real query; values (setValueParam) answer the value query, before an
// integer of the same id.
class KVS_KVTYP_API RecordingDefParamManager final : public IKvDefParamManager {
 public:
  HRESULT SetDocument(IKvDocument* document) override;
  std::int32_t getDefParam(std::int32_t id, std::int32_t standard, void* value) override;
  bool GetDefParam(std::int32_t id, std::int32_t standard, std::int32_t defaultValue) override;
  double GetDefParamReal(std::int32_t id, std::int32_t standard, double defaultValue) override;
  KVSVariant GetDefParamValue(std::int32_t id, std::int32_t standard, std::int32_t reserved) override;

  void setParam(std::int32_t id, std::int32_t value);
  void setRealParam(std::int32_t id, double value);
  void setValueParam(std::int32_t id, const KVSVariant& value);
  // The document of the last SetDocument (null by default).
  IKvDocument* document() const { return m_document; }
  void reset();
  // An integer that getDefParam and GetDefParam answer (before setParam's) only while the document is
  // the one set (SetDocument).
  void setDocumentParam(const IKvDocument* document, std::int32_t id, std::int32_t value);

 private:
  const std::int32_t* FindInteger(std::int32_t id) const;
  std::map<std::pair<const IKvDocument*, std::int32_t>, std::int32_t> m_documentValues;
  std::map<std::int32_t, std::int32_t> m_values;
  std::map<std::int32_t, double> m_reals;
  std::map<std::int32_t, KVSVariant> m_variants;
  IKvDocument* m_document = nullptr;
};

// Makes the entity part (sink) of a platform entity class for its database object owner: the factory
// sets the sink's owner itself and answers the sink's IKvObject part with a count of 0.
// Makes the sink of a new platform entity and links it both ways: the sink's owner and the owner's
// m_pSink (which holds the sink's reference).
using KvSinkFactory = HRESULT (*)(IKvDbObject* owner, IKvObject** sink);

// The object manager: factories by class id, loaded objects by work id, the mode word (0), the refresh
// stamp (0), slot 43 (false), refresh suspended (false), batch and load depths.
//
// CreateObject of a class registered as a platform entity (registerEntityClass) makes the database
// entity through the factory of {00000003-0001-AAAA-AAAA-050B00000000} (or the class's own database
// factory id), then the sink through the entity class's sink factory, and sets the entity's m_pSink;
// other classes use their own factory.
class KVS_KVTYP_API RecordingObjManager final : public IKvObjManager,
                                                public IKvObjDocumentAdd,
                                                public IKvObjMaintenance {
 public:
  RecordingObjManager() = default;
  ~RecordingObjManager();
  RecordingObjManager(const RecordingObjManager&) = delete;
  RecordingObjManager& operator=(const RecordingObjManager&) = delete;

  HRESULT RegisterFactory(REFCLSID classId, KvObjectFactory factory, const WCHAR* name, std::int32_t image,
                          std::int32_t reserved1, std::int32_t reserved2) override;
  HRESULT UnregisterFactory(REFCLSID classId) override;
  HRESULT CreateObject(REFCLSID classId, IKvObject** object, DWORD flags = 0) override;
  HRESULT RegisterObject(IKvObject* object) override;
  HRESULT UnregisterObject(const kvsWorkID& id) override;
  HRESULT GetObjectByID(const kvsWorkID& id, IKvObject** object) override;
  // Holds the object as RegisterObject does, then runs the add handler when one is set (its answer is
  // answered); S_OK without one.
  HRESULT AddObject(IKvObject* object) override;
  // Drops the object held under the id (S_FALSE when none).
  HRESULT RemoveObject(const kvsWorkID& id) override;
  // As AddObject for the given document (journaled "addToDocument <id|null>"); E_INVALIDARG for a null
  // object or document.
  HRESULT addToDocument(IKvObject* object, IKvDocument* document) override;  // IKvObjDocumentAdd
  // Takes an ObjectSelection from the script; in programs nothing is selected and S_FALSE answers.
  // The point and geometry outputs, when given, get the event's point and geometry.
  HRESULT SelectObjects(KvsArray<kvsWorkID>& ids, std::int32_t mode, const WCHAR* prompt,
                        KvGePoint3d* point = nullptr, KvsEntityGeometry* geometry = nullptr) override;
  HRESULT OnIdChanged(const kvsWorkID& id) override;
  HRESULT OnObjectChanged(const kvsWorkID& id, DWORD flags) override;
  HRESULT OnDependency(const kvsWorkID& object, const kvsWorkID& other, std::int32_t kind) override;
  HRESULT OnNewClassId(REFCLSID classId) override;
  // Journaled; then the fault point "kvtyp.flush" throws its code (E_FAIL for 0) when it fires; then
  // every held platform object whose KVS_DB_CHANGED bit is set is written back with update, in id
  // order. The first failed update is the answer, else S_OK.
  HRESULT Flush() override;
  HRESULT OnGripTrigger() override;
  // Journals "OnObjectWriting <work id>" ("null" for none); S_OK.
  HRESULT OnObjectWriting(IKvDbObject* object) override;
  HRESULT OnObjectAppended(const kvsWorkID& id, std::int32_t code) override;
  HRESULT OnObjectErased(const kvsWorkID& id, std::int32_t code) override;
  HRESULT OnIdsHandedOver(const KvsArray<kvsWorkID>& ids) override;
  HRESULT GetObjectsOfClass(const WCHAR* className, REFIID iid, KvsArray<IKvObject*>& objects) override;
  // The set a test gave (setKnownIds); empty by default.
  bool IsKnownObject(const kvsWorkID& id) override;
  bool _slot73() override { return m_slot73; }
  DWORD GetMode(std::int32_t kind, std::int32_t reserved1, std::int32_t reserved2) override;
  DWORD SetMode(DWORD mode) override;
  DWORD GetState() override { return m_state; }
  LONG GetRefreshStamp() override { return m_stamp; }
  bool _slot43() override { return m_slot43; }
  bool IsRefreshSuspended() override { return m_refreshSuspended; }
  HRESULT BeginBatch(void* database) override;
  HRESULT EndBatch() override;
  HRESULT BeginLoad() override;
  HRESULT EndLoad() override;
  // The ids a test set (setEditIds), in order; none by default.
  HRESULT GetEditIds(KvsArray<kvsWorkID>& ids) override;
  HRESULT FinishEdit() override;
  // The word setClassFlags gave the class; 0 by default (not journaled).
  DWORD GetClassFlags(REFCLSID classId) override;
  // The objects a test placed (placeObject), in placement order, whose class is one of the request's
  // class ids (any class when it lists none) and whose box meets the request's bounds (anywhere when
  // they are not valid).
  HRESULT ListObjects(KvsArray<kvsWorkID>& ids, const PlotRequest& request) override;

  // Whether an object held under the id (registered or added) has the class id as its type or answers
  // it through isKindOf; S_FALSE for an id it does not hold. Journals "IsObjectOfClass <id> <class>".
  HRESULT IsObjectOfClass(const kvsWorkID& id, REFCLSID classId) override;
  // Journaled only; S_OK (IKvObjMaintenance).
  HRESULT RegenerateObjects() override;
  HRESULT EraseObject(const kvsWorkID& id) override;

  // ---- Test control ----
  // Places an object for ListObjects: its work id, its class and its box (the reset removes them all).
  void placeObject(const kvsWorkID& id, REFCLSID classId, const KvGePoint3d& low, const KvGePoint3d& high) {
    m_placed.push_back({id, classId, low, high});
  }
  // The flag word GetClassFlags answers for a class id (the reset clears every word).
  void setClassFlags(REFCLSID classId, DWORD flags) { m_classFlags[classId] = flags; }
  // The objects under edit that GetEditIds answers (replacing the earlier list).
  void setEditIds(std::vector<kvsWorkID> ids) { m_editIds = std::move(ids); }
  const std::vector<kvsWorkID>& editIds() const { return m_editIds; }
  // What AddObject and addToDocument run after holding the object (a test makes the object's host
  // object there); an empty function removes it. None by default and after the reset.
  void setAddObjectHandler(std::function<HRESULT(IKvObject*)> handler) { m_addObject = std::move(handler); }
  // Marks a class as a platform entity whose sink the given factory makes; its database object comes
  // from the factory registered for dbFactory ({00000003-0001-...}, the entity factory, by default).
  void registerEntityClass(REFCLSID classId, KvSinkFactory sinkFactory);
  void registerEntityClass(REFCLSID classId, KvSinkFactory sinkFactory, REFCLSID dbFactory);
  // The display name a factory was registered with (empty when none); whether a class has a factory.
  std::u16string factoryName(REFCLSID classId) const;
  // The image index a class id's factory was registered with; -1 when it has none.
  std::int32_t factoryImage(REFCLSID classId) const;
  bool hasFactory(REFCLSID classId) const;
  // The number of loaded objects registered.
  std::size_t objectCount() const { return m_objects.size(); }
  // The database of the last begin-batch (null before any).
  void* batchDatabase() const { return m_batchDatabase; }
  // The mode word without a journal entry.
  DWORD mode() const { return m_mode; }
  void setModeWord(DWORD mode) { m_mode = mode; }
  void setStateWord(DWORD state) { m_state = state; }
  // Advances the refresh stamp by one.
  void bumpStamp() { ++m_stamp; }
  void setSlot43(bool value) { m_slot43 = value; }
  void setSlot73(bool value) { m_slot73 = value; }
  // The ids slot 70 knows (replacing the earlier set).
  void setKnownIds(std::vector<kvsWorkID> ids) { m_knownIds = std::move(ids); }
  void setRefreshSuspended(bool value) { m_refreshSuspended = value; }
  int batchDepth() const { return m_batchDepth; }
  int loadDepth() const { return m_loadDepth; }
  // The balance check: one line per unbalanced bracket, empty when both are balanced.
  std::vector<std::string> checkBalanced() const;
  // Releases every loaded object and forgets every factory; the words back to their defaults.
  void reset();

 private:
  struct Factory {
    KvObjectFactory factory = nullptr;
    std::u16string name;
    std::int32_t image = -1;
  };
  struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const;
  };
  // The held objects in the order of their ids, so that walks and releases are reproducible.
  static std::vector<std::pair<GUID, IKvObject*>> InIdOrder(const HeldObjectTable& objects);
  HRESULT MakeObject(REFCLSID classId, IKvObject** object);
  struct EntityClass {
    KvSinkFactory sink = nullptr;
    CLSID dbFactory{};
  };
  HRESULT MakeEntity(const EntityClass& entityClass, IKvObject** object);
  // Keeps the object under its id with a reference of its own, releasing the one it replaces.
  void Hold(const kvsWorkID& id, IKvObject* object);
  // Releases the object held under the id; S_FALSE when none is.
  HRESULT Drop(const kvsWorkID& id);

  std::map<GUID, Factory, GuidLess> m_factories;
  std::map<GUID, EntityClass, GuidLess> m_entityClasses;
  HeldObjectTable m_objects;  // one reference each
  std::map<GUID, DWORD, GuidLess> m_classFlags;
  struct Placed {
    kvsWorkID id;
    CLSID classId;
    KvGePoint3d low, high;
  };
  std::vector<Placed> m_placed;
  std::function<HRESULT(IKvObject*)> m_addObject;
  DWORD m_mode = 0;
  DWORD m_state = 0;
  LONG m_stamp = 0;
  bool m_slot43 = false;
  bool m_slot73 = false;
  std::vector<kvsWorkID> m_knownIds;
  std::vector<kvsWorkID> m_editIds;
  bool m_refreshSuspended = false;
  int m_batchDepth = 0;
  int m_loadDepth = 0;
  void* m_batchDatabase = nullptr;
};

// A recording style manager for tests that install it in gpKvStyleManager themselves (the reset only
// puts its answers back). Calls are journaled to "kvtyp.style":
//   "CurrentTextStyle <0|1>", "GetCurrentScale <0|1>", "SetCurrentScale <scale> <0|1>",
//   "GetStandardLinetypeName <code>", "GetStandardLinetypeIndex <name>",
//   "GetLineTypeColor <code> <standard>", "GetLineTypeWeight <code> <standard>", "GetScaleByName <name>"
// (reals as %g). Its slots of the full interface beyond these keep the interface's default bodies.
// Its answers are the canned StyleAnswers (KvTyp/Testing/KvTypStyleAnswers.h): standard text style
// "KvText", current text style "Standard", both scales 1.0; standard linetypes 3 "KV_DASHED",
// 4 "KV_DASHDOT", 5 "KV_DOTTED"; every code's colour 0xFE000000 (by layer) and lineweight -1 (by
// layer) until set; a scale name set with setScale, else "a/b" with a and b positive numbers gives
// a/b, anything else E_FAIL.
class KVS_KVTYP_API RecordingStyleManager final : public IKvStyleManager {
 public:
  KvsStringW CurrentTextStyle(bool standard) override;
  double GetCurrentScale(bool drawing) override;
  HRESULT SetCurrentScale(double scale, bool drawing) override;
  HRESULT GetStandardLinetypeName(std::int32_t code, KvsStringW& name) override;
  std::int32_t GetStandardLinetypeIndex(const WCHAR* name) override;
  DWORD GetLineTypeColor(std::int32_t code, std::int32_t standard) override;
  std::int32_t GetLineTypeWeight(std::int32_t code, std::int32_t standard) override;
  HRESULT GetScaleByName(const WCHAR* name, double& scale, bool drawing = true) override;

  // ---- Test control ----
  void setTextStyles(std::u16string standard, std::u16string current) {
    m_answers.setTextStyles(std::move(standard), std::move(current));
  }
  // Adds or replaces a standard linetype (an empty name removes it).
  void setStandardLinetype(std::int32_t code, std::u16string name) {
    m_answers.setStandardLinetype(code, std::move(name));
  }
  void setLineTypeColor(std::int32_t code, DWORD color) { m_answers.setLineTypeColor(code, color); }
  void setLineTypeWeight(std::int32_t code, std::int32_t weight) { m_answers.setLineTypeWeight(code, weight); }
  void setScale(std::u16string name, double scale) { m_answers.setScale(std::move(name), scale); }
  void reset() { m_answers.reset(); }

 private:
  StyleAnswers m_answers;
};

// The sub-entity service installed in gpKvSubentIdent by the reset: knows no sub-entity id until told
// or until it makes one; records every id it is asked to decode or for its parent.
class KVS_KVTYP_API RecordingSubentIdent final : public IKvSubentIdent {
 public:
  HRESULT getSubentDataByID(const kvsWorkID& id, KvSubentId& data) override;
  // A triple met for the first time gets a new id, kept like one told with setSubent (not recorded in
  // asked()).
  HRESULT makeSubentID(const kvsWorkID& owner, std::int32_t type, std::int32_t index, kvsWorkID& id) override;

  // The parent set with setSubentParent; else, for an id told or made, its owner with no reference key.
  HRESULT getSubentParent(const kvsWorkID& id, kvsWorkID& parentId, const KvFEVRefKeyData*& refKey) override;

  // ---- Test control ----
  // Makes id a sub-entity id with the given data, its graphics marker included (a later call for the
  // same id replaces it).
  void setSubent(const kvsWorkID& id, const KvSubentId& data);
  // The parent getSubentParent answers for id, with a copy of the reference key when one is given (a
  // null parent makes it answer S_FALSE); a later call for the same id replaces it.
  void setSubentParent(const kvsWorkID& id, const kvsWorkID& parentId, const KvFEVRefKeyData* refKey = nullptr);
  // Every id asked to decode or for its parent, in order.
  const std::vector<kvsWorkID>& asked() const { return m_asked; }
  void reset();

  // ---- Sub-entity ids from markers ----
  HRESULT getSubentIdByMarker(const kvsWorkID& leafId, std::int64_t marker, std::int32_t code,
                              kvsWorkID& id) override;
  // The id getSubentIdByMarker answers for (leaf, marker, code); a later call replaces it.
  void setSubentIdByMarker(const kvsWorkID& leafId, std::int64_t marker, std::int32_t code, const kvsWorkID& id);
  // Each (leaf, marker, code) asked, in order.
  struct MarkerQuestion {
    kvsWorkID leafId;
    std::int64_t marker = 0;
    std::int32_t code = 0;
  };
  const std::vector<MarkerQuestion>& markerAsked() const { return m_markerAsked; }

 private:
  std::vector<std::pair<MarkerQuestion, kvsWorkID>> m_markerIds;
  std::vector<MarkerQuestion> m_markerAsked;
  std::vector<std::pair<kvsWorkID, KvSubentId>> m_subents;
  struct Parent {
    kvsWorkID id;
    kvsWorkID parentId;
    std::shared_ptr<const KvFEVRefKeyData> refKey;
  };
  std::vector<Parent> m_parents;
  std::vector<kvsWorkID> m_asked;
};

// The layer's managers (the ones the globals start at).
KVS_KVTYP_API RecordingStyleManager& styleManager();
KVS_KVTYP_API RecordingContext& context();
KVS_KVTYP_API RecordingSubentIdent& subentIdent();
KVS_KVTYP_API RecordingDefParamManager& defParams();
KVS_KVTYP_API RecordingObjManager& objManager();

}  // namespace kvs::testing::kvtyp
