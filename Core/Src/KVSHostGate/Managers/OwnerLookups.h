// Owner and document lookups used when platform objects are filed or resolved: the block table record
// that owns a host object, the platform id of a host object's owner space or document, the owner
// resolution of a platform object's change flags, and the filer type the platform sees.
#pragma once

#include <KVSTypes.h>

#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>

// Walks the owner chain of an open object up to the first block table record and gives its id. The
// erased flag (optional) tells whether the object or an owner on the way is erased (true without an
// object). False without an object, for an object that is itself a block table record, when an owner
// id is null, when the chain comes back to an object already walked, or when an owner fails to open;
// an open that succeeds without giving an object ends the walk with true, the last owner id and the
// erased flag set. Owners are opened for read (erased ones when allowErased) and closed again.
bool getTableRecordFromObject(AcDbObjectId& recordId, AcDbObject* object, bool allowErased = false,
                              bool* erased = nullptr);

// The platform id of a host object's owner: for an entity, the work id linked to its owner block record
// (made when missing); for another object, the work id of its drawing's document when the owner is the
// named-objects dictionary, else that of the space document of the owning block record. Without an
// object the id is opened for read (and closed again). The erased flag (optional) receives whether the
// owner (for other objects: the object or an owner on the way) is erased. False, with a cleared id,
// when nothing is found or an open fails.
bool KvGetOwnerWorkId(kvsWorkID& workId, AcDbObject* object, const AcDbObjectId& id, bool allowErased = false,
                      bool* erased = nullptr);

// Resolves a platform object's owner work id from its host object (or id). A null id clears the owner
// id; a failed lookup changes nothing. With reportErased, an erased owner sets bit 0x4 of the flags and
// clears bits 0x1000 and 0x10000. A new non-null owner id is made known to the documents manager.
void KvResolveObjectDocument(kvsWorkID& ownerWorkId, LONG& flags, AcDbObject* object, const AcDbObjectId& id,
                             bool reportErased);

// The filer type the platform's stream is given: a wblock clone is a deep clone while the object
// manager is in mode 64.
AcDb::FilerType KvEffectiveFilerType(AcDb::FilerType type);
