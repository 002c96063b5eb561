// Exploding host entities into host parts.
#include "KVSHostGate/KvExplode.h"

#include "GateUtils/HostAnswers.h"
#include "GateUtils/ResolveByBlockProperties.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "Pseudo/IsKvsPseudoEntity.h"

#include <KvsDebug.h>

#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXdata.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// How many explodes deep one geometry list goes; a part found deeper stays whole.
constexpr std::size_t kMaxExplodeDepth = 64;

// Deletes the entities of the array from index first on and shortens it to first.
void DeleteFrom(AcDbVoidPtrArray& entities, int first) {
  for (int i = first; i < entities.length(); ++i) delete static_cast<AcDbObject*>(entities[i]);
  entities.setLogicalLength(first);
}

// A new text with every property of the attribute a drawn attribute shows; null when the heap refuses
// or the host refuses one of the attribute's own values (reported).
AcDbText* TextOf(const AcDbAttribute& attribute) {
  std::unique_ptr<AcDbText> text(new AcDbText);
  if (!text) return nullptr;
  ACHAR* string = attribute.textString();
  const Acad::ErrorStatus contents = text->setTextString(string ? string : u"");
  acutDelString(string);
  text->mirrorInX(attribute.isMirroredInX());
  text->mirrorInY(attribute.isMirroredInY());
  const bool taken = AllTaken(
      {contents, text->setHeight(attribute.height()), text->setHorizontalMode(attribute.horizontalMode()),
       text->setNormal(attribute.normal()), text->setOblique(attribute.oblique()),
       text->setRotation(attribute.rotation()), text->setTextStyle(attribute.textStyle()),
       text->setThickness(attribute.thickness()), text->setVerticalMode(attribute.verticalMode()),
       text->setWidthFactor(attribute.widthFactor()), text->setPosition(attribute.position()),
       text->setAlignmentPoint(attribute.alignmentPoint()), text->setColor(attribute.color())});
  RETERRIF3(!taken, E_FAIL, nullptr);
  return text.release();
}

// The reference's visible attributes as texts by tag, their by-block properties resolved against the
// attribute and then the reference. Attributes that do not open are skipped.
std::map<std::u16string, std::unique_ptr<AcDbText>> AttributeTexts(const AcDbBlockReference& reference) {
  std::map<std::u16string, std::unique_ptr<AcDbText>> texts;
  std::unique_ptr<AcDbObjectIterator> it(reference.attributeIterator());
  if (!it) return texts;
  for (it->start(); !it->done(); it->step()) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
    const AcDbAttribute* attribute = AcDbAttribute::cast(object);
    if (attribute && attribute->visibility() != AcDb::kInvisible && !attribute->isInvisible()) {
      if (AcDbText* text = TextOf(*attribute)) {
        ResolveByBlockProperties(text, attribute);
        ResolveByBlockProperties(text, &reference);
        texts[attribute->tagConst()].reset(text);
      }
    }
    object->close();
  }
  return texts;
}

// The parts are collected apart and handed over at the end, so a throw (a by-block hook's) leaves the
// caller's list as it was and leaks nothing.
HRESULT ExplodeReference(const AcDbBlockReference& reference, AcDbVoidPtrArray& parts) {
  KvExplodedParts exploded;
  if (reference.explode(exploded.Array()) != Acad::eOk || exploded.Length() == 0) return E_FAIL;
  std::map<std::u16string, std::unique_ptr<AcDbText>> texts = AttributeTexts(reference);
  KvExplodedParts kept;
  for (int i = 0; i < exploded.Length(); ++i) {
    AcDbEntity* part = exploded.At(i);
    if (part->visibility() == AcDb::kInvisible) continue;
    if (const auto* definition = AcDbAttributeDefinition::cast(part)) {
      if (auto found = texts.find(definition->tagConst()); found != texts.end()) {
        kept.Array().append(found->second.get());
        found->second.release();
        texts.erase(found);
      }
      continue;
    }
    ResolveByBlockProperties(part, &reference);
    kept.Array().append(part);
    exploded.Take(i);
  }
  for (int i = 0; i < kept.Length(); ++i) parts.append(kept.Take(i));
  return S_OK;
}

bool IsPolyline(const AcDbEntity* entity) {
  return AcDbPolyline::cast(entity) || AcDb2dPolyline::cast(entity) || AcDb3dPolyline::cast(entity);
}

}  // namespace

