// Entities' common properties (colour, layer, linetype and its scale, lineweight, plot style name,
// material, transparency), their filing, and the extents box.
#include <Host/AcDb.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include "entities/BasicExtents.h"
#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"

#include <algorithm>
#include <cmath>
#include <limits>

using kvs::standin::host::ObjectAccess;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::Unreadable;

namespace {

bool ValidLineWeight(int weight) {
  static constexpr int kWeights[] = {0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,  53,
                                     60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211, -1, -2, -3};
  return std::find(std::begin(kWeights), std::end(kWeights), weight) != std::end(kWeights);
}

bool ValidScale(double scale) { return std::isfinite(scale) && scale > 0.0; }

// The live object behind an id, without opening it; null for a null, stale or purged id.
AcDbObject* Resident(const AcDbObjectId& id) {
  return ObjectAccess::CheckExists(id, true) == Acad::eOk ? ObjectAccess::Stub(id)->object : nullptr;
}

ACHAR* RecordName(const AcDbObjectId& id, const ACHAR* unset) {
  const auto* record = AcDbSymbolTableRecord::cast(Resident(id));
  const ACHAR* name = unset;
  if (record) record->getName(name);
  return acutNewString(name);
}

// Finds a record by name in the table of the entity's database (the working database while it is not
// resident).
Acad::ErrorStatus FindRecord(const AcDbEntity& entity, AcDbObjectId (AcDbDatabase::*table)(),
                             const ACHAR* name, AcDbObjectId& id) {
  if (!name || !*name) return Acad::eInvalidInput;
  AcDbDatabase* db = entity.database() ? entity.database() : acdbHostApplicationServices()->workingDatabase();
  if (!db) return Acad::eNoDatabase;
  const auto* records = AcDbSymbolTable::cast(Resident((db->*table)()));
  if (!records) return Acad::eNoDatabase;
  return records->getAt(name, id);
}

// A record of the class in the entity's database (any database while it is not resident).
bool IsRecordOf(const AcDbEntity& entity, const AcDbObjectId& id, AcRxClass* recordClass) {
  const AcDbObject* object = Resident(id);
  if (!object || !object->isKindOf(recordClass)) return false;
  return !entity.database() || object->database() == entity.database();
}

}  // namespace

// ---- Extents ----

AcDbExtents::AcDbExtents()
    : m_min(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            std::numeric_limits<double>::max()),
      m_max(-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max()) {}

Acad::ErrorStatus AcDbExtents::set(const AcGePoint3d& min, const AcGePoint3d& max) {
  for (int i = 0; i < 3; ++i)
    if (min[i] > max[i]) return Acad::eInvalidExtents;
  m_min = min;
  m_max = max;
  return Acad::eOk;
}

void AcDbExtents::addPoint(const AcGePoint3d& point) {
  for (int i = 0; i < 3; ++i) {
    m_min[i] = std::min(m_min[i], point[i]);
    m_max[i] = std::max(m_max[i], point[i]);
  }
}

void AcDbExtents::addExt(const AcDbExtents& other) {
  for (int i = 0; i < 3; ++i)
    if (other.m_min[i] > other.m_max[i]) return;
  addPoint(other.m_min);
  addPoint(other.m_max);
}

void AcDbExtents::expandBy(const AcGeVector3d& vector) {
  for (int i = 0; i < 3; ++i) {
    m_min[i] -= vector[i];
    m_max[i] += vector[i];
  }
}

// ---- Common properties ----

AcCmColor AcDbEntity::color() const { return m_properties.color; }

Acad::ErrorStatus AcDbEntity::setColor(const AcCmColor& color, bool) {
  assertWriteEnabled();
  m_properties.color = color;
  return Acad::eOk;
}

Adesk::UInt16 AcDbEntity::colorIndex() const { return static_cast<Adesk::UInt16>(m_properties.color.colorIndex()); }

Acad::ErrorStatus AcDbEntity::setColorIndex(Adesk::UInt16 index, bool) {
  AcCmColor color;
  if (index > 256 || color.setColorIndex(static_cast<Adesk::Int16>(index)) != Acad::eOk) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.color = color;
  return Acad::eOk;
}

AcCmEntityColor AcDbEntity::entityColor() const { return m_properties.color.entityColor(); }

AcDbObjectId AcDbEntity::linetypeId() const { return m_properties.linetype; }

ACHAR* AcDbEntity::linetype() const { return RecordName(m_properties.linetype, u"ByLayer"); }

