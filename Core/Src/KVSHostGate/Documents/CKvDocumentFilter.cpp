// CKvDocument slot 12: the entities of the document's space that pass a filter record, as work ids or as
// their distinct class ids, with a bounding-box unit per passing entity for the filter's box collector.
#include "Documents/CKvDocument.h"

#include "EntCvt/CEntCvt.h"
#include "GateObjects/CBBoxUnit.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/GateFlags.h"
#include "IGate/GateIdHash.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <KvsDebug.h>
#include <KvsMap.h>
#include <KvsStrings.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypFilter.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>

#include <memory>
#include <string_view>

namespace {

// The flag document parameters are read with.
constexpr DWORD kParamReadFlags = 0x8000;
constexpr const WCHAR* kInvisibleLayer = u"QX_INVISIBLE";
// Layers of a running reference edit carry this in their names; their entities never pass.
constexpr std::u16string_view kRefEditMark = u"RefEdit";
constexpr double kBoundsTolerance = 1e-4;
// The class id a block reference showing an external reference answers.
constexpr GUID kXrefClassId = {0x94A8E67A, 0x8D8D, 0x4D16, {0xB9, 0x4D, 0xF3, 0x74, 0x85, 0x80, 0x1C, 0x05}};

// Closes what OpenObject opened when it goes out of scope.
template <class T>
struct OpenedObject {
  T* object = nullptr;
  OpenedObject() = default;
  OpenedObject(const OpenedObject&) = delete;
  OpenedObject& operator=(const OpenedObject&) = delete;
  ~OpenedObject() {
    if (object) CloseObject(object);
  }
};

// Appends the names the document's parameter 1034 lists (a text list, or one text).
void AppendHiddenLayerNames(IKvDocument& document, KvsArray<KvsStringW>& names) {
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params;
  params = document.params();
  if (!params) return;
  KVSVariant value;
  if (FAILED(params->GetParam(KVS_PARAM_HIDDEN_LAYERS, kParamReadFlags, value))) return;
  if (value.GetType() == KVSVariant::kKvsStringArray) {
    names.Append(value.StringArray());
  } else if (value.GetType() == KVSVariant::kKvsString) {
    names.Add(KvsStringW(static_cast<const WCHAR*>(value)));
  }
}

// Appends the names of the layers that are off or frozen and not dependent on an external reference. A
// layer table without an iterator is traced and lists nothing.
void AppendOffLayerNames(AcDbDatabase& database, KvsArray<KvsStringW>& names) {
  AcDbLayerTable* table = nullptr;
  if (database.getLayerTable(table, AcDb::kForRead) != Acad::eOk || !table) return;
  AcDbSymbolTableIterator* raw = nullptr;
  const Acad::ErrorStatus es = table->newIterator(raw);
  std::unique_ptr<AcDbSymbolTableIterator> iterator(raw);
  if (es != Acad::eOk || !iterator) {
    TraceToDebugMonitorW(u"Cant get Iterator", KVS_CATEGORY_TRACE, KVS_COLOUR_WARNING, __FILE__, __LINE__);
  } else {
    for (; !iterator->done(); iterator->step()) {
      AcDbSymbolTableRecord* record = nullptr;
      if (iterator->getRecord(record, AcDb::kForRead) != Acad::eOk || !record) continue;
      auto* layer = AcDbLayerTableRecord::cast(record);
      const ACHAR* name = nullptr;
      if (layer && (layer->isOff() || layer->isFrozen()) && !layer->isDependent() &&
          layer->getName(name) == Acad::eOk && name)
        names.Add(KvsStringW(name));
      record->close();
    }
  }
  table->close();
}

// True when the entity is a block reference showing a block that stands for an external reference.
bool ShowsExternalReference(const AcDbEntity& entity) {
  const auto* reference = AcDbBlockReference::cast(&entity);
  return reference && reference->kvsShowsExternalReference();
}

// The walk over one space: the filter's prepared lists, the layer verdicts and the counts.
class FilterWalk {
 public:
  FilterWalk(CKvDocument& document, const KvsObjectFilter& filter)
      : m_filter(filter), m_gate(dynamic_cast<CKvNativeGate*>(gpKvNativeGate)) {
    if (filter.useHiddenLayerList) {
      AppendHiddenLayerNames(document, m_hidden);
      m_hidden.Add(KvsStringW(kInvisibleLayer));
    }
    if (filter.skipOffLayers) AppendOffLayerNames(*document.database(), m_hidden);
    filter.bounds.getMinMaxPoints(m_min, m_max);
    m_classList = (filter.flags & (KVS_FILTER_CLASSES | KVS_FILTER_CLASSES_ALT)) && filter.classIds.GetSize() > 0;
  }

