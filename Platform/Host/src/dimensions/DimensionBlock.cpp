// The dimension's measurement and its block "*D<n>": built from the layout on a modified close (and by
// recomputeDimBlock); explode, extents and drawing go through the block's entities moved by the block
// position, or through the layout's entities while the dimension has no block yet.
#include <Host/AcDbDimensions.h>

#include "db/ObjectAccess.h"
#include "db/ObjectTable.h"
#include "dimensions/DimensionBlocks.h"
#include "dimensions/DimensionLayout.h"
#include "entities/EntitySupport.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcGi.h>
#include <Windows/Strings.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

using namespace kvs::standin::host;

namespace {

// Entities that are not resident, deleted with the holder.
struct Loose {
  std::vector<AcDbEntity*> entities;
  ~Loose() {
    for (AcDbEntity* entity : entities) delete entity;
  }
};

// The number n of a live record named "*D<n>" (either case, n written without leading zeros), else 0.
std::size_t DimensionBlockNumber(const AcDbObjectId& id) {
  if (id.isErased()) return 0;
  const AcDbStub* stub = ObjectAccess::Stub(id);
  if (!stub || !stub->database || stub->permanentlyErased) return 0;
  const auto* record = AcDbSymbolTableRecord::cast(stub->object);
  const ACHAR* name = nullptr;
  if (!record || record->getName(name) != Acad::eOk || !name) return 0;
  if (name[0] != u'*' || (name[1] != u'D' && name[1] != u'd') || name[2] < u'1' || name[2] > u'9') return 0;
  std::size_t n = 0;
  for (const ACHAR* c = name + 2; *c; ++c) {
    if (*c < u'0' || *c > u'9' || n > 100000000) return 0;
    n = n * 10 + static_cast<std::size_t>(*c - u'0');
  }
  return n;
}

// A new anonymous block record named "*D<n>" (n the first number free) in the table, left open for write.
// The numbers in use are taken in one pass over the table, so a drawing with many dimensions does not
// pay a name search per candidate number.
Acad::ErrorStatus NewDimensionBlock(AcDbDatabase& database, AcDbBlockTableRecord*& record) {
  record = nullptr;
  AcDbBlockTable* table = nullptr;
  if (Acad::ErrorStatus status = database.getBlockTable(table, AcDb::kForWrite); status != Acad::eOk) return status;
  const std::vector<AcDbObjectId>& ids = table->kvsRecordIds();
  std::vector<bool> used(ids.size() + 2, false);
  for (const AcDbObjectId& id : ids)
    if (const std::size_t n = DimensionBlockNumber(id); n < used.size()) used[n] = true;
  std::size_t free = 1;
  while (used[free]) ++free;
  const std::u16string name = u"*D" + std::u16string(kvs::standin::FromUtf8(std::to_string(free)));
  auto* made = new AcDbBlockTableRecord;
  Acad::ErrorStatus status = made ? made->setName(name.c_str()) : Acad::eOutOfMemory;
  if (status == Acad::eOk) status = table->add(made);
  table->close();
  if (status != Acad::eOk) {
    delete made;
    return status;
  }
  record = made;
  return Acad::eOk;
}

// Copies of the block's entities moved by the offset (the caller owns them).
Acad::ErrorStatus CopyBlockEntities(const AcDbObjectId& blockId, const AcGeVector3d& offset, Loose& out) {
  AcDbBlockTableRecord* record = nullptr;
  if (Acad::ErrorStatus status = OpenTyped(record, blockId, AcDb::kForRead, false); status != Acad::eOk) return status;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  Acad::ErrorStatus status = record->newIterator(iterator);
  for (; status == Acad::eOk && !iterator->done(); iterator->step()) {
    AcDbEntity* entity = nullptr;
    if ((status = iterator->getEntity(entity, AcDb::kForRead)) != Acad::eOk) break;
    AcDbEntity* copy = FilerCopy(*entity, status);
    entity->close();
    if (!copy) break;
    out.entities.push_back(copy);
    if (!offset.isZeroLength()) status = copy->transformBy(AcGeMatrix3d::translation(offset));
  }
  delete iterator;
  record->close();
  return status;
}

// A live block record.
bool LiveBlock(const AcDbObjectId& id) {
  const AcDbObject* record = Resident(id);
  return record && !record->isErased() && AcDbBlockTableRecord::cast(record);
}

}  // namespace

