// The current space of the working drawing: its name and appending entities to it.
#pragma once

#include <Host/AcDb.h>

#include <string>

// Whether the working drawing's paper space is current: TILEMODE 0 and CVPORT 1.
bool KvPaperSpaceIsCurrent();

// The block record name of the working drawing's current space: "*Model_Space" unless TILEMODE is 0
// and CVPORT is 1, then the current layout's block record name.
std::u16string KvGetCurrentSpaceName();

// Appends the entity to the named block record of the working database (the block table opened for
// read, the record for write) with the gate's own-append flag raised, so the gate's reactors leave the
// entity alone; the flag is put back after. The entity is closed when appended, else it stays open and
// the caller's. Answers the host status.
Acad::ErrorStatus KvAppendToSpace(AcDbEntity* entity, AcDbObjectId& id, const ACHAR* spaceName);

// KvAppendToSpace with the current space's name, under the working document's lock.
Acad::ErrorStatus AppendToCurrentSpaceLocked(AcDbEntity* entity, AcDbObjectId& id);
