// What the native gate's viewport slots share.
#include "IGate/ViewportContours.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvxCtl/KvxCtl.h>

#include "Managers/IdLinkMap.h"

namespace {

constexpr std::int32_t kClipLineCode = 2;
constexpr std::int32_t kClipStandard = 32768;
constexpr LONG kViewportChanged = 0x100;

}  // namespace

// The contour's own bound block is squared up first, so its two directions can serve as the sides
// of a rectangle. The centre is the base point plus half of each side: base (10, 20) with sides
// (4, 0) and (0, 2) gives centre (12, 21), width 4 and height 2.
KvContourFrame KvFrameOf(const kvsPline3d& contour) {
  kvsBoundBlock box = contour.boundBlock();
  box.setToBox(true);
  KvContourFrame frame;
  const KvGeVector3d first = box.direction(0), second = box.direction(1);
  frame.center = box.basePoint() + first * 0.5 + second * 0.5;
  frame.width = first.length();
  frame.height = second.length();
  return frame;
}

HRESULT KvMakeClipPolyline(const kvsPline3d& contour, bool styled,
                           MObjPtr<IKvPolyline, &IID_IKvPolyline>& pPoly) {
  // Emptied first, so that the null test below can only pass for an object made by this call.
  pPoly.Release();
  if (gpKvObjManager) {
    MObjPtr<IKvObject> object;
    if (SUCCEEDED(gpKvObjManager->CreateObject(IID_IKvPolyline, &object.p)) && object.p)
      KvsQueryInterface(object.p, IID_IKvPolyline, pPoly);
  }
  // A missing object manager, a failed creation and an object without the polyline interface all
  // end here.
  RETERRIF(!pPoly.p, E_FAIL);
  // When the contour is refused, pPoly still holds the new object, so callers must go by the
  // HRESULT and not by the pointer.
  if (const HRESULT hr = pPoly.p->setPolyline(contour); FAILED(hr)) {
    ReportError(hr, u"ERRRET2 marco, expr:pPoly.p->set(contour) ", __FILE__, __LINE__);
    return hr;
  }
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  // Layer and style are optional: a polyline without an entity part is still answered with S_OK.
  if (pPoly.p->getDbEntity(entity).p) {
    entity.p->setLayer(KvGetUnplottedLayerName());
    if (styled) {
      entity.p->setLinetype(kClipLineCode);
      if (gpKvStyleManager) {
        entity.p->setColor(gpKvStyleManager->GetLineTypeColor(kClipLineCode, kClipStandard));
        entity.p->setLineWeight(gpKvStyleManager->GetLineTypeWeight(kClipLineCode, kClipStandard));
      }
    }
  }
  return S_OK;
}

AcDbObjectId KvHostIdOf(IKvObject* object) {
  if (!object) return {};
  const kvsWorkID id = object->getWorkID();
  if (id.isNull()) return {};
  return gIdsManager.getIdByKvsId(id);
}

void KvMarkViewportChanged(const kvsWorkID& id) {
  if (!gpKvObjManager) return;
  MObjPtr<IKvObject> object;
  if (gpKvObjManager->GetObjectByID(id, &object.p) != S_OK || !object.p) return;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject;
  KvsQueryInterface(object.p, IID_IKvDbObject, dbObject);
  // The bit is OR-ed in so that marks already set survive: 0x3 becomes 0x103.
  if (dbObject.p) dbObject.p->setObjChangesFlags(dbObject.p->getObjChangesFlags() | kViewportChanged);
}
