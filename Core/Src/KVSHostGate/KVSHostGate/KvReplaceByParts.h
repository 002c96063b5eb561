// Replacing entities of a drawing by their exploded parts: one entity, or every module entity.
#pragma once

#include <Host/AcDb.h>
#include <Windows/Types.h>

// Explodes the entity (recursive: down to parts that explode no further; else one level) with hatches,
// references to external blocks and polylines kept whole, and module entities only when moduleOnly is
// set. The parts go into the entity's block just above it in the block's draw order (the draw-order
// table is made when missing) and the entity is erased: S_OK. E_FAIL, the entity unchanged and no part
// left, when it does not open for write, does not explode, its block does not open for write or refuses
// a part, or the entity refuses to be erased (logged).
HRESULT KvReplaceByParts(const AcDbObjectId& id, bool recursive, bool moduleOnly);

// Replaces every module entity of the database (null: the working one) by its parts, all the way down,
// with the platform told of the objects before (object manager slot 38 with their work ids) and after
// (an empty list), and the progress shown; then erases the dimension associativity containers held in
// the extension dictionaries of the drawing's entities. Unless quiet, the count of entities and
// containers is printed on the command line. E_FAIL without a database; else S_OK.
HRESULT KvExplodeAllModuleEntities(AcDbDatabase* database, bool quiet);