HRESULT KvExplodeEntity(AcDbEntity* entity, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool moduleOnly,
                        bool noHatch, bool noXref, bool noPolyline) {
  if (!entity || AcDbWipeout::cast(entity)) return E_FAIL;
  if (moduleOnly && !IsModuleEntity(entity)) return E_FAIL;
  // A pseudo-primitive explodes into its platform object's parts, not as the host class it derives from.
  const bool pseudo = IsKvsPseudoEntity(entity);
  if (noPolyline && !pseudo && IsPolyline(entity)) return E_FAIL;
  if (noHatch && !pseudo && AcDbHatch::cast(entity)) return E_FAIL;
  const auto* reference = AcDbBlockReference::cast(entity);
  if (!reference) {
    const int first = parts.length();
    if (entity->explode(parts) == Acad::eOk) return S_OK;
    DeleteFrom(parts, first);  // the host appends nothing on failure; kept safe against one that does
    return E_FAIL;
  }
  AcDbDatabase* db = database ? database : entity->database();
  if (!db) db = acdbHostApplicationServices()->workingDatabase();
  if (!db) return E_FAIL;
  if (noXref && reference->kvsShowsExternalReference()) return E_FAIL;
  return ExplodeReference(*reference, parts);
}

KvExplodedParts::~KvExplodedParts() {
  DeleteFrom(m_parts, 0);
}

AcDbEntity* KvExplodedParts::Take(int i) {
  AcDbEntity* part = At(i);
  m_parts[i] = nullptr;
  return part;
}

namespace {

// One part of a geometry list still to be looked at: owned, with the blocks of the references it came
// out of, outermost first, and the number of explodes that made it.
struct PendingPart {
  std::unique_ptr<AcDbObject> object;
  std::vector<AcDbObjectId> blocks;
  std::size_t depth = 0;
};

// The explode of one geometry list: the switches, the work list, and whether a part was kept whole
// against a loop already (logged once).
class GeometryListWalk {
 public:
  GeometryListWalk(AcDbDatabase* db, bool moduleOnly, bool noHatch, bool noXref, bool noPolyline)
      : m_db(db), m_moduleOnly(moduleOnly), m_noHatch(noHatch), m_noXref(noXref), m_noPolyline(noPolyline) {}

  // Explodes the entity one level; its parts join the end of the work list.
  HRESULT Explode(AcDbEntity* entity, const std::vector<AcDbObjectId>& blocks, std::size_t depth) {
    KvExplodedParts exploded;
    const HRESULT hr =
        KvExplodeEntity(entity, exploded.Array(), m_db, m_moduleOnly, m_noHatch, m_noXref, m_noPolyline);
    if (FAILED(hr)) return hr;
    std::vector<AcDbObjectId> inner = blocks;
    if (const auto* reference = AcDbBlockReference::cast(entity))
      inner.push_back(reference->blockTableRecord());
    for (int i = 0; i < exploded.Length(); ++i) {
      m_work.push_back(PendingPart{nullptr, inner, depth + 1});
      m_work.back().object.reset(static_cast<AcDbObject*>(exploded.Array()[i]));
      exploded.Array()[i] = nullptr;
    }
    return hr;
  }

  // The list grows while it is walked: a part that explodes further is replaced by its parts at the end.
  void Walk(AcDbVoidPtrArray& parts) {
    KvExplodedParts done;
    for (std::size_t i = 0; i < m_work.size(); ++i) {
      PendingPart item = std::move(m_work[i]);
      AcDbEntity* part = AcDbEntity::cast(item.object.get());
      ERRCONTINUE(part ? S_OK : E_FAIL);
      if (!AcDbWipeout::cast(part) && MayExplode(*part, item) &&
          SUCCEEDED(Explode(part, item.blocks, item.depth)))
        continue;
      done.Array().append(part);
      item.object.release();
    }
    for (int i = 0; i < done.Length(); ++i) parts.append(done.Take(i));
  }

 private:
  // False for a reference to a block it came out of, and for any part past the depth limit.
  bool MayExplode(const AcDbEntity& part, const PendingPart& item) {
    const auto* reference = AcDbBlockReference::cast(&part);
    const bool loop = reference && std::find(item.blocks.begin(), item.blocks.end(),
                                             reference->blockTableRecord()) != item.blocks.end();
    if (!loop && item.depth < kMaxExplodeDepth) return true;
    if (!m_loopLogged) {
      m_loopLogged = true;
      TraceToDebugMonitorW(
          loop ? u"KvGetEntityGeometryList: a block holds a reference to itself; that reference "
                 u"stays whole"
               : u"KvGetEntityGeometryList: parts nested too deep; they stay whole",
          KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
    }
    return false;
  }

  AcDbDatabase* m_db;
  bool m_moduleOnly, m_noHatch, m_noXref, m_noPolyline;
  std::vector<PendingPart> m_work;
  bool m_loopLogged = false;
};

}  // namespace

HRESULT KvGetEntityGeometryList(AcDbEntity* pEnt, AcDbVoidPtrArray& parts, AcDbDatabase* database,
                                bool moduleOnly, bool noHatch, bool noXref, bool noPolyline) {
  RETERRIF(!pEnt, E_FAIL);
  GeometryListWalk walk(database ? database : pEnt->database(), moduleOnly, noHatch, noXref, noPolyline);
  const HRESULT hr = walk.Explode(pEnt, {}, 0);
  if (FAILED(hr)) {
    if (AcDbEntity* copy = AcDbEntity::cast(pEnt->clone())) parts.append(copy);
    return hr;
  }
  walk.Walk(parts);
  return S_OK;
}
