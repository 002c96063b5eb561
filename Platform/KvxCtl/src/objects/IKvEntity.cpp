// The control library's part of IKvEntity and IKvCdEntity: construction, the link to the owner, the
// hand-on of writes, the interactive edit, the kinds, the group pointers, the dependency queries and
// IKvCdEntity's invalidate.
#include <IKvEntities.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <string>

IKvEntity::IKvEntity() {
  AddInterface(IID_IKvEntity, this);
}

IKvEntity::~IKvEntity() {
  if (m_pOwner && m_pOwner->m_pSink.p == this) m_pOwner->m_pSink.p = nullptr;
}

void IKvEntity::attachTo(IKvDbObject* owner) {
  m_pOwner = owner;
  if (owner) owner->m_pSink = this;
}

bool IKvEntity::isKindOf(REFIID id) {
  return id == IID_IKvEntity || IKvObject::isKindOf(id);
}

HRESULT IKvEntity::writeEnabled(DWORD flags) {
  return m_pOwner ? m_pOwner->writeEnabled(flags) : S_FALSE;
}

// An entity part keeps no group pointers of its own.
HRESULT IKvEntity::_onResetGrpPtrs() {
  return S_OK;
}

HRESULT IKvEntity::_onAppendGrpObjPtrs(void* /*objPtrMap*/, bool /*flag*/) {
  return S_OK;
}

// The stand-in keeps no dependency graph: every query answers an empty list, and nothing depends.
HRESULT IKvEntity::getDependsOn(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

HRESULT IKvEntity::getAllDependsOn(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

bool IKvEntity::doesDependOn(const kvsWorkID& /*id*/) {
  return false;
}

bool IKvEntity::doesDependOn(IKvEntity* /*entity*/) {
  return false;
}

HRESULT IKvEntity::getDependent(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

HRESULT IKvEntity::getAllDependent(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

HRESULT IKvEntity::getCriticalDependsOn(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

HRESULT IKvEntity::getCriticalAllDependsOn(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

// Tests answer with a KvxAnswer (its code is the answer); journal "kvxctl.entity": "onEdit x,y,z 0xMODE".
// A program has no interactive edit here: the entity stays as it is and 0 answers.
HRESULT IKvEntity::onEdit(const KvGePoint3d& point, DWORD mode) {
  if (!kvs::testing::active()) return S_OK;
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(mode));
  kvs::testing::record("kvxctl.entity", "onEdit",
                       kvs::testing::num(point.x) + "," + kvs::testing::num(point.y) + "," +
                           kvs::testing::num(point.z) + " " + hex);
  return static_cast<HRESULT>(kvs::testing::script().take<kvs::testing::KvxAnswer>().answer);
}

// ---- IKvCdEntity -------------------------------------------------------------------------------

bool IKvCdEntity::isKindOf(REFIID id) {
  return id == IID_IKvCdEntity || IKvEntity::isKindOf(id);
}

void IKvCdEntity::invalidate() {
  m_2dOriginalCache.RemoveAll();
  m_coveringItems.RemoveAll();
  IKvEntity::invalidate();
}
