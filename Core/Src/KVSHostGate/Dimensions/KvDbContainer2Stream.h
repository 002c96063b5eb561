// What attach and read share of the dimension associativity container: the move of stored bytes into
// a live association object and the binding of a platform dimension to its host dimension.
#pragma once

#include <IKvObjects.h>
#include <KvsArray.h>

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>

// The ids a stream's watcher hands out while the association object reads: ids with the first replaced
// by leading, or leading alone.
AcDbObjectIdArray KvWatchedAssocIds(const AcDbObjectIdArray& ids, const AcDbObjectId& leading);
// The association object reads itself from the bytes while a stream-ids watcher hands out watched.
// E_OUTOFMEMORY when no stream can be made; otherwise the object's answer.
HRESULT KvReadAssocObject(IKvDbObject* object, const KvsArray<BYTE>& bytes, const AcDbObjectIdArray& watched);
// A platform dimension adapter gets the host dimension's id and the work id of its owner (linked when
// missing; null without a dimension id), and its changed flag cleared. Nothing for other objects.
void KvBindAssocDimension(IKvDbObject* object, const AcDbObjectId& dimensionId, const AcDbObjectId& ownerId);
// The owner of a host object, read when it opens; null otherwise.
AcDbObjectId KvOwnerOfHostObject(const AcDbObjectId& id);
