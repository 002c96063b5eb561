// The native gate's class test (slot 78): is the host object of a work id of one of the given platform
// classes. Host classes are mapped onto platform class and interface ids by a table; dimension ids,
// the module's carrier entity, foreign entities and the object's own class id are tested after it.
#include "IGate/CKvNativeGate.h"

#include "Documents/CKvDocument.h"
#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsIds.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>

#include <initializer_list>

namespace {

constexpr const IID& kMLeader = CLSID_KvsMLeader;
constexpr const IID& kTable = CLSID_KvsTable;

// One row of the class table: the host class an object must be kind of (or exactly of), and the ids
// that row accepts.
struct ClassRow {
  AcRxClass* (*hostClass)();
  bool exact;
  std::initializer_list<IID> ids;
};

// In order: the first row the object is kind of decides for the table.
const ClassRow kRows[] = {
    {&AcDbLine::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvLine, IID_IKvCurve, IID_IKvGeometry}},
    {&AcDbArc::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvArc, IID_IKvCurve, IID_IKvGeometry}},
    {&AcDbPolyline::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvPolyline, IID_IKvCurve, IID_IKvGeometry}},
    {&AcDb2dPolyline::desc, false, {IID_IKvPolyline, IID_IKvCurve, IID_IKvGeometry}},
    {&AcDb3dPolyline::desc, false, {IID_IKvPolyline, IID_IKvCurve, IID_IKvGeometry}},
    {&AcDbCircle::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvCircle, IID_IKvCurve, IID_IKvGeometry}},
    {&AcDbEllipse::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvGeometry, IID_IKvCurve, IID_IKvEllipticArc}},
    {&AcDbHatch::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvGeometry, IID_IKvHatch}},
    {&AcDbPoint::desc, false, {IID_IKvPoint, IID_IKvGeometry}},
    {&AcDbBlockReference::desc, false, {IID_IKvBlockRef, IID_KvsCurveLikeEntity}},
    {&AcDbText::desc, false, {IID_IKvText, IID_IKvGeometry}},
    {&AcDbMText::desc, false, {IID_IKvText, IID_IKvGeometry}},
    {&AcDbRasterImage::desc, true, {CLSID_CKvImageRef}},
    {&AcDbSpline::desc, false, {IID_KvsCurveLikeEntity, IID_IKvCdEntity, IID_IKvGeometry, IID_IKvCurve}},
};

bool Listed(const std::initializer_list<IID>& ids, REFIID id) {
  for (const IID& listed : ids)
    if (listed == id) return true;
  return false;
}

// The table's answer: whether the first row the object is kind of lists the id.
bool TableAccepts(const AcDbObject* object, REFIID id) {
  for (const ClassRow& row : kRows) {
    AcRxClass* hostClass = row.hostClass();
    if (!hostClass) continue;
    const bool matches = row.exact ? object->isA() == hostClass : object->isKindOf(hostClass);
    if (matches) return Listed(row.ids, id);
  }
  return false;
}

template <class T>
bool Is(const AcDbObject* object) {
  AcRxClass* hostClass = T::desc();
  return hostClass && object->isKindOf(hostClass);
}

// The answer for a dimension class id (group 0006): decided by the object's dimension class alone.
bool DimensionAccepts(const AcDbObject* object, REFIID id) {
  switch (id.Data1) {
    case 0x0: return Is<AcDbDimension>(object);
    case 0xA: return Is<KvOffsetDimension>(object);
    case 0x1: return Is<AcDbRotatedDimension>(object) || Is<AcDbAlignedDimension>(object);
    case 0x7: return Is<AcDbOrdinateDimension>(object);
    case 0x5: return Is<AcDb3PointAngularDimension>(object) && !Is<KvArcDimension>(object);
    case 0x2: return Is<AcDbRadialDimension>(object);
    case 0x3: return Is<KvHugeRadius>(object);
    case 0x6: return Is<KvArcDimension>(object) || Is<AcDbArcDimension>(object);
    case 0x4: return Is<AcDbDiametricDimension>(object);
    default: return false;
  }
}

bool IsDimensionId(REFIID id) { return KvsIsPlatformGuid(id) && id.Data2 == KVS_GUID_GROUP_0006; }

// The class test of one host object and one platform class id.
bool ClassTest(AcDbObject* object, REFIID id) {
  if (TableAccepts(object, id)) return true;
  if (id == kMLeader && Is<AcDbMLeader>(object)) return true;
  if (id == kTable) {
    AcRxClass* table = TableClass();
    if (table && object->isKindOf(table)) return true;
  }
  if (IsDimensionId(id)) return DimensionAccepts(object, id);
  if (kvsDbObject* carrier = kvsDbObject::cast(object)) {
    if (IKvDbObject* platform = carrier->dbObject(); platform && platform->isKindOf(id)) return true;
  }
  AcRxClass* extensionClass = KvRxObjectExtension::desc();
  auto* extension = extensionClass ? static_cast<KvRxObjectExtension*>(object->queryX(extensionClass)) : nullptr;
  if (extension) {
    auto* entity = AcDbEntity::cast(object);
    if (id == IID_KvsCurveLikeEntity && entity && extension->isCovering(entity)) return true;
    if (id == IID_IKvAlienEntity) return true;
  }
  if (AcDbEntity::cast(object) && (id == IID_IKvEntity || id == IID_IKvDbEntity)) return true;
  if (id == IID_IKvDbObject) return true;
  return CEntCvt::QueryObjectClassID(object) == id;
}

// The platform object the object manager holds under a work id (one reference for the caller).
MObjPtr<IKvObject> PlatformObject(const kvsWorkID& id) {
  MObjPtr<IKvObject> result;
  IKvObject* object = nullptr;
  if (gpKvObjManager && gpKvObjManager->GetObjectByID(id, &object) == S_OK && object) {
    result = object;
    object->Release();
  }
  return result;
}

}  // namespace

HRESULT CKvNativeGate::QuikKindOf(const kvsWorkID& id, const KvsArray<GUID>& classIds, const kvsWorkID* ownerId) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  // A sub-document owner must own the object; a top document must hold it in its drawing.
  AcDbObjectId requiredOwner;
  bool ownerRequired = false;
  if (ownerId) {
    IKvDocumentPtr document;
    if (MObjPtr<IKvObject> owner = PlatformObject(*ownerId)) document = owner.p;
    if (document && document->isSub()) {
      ownerRequired = true;
      requiredOwner = gIdsManager.getIdByKvsId(*ownerId);
      if (const CKvDocument* native = AsDocument(document); requiredOwner.isNull() && native)
        requiredOwner = native->tableRecordId();
    } else if (document) {
      const CKvDocument* native = AsDocument(document);
      if (!native || native->database() != hostId.database()) return E_FAIL;
    }
  }
  if (hostId.isNull()) {
    MObjPtr<IKvObject> platform = PlatformObject(id);
    if (!platform) return E_FAIL;
    for (int i = 0; i < classIds.GetSize(); ++i)
      if (platform->isKindOf(classIds[i])) return S_OK;
    return E_FAIL;
  }
  AcDbObject* object = nullptr;
  if (OpenObject(object, hostId, AcDb::kForRead) != S_OK || !object) return E_FAIL;
  HRESULT hr = E_FAIL;
  if (!ownerRequired || object->ownerId() == requiredOwner) {
    for (int i = 0; i < classIds.GetSize() && hr != S_OK; ++i)
      if (ClassTest(object, classIds[i])) hr = S_OK;
  }
  CloseObject(object);
  return hr;
}
