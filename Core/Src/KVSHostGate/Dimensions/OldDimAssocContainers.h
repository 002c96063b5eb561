// What becomes of the dimension associativity containers of older drawings: the legacy containers read
// while a drawing opened are removed once it is open, and "fix266" removes every container of a
// damaged drawing.
#pragma once

class AcDbDatabase;

// For each container of the drawing waiting in gDimAssocContainerIds (last to first), with undo
// recording off: erases it and removes its "KV_XOBJECT1" entry (a container the host could not make,
// as a zombie or a kept record, is only erased and unlinked); before that, each geometry reference of
// the dimension's platform dimension is recomputed from its object and replaced when its value or kind
// changed (the dimension then marked changed); a container with an association object notifies it,
// then has it refresh itself from its dimension. Each entry leaves the list.
void ConvertOldDimAssocContainers(AcDbDatabase* database);

// The command "fix266": after a Yes to its question, erases every dimension associativity container
// of the working drawing's non-dependent blocks under object manager mode 8 and prints their count.
void Fix266CommandBody(void* argument);
