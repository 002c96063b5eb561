// The event bridge's deep-clone handlers: the id translation of the module's platform objects.
#include <Host/AcDbIdMapping.h>
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <string>
#include <vector>

#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/CKvXlateIdsWatcher.h"
#include "EventsCaller/DeepCloneState.h"
#include "IGate/GateFlags.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

namespace {

constexpr const char* kTraceSource = "KVSHostGate";
// Dispatcher event codes of a deep clone's start and of its end (or abort).
constexpr std::int32_t kEventDeepCloneBegin = 10;
constexpr std::int32_t kEventDeepCloneEnd = 11;
// Object manager modes: the cloned ids are handed over; the state outlives endDeepClone until the
// command ends.
constexpr DWORD kModeHandOverIds = 0x10080;
constexpr DWORD kModeDeepClone = 0x100;
// The stream mode the sources' platform objects write themselves in.
constexpr DWORD kStreamModeXlate = 4;
// The contexts whose clones are remapped at the end (bits over the contexts below 11): copy, explode,
// objects and insert-copy.
constexpr unsigned kRemappedContexts = 1283;
// The event that hands a cloned platform object the map of translated ids.
constexpr std::int32_t kSystemEventXlate = 1;

using WorkIdMap = KvsMapEx<kvsWorkID, const kvsWorkID&, kvsWorkID, const kvsWorkID&>;

// "<event>\"<context>\"" to the debug monitor while the setting Verbose is on.
void TraceDeepClone(const char16_t* event, const AcDbIdMapping& map, int line) {
  if (!gbVerbose) return;
  std::u16string text(event);
  text += u"\"";
  for (const char c : std::to_string(static_cast<int>(map.deepCloneContext())))
    text += static_cast<char16_t>(c);
  text += u"\"";
  TraceToDebugMonitorW(text.c_str(), KVS_CATEGORY_TRACE, KVS_COLOUR_LOG_RECORD, kTraceSource, line);
}

DWORD ObjManagerMode() {
  return gpKvObjManager ? gpKvObjManager->GetMode() : 0;
}

bool Streams(AcDb::DeepCloneType context) {
  return context == AcDb::kDcCopy || context == AcDb::kDcObjects;
}

bool Remapped(AcDb::DeepCloneType context) {
  return context >= 0 && context < 11 && ((kRemappedContexts >> context) & 1u) != 0;
}

// One pass over the mapping: each source not visited yet is recorded in the state and, for the
// contexts that stream, its platform object is collected (once).
void CollectSources(AcDbIdMapping& map, KvsHashsetEx<AcDbObjectId, const AcDbObjectId&>& visited,
                    std::vector<MObjPtr<IKvDbObject>>& objects) {
  KvsHashsetEx<IKvDbObject*, IKvDbObject*> collected(10);
  const bool streams = Streams(map.deepCloneContext());
  AcDbIdMappingIter iter(map);
  for (iter.start(); !iter.done(); iter.next()) {
    AcDbIdPair pair;
    iter.getMap(pair);
    if (!visited.Add(pair.key())) continue;
    kvsWorkID workId;
    gIdsManager.LookupByAcadId(pair.key(), workId, true);
    gDeepCloneState.Map(pair.key(), pair.value());
    if (!streams) continue;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, pair.key(), AcDb::kForRead) != Acad::eOk) continue;
    if (const kvsDbObject* carrier = kvsDbObject::cast(object))
      if (IKvDbObject* platform = carrier->dbObject(); platform && collected.Add(platform))
        objects.emplace_back(platform);
    object->close();
  }
}

// Hands the clone platform id of every recorded source (made when missing) to the object manager.
void HandOverCloneIds(const AcDbIdMapping& map) {
  KvsArray<kvsWorkID> ids;
  const KvsArray<AcDbObjectId*, AcDbObjectId*>& sources = gDeepCloneState.SrcToClone().GetKeyArray();
  for (int i = 0; i < sources.GetSize(); ++i) {
    if (!sources[i]) continue;
    AcDbIdPair pair(*sources[i], AcDbObjectId::kNull, false);
    if (!map.compute(pair)) continue;
    kvsWorkID cloneId;
    gIdsManager.LookupByAcadId(pair.value(), cloneId, true);
    ids.Add(cloneId);
  }
  gpKvObjManager->OnIdsHandedOver(ids);
}