  // Tests one entity of the space; false when the walk is to stop.
  bool Visit(const AcDbObjectId& id);
  void LogCounts() const {
    KvsLogRecord(__FILE__, __LINE__)
        .Format(u"getObjByFilter checked:%d, Sys:%d, Koff:%d, Layer:%d, Bounds:%d", m_checked, m_sys, m_koff,
                m_layer, m_bounds);
  }
  // Appends the result: the class ids, or the work ids of the passing entities.
  void Output(KvsArray<kvsWorkID>& objects) const {
    if (m_filter.flags & KVS_FILTER_CLASS_IDS) {
      for (int i = 0; i < m_classIds.GetSize(); ++i) objects.Add(kvsWorkID(m_classIds[i]));
    } else {
      gIdsManager.LookupByAcadIds(objects, m_ids, true);
    }
  }

 private:
  bool InWorkingSet(const AcDbObjectId& id) const {
    if (m_gate) return m_gate->isInWorkingSet(id);
    return !gpKvNativeGate || gpKvNativeGate->isInWorkingSet(gIdsManager.getKvsIdByAcadId(id, false));
  }
  bool CategoryPasses(const AcDbEntity& entity) const;
  bool MatchClass(const AcDbObjectId& id, GUID& matched) const;
  bool LayerPasses(const AcDbObjectId& layerId);
  bool LayerVerdict(const AcDbObjectId& layerId) const;
  bool BoundsPass(bool hasExtents, const AcDbExtents& extents) const {
    if (!hasExtents) return true;
    const AcGePoint3d low = extents.minPoint();
    const AcGePoint3d high = extents.maxPoint();
    return high.x >= m_min.x - kBoundsTolerance && low.x <= m_max.x + kBoundsTolerance &&
           high.y >= m_min.y - kBoundsTolerance && low.y <= m_max.y + kBoundsTolerance;
  }
  void HandOver(const AcDbObjectId& id, bool hasExtents, const AcDbExtents& extents, const GUID& classId) const;

  const KvsObjectFilter& m_filter;
  CKvNativeGate* m_gate;
  bool m_classList = false;
  KvsArray<KvsStringW> m_hidden;  // hidden, off and frozen layer names
  KvsMap<AcDbObjectId, const AcDbObjectId&, bool, bool> m_verdicts{10};
  AcDbObjectIdArray m_ids{0, 500};
  KvsArray<GUID> m_classIds;
  KvGePoint3d m_min, m_max;
  int m_checked = 0, m_sys = 0, m_koff = 0, m_layer = 0, m_bounds = 0;
};

bool FilterWalk::CategoryPasses(const AcDbEntity& entity) const {
  const auto* carrier = kvsDbObject::cast(&entity);
  if (!carrier) return true;
  const IKvDbObject* platform = carrier->dbObject();
  DWORD bits = 0;
  return platform && platform->getCategory(bits) && (bits & m_filter.categoryMask) != 0;
}

// The class list walked from its end: the first class the entity is of (QuikKindOf of the native gate).
bool FilterWalk::MatchClass(const AcDbObjectId& id, GUID& matched) const {
  if (!gpKvNativeGate) return false;
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(id, true);
  KvsArray<GUID> one;
  one.Add(GUID_NULL);
  for (int i = m_filter.classIds.GetSize() - 1; i >= 0; --i) {
    one[0] = m_filter.classIds[i];
    if (gpKvNativeGate->QuikKindOf(workId, one, nullptr) == S_OK) {
      matched = one[0];
      return true;
    }
  }
  return false;
}

bool FilterWalk::LayerPasses(const AcDbObjectId& layerId) {
  bool pass = true;
  if (m_verdicts.Lookup(layerId, pass)) return pass;
  pass = LayerVerdict(layerId);
  m_verdicts.SetAt(layerId, pass);
  return pass;
}

// A layer whose name cannot be read passes.
bool FilterWalk::LayerVerdict(const AcDbObjectId& layerId) const {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, layerId, AcDb::kForRead) != Acad::eOk) return true;
  KvsStringW name;
  const ACHAR* text = nullptr;
  const auto* record = AcDbSymbolTableRecord::cast(object);
  const bool named = record && record->getName(text) == Acad::eOk && text;
  if (named) name = text;
  object->close();
  if (!named) return true;
  if (std::u16string_view(name.GetString()).find(kRefEditMark) != std::u16string_view::npos) return false;
  if (ContainsNoCase(m_hidden, name.GetString())) return false;
  if (m_filter.flags & KVS_FILTER_LAYERS) return ContainsNoCase(m_filter.layers, name.GetString());
  return true;
}

