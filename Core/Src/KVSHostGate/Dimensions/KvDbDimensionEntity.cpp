// The adapter's entity slots: scales, matrix, explode and the association container.
#include "Dimensions/KvDbDimension.h"

#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvDimensionPieces.h"
#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvExplode.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Managers/OpenedObject.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>

namespace {

// The entry name of the dimension's association container.
constexpr WCHAR kAssociationEntry[] = u"KV_XOBJECT1";

}  // namespace

HRESULT KvDbDimension::resetScales() {
  const HRESULT hr = CDbEntity::resetScales();
  if (gpKvStyleManager) {
    m_currentScales[0] = gpKvStyleManager->GetCurrentScale(false);
    m_currentScales[1] = gpKvStyleManager->GetCurrentScale(true);
  }
  return hr;
}

HRESULT KvDbDimension::attachAssociations() {
  if ((m_dwFlags2 & KVS_DIM_ASSOC_ATTACHED) || m_attachedChangeCount == m_lChangeCount) return S_OK;
  OpenedObject<AcDbObject> object(m_acadId, AcDb::kForWrite);
  AcDbDimension* pDim = object.get() ? AcDbDimension::cast(object.get()) : nullptr;
  if (!pDim) return S_OK;
  pDim->assertWriteEnabled();
  m_attachedChangeCount = m_lChangeCount;
  const HRESULT hr = KvAttachDimAssociations(pDim, static_cast<IKvDbObject*>(this), kAssociationEntry, true);
  LOGERRIF(FAILED(hr), hr);
  m_dwFlags2 |= KVS_DIM_ASSOC_ATTACHED;
  return S_OK;
}

double KvDbDimension::getScale() {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(m_ID);
  OpenedObject<AcDbObject> object(hostId, AcDb::kForRead);
  if (!object.get()) return m_dimScale;
  // An object that is no dimension is reported by KvGetDimScale and gives 1.0.
  const double scale = KvGetDimScale(AcDbDimension::cast(object.get()));
  return scale != 0.0 ? scale : m_dimScale;
}

HRESULT KvDbDimension::getMatrix(KvGeMatrix3d& matrix) {
  matrix.setToIdentity();
  if (!m_pSink.p) return E_FAIL;
  KvGeMatrix3d own;
  const HRESULT hr = m_pSink->getMatrix(own);
  if (SUCCEEDED(hr)) matrix = own;
  return hr;
}

HRESULT KvDbDimension::explode(kvsGeomEntArray& pieces) {
  KvExplodedParts parts;
  HRESULT hr = E_FAIL;
  {
    OpenedObject<AcDbEntity> entity(m_acadId, AcDb::kForRead);
    if (!entity.get()) return E_FAIL;
    // Any entity, hatches, external references and polylines kept whole.
    hr = KvGetEntityGeometryList(entity.get(), parts.Array(), entity.get()->database(), false, true, true,
                                 true);
  }
  kvsGeomEntArray made;
  for (int i = 0; SUCCEEDED(hr) && i < parts.Length(); ++i) {
    AcDbEntity* part = parts.At(i);
    KvsEntityGeometry geometry;
    if (SUCCEEDED(KvGetEntityStyle(geometry, part))) {
      geometry.setSProperty(kGEP_LayerName, TakeHostString(part->layer()));
      made.Add(geometry);
    }
  }
  if (FAILED(hr)) return E_FAIL;
  pieces.Append(made);
  return S_OK;
}
