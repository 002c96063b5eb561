// The control library's part of IKvEntity and IKvCdEntity: construction, the query, the hand-on to the
// owner, the interactive edit and the covering items.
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

HRESULT IKvEntity::QueryInterface(REFIID riid, void** ppv) {
  HRESULT hr = IKvObject::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr) || !ppv) return hr;
  if (riid == IID_IKvEntity) {
    *ppv = static_cast<IKvEntity*>(this);
    AddRef();
    return S_OK;
  }
  return QueryOwner(m_pOwner, riid, ppv);
}

bool IKvEntity::isKindOf(REFIID id) {
  return id == IID_IKvEntity || IKvObject::isKindOf(id);
}

HRESULT IKvEntity::writeEnabled(DWORD flags) {
  return m_pOwner ? m_pOwner->writeEnabled(flags) : S_FALSE;
}

// The owner as a database entity, for the real properties.
static IKvDbEntity* OwnerEntity(IKvDbObject* owner) {
  return owner ? dynamic_cast<IKvDbEntity*>(owner) : nullptr;
}

void IKvEntity::setScale(double scale) {
  if (IKvDbEntity* entity = OwnerEntity(m_pOwner)) entity->setScale(scale);
}

double IKvEntity::getScale() {
  IKvDbEntity* entity = OwnerEntity(m_pOwner);
  return entity ? entity->getScale() : 1.0;
}

void IKvEntity::setDimScale(double scale) {
  if (IKvDbEntity* entity = OwnerEntity(m_pOwner)) entity->setDimScale(scale);
}

double IKvEntity::getDimScale() {
  IKvDbEntity* entity = OwnerEntity(m_pOwner);
  return entity ? entity->getDimScale() : 1.0;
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

IKvCdEntity::IKvCdEntity() {
  AddInterface(IID_IKvCdEntity, static_cast<IKvCdEntity*>(this));
  entityFlags() |= KVS_ENTITY_CD;
}

IKvCdEntity::~IKvCdEntity() = default;

bool IKvCdEntity::isKindOf(REFIID id) {
  return id == IID_IKvCdEntity || IKvEntity::isKindOf(id);
}

void IKvCdEntity::invalidate() {
  m_2dOriginalCache.RemoveAll();
  m_coveringItems.RemoveAll();
  IKvEntity::invalidate();
}

std::int32_t KvCoveringCode(const KvsEntityGeometry& item) {
  std::int32_t code = 0;
  item.getIProperty(kGEP_PartKey, code);
  return code;
}

HRESULT IKvCdEntity::getCoveringItems(kvsGeomEntArray& items, std::int32_t code, const KvGeMatrix3d* matrix) {
  bool appended = false;
  for (int i = 0; i < m_coveringItems.GetSize(); ++i) {
    const std::int32_t own = KvCoveringCode(m_coveringItems[i]);
    if (own != code && !(own == 0 && code == 1) && !(code == 555 && own >= 21)) continue;
    KvsEntityGeometry copy(m_coveringItems[i]);
    if (matrix) copy.transformBy(*matrix);
    items.Add(copy);
    appended = true;
  }
  return appended ? S_OK : S_FALSE;
}

HRESULT IKvCdEntity::removeCoveringItems(std::int32_t code) {
  for (int i = m_coveringItems.GetSize() - 1; i >= 0; --i) {
    const std::int32_t own = KvCoveringCode(m_coveringItems[i]);
    const bool remove = code == -1 ? own < 20 : (own == code || own == (code == 1 ? 0 : 537));
    if (remove) m_coveringItems.RemoveAt(i);
  }
  return S_OK;
}