// The unit goes to the collector, which takes its own reference; the walk's reference ends here.
void FilterWalk::HandOver(const AcDbObjectId& id, bool hasExtents, const AcDbExtents& extents,
                          const GUID& classId) const {
  IKvBoxCollector* collector = m_filter.boxCollector;
  collector->MarkUsed();
  MObjPtr<IKvObject> unit(new CBBoxUnit);
  auto* box = static_cast<CBBoxUnit*>(unit.p);
  if (!box) return;
  box->m_id = gIdsManager.getKvsIdByAcadId(id, true);
  if (hasExtents) {
    const AcGePoint3d low = extents.minPoint();
    const AcGePoint3d high = extents.maxPoint();
    box->m_minPoint = KvGePoint3d(low.x, low.y, low.z);
    box->m_maxPoint = KvGePoint3d(high.x, high.y, high.z);
  }
  box->m_classId = classId;
  collector->AddUnit(unit);
}

bool FilterWalk::Visit(const AcDbObjectId& id) {
  ++m_checked;
  if (!InWorkingSet(id)) return true;
  OpenedObject<AcDbEntity> opened;
  if (OpenObject(opened.object, id, AcDb::kForRead) != S_OK || !opened.object) return true;
  const AcDbEntity& entity = *opened.object;
  const DWORD flags = m_filter.flags;
  if (!(flags & KVS_FILTER_INVISIBLE) && entity.visibility() == AcDb::kInvisible) return true;
  if ((flags & KVS_FILTER_CATEGORY) && !CategoryPasses(entity)) {
    ++m_sys;
    return true;
  }
  GUID matched = GUID_NULL;
  if (m_classList && !MatchClass(id, matched)) {
    ++m_koff;
    return true;
  }
  if (!LayerPasses(entity.layerId())) {
    ++m_layer;
    return true;
  }
  AcDbExtents extents;
  const bool hasExtents = entity.getGeomExtents(extents) == Acad::eOk;
  if ((flags & KVS_FILTER_BOUNDS) && !BoundsPass(hasExtents, extents)) {
    ++m_bounds;
    return true;
  }
  if (flags & KVS_FILTER_CLASS_IDS) {
    const GUID classId = ShowsExternalReference(entity) ? kXrefClassId : CEntCvt::QueryObjectClassID(&entity);
    bool known = false;
    for (int i = 0; i < m_classIds.GetSize() && !known; ++i) known = m_classIds[i] == classId;
    if (!known) m_classIds.Add(classId);
  } else {
    m_ids.append(id);
    if (m_filter.boxCollector) HandOver(id, hasExtents, extents, matched);
  }
  return !(flags & KVS_FILTER_FIRST_ONLY);
}

}  // namespace

HRESULT CKvDocument::getObjByFilter(KvsArray<kvsWorkID>& objects, KvsObjectFilter& filter, void* reserved) {
  if (!isSub()) {
    IKvDocumentPtr pCurSub;
    getCurrentSpace(pCurSub);
    // A top document's space is always a sub-document; anything else would pass the call round again.
    RETERRIF(!pCurSub || !pCurSub->isSub(), E_FAIL);
    return pCurSub->getObjByFilter(objects, filter, reserved);
  }
  RETERRIF(!m_pDbBase, E_FAIL);

  FilterWalk walk(*this, filter);
  {
    OpenedObject<AcDbObject> space;
    RETERRIF(OpenObject(space.object, m_idTableRecord, AcDb::kForRead) != S_OK || !space.object, E_FAIL);
    std::unique_ptr<AcDbBlockTableRecordIterator> iterator;
    if (const auto* record = AcDbBlockTableRecord::cast(space.object)) {
      AcDbBlockTableRecordIterator* raw = nullptr;
      const Acad::ErrorStatus es = record->newIterator(raw);
      iterator.reset(raw);
      RETERRIF(es != Acad::eOk || !iterator, E_FAIL);
    }
    CloseObject(space.object);
    space.object = nullptr;
    for (; iterator && !iterator->done(); iterator->step()) {
      AcDbObjectId id;
      if (iterator->getEntityId(id) != Acad::eOk) continue;
      if (!walk.Visit(id)) break;
    }
  }
  if (gbVerbose) walk.LogCounts();
  walk.Output(objects);
  return objects.GetSize() > 0 ? S_OK : S_FALSE;
}
