// The mix-in's world and viewport drawing: the platform object's document made current, the host
// entity held open, the object brought up to date when needed, its lists handed to the renderer.
//
// Implementation notes: drawing never throws towards the host. Every state it changes (the refresh
// flag, the model transform, the current document, the default parameters' document, the held object,
// the extra geometry object) is undone by a scope guard, so an exception from the platform object or
// the renderer leaves everything as it was; the exception itself is logged and answers E_FAIL.
#include "KVSEntity/CKVSEntity2.h"

#include "Documents/CDefParamDocumentGuard.h"
#include "Documents/CKvDocumentSwitch.h"
#include "IGate/GateFlags.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSEntity/KvHatchCommand.h"
#include "Managers/CHeldOpenObject.h"

#include <Host/AcDbViewport.h>
#include <Host/AcGi.h>
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsHostState.h>
#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>

#include <algorithm>
#include <cmath>

namespace {

// A model transform pushed for the scope; popped at its end when the push was taken.
class ModelTransform {
 public:
  ModelTransform(AcGiGeometry* geometry, const KvGeMatrix3d& transform)
      : m_geometry(geometry), m_pushed(geometry && geometry->pushModelTransform(kv2ac(transform))) {}
  ~ModelTransform() {
    if (m_pushed) m_geometry->popModelTransform();
  }
  ModelTransform(const ModelTransform&) = delete;
  ModelTransform& operator=(const ModelTransform&) = delete;

 private:
  AcGiGeometry* m_geometry;
  bool m_pushed;
};

// The database a host entity is drawn for: its own, else the working database.
AcDbDatabase* DrawDatabase(const AcDbEntity* entity) {
  AcDbDatabase* database = entity ? entity->database() : nullptr;
  return database ? database : acdbHostApplicationServices()->workingDatabase();
}

// The document the default parameters are read from during a draw: the current platform document.
IKvDocument* CurrentDocument() {
  if (!gpKvDocManager) return nullptr;
  IKvDocumentPtr document = gpKvDocManager->GetCurrentDocument();
  return document.p;
}

// Whether the sink answers IKvGeometry.
bool HasGeometryInterface(IKvEntity* sink) {
  MComQIPtr<IKvGeometry, &IID_IKvGeometry> found;
  return sink && SUCCEEDED(KvsQueryInterface(static_cast<IKvObject*>(sink), IID_IKvGeometry, found)) && found.p;
}

// The largest scale the matrix applies along an axis (1.0 for the identity).
double ScaleOf(const KvGeMatrix3d& matrix) {
  double largest = 0.0;
  for (int column = 0; column < 3; ++column) {
    const double length = std::hypot(matrix.entry[0][column], matrix.entry[1][column], matrix.entry[2][column]);
    largest = std::max(largest, length);
  }
  return largest;
}

// The platform object's scale factor ("Scale"); 1.0 when it is no platform entity.
double ObjectScale(IKvDbObject* object) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  if (FAILED(KvsQueryInterface(static_cast<IKvObject*>(object), IID_IKvDbEntity, entity)) || !entity.p) return 1.0;
  return entity->getScale();
}

// The mask outlines of the sink, filled in the colour for plots and proxies or the space's background.
// With colourFilter only the outlines whose colour field is 0 or 1 are drawn.
void DrawMaskOutlines(AcGiCommonDraw* draw, IKvCdEntity* cd, bool white, bool paperSpace, bool colourFilter) {
  const AcCmEntityColor colour = white ? AcCmEntityColor(255, 255, 255) : KvMaskBackgroundColor(paperSpace);
  draw->subEntityTraits().setTrueColor(colour);
  const kvsGeomEntArray& outlines = cd->m_coveringItems;
  for (int i = 0; i < outlines.GetSize(); ++i) {
    const std::int32_t code = IKvCdEntity::CoveringCode(outlines[i]);
    if (colourFilter && code != 0 && code != 1) continue;
    DrawOutline(outlines[i], draw);
  }
}

