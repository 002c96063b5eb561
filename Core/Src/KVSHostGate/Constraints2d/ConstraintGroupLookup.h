// The constraint group of an owner for a plane: found among the actions of the owner's associative
// network, or added to it; and the planar sketch a group belongs to.
#pragma once

#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDb.h>
#include <Host/AcDbAssocConstraints.h>
#include <IKvDocuments.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypSketch.h>
#include <KvsPtr.h>

using IKvPlanarSketchPtr = MComQIPtr<IKvPlanarSketch, &IID_IKvPlanarSketch>;

// Erases a new group when it goes out of scope unlisted (it is still open for write then).
struct EraseUnlisted {
  OpenedObjPtr<AcDbAssoc2dConstraintGroup>& group;
  bool listed = false;
  ~EraseUnlisted() {
    if (!listed && group) group->erase();
  }
};

// The first constraint group of the owner's network that lies in the plane (same plane, any origin on
// it, under the platform's current tolerance) and belongs to no planar sketch; with
// createIfDoesNotExist a new group on the plane is added to the network (made when missing) when none
// is. The plane is the given one, else the document's user coordinate system (the document given, else
// the current one). The network id goes to pNetworkId when asked for. The null id when there is none,
// or on a failure (logged).
AcDbObjectId _s_util_findOrCreateConstraintGroup(const AcDbObjectId& ownerId, bool createIfDoesNotExist,
                                                 IKvDocument* pDocument, AcDbObjectId* pNetworkId,
                                                 const KvGePlane* pPlane);

// The planar sketch of a host object: the platform object behind the first of its persistent reactors
// that is linked to a platform object the object manager holds, asked for IKvPlanarSketch (empty when
// that object is none). Empty for no object and when no reactor has such an object.
IKvPlanarSketchPtr _s_util_getGroupScopeObject(const AcDbObject* pObject);
