// The layer's recording object manager: class factories, creation, loaded objects, notices and words.
#include <IKvObjects.h>
#include <KvTyp/KvTypPropertyDialog.h>
#include <KvTyp/KvTypSettingsStore.h>
#include <KvTyp/KvTypPlotRequest.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <KvsPlatform.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "dialogs/KvPropertyDialogParams.h"
#include "objects/KvBodyHolder.h"
#include "objects/KvPropertyCarrier.h"
#include "settings/KvSettingsStore.h"
#include "testing/KvTypJournal.h"
#include "testing/KvTypReset.h"

namespace kvs::testing::kvtyp {

using kvs::standin::kvtyp::EnsureReset;
using kvs::standin::kvtyp::GuidText;
using kvs::standin::kvtyp::HresultText;
using kvs::standin::kvtyp::IdText;
using kvs::standin::kvtyp::kObjManagerChannel;
using kvs::standin::kvtyp::Numbers;

namespace {

void Note(const char* kind, std::string text = {}) {
  EnsureReset();
  record(kObjManagerChannel, kind, std::move(text));
}

// Note for the notices sent once per object or host object change, and for the batches and loads that
// bracket each object a drawing read makes: their text is made only while a test records (programs keep
// no journal).
template <class MakeText>
void NoteWith(const char* kind, MakeText&& makeText) {
  EnsureReset();
  if (active()) record(kObjManagerChannel, kind, makeText());
}

// The objects still held when the process ends stay reachable from here: their code may already be
// unloaded, so they are not released.
std::vector<IKvObject*>* s_heldAtExit = nullptr;

}  // namespace

// The order of the GUIDs' bytes in memory (as memcmp gives it), compared eight bytes at a time.
bool RecordingObjManager::GuidLess::operator()(const GUID& a, const GUID& b) const {
  const auto word = [](const GUID& guid, std::size_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&guid) + at, sizeof value);
    return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
  };
  const std::uint64_t aHigh = word(a, 0);
  const std::uint64_t bHigh = word(b, 0);
  return aHigh != bHigh ? aHigh < bHigh : word(a, 8) < word(b, 8);
}

std::vector<std::pair<GUID, IKvObject*>> RecordingObjManager::InIdOrder(const HeldObjectTable& objects) {
  std::vector<std::pair<GUID, IKvObject*>> ordered = objects.Entries();
  std::sort(ordered.begin(), ordered.end(),
            [](const auto& a, const auto& b) { return GuidLess{}(a.first, b.first); });
  return ordered;
}

// ---- Class factories ---------------------------------------------------------------------------

HRESULT RecordingObjManager::RegisterFactory(REFCLSID classId, KvObjectFactory factory, const WCHAR* name,
                                             std::int32_t image, std::int32_t /*reserved1*/,
                                             std::int32_t /*reserved2*/) {
  Note("RegisterFactory", GuidText(classId) + " " + text(name ? name : u"") + " " + std::to_string(image));
  if (!factory) return E_INVALIDARG;
  m_factories[classId] = Factory{factory, name ? std::u16string(name) : std::u16string(), image};
  return S_OK;
}

HRESULT RecordingObjManager::UnregisterFactory(REFCLSID classId) {
  Note("UnregisterFactory", GuidText(classId));
  return m_factories.erase(classId) ? S_OK : S_FALSE;
}

void RecordingObjManager::registerEntityClass(REFCLSID classId, KvSinkFactory sinkFactory) {
  registerEntityClass(classId, sinkFactory, CLSID_CKvDbEntityFactory);
}

void RecordingObjManager::registerEntityClass(REFCLSID classId, KvSinkFactory sinkFactory, REFCLSID dbFactory) {
  EnsureReset();
  m_entityClasses[classId] = EntityClass{sinkFactory, dbFactory};
}

std::u16string RecordingObjManager::factoryName(REFCLSID classId) const {
  const auto found = m_factories.find(classId);
  return found == m_factories.end() ? std::u16string() : found->second.name;
}

std::int32_t RecordingObjManager::factoryImage(REFCLSID classId) const {
  const auto found = m_factories.find(classId);
  return found == m_factories.end() ? -1 : found->second.image;
}

bool RecordingObjManager::hasFactory(REFCLSID classId) const {
  return m_factories.count(classId) != 0;
}