// The sink's mask-outline part: its IKvCdEntity when that has the outline flag; null otherwise.
IKvCdEntity* MaskOutlines(IKvEntity* sink) {
  auto* cd = dynamic_cast<IKvCdEntity*>(sink);
  MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> queried;
  if (!cd && SUCCEEDED(KvsQueryInterface(static_cast<IKvObject*>(sink), IID_IKvCdEntity, queried))) cd = queried.p;
  return cd && (cd->m_cdFlags & KVS_CD_MASK_OUTLINES) ? cd : nullptr;
}

// The extra geometry of a new entity: an object of the extra class fills extra, and the sink's answer
// to it decides which lists are drawn. E_NOTIMPL when none could be made. holder keeps the object until
// the caller's draw ends.
HRESULT TakeExtraGeometry(IKvEntity* sink, kvsGeomEntArray& extra, MObjPtr<IKvObject>& holder) {
  if (!gpKvObjManager) return E_NOTIMPL;
  IKvObject* made = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvExtraGeometry, &made)) || !made) return E_NOTIMPL;
  holder.Attach(made);  // the manager hands out one reference
  MComQIPtr<IKvExtraGeometry, &IID_IKvExtraGeometry> filler;
  if (FAILED(KvsQueryInterface(made, IID_IKvExtraGeometry, filler)) || !filler.p) return E_NOTIMPL;
  filler->fillGeometry(extra);
  return sink->takeExtraGeometry(made);
}

}  // namespace

HRESULT CKVSEntity2::worldDraw(AcGiWorldDraw* draw, AcDbEntity* entity, bool markers) {
  try {
    assertReadEnabled();
    if (!entity || !m_pDbObject.p || !draw) return E_FAIL;
    if (KvIsHatchCommandActive() && KvIsHatchTransparentEntity(entity)) return 1;

    AcDbDatabase* database = DrawDatabase(entity);
    CKvDocumentSwitch document(database);
    CDefParamDocumentGuard parameters(CurrentDocument());

    IKvEntity* sink = m_pDbObject->m_pSink.p;
    if (!sink) return E_FAIL;
    if (sink->entityFlags() & KVS_ENTITY_PER_VIEWPORT) return KVS_S_DRAW_PER_VIEWPORT;

    const RefreshDisplaySuspension suspension;
    CHeldOpenObject held(entity);
    KvGeMatrix3d transform;
    const HRESULT rc = sink->getMatrix(transform);

    const bool isNew = entity->objectId().isNull();
    const bool changedNew = isNew && (rc < 0 || rc == 1) && (m_pDbObject->m_lStatus & KVS_DB_CHANGED);
    const bool emptyList = (sink->entityFlags() & KVS_ENTITY_UPDATE_WHEN_EMPTY) && sink->covering().GetSize() == 0;
    if (changedNew || emptyList) {
      m_pDbObject->m_lStatus |= KVS_DB_UPDATING_FOR_DRAW | KVS_DB_CHANGED | 0x2;
      // The base's update, not the object's own: the object's may write back into the host entity.
      if (CDbObjectPrototype* object = prototype())
        object->CDbObjectPrototype::update();
      m_pDbObject->m_lStatus &= ~KVS_DB_UPDATING_FOR_DRAW;
    }

    ModelTransform pushed(&draw->geometry(), transform);

    if (!isNew) {
      if (IKvCdEntity* cd = MaskOutlines(sink)) {
        const bool white = draw->context()->isPlotGeneration() || draw->regenType() == kAcGiSaveWorldDrawForProxy;
        DrawMaskOutlines(draw, cd, white, database && !database->tilemode(), true);
      }
    }

    DWORD flags = HasGeometryInterface(sink) ? KVS_DRAW_GEOMETRY : 0;
    if (markers) flags |= KVS_DRAW_GS_MARKERS;

    kvsGeomEntArray extra;
    MObjPtr<IKvObject> extraObject;  // released when the draw ends, also on an exception
    HRESULT x = E_NOTIMPL;
    if ((sink->entityFlags() & KVS_ENTITY_EXTRA_GEOMETRY) && isNew) x = TakeExtraGeometry(sink, extra, extraObject);

    const KVS_STANDARD style = sink->styleNumber();
    const KvsArray<KvElementOverride>& table = elementTable();
    const double transformScale = ScaleOf(transform);
    const double scale = ObjectScale(m_pDbObject.p) / (transformScale > 0.0 ? transformScale : 1.0);
    auto drawList = [&](const kvsGeomEntArray& list, DWORD listFlags) {
      KvDrawCarrierGeometry(draw, list, listFlags, style, &table, &m_pHatchCache, entity, database, nullptr, scale);
    };
    // The sink's own list unless the extra geometry replaces it; the extra list when the sink takes it.
    auto drawOwnAndExtra = [&] {
      if (x != 0) drawList(sink->covering(), flags);
      if (static_cast<DWORD>(x) <= 1) drawList(extra, flags);
    };

    if (m_pDbObject->m_lStatus & KVS_DB_SECOND_LIST) {
      flags |= KVS_DRAW_SECOND_STATUS;
      kvsGeomEntArray second;
      if (sink->getSecondGeometry(second) != 0) drawOwnAndExtra();
      drawList(second, flags | KVS_DRAW_SECOND_LIST);
    } else {
      drawOwnAndExtra();
    }
    return S_OK;
  } catch (...) {
    ReportError(E_FAIL, u"CKVSEntity2::worldDraw: the platform object failed while drawing", __FILE__, __LINE__);
    return E_FAIL;
  }
}

