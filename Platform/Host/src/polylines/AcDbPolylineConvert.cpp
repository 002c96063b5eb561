// The lightweight polyline made from a simple or curve-fit 2D polyline.
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>

#include "db/ObjectAccess.h"

using kvs::standin::host::ObjectAccess;

Acad::ErrorStatus AcDbPolyline::convertFrom(AcDbEntity*& entity, Adesk::Boolean transferId) {
  AcDb2dPolyline* source = AcDb2dPolyline::cast(entity);
  if (!source) return Acad::eInvalidInput;
  if (source->polyType() != AcDb::k2dSimplePoly && source->polyType() != AcDb::k2dFitCurvePoly)
    return Acad::eNotApplicable;
  if (transferId && (ObjectAccess::Stub(*this) || !source->isWriteEnabled() || source->objectId().isNull()))
    return Acad::eInvalidInput;

  // The vertices are read through the iterator without opening them: the source is the caller's, open.
  Data data;
  AcDbObjectIterator* iterator = source->vertexIterator();
  if (!iterator) return Acad::eOutOfMemory;
  for (; !iterator->done(); iterator->step()) {
    const AcDb2dVertex* vertex = AcDb2dVertex::cast(iterator->entity());
    if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
    const AcGePoint3d position = vertex->position();
    data.vertices.push_back(Vertex{AcGePoint2d(position.x, position.y), vertex->bulge(), vertex->startWidth(),
                                   vertex->endWidth(), vertex->vertexIdentifier()});
  }
  delete iterator;
  data.normal = source->normal();
  data.elevation = source->elevation();
  data.thickness = source->thickness();
  data.closed = source->isClosed();
  double width = 0.0;
  if (source->constantWidth(width) == Acad::eOk) data.constantWidth = width;

  if (Acad::ErrorStatus status = setPropertiesFrom(source); status != Acad::eOk) return status;
  assertWriteEnabled();
  m_data = std::move(data);
  if (!transferId) return Acad::eOk;
  // The 2D polyline's identity (id, xdata, extension dictionary) moves to this polyline; its vertices
  // go with the object that is deleted.
  if (Acad::ErrorStatus status = source->handOverTo(this); status != Acad::eObjectToBeDeleted) return status;
  AcDbObjectIterator* vertices = source->vertexIterator();
  for (; vertices && !vertices->done(); vertices->step()) {
    AcDbObject* vertex = nullptr;
    if (acdbOpenObject(vertex, vertices->objectId(), AcDb::kForWrite) != Acad::eOk) continue;
    vertex->erase();
    vertex->close();
  }
  delete vertices;
  delete source;
  entity = this;
  return Acad::eOk;
}
