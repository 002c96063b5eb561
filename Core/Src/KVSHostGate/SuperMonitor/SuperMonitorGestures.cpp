// What the double-click monitor's gestures do: start commands, pick, read the implied selection and
// decide on an in-place text edit.
#include "SuperMonitor/SuperMonitorGestures.h"

#include "SuperMonitor/SuperMonitorDecision.h"

#include <IKvEntities.h>
#include <IKvInPlaceText.h>
#include <IKvObjects.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypIndexedTexts.h>

#include <Host/AcEdSelection.h>

namespace {

// The one entity of a new selection set, which is freed; null for none or several.
AcDbObjectId SingleEntity(ads_name set) {
  AcDbObjectId id;
  Adesk::Int32 length = 0;
  ads_name entity{0, 0};
  if (acedSSLength(set, &length) == RTNORM && length == 1 && acedSSName(set, 0, entity) == RTNORM)
    acdbGetObjectId(id, entity);
  acedSSFree(set);
  return id;
}

// The object's placement: its entity part's matrix, the identity when it gives none.
KvGeMatrix3d PlacementOf(IKvObject* object) {
  KvGeMatrix3d matrix;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object);
  if (!dbObject || !dbObject->m_pSink || FAILED(dbObject->m_pSink->getMatrix(matrix))) matrix.setToIdentity();
  return matrix;
}

// The object's texts by index: its own answer, else its entity part's.
MComQIPtr<IKvIndexedTexts, &IID_IKvIndexedTexts> IndexedTextsOf(IKvObject* object, IKvEntity* part) {
  MComQIPtr<IKvIndexedTexts, &IID_IKvIndexedTexts> texts(object);
  if (!texts && part) texts = MComQIPtr<IKvIndexedTexts, &IID_IKvIndexedTexts>(static_cast<IKvObject*>(part));
  return texts;
}

// Whether the object's geometry list, walked from its last item, holds a text item whose property 256
// is an index the object yields a text for.
bool HasIndexedTextItem(IKvObject* object) {
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object);
  IKvEntity* part = dbObject ? dbObject->m_pSink.p : nullptr;
  if (!part) return false;
  MComQIPtr<IKvIndexedTexts, &IID_IKvIndexedTexts> texts = IndexedTextsOf(object, part);
  if (!texts) return false;
  const kvsGeomEntArray& items = part->covering();
  for (int i = items.GetSize() - 1; i >= 0; --i) {
    std::int32_t index = -1;
    if (items[i].geometryType() != KvsEntityGeometry::kText ||
        !items[i].getIProperty(KVS_GEOM_PROP_TEXT_INDEX, index) || index < 0)
      continue;
    KvsStringW text;
    if (texts->GetTextByIndex(index, text) == S_OK) return true;
  }
  return false;
}

bool HasHyperlinks(IKvObject* object) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
  KvsArray<KvHyperlink> links;
  return entity && SUCCEEDED(entity->getHyperlinks(links)) && links.GetSize() > 0;
}

}  // namespace

void StartPlatformCommand(const WCHAR* name) {
  if (gpKvContext) gpKvContext->RunCommand(name, true, 0, false, false);
}

void StartHostEditor(const WCHAR* name) {
  if (gpKvContext) gpKvContext->RunCommand(name, false, 0, false, false);
}

AcDbObjectId PickAtPoint(const KvGePoint3d& point) {
  const ads_point at{point.x, point.y, point.z};
  ads_name set{0, 0};
  if (acedSSGet(nullptr, at, nullptr, nullptr, set) != RTNORM) return AcDbObjectId();
  return SingleEntity(set);
}

AcDbObjectId ImpliedSingleEntity() {
  ads_name set{0, 0};
  if (acedSSGet(u"_I", nullptr, nullptr, nullptr, set) != RTNORM) return AcDbObjectId();
  return SingleEntity(set);
}

bool StartsInPlaceEdit(const kvsWorkID& workId, const KvGePoint3d& point, bool shift) {
  MObjPtr<IKvObject> object = PlatformObjectOf(workId);
  if (!object || IsPlatformWrapper(object.p)) return false;
  if (!shift && HasHyperlinks(object.p)) return false;
  KvGeMatrix3d toLocal = PlacementOf(object.p);
  toLocal.invert();
  KvGePoint3d local = point;
  local.transformBy(toLocal);
  MComQIPtr<IKvInPlaceText, &IID_IKvInPlaceText> texts(object.p);
  if (!texts) return HasIndexedTextItem(object.p);
  std::int32_t index = -1;
  bool editable = false;
  return texts->GetTextAt(local, index, editable) == S_OK && editable;
}
