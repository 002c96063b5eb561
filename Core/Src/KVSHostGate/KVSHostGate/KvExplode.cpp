// Exploding host entities into host parts.
#include "KVSHostGate/KvExplode.h"

#include "GateUtils/ResolveByBlockProperties.h"
#include "KVSHostGate/KvModuleEntities.h"

#include <KvsDebug.h>

#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXdata.h>

#include <map>
#include <memory>
#include <string>

namespace {

// Deletes the entities of the array from index first on and shortens it to first.
void DeleteFrom(AcDbVoidPtrArray& entities, int first) {
  for (int i = first; i < entities.length(); ++i) delete static_cast<AcDbObject*>(entities[i]);
  entities.setLogicalLength(first);
}

// A new text with every property of the attribute a drawn attribute shows; null when the heap refuses.
AcDbText* TextOf(const AcDbAttribute& attribute) {
  auto* text = new AcDbText;
  if (!text) return nullptr;
  ACHAR* string = attribute.textString();
  text->setTextString(string ? string : u"");
  acutDelString(string);
  text->mirrorInX(attribute.isMirroredInX());
  text->mirrorInY(attribute.isMirroredInY());
  text->setHeight(attribute.height());
  text->setHorizontalMode(attribute.horizontalMode());
  text->setNormal(attribute.normal());
  text->setOblique(attribute.oblique());
  text->setRotation(attribute.rotation());
  text->setTextStyle(attribute.textStyle());
  text->setThickness(attribute.thickness());
  text->setVerticalMode(attribute.verticalMode());
  text->setWidthFactor(attribute.widthFactor());
  text->setPosition(attribute.position());
  text->setAlignmentPoint(attribute.alignmentPoint());
  text->setColor(attribute.color());
  return text;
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

HRESULT ExplodeReference(const AcDbBlockReference& reference, AcDbVoidPtrArray& parts) {
  AcDbVoidPtrArray exploded(0, 8);
  if (reference.explode(exploded) != Acad::eOk || exploded.isEmpty()) {
    DeleteFrom(exploded, 0);
    return E_FAIL;
  }
  std::map<std::u16string, std::unique_ptr<AcDbText>> texts = AttributeTexts(reference);
  for (int i = 0; i < exploded.length(); ++i) {
    auto* part = static_cast<AcDbEntity*>(exploded[i]);
    if (part->visibility() == AcDb::kInvisible) {
      delete part;
    } else if (const auto* definition = AcDbAttributeDefinition::cast(part)) {
      if (auto found = texts.find(definition->tagConst()); found != texts.end()) {
        parts.append(found->second.release());
        texts.erase(found);
      }
      delete part;
    } else {
      ResolveByBlockProperties(part, &reference);
      parts.append(part);
    }
  }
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
  if (noPolyline && IsPolyline(entity)) return E_FAIL;
  if (noHatch && AcDbHatch::cast(entity)) return E_FAIL;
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

HRESULT KvGetEntityGeometryList(AcDbEntity* pEnt, AcDbVoidPtrArray& parts, AcDbDatabase* database, bool moduleOnly,
                                bool noHatch, bool noXref, bool noPolyline) {
  RETERRIF(!pEnt, E_FAIL);
  AcDbDatabase* db = database ? database : pEnt->database();
  AcDbVoidPtrArray work(0, 8);
  const HRESULT hr = KvExplodeEntity(pEnt, work, db, moduleOnly, noHatch, noXref, noPolyline);
  if (FAILED(hr)) {
    if (AcDbEntity* copy = AcDbEntity::cast(pEnt->clone())) parts.append(copy);
    return hr;
  }
  // The list grows while it is walked: a part that explodes further is replaced by its parts at the end.
  for (int i = 0; i < work.length(); ++i) {
    auto* object = static_cast<AcDbObject*>(work[i]);
    AcDbEntity* part = AcDbEntity::cast(object);
    if (!part) delete object;
    ERRCONTINUE(part ? S_OK : E_FAIL);
    if (!AcDbWipeout::cast(part) &&
        SUCCEEDED(KvExplodeEntity(part, work, db, moduleOnly, noHatch, noXref, noPolyline))) {
      delete part;
      continue;
    }
    parts.append(part);
  }
  return S_OK;
}
