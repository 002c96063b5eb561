// The gate tests' property palette: the host inspector with the event bridge's view kept in step.
#include "GateInspector.h"

#include "EventsCaller/CEventsCaller.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/Testing/KvTypTesting.h>

#include <gtest/gtest.h>

namespace kvs::testing::gate {

namespace {

// The platform object of a work id with one reference for the caller; null when there is none.
IKvObject* PlatformObject(const kvsWorkID& id) {
  IKvObject* object = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->GetObjectByID(id, &object))) return nullptr;
  return object;
}

}  // namespace

GateInspector::GateInspector() {
  m_host.setCommandObserver(
      [](const std::u16string& command) { gEventsCaller.m_strCommand = command.c_str(); });
}

GateInspector::~GateInspector() {
  gEventsCaller.m_selection.RemoveAll();
}

ULONG GateInspector::ReferenceCount(IUnknown* object) {
  if (!object) return 0;
  object->AddRef();
  return object->Release();
}

void GateInspector::select(const std::vector<AcDbObjectId>& ids) {
  m_host.select(ids);
  m_counts.clear();
  gEventsCaller.m_selection.RemoveAll();
  std::vector<kvsWorkID> editIds;
  for (const AcDbObjectId& id : ids) {
    kvsWorkID workId;
    if (!gIdsManager.LookupByAcadId(id, workId, false)) continue;
    gEventsCaller.m_selection.Add(workId);
    editIds.push_back(workId);
    IKvObject* object = PlatformObject(workId);
    m_counts.emplace_back(workId, object ? ReferenceCount(object) - 1 : 0);
    if (object) object->Release();
  }
  kvs::testing::kvtyp::objManager().setEditIds(std::move(editIds));
}

void GateInspector::clear() {
  m_host.clear();
  for (const auto& [workId, count] : m_counts) {
    IKvObject* object = PlatformObject(workId);
    EXPECT_EQ(object ? ReferenceCount(object) - 1 : 0, count) << "a platform object's reference count";
    if (object) object->Release();
  }
}

}  // namespace kvs::testing::gate
