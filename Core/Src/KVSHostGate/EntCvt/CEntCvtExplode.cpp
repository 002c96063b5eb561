// Exploding a platform geometry list into new host entities: part records, texts with their background
// and own geometry, filled hatches, repeated shapes and references to other objects' geometry.
#include "EntCvt/CEntCvt.h"

#include "Documents/CKvDocumentManager.h"
#include "Documents/DocumentParameters.h"
#include "EntCvt/ExplodeSupport.h"
#include "GateUtils/RealToInt.h"
#include "KVSHostGate/HiddenElements.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbHatch.h>

#include <algorithm>
#include <vector>

using namespace kvs::gate;

namespace {

// The parameter of a document's drawing that gives the gap around a framed text's background.
constexpr std::int32_t kTextFrameGapParam = 2009;

// The objects whose geometry references are being exploded, outermost first: a reference back to one
// of them would never end.
std::vector<kvsWorkID>& ReferencesInProgress() {
  static std::vector<kvsWorkID> ids;
  return ids;
}

// Keeps an object on the list of references in progress while its geometry is exploded.
class ReferenceScope {
 public:
  explicit ReferenceScope(const kvsWorkID& id) { ReferencesInProgress().push_back(id); }
  ~ReferenceScope() { ReferencesInProgress().pop_back(); }
  ReferenceScope(const ReferenceScope&) = delete;
  ReferenceScope& operator=(const ReferenceScope&) = delete;
};

bool ReferenceInProgress(const kvsWorkID& id) {
  const std::vector<kvsWorkID>& ids = ReferencesInProgress();
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The document whose parameters the explode reads: the reference entity's drawing's, else the current
// one. Looked up only when a parameter is needed.
IKvDocumentPtr ExplodeDocument(AcDbEntity* pRef) {
  AcDbDatabase* pDb = pRef ? pRef->database() : nullptr;
  if (auto* manager = dynamic_cast<CKvDocumentManager*>(gpKvDocManager); manager && pDb)
    if (IKvDocumentPtr document = manager->GetOrCreateDocument(pDb, true)) return document;
  return gpKvDocManager ? gpKvDocManager->GetCurrentDocument() : IKvDocumentPtr();
}

// The real value of a document parameter; 0 without a document or value.
double DocumentReal(const IKvDocumentPtr& document, std::int32_t id) {
  if (!document) return 0.0;
  return static_cast<double>(ReadDocumentParameter(document, id));
}

// The last part record of the key; null when there is none.
const KvElementOverride* FindPartRecord(const KvsArray<KvElementOverride>* pOverrides, const KvsEntityGeometry& item) {
  std::int32_t key = 0;
  if (!pOverrides || !item.getIProperty(kGEP_PartKey, key)) return nullptr;
  const int index = KvFindElementOverride(*pOverrides, key);
  return index >= 0 ? &(*pOverrides)[index] : nullptr;
}

// The display override a part record gives an entity made for its item.
KvsPropertyOverride RecordOverride(const KvElementOverride& record) {
  KvsPropertyOverride result;
  result.flags = record.flags & (KVS_ELEMENT_OVERRIDE_COLOR | KVS_ELEMENT_OVERRIDE_LINEWEIGHT);
  result.color = record.color;
  result.lineWeight = record.lineWeight;
  return result;
}

// The lineweight every entity of a text item gets from the drawing's text line settings; false when
// the settings give none (no database, mode 0, or a reference entity that is not the module's own).
bool TextLineWeight(AcDbEntity* pRef, std::int32_t standard, const kvsText& text, std::int32_t& lineWeight) {
  AcDbDatabase* pDb = pRef ? pRef->database() : nullptr;
  if (!pDb) return false;
  const KvsTextLineSettings settings = CEntCvt::GetTextLineSettings(pDb, standard);
  if (settings.mode == 0 || !IsModuleEntity(pRef)) return false;
  double weight = settings.value * 100.0;
  if (settings.mode == 1) {
    double scale = 1.0;
    if (kvsDbObject* carrier = kvsDbObject::cast(pRef))
      if (MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(carrier->dbObject()); entity) scale = entity->getScale();
    // The scale may be 0: the quotient saturates.
    weight = settings.value * text.height() / scale * 100.0;
  }
  lineWeight = KvRealToInt32(weight);
  return true;
}

// The entity for an item with the part record's override, transformed and with the colour override;
// false (logged) when none is made.
HRESULT MakeItemEntity(KvsArray<AcDbEntity*>& arrEnt, const KvsEntityGeometry& item, std::int32_t standard,
                       AcDbEntity* pRef, const KvGeMatrix3d* pTransform, const KvElementOverride* pRecord,
                       DWORD colourOverride) {
  KvsPropertyOverride recordOverride;
  if (pRecord) recordOverride = RecordOverride(*pRecord);
  AcDbEntity* pEnt = nullptr;
  ERRRET2(CEntCvt::CreateEntity(pEnt, item, standard, pRef, pRecord ? &recordOverride : nullptr));
  EntityGuard guard(pEnt);
  RETERRIF(!TransformEntity(pEnt, pTransform), E_INVALIDARG);
  ApplyColourOverride(pEnt, colourOverride);
  arrEnt.Add(guard.release());
  return S_OK;
}

// A text item: its background wipeout, then its own geometry or the text itself.
void ExplodeText(KvsArray<AcDbEntity*>& arrEnt, const KvsEntityGeometry& item, std::int32_t standard,
                 AcDbEntity* pRef, const KvGeMatrix3d* pTransform, const KvElementOverride* pRecord,
                 DWORD colourOverride, double rLtScale) {
  const kvsText& text = item.text();
  if ((text.flags() & kvsText::kBackground) && colourOverride == kNoColourOverride) {
    kvsPline3d contour;
    text.GetContour(contour, DocumentReal(ExplodeDocument(pRef), kTextFrameGapParam));
    AcDbEntity* pWipeout = nullptr;
    if (contour.numVerts() == 4 &&
        SUCCEEDED(CEntCvt::MakeWipeoutFromContour(pWipeout, contour, standard, pRef, pTransform, 0.0)))
      arrEnt.Add(pWipeout);
  }
  const kvsGeomEntArray* own = text.geometry();
  if (!own || own->GetSize() == 0) {
    MakeItemEntity(arrEnt, item, standard, pRef, pTransform, pRecord, colourOverride);
    return;
  }
  for (int i = 0; i < own->GetSize(); ++i) {
    kvsGeomEntArray copy;
    copy.Add((*own)[i]);
    KvsEntityGeometry& piece = copy[0];
    piece.removeProperty(kGEP_LayerName);
    const bool keepOwn = piece.hasProperty(kGEP_KeepOwnProperties);
    if (!keepOwn) piece.setPropertiesFrom(item, KVS_GEOM_PROPERTIES_ALL);
    const int first = arrEnt.GetSize();
    CEntCvt::ExplodeGeometry(arrEnt, copy, standard, pRef, nullptr, nullptr, rLtScale);
    for (int made = first; made < arrEnt.GetSize();) {
      AcDbEntity* entity = arrEnt[made];
      // A scale or transform the host refuses (not finite) drops the entity: it is not left misplaced.
      const bool scaled = !(keepOwn && rLtScale > DEF_TOL) ||
                          entity->setLinetypeScale(entity->linetypeScale() * rLtScale) == Acad::eOk;
      if (!scaled || !TransformEntity(entity, pTransform)) {
        LOGERR(E_INVALIDARG);
        delete entity;
        arrEnt.RemoveAt(made);
        continue;
      }
      ApplyColourOverride(entity, colourOverride);
      ++made;
    }
  }
}

// A hatch with a fill colour first gets a SOLID hatch of that colour under it.
void ExplodeHatchFill(KvsArray<AcDbEntity*>& arrEnt, const KvsEntityGeometry& item, std::int32_t standard,
                      AcDbEntity* pRef, const KvGeMatrix3d* pTransform) {
  AcDbEntity* pCopy = nullptr;
  if (FAILED(CEntCvt::CreateEntity(pCopy, item, standard, pRef, nullptr))) return;
  EntityGuard guard(pCopy);
  AcDbHatch* pFill = AcDbHatch::cast(pCopy);
  if (!pFill) return;
  // A constant pattern and a colour built by the host's own colour setters: nothing to refuse. The lines
  // are derived data (see ConvertHatch).
  (void)pFill->setPattern(AcDbHatch::kPreDefined, u"SOLID");
  (void)pFill->setColor(CEntCvt::ColorToAc(item.hatch().fillColor));
  (void)pFill->evaluateHatch();
  if (!TransformEntity(pFill, pTransform)) {
    LOGERR(E_INVALIDARG);
    return;
  }
  arrEnt.Add(guard.release());
}

}  // namespace

void kvs::gate::ApplyColourOverride(AcDbEntity* entity, DWORD colourOverride) {
  // A colour built by the host's own colour setters: nothing to refuse.
  if (entity && colourOverride != kNoColourOverride) (void)entity->setColor(CEntCvt::ColorToAc(colourOverride));
}

HRESULT CEntCvt::ExplodeGeometry(KvsArray<AcDbEntity*>& arrEnt, const kvsGeomEntArray& geometry,
                                 std::int32_t standard, AcDbEntity* pRef, const KvGeMatrix3d* pTransform,
                                 const KvsArray<KvElementOverride>* pOverrides, double rLtScale) {
  for (int i = 0; i < geometry.GetSize(); ++i) {
    const KvsEntityGeometry& item = geometry[i];
    if (item.geometryType() == KvsEntityGeometry::kPoint) continue;

    const KvElementOverride* pRecord = FindPartRecord(pOverrides, item);
    DWORD colourOverride = kNoColourOverride;
    if (pRecord && pRecord->visible == 0) {
      const KvsHiddenElementsSettings hidden = GetHiddenElementsSettings();
      if (!hidden.show) continue;
      colourOverride = hidden.colour;
    }

    switch (item.geometryType()) {
      case KvsEntityGeometry::kText: {
        const kvsText& text = item.text();
        if (text.text().IsEmpty() || text.height() < DEF_TOL) continue;
        const int first = arrEnt.GetSize();
        ExplodeText(arrEnt, item, standard, pRef, pTransform, pRecord, colourOverride, rLtScale);
        std::int32_t lineWeight = 0;
        if (TextLineWeight(pRef, standard, text, lineWeight))
          for (int made = first; made < arrEnt.GetSize(); ++made)
            (void)arrEnt[made]->setLineWeight(LineWeightToAc(lineWeight));  // the nearest valid weight
        break;
      }
      case KvsEntityGeometry::kRptShape: {
        const kvsRepeatedShape& shape = item.rptShape();
        const KvGeCurve3d* pCurve = shape.base.asCurve();
        CONTINUEERRIF(!pCurve, E_FAIL);
        CONTINUEERRIF(shape.rLineLength < DEF_TOL && shape.rSpaceLength < DEF_TOL, E_FAIL);
        // Lengths that cancel out would never advance along the curve.
        CONTINUEERRIF(shape.rLineLength + shape.rSpaceLength < DEF_TOL, E_FAIL);
        ExplodeRepeatedShape(arrEnt, item, *pCurve, standard, pRef, pTransform, colourOverride, rLtScale);
        break;
      }
      case KvsEntityGeometry::kObjGRef: {
        const kvsWorkID& id = item.objGRef().id;
        CONTINUEERRIF(ReferenceInProgress(id), E_FAIL);
        kvsGeomEntArray referenced;
        ERRCONTINUE2(item.objGRef().getGeometryEx(referenced, 2));
        ReferenceScope scope(id);
        ExplodeGeometry(arrEnt, referenced, standard, pRef, pTransform, pOverrides, rLtScale);
        break;
      }
      case KvsEntityGeometry::kHatch:
        if (item.hatch().fillColor != KVS_COLOR_NONE && colourOverride == kNoColourOverride)
          ExplodeHatchFill(arrEnt, item, standard, pRef, pTransform);
        MakeItemEntity(arrEnt, item, standard, pRef, pTransform, pRecord, colourOverride);
        break;
      default:
        MakeItemEntity(arrEnt, item, standard, pRef, pTransform, pRecord, colourOverride);
        break;
    }
  }
  return S_OK;
}