void kvs::standin::host::dims::BuildMissingDimensionBlocks(AcDbDatabase& database) {
  AcDbBlockTable* table = nullptr;
  if (database.getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
  const std::vector<AcDbObjectId> records = table->kvsRecordIds();
  table->close();
  for (const AcDbObjectId& recordId : records) {
    const auto* record = AcDbBlockTableRecord::cast(Resident(recordId));
    if (!record) continue;
    for (const AcDbObjectId& id : std::vector<AcDbObjectId>(record->kvsEntityIds())) {
      const auto* dimension = AcDbDimension::cast(Resident(id));
      if (!dimension || dimension->isErased() || LiveBlock(dimension->dimBlockId())) continue;
      // The host's repair: a dimension on a locked layer gets its block too.
      AcDbObject* opened = nullptr;
      if (ObjectAccess::Open(opened, id, AcDb::kForWrite, false, ObjectAccess::Layers::kAny) != Acad::eOk) continue;
      AcDbDimension::cast(opened)->recomputeDimBlock();
      opened->close();
    }
  }
}

Acad::ErrorStatus AcDbDimension::measurement(double& value) const {
  return dims::Measure(*this, value) ? Acad::eOk : Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbDimension::recomputeDimBlock(bool) {
  assertWriteEnabled();
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  const dims::Layout layout = dims::MakeLayout(*this);
  if (m_common.defaultTextPosition && layout.text) m_common.textPosition = layout.text->position;
  Loose made;
  made.entities = dims::MakeEntities(*this, layout, AcGePoint3d::kOrigin - m_common.blockPosition);

  AcDbBlockTableRecord* record = nullptr;
  if (!LiveBlock(m_common.block) || OpenTyped(record, m_common.block, AcDb::kForWrite, false) != Acad::eOk) {
    if (Acad::ErrorStatus status = NewDimensionBlock(*db, record); status != Acad::eOk) return status;
    m_common.block = record->objectId();
  }
  // The old entities go, whatever their layer; the new ones take their place.
  AcDbBlockTableRecordIterator* iterator = nullptr;
  Acad::ErrorStatus status = record->newIterator(iterator);
  for (; status == Acad::eOk && !iterator->done(); iterator->step()) {
    AcDbObjectId oldId;
    AcDbObject* old = nullptr;
    if (iterator->getEntityId(oldId) != Acad::eOk ||
        ObjectAccess::Open(old, oldId, AcDb::kForWrite, false, ObjectAccess::Layers::kAny) != Acad::eOk)
      continue;
    old->erase();
    old->close();
  }
  delete iterator;
  while (status == Acad::eOk && !made.entities.empty()) {
    AcDbEntity* entity = made.entities.front();
    if ((status = record->appendAcDbEntity(entity)) != Acad::eOk) break;
    made.entities.erase(made.entities.begin());
    entity->close();
  }
  record->close();
  return status;
}

Acad::ErrorStatus AcDbDimension::subClose() {
  if (Acad::ErrorStatus status = AcDbEntity::subClose(); status != Acad::eOk) return status;
  if (!database() || isErased()) return Acad::eOk;
  return recomputeDimBlock();
}

Acad::ErrorStatus AcDbDimension::kvsHostTransformBy(const AcGeMatrix3d& xform) {
  // Angles in the plane (a rotated dimension's rotation) follow their direction through the matrix.
  AcGeVector3d xAxis, yAxis;
  PlaneAxes(m_common.normal, xAxis, yAxis);
  const AcGeVector3d movedNormal = (xform * m_common.normal);
  if (!UsableDirection(movedNormal)) return Acad::eCannotScaleNonUniformly;
  Common moved = m_common;
  moved.normal = movedNormal.normal();
  AcGeVector3d newX, newY;
  PlaneAxes(moved.normal, newX, newY);
  const auto turned = [&](double angle) {
    const AcGeVector3d d = xform * (xAxis * std::cos(angle) + yAxis * std::sin(angle));
    return std::atan2(d.dotProduct(newY), d.dotProduct(newX));
  };
  if (AcDbRotatedDimension::cast(this)) moved.values[0] = turned(moved.values[0]);
  for (AcGePoint3d& point : moved.points) point = xform * point;
  moved.textPosition = xform * moved.textPosition;
  const AcGePoint3d onPlane = xform * (AcGePoint3d::kOrigin + m_common.normal * m_common.elevation);
  moved.elevation = (onPlane - AcGePoint3d::kOrigin).dotProduct(moved.normal);
  const double scale = (xform * xAxis).length();
  if (AcDbRadialDimension::cast(this) || AcDbDiametricDimension::cast(this)) moved.values[0] *= scale;
  assertWriteEnabled();
  m_common = moved;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::kvsHostGeomExtents(AcDbExtents& extents) const {
  AcDbVoidPtrArray entities;
  if (Acad::ErrorStatus status = kvsHostExplode(entities); status != Acad::eOk) return status;
  Loose held;
  for (int i = 0; i < entities.length(); ++i) held.entities.push_back(static_cast<AcDbEntity*>(entities[i]));
  AcDbExtents box;
  bool any = false;
  for (AcDbEntity* entity : held.entities) {
    AcDbExtents part;
    if (entity->getGeomExtents(part) != Acad::eOk) continue;
    box.addExt(part);
    any = true;
  }
  if (!any) return Acad::eInvalidExtents;
  extents = box;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::kvsHostExplode(AcDbVoidPtrArray& entitySet) const {
  Loose made;
  if (LiveBlock(m_common.block)) {
    if (Acad::ErrorStatus status = CopyBlockEntities(m_common.block, m_common.blockPosition - AcGePoint3d::kOrigin, made);
        status != Acad::eOk)
      return status;
  } else {
    made.entities = dims::MakeEntities(*this, dims::MakeLayout(*this), AcGeVector3d::kIdentity);
  }
  for (AcDbEntity* entity : made.entities) entitySet.append(entity);
  made.entities.clear();
  return Acad::eOk;
}

// As a block reference draws its block: each entity of the block under the block position's move.
Adesk::Boolean AcDbDimension::kvsHostWorldDraw(AcGiWorldDraw* draw) {
  AcGiGeometry& geometry = draw->geometry();
  const auto* block = LiveBlock(m_common.block) ? AcDbBlockTableRecord::cast(Resident(m_common.block)) : nullptr;
  if (!block) {
    Loose held;
    held.entities = dims::MakeEntities(*this, dims::MakeLayout(*this), AcGeVector3d::kIdentity);
    for (AcDbEntity* entity : held.entities) geometry.draw(entity);
    return Adesk::kTrue;
  }
  if (!geometry.pushModelTransform(AcGeMatrix3d::translation(m_common.blockPosition - AcGePoint3d::kOrigin)))
    return Adesk::kTrue;
  for (const AcDbObjectId& id : std::vector<AcDbObjectId>(block->kvsEntityIds())) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    struct Closer {
      AcDbEntity* entity;
      ~Closer() { entity->close(); }
    } closer{entity};
    geometry.draw(entity);
  }
  geometry.popModelTransform();
  return Adesk::kTrue;
}
