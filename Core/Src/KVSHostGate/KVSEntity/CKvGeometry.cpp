// The plain views of a standard geometry object's item: reading, replacing and the write preamble.
#include "KVSEntity/CKvGeometry.h"

#include <cassert>

namespace kvs::gate {

// Emptied first, so that an entity left from an earlier call cannot pass for an answer. The
// query's result is not looked at: callers test the returned pointer itself.
DbEntityPtr& QueryDbEntity(CBaseStdGeometry* owner, DbEntityPtr& entity) {
  entity = nullptr;
  if (owner && owner->owner()) KvsQueryInterface(owner->owner(), IID_IKvDbEntity, entity);
  return entity;
}

// The owner object is asked before the view, even for IUnknown, so a view with an owner object
// normally gives out that object's identity and not its own.
HRESULT QueryViewRest(IKvObject* view, CBaseStdGeometry* owner, REFIID riid, void** ppv) {
  if (owner && owner->owner()) {
    try {
      const HRESULT hr = owner->owner()->QueryInterface(riid, ppv);
      if (SUCCEEDED(hr)) return hr;
    } catch (...) {
    }
    *ppv = nullptr;
  }
  // Reached without an owner object or when it gave no answer; the view then stands for itself.
  if (riid == IID_IKvObject || riid == IID_IUnknown) {
    *ppv = riid == IID_IUnknown ? static_cast<void*>(static_cast<IUnknown*>(view)) : static_cast<void*>(view);
    // The view adds the reference for its own pointer; on the owner's path above, the owner's
    // query has already done so.
    view->AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

// ---- CKvGeometry ----

const KvsEntityGeometry& CKvGeometry::readItem() {
  assert(m_owner.p && "a geometry view is used after invalidate");
  return m_owner->item();
}

KvsEntityGeometry& CKvGeometry::writeItem() {
  assert(m_owner.p && "a geometry view is used after invalidate");
  // Set before the caller changes anything, so a caller that then gives up leaves the flag set.
  m_owner->m_modified = true;
  return m_owner->item();
}

KvsEntityGeometry& CKvGeometry::beginWrite() {
  assert(m_owner.p && "a geometry view is used after invalidate");
  // The owner object hears of the write before the item is handed out, while the item still has
  // its old values.
  if (IKvDbObject* object = m_owner->owner()) object->writeEnabled(0);
  return writeItem();
}

const KvsEntityGeometry& CKvGeometry::getGeometry() {
  DbEntityPtr entity;
  if (QueryDbEntity(m_owner.p, entity)) {
    // Taken from the owner directly, since writeItem would mark a mere read as a modification.
    KvsEntityGeometry& item = m_owner->item();
    item.setRProperty(kGEP_LinetypeScale, entity->getLinetypeScale());
    item.setSProperty(kGEP_LayerName, entity->getLayer());
  }
  return readItem();
}

HRESULT CKvGeometry::setGeometry(const KvsEntityGeometry& geometry) {
  KvsEntityGeometry& item = writeItem();
  // An empty item accepts any kind. A circle over a line is refused, and so is an empty geometry
  // over a line.
  if (geometry.geometryType() != item.geometryType() && !item.isNull()) return E_FAIL;
  // The attributes pushed to the owner are read from the given geometry before the item changes: the
  // caller may pass the item itself (as getGeometry gave it), whose extended properties are dropped.
  const DWORD color = geometry.color();
  const std::int32_t linetype = geometry.linetypeCode();
  const std::int32_t lineWeight = geometry.lineWeight();
  KvsStringW layer;
  const bool hasLayer = geometry.getSProperty(kGEP_LayerName, layer);
  double linetypeScale = 1.0;
  const bool hasScale = geometry.getRProperty(kGEP_LinetypeScale, linetypeScale);

  // Comes after the kind test, so a refused geometry is not announced to the owner.
  m_owner->writeEnabled(0);
  item = geometry;
  // The assignment also brought in the given extended properties. Layer and linetype scale are
  // kept by the database entity, from which getGeometry fills them in again.
  item.removeAllProperties();
  // For these kinds the covering list is rebuilt from the original list, and the flags that went
  // with the former geometry are cleared.
  if (!m_owner->curveLike()) {
    m_owner->entityFlags() = 0;
    m_owner->covering() = m_owner->m_2dOriginalCache;
  }
  DbEntityPtr entity;
  // Without a database entity the layer and scale read above go nowhere, and the answer is still
  // S_OK.
  if (QueryDbEntity(m_owner.p, entity)) {
    entity->setColor(color);
    entity->setLinetype(linetype);
    entity->setLineWeight(lineWeight);
    // A geometry without a layer or linetype scale leaves the entity's own: an empty name or a scale
    // of 0 would overwrite them with nothing.
    if (hasLayer) entity->setLayer(layer);
    if (hasScale) entity->setLinetypeScale(linetypeScale);
  }
  return S_OK;
}

DbEntityPtr& CKvGeometry::getDbEntity(DbEntityPtr& entity) {
  return QueryDbEntity(m_owner.p, entity);
}

// The caller passes ownPart already cast to its interface: with virtual bases that address can
// differ from this, and a void pointer cannot be adjusted later.
HRESULT CKvGeometry::QueryView(REFIID riid, void** ppv, REFIID ownId, void* ownPart) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == ownId) {
    *ppv = ownPart;
    AddRef();
    return S_OK;
  }
  return QueryViewRest(this, m_owner.p, riid, ppv);
}

// Works after invalidate too, when the view falls back to the base's id.
const kvsWorkID& CKvGeometry::getWorkID() {
  return m_owner.p ? m_owner->getWorkID() : IKvObject::getWorkID();
}

bool CKvGeometry::isKindOf(REFIID id) {
  if (IKvObject::isKindOf(id)) return true;
  IKvDbObject* object = m_owner.p ? m_owner->owner() : nullptr;
  return object && object->isKindOf(id);
}

// Clearing the pointer drops the view's reference to the geometry. The view's own id can still be
// queried afterwards.
void CKvGeometry::invalidate() {
  IKvObject::invalidate();
  m_owner = nullptr;
}

// ---- CKvCurve ----

const KvGeCurve3d* CKvCurve::getCurve() {
  assert(m_owner.p && "a geometry view is used after invalidate");
  return m_owner->item().asCurve();
}

// CKvCurve does not derive from CKvGeometry, so it tests its own id here and shares only
// QueryViewRest.
HRESULT CKvCurve::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IKvCurve) {
    *ppv = static_cast<IKvCurve*>(this);
    AddRef();
    return S_OK;
  }
  return QueryViewRest(this, m_owner.p, riid, ppv);
}

void CKvCurve::invalidate() {
  IKvObject::invalidate();
  m_owner = nullptr;
}

}  // namespace kvs::gate
