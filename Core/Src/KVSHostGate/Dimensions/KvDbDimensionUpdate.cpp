// The adapter's exchange with its host dimension: writing the platform dimension back (update) and
// transforming.
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"

#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityHostWriters.h"
#include "GateObjects/XdataStream.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/KvLayers.h"
#include "Managers/CKvsDbTransaction.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <CKvDbObject.h>
#include <IKvEntities.h>
#include <KvDimensionData.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>
#include <ikavrix.h>

#include <Host/AcDbDimensions.h>

namespace {

// The product whose dimensions take their linetype scale from the dimension scale.
constexpr std::int32_t kProductScalingLinetypes = 2;

// The database a pending layer or linetype scale belongs to: the host dimension's, else the working one.
AcDbDatabase* DatabaseOf(const AcDbEntity* pEnt) {
  if (AcDbDatabase* database = pEnt->database()) return database;
  return acdbHostApplicationServices()->workingDatabase();
}

// Writes the pending properties (layer, linetype scale, colour, lineweight) to the host dimension and
// its sub-entities, then forgets them.
void WritePendingProperties(AcDbEntity* pEnt, KvGeomExtendedPropArray& pending, double dimScale) {
  if (pending.isEmpty()) return;
  WritePendingLayer(pEnt, pending, DatabaseOf(pEnt));
  // Under the product that scales linetypes with dimensions the pending value only says that the
  // linetype scale is to be written: it follows the dimension scale against the drawing's LTSCALE.
  double pendingScale = 0.0;
  if (pending.getRProperty(kGEP_LinetypeScale, pendingScale) && gpKvContext &&
      gpKvContext->GetProductCode() == kProductScalingLinetypes) {
    const double ltscale = DatabaseOf(pEnt)->ltscale();
    if (ltscale != 0.0) {
      LOGERRIF(pEnt->setLinetypeScale(dimScale / ltscale, true) != Acad::eOk, E_FAIL);
    }
  }
  // The values that stand for "not known" are never written.
  std::int32_t colour = 0;
  if (pending.getIProperty(kGEP_Color, colour) && static_cast<DWORD>(colour) != KVS_COLOR_UNSET) {
    LOGERRIF(pEnt->setColor(CEntCvt::ColorToAc(static_cast<DWORD>(colour)), true) != Acad::eOk, E_FAIL);
  }
  std::int32_t weight = 0;
  if (pending.getIProperty(kGEP_LineWeight, weight) && weight != KVS_LINEWEIGHT_UNSET) {
    LOGERRIF(pEnt->setLineWeight(CEntCvt::LineWeightToAc(weight), true) != Acad::eOk, E_FAIL);
  }
  pending.removeAll();
}

}  // namespace

HRESULT KvDbDimension::update() {
  if (m_lStatus & KVS_DB_UPDATE_REFUSED) return KVS_E_CHANGE_REFUSED;
  if ((m_lStatus & KVS_DB_HOST_GONE) || !(m_lStatus & KVS_DB_CHANGED)) return S_FALSE;
  MComQIPtr<IKvDimensionData, &IID_IKvDimensionData> dataPart;
  dataPart = static_cast<IKvObject*>(m_pSink.p);
  KvDimensionData* data = dataPart ? dataPart->data() : nullptr;
  if (!data) return E_POINTER;

  // The platform learns that the object writes itself, and the platform dimension brings itself up to
  // date before its record is read.
  if (gpKvObjManager) gpKvObjManager->OnObjectWriting(static_cast<IKvDbObject*>(this));
  if (m_pSink.p) m_pSink.p->updateData();

  AcDbObject* pObj = nullptr;
  const HRESULT opened = OpenObject(pObj, m_acadId, AcDb::kForWrite);
  if (opened != S_OK || !pObj) return FAILED(opened) ? opened : E_FAIL;
  AcDbEntity* pEnt = AcDbEntity::cast(pObj);
  if (!pEnt) {
    CloseObject(pObj);
    return E_UNEXPECTED;
  }

  // A class the exchange does not handle still gets its entity properties, visibility and stream.
  const HRESULT written = set(AcDbDimension::cast(pEnt), m_pSink.p);
  LOGERRIF(FAILED(written), written);
  // A value the host refuses fails the update; the dimension stays as it was and stays changed.
  if (written == KVS_E_DIM_VALUE_REFUSED) {
    CloseObject(pEnt);
    return written;
  }
  LOGERR2(writeHostProperties(pEnt));
  WritePendingProperties(pEnt, m_propCache, m_dimScale);

  if (m_visibility == 1 || m_visibility == 0)
    (void)pEnt->setVisibility(m_visibility == 1 ? AcDb::kVisible : AcDb::kInvisible, true);  // a constant
  m_visibility = KVS_VISIBILITY_UNSET;

  AcDbExtents extents;
  if (pEnt->getGeomExtents(extents) == Acad::eOk) m_bound.set(ac2kv(extents.minPoint()), ac2kv(extents.maxPoint()));

  m_lStatus &= ~(KVS_DB_CHANGED | KVS_DB_HOST_MARKED | KVS_DB_BOUND_DIRTY);
  if (gpKvObjManager) m_lStamp = gpKvObjManager->GetRefreshStamp();
  if (m_lStatus & KVS_DB_XDATA_CHANGED) {
    LOGERR2(WriteStreamToXdata(pEnt, KVS_XDATA_APP, m_xdataNames, m_xdataValues));
    m_lStatus &= ~KVS_DB_XDATA_CHANGED;
  }

  CloseObject(pEnt);
  if (gbForcedDraw) DrawEntityNow(m_acadId);
  if (gpKvTransManager) gpKvTransManager->UpdateDisplay();
  data->dataFlags &= ~KVS_DIMDATA_UPDATED;
  return S_OK;
}

HRESULT KvDbDimension::transform(const KvGeMatrix3d& matrix) {
  if (!m_acadId.isNull()) {
    AcDbEntity* pEnt = nullptr;
    if (OpenObject(pEnt, m_acadId, AcDb::kForWrite) != S_OK || !pEnt) {
      ReportError(E_FAIL, u"RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pDim, m_acadId, AcDb::kForWrite) ",
                  __FILE__, __LINE__);
      return E_FAIL;
    }
    const AcDbDimension* pDim = AcDbDimension::cast(pEnt);
    if (pDim && pDim->isConstraintDynamic()) {
      // A dimension its constraint drives moves on the host at once; the platform data are read back
      // from there, so no update may write the old ones.
      writeEnabled(0);
      const bool moved = pEnt->transformBy(kv2ac(matrix)) == Acad::eOk;
      CloseObject(pEnt);
      m_lStatus &= ~KVS_DB_CHANGED;
      RETERRIF(!moved, E_FAIL);
      refreshFromHost();
      return S_OK;
    }
    CloseObject(pEnt);
  }
  return CDbEntityPrototype::transform(matrix);
}