// The platform ids of the pairs the host cloned, source → clone; a clone without a platform id is
// left out. Nothing is made.
void CollectClonedIds(const AcDbIdMapping& map, WorkIdMap& ids) {
  AcDbIdMappingIter iter(map);
  for (iter.start(); !iter.done(); iter.next()) {
    AcDbIdPair pair;
    iter.getMap(pair);
    if (!pair.isCloned()) continue;
    kvsWorkID cloneId, sourceId;
    if (!gIdsManager.LookupByAcadId(pair.value(), cloneId, false) || cloneId.isNull()) continue;
    if (!gIdsManager.LookupByAcadId(pair.key(), sourceId, false) || sourceId.isNull()) continue;
    ids.SetAt(sourceId, cloneId);
  }
}

// Tells each cloned platform object whose source is a platform entity the map of translated ids.
void TellClones(WorkIdMap& ids) {
  KvsArray<GUID> entityClass;
  entityClass.Add(IID_IKvEntity);
  const KvsArray<kvsWorkID*, kvsWorkID*>& sources = ids.GetKeyArray();
  for (int i = 0; i < sources.GetSize(); ++i) {
    if (!sources[i]) continue;
    const kvsWorkID source = *sources[i];
    if (!gpKvNativeGate || gpKvNativeGate->QuikKindOf(source, entityClass, nullptr) != S_OK) continue;
    const kvsWorkID* clone = ids.PLookup(source);
    IKvObject* object = nullptr;
    if (!clone || gpKvObjManager->GetObjectByID(*clone, &object) != S_OK || !object) continue;
    MComQIPtr<IKvDbObject, &IID_IKvDbObject> platform(object);
    object->Release();
    if (platform)
      platform->onSystemEvent(kSystemEventXlate, reinterpret_cast<WPARAM>(&ids),
                              reinterpret_cast<LPARAM>(&source));
  }
}

// Remaps the clones' references inside two batches of the object manager. The flag is clear while the
// clones are told. A failure ends the batches begun and puts the flag back.
void RemapClones(const AcDbIdMapping& map) {
  if (!gpKvObjManager) return;
  WorkIdMap ids(10);
  gpKvObjManager->BeginBatch(nullptr);
  if (gDeepCloneState.HasFiled()) gDeepCloneState.InvertSources();
  bool inner = false;
  try {
    CollectClonedIds(map, ids);
    gDeepCloneState.SetRunning(false);
    gpKvObjManager->BeginBatch(nullptr);
    inner = true;
    TellClones(ids);
    inner = false;
    gpKvObjManager->EndBatch();
    gDeepCloneState.SetRunning(true);
  } catch (...) {
    LOGERR(E_UNEXPECTED);
    if (inner) gpKvObjManager->EndBatch();
    gDeepCloneState.SetRunning(true);
  }
  gpKvObjManager->EndBatch();
}

}  // namespace

void CEventsCaller::beginDeepClone(AcDbDatabase*, AcDbIdMapping& map) {
  TraceDeepClone(u"beginDeepClone", map, __LINE__);
  if (m_pDispatcher) m_pDispatcher->OnEvent(kEventDeepCloneBegin, nullptr, nullptr);
}

void CEventsCaller::beginDeepCloneXlation(AcDbIdMapping& map, Acad::ErrorStatus*) {
  TraceDeepClone(u"beginDeepCloneXlation", map, __LINE__);
  gDeepCloneState.Begin();
  CKvXlateIdsWatcher watcher(map);
  watcher.Start();
  KvsHashsetEx<AcDbObjectId, const AcDbObjectId&> visited(10);
  while (!watcher.IsDone()) {
    watcher.SetDone();
    std::vector<MObjPtr<IKvDbObject>> objects;
    CollectSources(map, visited, objects);
    for (const MObjPtr<IKvDbObject>& object : objects) {
      watcher.ClearUnresolved();
      KvsStreamPtr stream;
      if (FAILED(kvsCreateStream(stream)) || !stream) continue;
      stream->setMode(kStreamModeXlate);
      object->write(stream.p);
    }
  }
  if (gpKvObjManager && (ObjManagerMode() & kModeHandOverIds) != 0) HandOverCloneIds(map);
}

void CEventsCaller::abortDeepClone(AcDbIdMapping& map) {
  TraceDeepClone(u"abortDeepClone", map, __LINE__);
  if (m_pDispatcher) m_pDispatcher->OnEvent(kEventDeepCloneEnd, nullptr, nullptr);
  gDeepCloneState.End();
}

void CEventsCaller::endDeepClone(AcDbIdMapping& map) {
  TraceDeepClone(u"endDeepClone", map, __LINE__);
  if (Remapped(map.deepCloneContext())) RemapClones(map);
  if (m_pDispatcher) m_pDispatcher->OnEvent(kEventDeepCloneEnd, nullptr, nullptr);
  if ((ObjManagerMode() & kModeDeepClone) == 0) gDeepCloneState.End();
}
