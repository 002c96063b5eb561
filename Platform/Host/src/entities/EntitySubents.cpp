// The entity's edge sub-entities: paths at a graphics marker, markers of a path, and the entity of a
// path, for lines, arcs, circles and lightweight polylines (src/entities/EntityEdges.h).
#include <Host/AcDbSubent.h>

#include "entities/EntityEdges.h"

using namespace kvs::standin::host;

namespace {

// A resident entity must be open; one that is not resident belongs to its maker.
void CheckReadable(const AcDbEntity& entity) {
  if (entity.database()) entity.assertReadEnabled();
}

}  // namespace

Acad::ErrorStatus AcDbEntity::getSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                                       const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
                                                       int& numPaths, AcDbFullSubentPath*& subentPaths,
                                                       int numInserts, AcDbObjectId* entAndInsertStack) const {
  // The outputs are cleared before the read check and the dispatch, so the error returns of the
  // default implementation below, which leave them untouched, still hand back zero and null.
  numPaths = 0;
  subentPaths = nullptr;
  CheckReadable(*this);
  return subGetSubentPathsAtGsMarker(type, gsMark, pickPoint, viewXform, numPaths, subentPaths, numInserts,
                                     entAndInsertStack);
}

Acad::ErrorStatus AcDbEntity::getGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                       AcArray<Adesk::GsMarker>& gsMarkers) const {
  CheckReadable(*this);
  return subGetGsMarkersAtSubentPath(subPath, gsMarkers);
}

AcDbEntity* AcDbEntity::subentPtr(const AcDbFullSubentPath& id) const {
  CheckReadable(*this);
  return subSubentPtr(id);
}

// The tests run from class to subentity type to index, and the first to fail decides the status. A
// face asked of a line gives eWrongSubentityType, but asked of a text it gives eNotApplicable.
Acad::ErrorStatus AcDbEntity::subGetSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                                          const AcGePoint3d&, const AcGeMatrix3d&, int& numPaths,
                                                          AcDbFullSubentPath*& subentPaths, int,
                                                          AcDbObjectId*) const {
  const edges::Numbering numbering = edges::NumberingOf(*this);
  if (numbering.kind == edges::Numbering::kNone) return Acad::eNotApplicable;
  if (type != AcDb::kEdgeSubentType) return Acad::eWrongSubentityType;
  // Any marker picks the one edge of a line, arc or circle.
  const Adesk::IntPtr index = numbering.kind == edges::Numbering::kSingle ? 1 : gsMark;
  // This can fail only for polylines, since the other kinds use index 1. With three segments,
  // markers 1 to 3 pass while 0 and 4 are refused, whereas EdgesOf takes such markers as the whole
  // entity.
  if (!numbering.Names(index)) return Acad::eInvalidInput;
  // The path is allocated as an array even though there is just one, so whoever receives it must
  // release it with delete[].
  subentPaths = new AcDbFullSubentPath[1];
  if (!subentPaths) return Acad::eOutOfMemory;
  subentPaths[0] = AcDbFullSubentPath(objectId(), AcDb::kEdgeSubentType, index);
  numPaths = 1;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbEntity::subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                          AcArray<Adesk::GsMarker>& gsMarkers) const {
  const edges::Numbering numbering = edges::NumberingOf(*this);
  if (numbering.kind == edges::Numbering::kNone) return Acad::eNotApplicable;
  if (subPath.subentId().type() != AcDb::kEdgeSubentType) return Acad::eWrongSubentityType;
  if (!numbering.Names(subPath.subentId().index())) return Acad::eInvalidInput;
  // Index and marker are the same number, and it is appended after whatever the array already
  // holds. A circle picked with marker 7 has a path with index 1, so the marker given back here is
  // 1, not 7.
  gsMarkers.append(subPath.subentId().index());
  return Acad::eOk;
}

AcDbEntity* AcDbEntity::subSubentPtr(const AcDbFullSubentPath& id) const {
  if (id.subentId().type() != AcDb::kEdgeSubentType) return nullptr;
  // Only the subentity id of the path is used. An entity without numbered edges also ends in null,
  // because its Numbering names no index.
  return edges::EntityOfEdge(*this, id.subentId().index());
}
