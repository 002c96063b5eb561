// The native gate's vectors of the current space (slot 62): lines, circles, arcs, hatch boundaries,
// triangle solids and texts of the working drawing's current space as vectors of the outside module
// ZEVove, handed to the platform's two receivers.
//
// Implementation notes: block references, leaders and polylines are replaced by their simple parts;
// every vector carries the source entity's handle. A vector that cannot be made ends the entity's
// step. A left-aligned text's unrotated width is measured on a copy outside the drawing, so the
// drawing's text is never opened for write to turn it.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcGeCurves.h>
#include <KvMVGlobal.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/KvExplode.h"
#include "KVSHostGate/KvGateFunctions.h"
#include "Managers/IdLinkMap.h"

namespace {

KvGePoint2d Point2d(const AcGePoint3d& point) {
  return KvGePoint2d(point.x, point.y);
}
KvGePoint2d Point2d(const AcGePoint2d& point) {
  return KvGePoint2d(point.x, point.y);
}

// A new vector of the module with the handle and flags set; null when none can be made.
CVector* NewVector(std::int32_t kind, std::int64_t handle, std::uint32_t flags) {
  CVector* vector = nullptr;
  if (KvMvCreateVector(&vector) < 0 || !vector) {
    if (vector) vector->Release();
    return nullptr;
  }
  vector->kind = kind;
  vector->handle = handle;
  vector->flags = flags;
  return vector;
}

// Hands the vector to the receiver (when there is one) and drops the gate's reference.
void HandOver(CVector* vector, IUnknown* receiver) {
  if (receiver) static_cast<IKvMVReceiver*>(receiver)->AddVector(vector);
  vector->Release();
}

bool HandLine(const KvGePoint2d& start, const KvGePoint2d& end, std::int64_t handle, std::uint32_t flags,
              IUnknown* receiver) {
  CVector* vector = NewVector(KVS_MV_LINE, handle, flags);
  if (!vector) return false;
  vector->start = start;
  vector->end = end;
  HandOver(vector, receiver);
  return true;
}

bool HandCircle(const KvGePoint2d& center, double radius, std::int64_t handle, std::uint32_t flags,
                IUnknown* receiver) {
  CVector* vector = NewVector(KVS_MV_CIRCLE, handle, flags);
  if (!vector) return false;
  vector->center = center;
  vector->radius = radius;
  HandOver(vector, receiver);
  return true;
}

// The width of the text's geometric extents with the rotation 0, measured on a copy outside the
// drawing turned to 0 (the drawing's text stays unopened for write); 0 when no copy or no extents.
double UnrotatedWidth(const AcDbText* text) {
  const std::unique_ptr<AcDbText> copy(AcDbText::cast(text->clone()));
  AcDbExtents extents;
  if (!copy || copy->setRotation(0.0) != Acad::eOk || copy->getGeomExtents(extents) != Acad::eOk) return 0.0;
  return extents.maxPoint().x - extents.minPoint().x;
}

bool HandText(const AcDbText* text, std::int64_t handle, IUnknown* receiver) {
  const ACHAR* string = text->textStringConst();
  if (!string || !*string) return true;
  CVector* vector = NewVector(KVS_MV_LINE, handle, KVS_MV_TEXT);
  if (!vector) return false;
  if (text->isDefaultAlignment()) {
    vector->start = Point2d(text->position());
    const double width = UnrotatedWidth(text);
    vector->end = KvGePoint2d(vector->start.x + width * std::cos(text->rotation()),
                              vector->start.y + width * std::sin(text->rotation()));
  } else {
    vector->start = Point2d(text->alignmentPoint());
    vector->end = Point2d(text->position());
  }
  KvMvSetVectorText(vector, string);
  HandOver(vector, receiver);
  return true;
}

bool HandHatch(const AcDbHatch* hatch, std::int64_t handle, IUnknown* receiver) {
  for (int loop = 0; loop < hatch->numLoops(); ++loop) {
    Adesk::Int32 loopType = 0;
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    if (hatch->getLoopAt(loop, loopType, edges, types) != Acad::eOk) continue;
    for (int i = 0; i < edges.length() && i < types.length(); ++i) {
      if (types[i] == AcDbHatch::kLine) {
        const auto* line = static_cast<const AcGeLineSeg2d*>(edges[i]);
        if (!HandLine(Point2d(line->startPoint()), Point2d(line->endPoint()), handle, KVS_MV_EDGE, receiver))
          return false;
      } else if (types[i] == AcDbHatch::kCirArc) {
        const auto* arc = static_cast<const AcGeCircArc2d*>(edges[i]);
        if (!HandCircle(Point2d(arc->center()), arc->radius(), handle, KVS_MV_EDGE, receiver)) return false;
      }
    }
  }
  return true;
}

// A triangle (third corner equal to the fourth) gives its three edges; four distinct corners nothing.
bool HandSolid(const AcDbSolid* solid, std::int64_t handle, IUnknown* receiver) {
  AcGePoint3d corners[4];
  for (Adesk::UInt16 i = 0; i < 4; ++i)
    if (solid->getPointAt(i, corners[i]) != Acad::eOk) return true;
  if (corners[2] != corners[3]) return true;
  corners[3] = corners[0];
  for (int i = 0; i < 3; ++i)
    if (!HandLine(Point2d(corners[i]), Point2d(corners[i + 1]), handle, KVS_MV_EDGE, receiver)) return false;
  return true;
}

bool HandArc(const AcDbArc* arc, std::int64_t handle, IUnknown* receiver) {
  CVector* vector = NewVector(KVS_MV_ARC, handle, 0);
  if (!vector) return false;
  const AcGePoint3d center = arc->center();
  const double radius = arc->radius();
  const AcGePoint2d c(center.x, center.y);
  const AcGePoint2d start(center.x + radius * std::cos(arc->startAngle()),
                          center.y + radius * std::sin(arc->startAngle()));
  const AcGePoint2d end(center.x + radius * std::cos(arc->endAngle()),
                        center.y + radius * std::sin(arc->endAngle()));
  const double included = KvNormalizeAngleDeg(KvAngleDeg(c, end) - KvAngleDeg(c, start));
  vector->start = Point2d(start);
  vector->end = Point2d(end);
  vector->center = Point2d(c);
  vector->radius = radius;
  vector->bulge = std::tan(KvDegToRad(included) / 4.0);
  HandOver(vector, receiver);
  return true;
}

// One simple entity; false when a vector could not be made.
bool HandSimple(const AcDbEntity* entity, std::int64_t handle, IUnknown* shapes, IUnknown* texts) {
  if (entity->isA() == AcDbText::desc()) return HandText(static_cast<const AcDbText*>(entity), handle, texts);
  if (const auto* hatch = AcDbHatch::cast(entity)) return HandHatch(hatch, handle, shapes);
  if (entity->isA() == AcDbSolid::desc())
    return HandSolid(static_cast<const AcDbSolid*>(entity), handle, shapes);
  if (const auto* line = AcDbLine::cast(entity))
    return HandLine(Point2d(line->startPoint()), Point2d(line->endPoint()), handle, 0, shapes);
  if (const auto* circle = AcDbCircle::cast(entity))
    return HandCircle(Point2d(circle->center()), circle->radius(), handle, 0, shapes);
  if (const auto* arc = AcDbArc::cast(entity)) return HandArc(arc, handle, shapes);
  return true;
}

bool IsCompound(const AcDbEntity* entity) {
  const AcRxClass* kind = entity->isA();
  return kind == AcDbBlockReference::desc() || kind == AcDbLeader::desc() || kind == AcDbPolyline::desc() ||
         kind == AcDb2dPolyline::desc();
}

// The per-entity step: the entity, or its simple parts, handed over as vectors.
bool HandEntity(AcDbEntity* entity, IUnknown* shapes, IUnknown* texts) {
  KvExplodedParts parts;
  const bool compound = IsCompound(entity);
  if (compound) KvGetEntityGeometryList(entity, parts.Array(), entity->database(), false, true, true, true);
  const std::int64_t handle = KvMvGetHandleByID(gIdsManager.getKvsIdByAcadId(entity->objectId(), true));
  if (!compound) return HandSimple(entity, handle, shapes, texts);
  for (int i = 0; i < parts.Length(); ++i)
    if (parts.At(i) && !HandSimple(parts.At(i), handle, shapes, texts)) return false;
  return true;
}

// The ids of the current space's entities: paper space under TILEMODE 0 and CVPORT 1.
std::vector<AcDbObjectId> CurrentSpaceEntities(AcDbDatabase* database) {
  std::vector<AcDbObjectId> ids;
  int tilemode = 1, cvport = 2;
  const bool paper = KvGetDrawingShort(database, u"TILEMODE", tilemode) && tilemode == 0 &&
                     KvGetDrawingShort(database, u"CVPORT", cvport) && cvport == 1;
  AcDbBlockTable* table = nullptr;
  if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk || !table) return ids;
  AcDbBlockTableRecord* record = nullptr;
  const Acad::ErrorStatus es =
      table->getAt(paper ? ACDB_PAPER_SPACE : ACDB_MODEL_SPACE, record, AcDb::kForRead);
  table->close();
  if (es != Acad::eOk || !record) return ids;
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (record->newIterator(raw) == Acad::eOk && raw) {
    const std::unique_ptr<AcDbBlockTableRecordIterator> iterator(raw);
    for (; !iterator->done(); iterator->step()) {
      AcDbObjectId id;
      if (iterator->getEntityId(id) == Acad::eOk) ids.push_back(id);
    }
  }
  record->close();
  return ids;
}

}  // namespace

HRESULT CKvNativeGate::ScanCurrentSpace(IUnknown* shapeReceiver, IUnknown* textReceiver) {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return S_OK;
  for (const AcDbObjectId& id : CurrentSpaceEntities(database)) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity) continue;
    HandEntity(entity, shapeReceiver, textReceiver);
    entity->close();
  }
  return S_OK;
}
