// CKvDbEntity: the registered entity class; its query, transform and removal over the host entity.
// Snaps, grips, parameters and the block transform are in CKvDbEntityGeometry.cpp.
#include <CKvDbEntity.h>

#include "GateObjects/EntityRereadHooks.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbField.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>
#include <KvsDebug.h>

namespace {

// The base transform's answers that end the operation as they are: done, pending (0x8000000A),
// aborted, refused for a locked entity, access denied.
constexpr HRESULT kTransformPending = static_cast<HRESULT>(0x8000000A);

bool EndsTransform(HRESULT hr) {
  return hr == S_OK || hr == kTransformPending || hr == E_ABORT || hr == KVS_E_CHANGE_REFUSED ||
         hr == E_ACCESSDENIED;
}

// Bit of m_lStatus set while the object takes its host object out of the drawing.
constexpr LONG kHostObjectGone = 0x4;

AcGeMatrix3d ToHost(const KvGeMatrix3d& matrix) {
  AcGeMatrix3d host;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) host(r, c) = matrix(r, c);
  return host;
}

}  // namespace

CKvDbEntity::~CKvDbEntity() {
  // Pending fields were never put in a drawing: they are the object's own.
  if (m_pPendingFields) {
    for (KVSPOSITION position = m_pPendingFields->GetStartPosition(); position;) {
      const KvsStringW* name = nullptr;
      AcDbField** field = nullptr;
      m_pPendingFields->GetNextAssoc(position, name, field);
      if (field) delete *field;
    }
  }
  delete m_pPendingFields;
}

CKvDbEntity::PendingFieldMap& CKvDbEntity::pendingFields() {
  if (!m_pPendingFields) {
    m_pPendingFields = new PendingFieldMap;
    m_pPendingFields->InitHashTable(10);
  }
  return *m_pPendingFields;
}

HRESULT CKvDbEntity::transform(const KvGeMatrix3d& matrix) {
  const HRESULT base = CDbEntityPrototype::transform(matrix);
  if (EndsTransform(base)) return base;

  AcDbEntity* pEnt = nullptr;
  RETERRIF(FAILED(OpenObject(pEnt, m_acadId, AcDb::kForWrite)), E_FAIL);
  // A viewport's non-rectangular clip entity moves with it; both are opened before either changes.
  AcDbEntity* pClip = nullptr;
  if (const AcDbViewport* viewport = AcDbViewport::cast(pEnt); viewport && !viewport->nonRectClipEntityId().isNull()) {
    if (FAILED(OpenObject(pClip, viewport->nonRectClipEntityId(), AcDb::kForWrite))) {
      CloseObject(pEnt);
      RETERR(E_FAIL);
    }
  }

  const AcGeMatrix3d xform = ToHost(matrix);
  bool moved = pEnt->transformBy(xform) == Acad::eOk;
  if (moved && pClip) moved = pClip->transformBy(xform) == Acad::eOk;
  if (moved) {
    m_lStatus |= KVS_DB_BOUND_DIRTY;
    if (m_pSink.p) {
      if (AcDbBlockReference::cast(pEnt))
        ReadFromBlockRef(m_pSink.p, pEnt);
      else if (pEnt->isA() == AcDbRasterImage::desc())
        ReadFromImage(m_pSink.p, pEnt);
    }
  }
  if (pClip) CloseObject(pClip);
  CloseObject(pEnt);
  RETERRIF(!moved, E_FAIL);
  return S_OK;
}

HRESULT CKvDbEntity::removeFromDocument() {
  if (FAILED(CDbObjectPrototype::removeFromDocument())) return E_FAIL;
  m_lStatus |= kHostObjectGone;
  HRESULT hr = E_FAIL;
  AcDbEntity* pEnt = nullptr;
  if (SUCCEEDED(OpenObject(pEnt, m_acadId, AcDb::kForWrite))) {
    if (pEnt->erase() == Acad::eOk) {
      m_ownerId = kvsWorkID();
      hr = S_OK;
    }
    CloseObject(pEnt);
  }
  m_lStatus &= ~kHostObjectGone;
  RETERRIF(FAILED(hr), E_FAIL);
  return S_OK;
}

HRESULT CKvDbEntity::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IKvDbEntity) {
    *ppv = static_cast<IKvDbEntity*>(this);
  } else if (riid == CLSID_CKvDbObject) {
    *ppv = static_cast<CKvDbObject*>(this);
  } else if (riid == IID_KvsPlatformObjectPrototype) {
    *ppv = this;
  } else {
    return CDbEntity::QueryInterface(riid, ppv);
  }
  AddRef();
  return S_OK;
}