Acad::ErrorStatus AcDbEntity::setLinetype(const ACHAR* name, bool doSubents) {
  AcDbObjectId id;
  if (Acad::ErrorStatus status = FindRecord(*this, &AcDbDatabase::linetypeTableId, name, id); status != Acad::eOk)
    return status;
  return setLinetype(id, doSubents);
}

Acad::ErrorStatus AcDbEntity::setLinetype(AcDbObjectId id, bool) {
  if (!IsRecordOf(*this, id, AcDbLinetypeTableRecord::desc())) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.linetype = id;
  return Acad::eOk;
}

double AcDbEntity::linetypeScale() const { return m_properties.linetypeScale; }

Acad::ErrorStatus AcDbEntity::setLinetypeScale(double scale, bool) {
  if (!ValidScale(scale)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.linetypeScale = scale;
  return Acad::eOk;
}

AcDb::LineWeight AcDbEntity::lineWeight() const { return m_properties.lineWeight; }

Acad::ErrorStatus AcDbEntity::setLineWeight(AcDb::LineWeight weight, bool) {
  if (!ValidLineWeight(weight)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.lineWeight = weight;
  return Acad::eOk;
}

AcDbObjectId AcDbEntity::layerId() const { return m_properties.layer; }

ACHAR* AcDbEntity::layer() const { return RecordName(m_properties.layer, u"0"); }

Acad::ErrorStatus AcDbEntity::setLayer(const ACHAR* name, bool doSubents, bool allowHiddenLayer) {
  AcDbObjectId id;
  if (Acad::ErrorStatus status = FindRecord(*this, &AcDbDatabase::layerTableId, name, id); status != Acad::eOk)
    return status;
  return setLayer(id, doSubents, allowHiddenLayer);
}

Acad::ErrorStatus AcDbEntity::setLayer(AcDbObjectId id, bool, bool) {
  if (!IsRecordOf(*this, id, AcDbLayerTableRecord::desc())) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.layer = id;
  return Acad::eOk;
}

AcDb::Visibility AcDbEntity::visibility() const { return m_properties.visibility; }

Acad::ErrorStatus AcDbEntity::setVisibility(AcDb::Visibility visibility, bool) {
  if (visibility != AcDb::kVisible && visibility != AcDb::kInvisible) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.visibility = visibility;
  return Acad::eOk;
}

ACHAR* AcDbEntity::plotStyleName() const { return acutNewString(m_properties.plotStyleName.c_str()); }

Acad::ErrorStatus AcDbEntity::setPlotStyleName(const ACHAR* name, bool) {
  if (!name || !*name) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.plotStyleName = name;
  return Acad::eOk;
}

AcDbObjectId AcDbEntity::materialId() const { return m_properties.material; }

Acad::ErrorStatus AcDbEntity::setMaterial(AcDbObjectId id, bool) {
  if (!id.isNull()) {
    const AcDbObject* material = Resident(id);
    if (!material || material->isErased() || (database() && material->database() != database()))
      return Acad::eInvalidInput;
  }
  assertWriteEnabled();
  m_properties.material = id;
  return Acad::eOk;
}

AcCmTransparency AcDbEntity::transparency() const { return m_properties.transparency; }

Acad::ErrorStatus AcDbEntity::setTransparency(const AcCmTransparency& transparency, bool) {
  if (transparency.isInvalid()) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties.transparency = transparency;
  return Acad::eOk;
}

void AcDbEntity::setDatabaseDefaults(AcDbDatabase* db) {
  if (!db) db = database() ? database() : acdbHostApplicationServices()->workingDatabase();
  assertWriteEnabled();
  Properties defaults;
  if (db) {
    defaults.layer = db->clayer();
    defaults.linetype = db->celtype();
  }
  m_properties = defaults;
}

Acad::ErrorStatus AcDbEntity::setPropertiesFrom(const AcDbEntity* other, bool) {
  if (!other) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_properties = other->m_properties;
  return Acad::eOk;
}

void AcDbEntity::kvsTakeDatabaseDefaults(AcDbDatabase& db) {
  if (m_properties.layer.isNull()) m_properties.layer = db.clayer();
  if (m_properties.linetype.isNull()) m_properties.linetype = db.celtype();
}

Acad::ErrorStatus AcDbEntity::getGeomExtents(AcDbExtents& extents) const { return subGetGeomExtents(extents); }

Acad::ErrorStatus AcDbEntity::subGetGeomExtents(AcDbExtents& extents) const {
  const Acad::ErrorStatus status = kvsHostGeomExtents(extents);
  if (status != Acad::eInvalidExtents) return status;
  return kvs::standin::host::BasicEntityExtents(*this, extents);
}

Acad::ErrorStatus AcDbEntity::getOsnapPoints(AcDb::OsnapMode, Adesk::IntPtr, const AcGePoint3d&, const AcGePoint3d&,
                                             const AcGeMatrix3d&, AcGePoint3dArray&, AcGeIntArray&) const {
  return Acad::eNotApplicable;
}

namespace {
// A matrix a transform accepts: finite and not singular.
bool IsUsableTransform(const AcGeMatrix3d& xform) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      if (!std::isfinite(xform(r, c))) return false;
  return !xform.isSingular();
}
}  // namespace

Acad::ErrorStatus AcDbEntity::transformBy(const AcGeMatrix3d& xform) {
  if (objectId().isValid() && !isWriteEnabled()) return Acad::eNotOpenForWrite;  // a new entity is its maker's
  if (!IsUsableTransform(xform)) return Acad::eInvalidInput;
  return subTransformBy(xform);
}

Acad::ErrorStatus AcDbEntity::getTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const {
  entity = nullptr;
  if (!IsUsableTransform(xform)) return Acad::eInvalidInput;
  const Acad::ErrorStatus status = subGetTransformedCopy(xform, entity);
  if (status != Acad::eOk && entity) {
    delete entity;
    entity = nullptr;
  }
  return status;
}

Acad::ErrorStatus AcDbEntity::subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const {
  entity = nullptr;
  AcRxObject* made = clone();
  auto* copy = AcDbEntity::cast(made);
  if (!copy) {
    delete made;
    return Acad::eNotApplicable;
  }
  if (const Acad::ErrorStatus status = copy->transformBy(xform); status != Acad::eOk) {
    delete copy;
    return status;
  }
  entity = copy;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::moveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  if (objectId().isValid() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  return subMoveGripPointsAt(indices, offset);
}

Acad::ErrorStatus AcDbEntity::subMoveGripPointsAt(const AcDbIntArray&, const AcGeVector3d&) {
  return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                            const AcGeVector3d& curViewDir, int bitflags) const {
  return subGetGripPoints(grips, curViewUnitSize, gripSize, curViewDir, bitflags);
}

Acad::ErrorStatus AcDbEntity::subGetGripPoints(AcDbGripDataPtrArray&, double, int, const AcGeVector3d&, int) const {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus AcDbEntity::subGetGripPoints(AcGePoint3dArray&, AcDbIntArray&, AcDbIntArray&) const {
  return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbEntity::getStretchPoints(AcGePoint3dArray& stretchPoints) const {
  return subGetStretchPoints(stretchPoints);
}

Acad::ErrorStatus AcDbEntity::subGetStretchPoints(AcGePoint3dArray& stretchPoints) const {
  AcDbIntArray osnapModes;
  AcDbIntArray geomIds;
  return getGripPoints(stretchPoints, osnapModes, geomIds);
}

Acad::ErrorStatus AcDbEntity::moveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  if (objectId().isValid() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  return subMoveStretchPointsAt(indices, offset);
}

Acad::ErrorStatus AcDbEntity::subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  return subMoveGripPointsAt(indices, offset);
}

Acad::ErrorStatus AcDbEntity::moveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                               int bitflags) {
  if (objectId().isValid() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  return subMoveGripPointsAt(gripAppData, offset, bitflags);
}

Acad::ErrorStatus AcDbEntity::subMoveGripPointsAt(const AcDbVoidPtrArray&, const AcGeVector3d&, int) {
  return Acad::eNotImplementedYet;
}

void AcDbEntity::gripStatus(AcDb::GripStat status) { subGripStatus(status); }

void AcDbEntity::subGripStatus(AcDb::GripStat) {}

Acad::ErrorStatus AcDbEntity::subTransformBy(const AcGeMatrix3d& xform) { return kvsHostTransformBy(xform); }

// ---- The data hook's defaults: no host data ----

Acad::ErrorStatus AcDbEntity::kvsHostDwgOutFields(AcDbDwgFiler*) const { return Acad::eOk; }
Acad::ErrorStatus AcDbEntity::kvsHostDwgInFields(AcDbDwgFiler*) { return Acad::eOk; }
Acad::ErrorStatus AcDbEntity::kvsHostTransformBy(const AcGeMatrix3d&) { return Acad::eNotApplicable; }
// The lightweight polyline's box is the host's own (its class keeps no data hook): the vertices, and for
// an arc segment in a plane facing +Z the points of the arc that lie furthest along X and Y.
Acad::ErrorStatus AcDbEntity::kvsHostGeomExtents(AcDbExtents& extents) const {
  const AcDbPolyline* polyline = AcDbPolyline::cast(this);
  if (!polyline || polyline->numVerts() == 0) return Acad::eInvalidExtents;
  AcDbExtents box;
  const unsigned count = polyline->numVerts();
  const bool flat = polyline->normal().isParallelTo(AcGeVector3d::kZAxis) && polyline->normal().z > 0;
  for (unsigned i = 0; i < count; ++i) {
    AcGePoint3d vertex;
    polyline->getPointAt(i, vertex);
    box.addPoint(vertex);
    double bulge = 0.0;
    if (!flat || (i + 1 == count && !polyline->isClosed())) continue;
    if (polyline->getBulgeAt(i, bulge) != Acad::eOk || bulge == 0.0 || !std::isfinite(bulge)) continue;
    AcGePoint2d p0, p1;
    polyline->getPointAt(i, p0);
    polyline->getPointAt((i + 1) % count, p1);
    const double sweep = 4.0 * std::atan(bulge);
    const double chord = p0.distanceTo(p1);
    if (chord == 0.0) continue;
    const double radius = chord / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    // The centre lies on the chord's normal, at the signed distance that gives the radius.
    const double offset = radius * std::cos(std::fabs(sweep) / 2.0) * (sweep > 0 ? 1.0 : -1.0);
    const AcGeVector2d along = (p1 - p0) / chord;
    const AcGePoint2d centre = p0 + (p1 - p0) / 2.0 + AcGeVector2d(-along.y, along.x) * offset;
    const double start = std::atan2(p0.y - centre.y, p0.x - centre.x);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
      const double angle = quadrant * std::acos(-1.0) / 2.0;
      double from = sweep > 0 ? start : start + sweep;
      double turn = angle - from;
      turn -= std::floor(turn / (2.0 * std::acos(-1.0))) * 2.0 * std::acos(-1.0);
      if (turn <= std::fabs(sweep))
        box.addPoint(AcGePoint3d(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
                                 vertex.z));
    }
  }
  extents = box;
  return Acad::eOk;
}
Acad::ErrorStatus AcDbEntity::kvsHostExplode(AcDbVoidPtrArray&) const { return Acad::eNotApplicable; }
Adesk::Boolean AcDbEntity::kvsHostWorldDraw(AcGiWorldDraw*) { return Adesk::kTrue; }

std::function<void()> AcDbEntity::kvsSnapshot() {
  return [this, properties = m_properties, hyperlinks = m_hyperlinks, own = kvsEntitySnapshot()]() {
    m_properties = properties;
    m_hyperlinks = hyperlinks;
    if (own) own();
  };
}

// ---- Filing ----

Acad::ErrorStatus AcDbEntity::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbObject::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeUInt32(m_properties.color.color());
  filer->writeHardPointerId(m_properties.layer);
  filer->writeHardPointerId(m_properties.linetype);
  filer->writeDouble(m_properties.linetypeScale);
  filer->writeInt16(static_cast<Adesk::Int16>(m_properties.lineWeight));
  filer->writeString(m_properties.plotStyleName.c_str());
  filer->writeHardPointerId(m_properties.material);
  filer->writeUInt32(m_properties.transparency.serializeOut());
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (Acad::ErrorStatus status = kvsHostDwgOutFields(filer); status != Acad::eOk) return status;
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbEntity::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbObject::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&] {
    Properties read;
    Adesk::UInt32 color = 0;
    Adesk::Int16 weight = 0;
    filer->readUInt32(&color);
    filer->readHardPointerId(&read.layer);
    filer->readHardPointerId(&read.linetype);
    filer->readDouble(&read.linetypeScale);
    filer->readInt16(&weight);
    filer->readString(read.plotStyleName);
    Adesk::UInt32 transparency = 0;
    filer->readHardPointerId(&read.material);
    filer->readUInt32(&transparency);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (read.color.setColor(color) != Acad::eOk || !ValidLineWeight(weight) || !ValidScale(read.linetypeScale) ||
        read.plotStyleName.empty() || read.transparency.serializeIn(transparency) != Acad::eOk)
      return Unreadable(*filer);
    read.lineWeight = static_cast<AcDb::LineWeight>(weight);
    m_properties = std::move(read);
    return kvsHostDwgInFields(filer);
  });
}