HRESULT CKVSEntity2::viewportDraw(AcGiViewportDraw* draw, AcDbEntity* entity) {
  try {
    assertReadEnabled();
    if (!entity || !m_pDbObject.p || !draw) return E_FAIL;
    // The entity's drawing is the current platform document for the draw, as in world drawing, so the
    // viewport geometry is made under that drawing's defaults.
    AcDbDatabase* database = DrawDatabase(entity);
    CKvDocumentSwitch document(database);
    CDefParamDocumentGuard parameters(CurrentDocument());
    IKvEntity* sink = m_pDbObject->m_pSink.p;
    if (!sink) return E_FAIL;

    const RefreshDisplaySuspension suspension;
    if (!(sink->entityFlags() & KVS_ENTITY_PER_VIEWPORT)) return S_OK;

    KvViewportDrawRecord record;
    const AcDbObjectId viewportId = draw->viewportObjectId();
    record.viewportId = viewportId.asOldId();
    record.viewDirection = ac2kv(draw->viewport().viewDir());
    record.viewportNumber = static_cast<std::intptr_t>(draw->viewport().viewportId());
    if (!viewportId.isNull()) {
      record.hasViewportObject = 1;
      AcDbViewport* viewport = nullptr;
      if (acdbOpenObject(viewport, viewportId, AcDb::kForRead) == Acad::eOk) {
        record.scale = viewport->customScale();
        viewport->close();
      }
    }
    if (sink->getViewportGeometry(record) != 0) return S_OK;

    ModelTransform pushed(&draw->geometry(), record.transform);
    if (draw->regenType() != kAcGiSaveWorldDrawForProxy && !entity->objectId().isNull()) {
      if (IKvCdEntity* cd = MaskOutlines(sink)) {
        const bool white = draw->context()->isPlotGeneration();
        DrawMaskOutlines(draw, cd, white, IsPaperSpaceActive(database), false);
      }
    }
    DWORD flags = KVS_DRAW_GS_MARKERS;
    if (HasGeometryInterface(sink)) flags |= KVS_DRAW_GEOMETRY;
    if (m_pDbObject->m_lStatus & KVS_DB_SECOND_LIST) flags |= KVS_DRAW_SECOND_STATUS;
    KvDrawCarrierGeometry(draw, record.geometry, flags, sink->styleNumber(), &elementTable(), &m_pHatchCache, entity,
                          database, nullptr, ObjectScale(m_pDbObject.p));
    return S_OK;
  } catch (...) {
    ReportError(E_FAIL, u"CKVSEntity2::viewportDraw: the platform object failed while drawing", __FILE__, __LINE__);
    return E_FAIL;
  }
}