// ---- Creation ----------------------------------------------------------------------------------

namespace {

// The fault key of a class: its id's text, kept for the last class asked, since a drawing's objects
// come in runs of one class and making the text cost more than the rest of a creation.
const std::string& CreateFaultKey(REFCLSID classId) {
  thread_local GUID lastClass = GUID_NULL;
  thread_local std::string key;
  if (key.empty() || std::memcmp(&lastClass, &classId, sizeof(GUID)) != 0) {
    key = GuidText(classId);
    lastClass = classId;
  }
  return key;
}

// An object of a factory, with the caller's reference taken here.
HRESULT MakeFromFactory(KvObjectFactory factory, IKvObject** object) {
  IKvObject* made = nullptr;
  if (FAILED(factory(&made)) || !made) return E_FAIL;
  made->AddRef();
  *object = made;
  return S_OK;
}

}  // namespace

HRESULT RecordingObjManager::CreateObject(REFCLSID classId, IKvObject** object, DWORD flags) {
  EnsureReset();
  if (!object) return E_POINTER;
  *object = nullptr;
  HRESULT hr = E_FAIL;
  if (!faults().check("kvtyp.create", CreateFaultKey(classId))) {
    const auto entity = m_entityClasses.find(classId);
    if (classId == CLSID_KvSettingsStore && !m_factories.count(classId))
      hr = kvs::standin::kvtyp::MakeSettingsStore(object);
    else if (classId == CLSID_KvPropertyDialogParams && !m_factories.count(classId))
      hr = kvs::standin::kvtyp::MakePropertyDialogParams(object);
    else if (classId == IID_IKvPropertyCarrier && !m_factories.count(classId))
      hr = MakeFromFactory(&kvs::standin::kvtyp::MakePropertyCarrier, object);
    else if (classId == CLSID_KvBodyHolder && !m_factories.count(classId))
      hr = MakeFromFactory(&kvs::standin::kvtyp::MakeBodyHolder, object);
    else
      hr = entity != m_entityClasses.end() ? MakeEntity(entity->second, object) : MakeObject(classId, object);
  }
  NoteWith("CreateObject",
             [&] { return GuidText(classId) + " " + Numbers({flags}) + " " + HresultText(hr); });
  return hr;
}

// The class's own factory; the caller's reference is taken here.
HRESULT RecordingObjManager::MakeObject(REFCLSID classId, IKvObject** object) {
  const auto found = m_factories.find(classId);
  if (found == m_factories.end()) return E_FAIL;
  return MakeFromFactory(found->second.factory, object);
}

// The database entity of the entity factory, then its sink. The sink factory links the two (the sink's
// owner and the object's m_pSink): this layer never reaches into the platform's object classes.
HRESULT RecordingObjManager::MakeEntity(const EntityClass& entityClass, IKvObject** object) {
  const KvSinkFactory sinkFactory = entityClass.sink;
  IKvObject* made = nullptr;
  if (FAILED(MakeObject(entityClass.dbFactory, &made))) return E_FAIL;
  void* part = nullptr;
  if (FAILED(made->QueryInterface(IID_IKvDbObject, &part)) || !part) {
    made->Release();
    return E_FAIL;
  }
  made->Release();  // the query's reference: the object keeps one count for all its parts
  IKvObject* sink = nullptr;
  if (!sinkFactory || FAILED(sinkFactory(static_cast<IKvDbObject*>(part), &sink)) || !sink) {
    made->Release();
    return E_FAIL;
  }
  *object = made;
  return S_OK;
}

// ---- Loaded objects ----------------------------------------------------------------------------

HRESULT RecordingObjManager::RegisterObject(IKvObject* object) {
  EnsureReset();
  if (!object) {
    record(kObjManagerChannel, "RegisterObject", "null");
    return E_INVALIDARG;
  }
  const kvsWorkID id = object->getWorkID();
  NoteWith("RegisterObject", [&] { return IdText(id); });
  if (id.isNull()) return E_INVALIDARG;
  Hold(id, object);
  return S_OK;
}

void RecordingObjManager::Hold(const kvsWorkID& id, IKvObject* object) {
  object->AddRef();
  if (IKvObject* previous = m_objects.Put(id.guid, object)) previous->Release();
}

