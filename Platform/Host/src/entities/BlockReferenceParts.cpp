// The block reference's attributes, its block transform, snap and grip points, its drawing, and its
// explode into copies of the block's entities.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcGi.h>

#include "entities/EntitySupport.h"

#include <algorithm>
#include <vector>

using namespace kvs::standin::host;

namespace {

// Deletes the pieces an explode made so far.
void DeletePieces(std::vector<AcDbEntity*>& pieces) {
  for (AcDbEntity* piece : pieces) delete piece;
  pieces.clear();
}

// A copy of a closed block entity that is not resident: its data through a copy filer and its
// visibility, without owner or extension dictionary.
Acad::ErrorStatus CopyOf(const AcDbObjectId& id, AcDbEntity*& copy) {
  copy = nullptr;
  AcDbObject* original = nullptr;
  if (Acad::ErrorStatus status = ObjectAccess::Open(original, id, AcDb::kForRead, false); status != Acad::eOk)
    return status;
  Acad::ErrorStatus status = Acad::eOk;
  const AcDbEntity* entity = AcDbEntity::cast(original);
  copy = entity ? FilerCopy(*entity, status) : nullptr;
  if (!entity) status = Acad::eNotThatKindOfClass;
  // Visibility is not filed: the copy takes it over, so that an invisible block entity stays invisible.
  if (copy) copy->setVisibility(entity->visibility());
  ObjectAccess::Close(*original);
  return status;
}

// Opens the entity for read and draws it as a nested drawable; closed however the drawing ends. An
// entity that does not open (erased ones among them) is not drawn.
void DrawNested(AcGiGeometry& geometry, const AcDbObjectId& id, bool skipAttributeDefinitions) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return;
  struct Closer {
    AcDbEntity* entity;
    ~Closer() { entity->close(); }
  } closer{entity};
  if (skipAttributeDefinitions && AcDbAttributeDefinition::cast(entity)) return;
  geometry.draw(entity);
}

// The blocks whose drawing is under way, innermost last: a reference met inside the drawing of its own
// block would otherwise recurse without end. Drawing runs on one thread.
std::vector<AcDbObjectId>& BlocksBeingDrawn() {
  static std::vector<AcDbObjectId> blocks;
  return blocks;
}

}  // namespace

Adesk::Boolean AcDbBlockReference::subWorldDraw(AcGiWorldDraw* draw) {
  AcGiGeometry& geometry = draw->geometry();
  std::vector<AcDbObjectId>& drawing = BlocksBeingDrawn();
  const auto* block = AcDbBlockTableRecord::cast(Resident(m_data.block));
  if (block && std::find(drawing.begin(), drawing.end(), m_data.block) == drawing.end() &&
      geometry.pushModelTransform(blockTransform())) {
    drawing.push_back(m_data.block);
    struct Leave {
      std::vector<AcDbObjectId>& drawing;
      ~Leave() { drawing.pop_back(); }
    } leave{drawing};
    // A copy: a nested drawing may change the block. A drawing that throws leaves the transform to the
    // pass that catches it.
    const std::vector<AcDbObjectId> ids = block->kvsEntityIds();
    for (const AcDbObjectId& id : ids) DrawNested(geometry, id, true);
    geometry.popModelTransform();
  }
  for (const AcDbObjectId& id : std::vector<AcDbObjectId>(m_data.attributes)) DrawNested(geometry, id, false);
  return Adesk::kTrue;
}

AcGeMatrix3d AcDbBlockReference::blockTransform() const {
  AcGeMatrix3d scaling;
  scaling(0, 0) = m_data.scale.sx;
  scaling(1, 1) = m_data.scale.sy;
  scaling(2, 2) = m_data.scale.sz;
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_data.normal, xAxis, yAxis);
  const AcGeMatrix3d plane = AcGeMatrix3d().setCoordSystem(m_data.position, xAxis, yAxis, m_data.normal);
  // The block's base point is what lands on the position.
  const auto* block = AcDbBlockTableRecord::cast(Resident(m_data.block));
  const AcGeVector3d base = block ? block->origin().asVector() : AcGeVector3d();
  return plane * AcGeMatrix3d::rotation(m_data.rotation, AcGeVector3d::kZAxis) * scaling *
         AcGeMatrix3d::translation(-base);
}

Acad::ErrorStatus AcDbBlockReference::getCompoundObjectTransform(AcGeMatrix3d& xform) const {
  assertReadEnabled();
  xform = blockTransform();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbAttribute* attribute) {
  AcDbObjectId id;
  return appendAttribute(id, attribute);
}

Acad::ErrorStatus AcDbBlockReference::appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute) {
  id.setNull();
  if (!attribute || ObjectAccess::Stub(*attribute)) return Acad::eInvalidInput;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  attribute->setOwnerId(objectId());
  if (Acad::ErrorStatus status = db->addAcDbObject(id, attribute); status != Acad::eOk) {
    attribute->setOwnerId(AcDbObjectId::kNull);
    return status;
  }
  assertWriteEnabled();
  m_data.attributes.push_back(id);
  return Acad::eOk;
}

AcDbObjectIterator* AcDbBlockReference::attributeIterator() const {
  std::vector<AcDbObjectIterator::Entry> entries;
  for (const AcDbObjectId& id : m_data.attributes) entries.push_back({id, nullptr});
  return new AcDbObjectIterator(std::move(entries));
}

Acad::ErrorStatus AcDbBlockReference::subErase(bool erasing) {
  for (const AcDbObjectId& id : m_data.attributes) {
    AcDbObject* attribute = nullptr;
    if (acdbOpenObject(attribute, id, AcDb::kForWrite, true) != Acad::eOk) continue;
    if (attribute->isErased() != erasing) attribute->erase(erasing);
    attribute->close();
  }
  return AcDbEntity::subErase(erasing);
}

Acad::ErrorStatus AcDbBlockReference::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr, const AcGePoint3d&,
                                                     const AcGePoint3d&, const AcGeMatrix3d&,
                                                     AcGePoint3dArray& snapPoints, AcGeIntArray&) const {
  if (mode == AcDb::kOsModeIns) snapPoints.append(m_data.position);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray&,
                                                    AcDbIntArray&) const {
  gripPoints.append(m_data.position);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::explode(AcDbVoidPtrArray& entitySet) const {
  const auto* block = AcDbBlockTableRecord::cast(Resident(m_data.block));
  if (!block) return Acad::eInvalidInput;
  const AcGeMatrix3d xform = blockTransform();
  std::vector<AcDbEntity*> pieces;
  for (const AcDbObjectId& id : block->kvsEntityIds()) {
    const AcDbStub* stub = ObjectAccess::Stub(id);
    if (!stub || stub->erased || stub->permanentlyErased) continue;
    AcDbEntity* copy = nullptr;
    Acad::ErrorStatus status = CopyOf(id, copy);
    if (status == Acad::eOk) {
      pieces.push_back(copy);
      status = copy->transformBy(xform);
    }
    if (status != Acad::eOk) {
      DeletePieces(pieces);
      return status;
    }
  }
  for (AcDbEntity* piece : pieces) entitySet.append(piece);
  return Acad::eOk;
}
