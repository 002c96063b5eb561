// Functions of the hover used across the module: the floating viewport under a point, the platform
// geometry of the host's simple entities and the layout's floating viewports.
#pragma once

#include "Managers/OpenedObject.h"

#include <Host/AcDb.h>
#include <Host/AcGe.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGeArrays.h>
#include <KvGeL/KvGe.h>

class AcDbEntity;
class KvsEntityGeometry;
class IKvDbObject;
class kvsComplexWorkID;

// The floating viewport whose sheet rectangle (centre ± width / 2, ± height / 2, borders included)
// holds the point's X and Y, scanning the list from its last element; without a list the layout's
// viewports are collected first. A null id when none holds it.
AcDbObjectId KvFindViewportAtPoint(const AcGePoint3d& point, const AcDbObjectIdArray* viewports);

// For points, lines, circles, arcs, ellipses, lightweight polylines, splines, rays and construction
// lines: the entity's platform geometry with its colour, linetype and lineweight, transformed by the
// matrix, and true. False with an empty geometry for any other entity or when the style cannot be read.
bool KvGetSimpleEntityGeometry(KvsEntityGeometry& geometry, AcDbEntity* entity, const AcGeMatrix3d& matrix);

// The element of the platform object's geometry nearest to the point (in the entity's coordinates), with
// its unset style words resolved: linetype code 0 takes the entity's; an unset colour or lineweight takes
// the style manager's for the element's own code in the object's style when that code is not 0, else the
// entity's. Empty without an object or geometry.
KvsEntityGeometry KvNearestObjectElement(AcDbEntity* entity, IKvDbObject* object, const KvGePoint3d& point);

// Whether the complex id reaches its target through a block reference that shows an external reference
// (any element of its chain before the target).
bool KvComplexIdEntersExternalReference(const kvsComplexWorkID& complexId);

// The viewport entities of "*Paper_Space" other than viewport number 1, when paper space itself is
// active in the working database (under a document lock); ids is emptied first.
void KvCollectLayoutViewports(AcDbObjectIdArray& ids);

// A host entity opened for read for one scope and closed at its end; null when it cannot be opened.
class KvReadEntity : public OpenedObject<AcDbEntity> {
 public:
  explicit KvReadEntity(const AcDbObjectId& id) : OpenedObject(id, AcDb::kForRead) {}
};