HRESULT RecordingObjManager::Drop(const kvsWorkID& id) {
  IKvObject* held = m_objects.Take(id.guid);
  if (!held) return S_FALSE;
  held->Release();
  return S_OK;
}

HRESULT RecordingObjManager::UnregisterObject(const kvsWorkID& id) {
  NoteWith("UnregisterObject", [&] { return IdText(id); });
  return Drop(id);
}

HRESULT RecordingObjManager::GetObjectByID(const kvsWorkID& id, IKvObject** object) {
  NoteWith("GetObjectByID", [&] { return IdText(id); });
  if (!object) return E_POINTER;
  *object = nullptr;
  IKvObject* held = m_objects.Find(id.guid);
  if (!held) return S_FALSE;
  held->AddRef();
  *object = held;
  return S_OK;
}

// ---- The current document and the user's selection --------------------------------------------

HRESULT RecordingObjManager::AddObject(IKvObject* object) {
  EnsureReset();
  if (!object) {
    record(kObjManagerChannel, "AddObject", "null");
    return E_INVALIDARG;
  }
  const kvsWorkID id = object->getWorkID();
  record(kObjManagerChannel, "AddObject", IdText(id));
  if (!id.isNull()) Hold(id, object);
  // A copy: the handler may replace itself.
  const std::function<HRESULT(IKvObject*)> handler = m_addObject;
  return handler ? handler(object) : S_OK;
}

HRESULT RecordingObjManager::addToDocument(IKvObject* object, IKvDocument* document) {
  EnsureReset();
  if (!object || !document) {
    record(kObjManagerChannel, "addToDocument", "null");
    return E_INVALIDARG;
  }
  const kvsWorkID id = object->getWorkID();
  record(kObjManagerChannel, "addToDocument", IdText(id));
  if (!id.isNull()) Hold(id, object);
  const std::function<HRESULT(IKvObject*)> handler = m_addObject;
  return handler ? handler(object) : S_OK;
}

HRESULT RecordingObjManager::RemoveObject(const kvsWorkID& id) {
  Note("RemoveObject", IdText(id));
  return Drop(id);
}

HRESULT RecordingObjManager::SelectObjects(KvsArray<kvsWorkID>& ids, std::int32_t mode, const WCHAR* prompt,
                                           KvGePoint3d* point, KvsEntityGeometry* geometry) {
  Note("SelectObjects", Numbers({mode}) + " " + (prompt ? text(prompt) : std::string("null")));
  if (!active()) return S_FALSE;
  const ObjectSelection selection = script().take<ObjectSelection>();
  if (FAILED(selection.answer)) return selection.answer;
  for (const kvsWorkID& id : selection.ids) ids.Add(id);
  if (point) *point = selection.point;
  if (geometry) *geometry = selection.geometry;
  return selection.answer;
}

// ---- Notices -----------------------------------------------------------------------------------

HRESULT RecordingObjManager::OnIdChanged(const kvsWorkID& id) {
  NoteWith("OnIdChanged", [&] { return IdText(id); });
  return S_OK;
}

HRESULT RecordingObjManager::OnObjectChanged(const kvsWorkID& id, DWORD flags) {
  NoteWith("OnObjectChanged", [&] { return IdText(id) + " " + Numbers({flags}); });
  return S_OK;
}

HRESULT RecordingObjManager::OnDependency(const kvsWorkID& object, const kvsWorkID& other,
                                          std::int32_t kind) {
  NoteWith("OnDependency", [&] { return IdText(object) + " " + IdText(other) + " " + Numbers({kind}); });
  return S_OK;
}

HRESULT RecordingObjManager::OnNewClassId(REFCLSID classId) {
  Note("OnNewClassId", GuidText(classId));
  return S_OK;
}

namespace {

// The object's update when it is a platform object whose KVS_DB_CHANGED bit is set; S_OK otherwise.
// IKvDbObject's type information lives in KvxCtl, which this layer does not link: the sanitizer's
// dynamic type check of these calls would need it.
__attribute__((no_sanitize("vptr"))) HRESULT WriteBackIfChanged(IKvObject* object) {
  void* part = nullptr;
  if (FAILED(object->QueryInterface(IID_IKvDbObject, &part)) || !part) return S_OK;
  auto* changed = static_cast<IKvDbObject*>(part);
  const HRESULT hr = (changed->m_lStatus & KVS_DB_CHANGED) ? changed->update() : S_OK;
  object->Release();  // the query's reference: the object keeps one count for all its parts
  return hr;
}

}  // namespace

HRESULT RecordingObjManager::Flush() {
  Note("Flush");
  // The platform's flush runs the pending notices' code, which may throw.
  if (const auto status = faults().check("kvtyp.flush"))
    throw static_cast<KvsThrowCode>(*status != 0 ? static_cast<HRESULT>(*status) : E_FAIL);
  // Then it writes back every held object changed since its last write (update), in id order; each is
  // held meanwhile, since an update may drop it from the table. The first failure is the answer.
  std::vector<MObjPtr<IKvObject>> held;
  for (const auto& entry : InIdOrder(m_objects)) held.emplace_back(entry.second);
  HRESULT answer = S_OK;
  for (const MObjPtr<IKvObject>& object : held) {
    const HRESULT hr = WriteBackIfChanged(object.p);
    if (FAILED(hr) && SUCCEEDED(answer)) answer = hr;
  }
  return answer;
}

DWORD RecordingObjManager::GetClassFlags(REFCLSID classId) {
  const auto found = m_classFlags.find(classId);
  return found == m_classFlags.end() ? 0 : found->second;
}

HRESULT RecordingObjManager::ListObjects(KvsArray<kvsWorkID>& ids, const PlotRequest& request) {
  ids.RemoveAll();
  KvGePoint3d low, high;
  const bool bounded = request.bounds.isValid();
  if (bounded) request.bounds.getMinMaxPoints(low, high);
  for (const Placed& placed : m_placed) {
    bool listed = request.classIds.GetSize() == 0;
    for (int i = 0; i < request.classIds.GetSize() && !listed; ++i) listed = request.classIds[i] == placed.classId;
    const bool meets = !bounded || (placed.low.x <= high.x && placed.high.x >= low.x && placed.low.y <= high.y &&
                                    placed.high.y >= low.y && placed.low.z <= high.z && placed.high.z >= low.z);
    if (listed && meets) ids.Add(placed.id);
  }
  Note("ListObjects", Numbers({request.mode, request.classIds.GetSize(), bounded ? 1 : 0, ids.GetSize()}));
  return S_OK;
}

HRESULT RecordingObjManager::GetEditIds(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  for (const kvsWorkID& id : m_editIds) ids.Add(id);
  Note("GetEditIds", Numbers({static_cast<std::int64_t>(m_editIds.size())}));
  return S_OK;
}

HRESULT RecordingObjManager::FinishEdit() {
  Note("FinishEdit");
  return S_OK;
}

HRESULT RecordingObjManager::RegenerateObjects() {
  Note("RegenerateObjects");
  return S_OK;
}

HRESULT RecordingObjManager::EraseObject(const kvsWorkID& id) {
  Note("EraseObject", IdText(id));
  return S_OK;
}

HRESULT RecordingObjManager::OnGripTrigger() {
  Note("OnGripTrigger");
  return S_OK;
}

// IKvDbObject's type information lives in KvxCtl, which this layer does not link: the sanitizer's
// dynamic type check of the call would need it.
__attribute__((no_sanitize("vptr"))) HRESULT RecordingObjManager::OnObjectWriting(IKvDbObject* object) {
  Note("OnObjectWriting", object ? IdText(object->getWorkID()) : std::string("null"));
  return S_OK;
}

HRESULT RecordingObjManager::OnObjectAppended(const kvsWorkID& id, std::int32_t code) {
  NoteWith("OnObjectAppended", [&] { return IdText(id) + " " + Numbers({code}); });
  return S_OK;
}

HRESULT RecordingObjManager::OnObjectErased(const kvsWorkID& id, std::int32_t code) {
  NoteWith("OnObjectErased", [&] { return IdText(id) + " " + Numbers({code}); });
  return S_OK;
}

HRESULT RecordingObjManager::OnIdsHandedOver(const KvsArray<kvsWorkID>& ids) {
  std::string listed = std::to_string(ids.GetSize());
  for (std::int32_t i = 0; i < ids.GetSize(); ++i) {
    listed += ' ';
    listed += IdText(ids[i]);
  }
  Note("OnIdsHandedOver", listed);
  return S_OK;
}

HRESULT RecordingObjManager::GetObjectsOfClass(const WCHAR* className, REFIID iid, KvsArray<IKvObject*>& objects) {
  Note("GetObjectsOfClass", text(className ? className : u"") + " " + GuidText(iid));
  if (!className) return E_INVALIDARG;
  HRESULT result = S_FALSE;
  for (const auto& [guid, object] : InIdOrder(m_objects)) {
    const IID* type = object->getTypeID();
    const auto factory = type ? m_factories.find(*type) : m_factories.end();
    if (factory == m_factories.end() || factory->second.name != className) continue;
    void* answered = nullptr;
    if (FAILED(object->QueryInterface(iid, &answered)) || !answered) continue;
    objects.Add(object);  // keeps the reference the query added (one count per object)
    result = S_OK;
  }
  return result;
}

bool RecordingObjManager::IsKnownObject(const kvsWorkID& id) {
  Note("IsKnownObject", IdText(id));
  return std::find(m_knownIds.begin(), m_knownIds.end(), id) != m_knownIds.end();
}

HRESULT RecordingObjManager::IsObjectOfClass(const kvsWorkID& id, REFCLSID classId) {
  Note("IsObjectOfClass", IdText(id) + " " + GuidText(classId));
  IKvObject* object = m_objects.Find(id.guid);
  if (!object) return S_FALSE;
  const IID* type = object->getTypeID();
  return (type && *type == classId) || object->isKindOf(classId) ? S_OK : S_FALSE;
}

// ---- Words -------------------------------------------------------------------------------------

DWORD RecordingObjManager::GetMode(std::int32_t kind, std::int32_t reserved1, std::int32_t reserved2) {
  NoteWith("GetMode", [&] {
    return kind || reserved1 || reserved2 ? Numbers({kind, reserved1, reserved2}) : std::string();
  });
  return m_mode;
}

DWORD RecordingObjManager::SetMode(DWORD mode) {
  NoteWith("SetMode", [&] { return Numbers({mode}); });
  return std::exchange(m_mode, mode);
}

// ---- Batches and loads -------------------------------------------------------------------------

HRESULT RecordingObjManager::BeginBatch(void* database) {
  NoteWith("BeginBatch", [&] { return std::string(database ? "ptr" : "null"); });
  m_batchDatabase = database;
  ++m_batchDepth;
  return S_OK;
}

HRESULT RecordingObjManager::EndBatch() {
  NoteWith("EndBatch", [] { return std::string(); });
  --m_batchDepth;
  return S_OK;
}

HRESULT RecordingObjManager::BeginLoad() {
  NoteWith("BeginLoad", [] { return std::string(); });
  ++m_loadDepth;
  return S_OK;
}

HRESULT RecordingObjManager::EndLoad() {
  NoteWith("EndLoad", [] { return std::string(); });
  --m_loadDepth;
  return S_OK;
}

std::vector<std::string> RecordingObjManager::checkBalanced() const {
  std::vector<std::string> failures;
  if (m_batchDepth != 0) failures.push_back("batches unbalanced: depth " + std::to_string(m_batchDepth));
  if (m_loadDepth != 0) failures.push_back("loads unbalanced: depth " + std::to_string(m_loadDepth));
  return failures;
}

// ---- Reset -------------------------------------------------------------------------------------

void RecordingObjManager::reset() {
  // Released after the maps are emptied: a destructor may call back into the manager.
  auto objects = std::move(m_objects);
  m_objects.clear();
  m_factories.clear();
  m_entityClasses.clear();
  m_classFlags.clear();
  m_placed.clear();
  m_addObject = nullptr;
  m_mode = 0;
  m_state = 0;
  m_stamp = 0;
  m_slot43 = false;
  m_slot73 = false;
  m_knownIds.clear();
  m_editIds.clear();
  m_refreshSuspended = false;
  m_batchDepth = 0;
  m_batchDatabase = nullptr;
  m_loadDepth = 0;
  for (auto& entry : InIdOrder(objects)) entry.second->Release();
}

RecordingObjManager::~RecordingObjManager() {
  if (m_objects.empty()) return;
  s_heldAtExit = new std::vector<IKvObject*>();
  for (auto& entry : InIdOrder(m_objects)) s_heldAtExit->push_back(entry.second);
}

}  // namespace kvs::testing::kvtyp
