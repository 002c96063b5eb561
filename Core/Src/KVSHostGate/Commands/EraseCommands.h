// The erase and message commands: "EraseObj" (the erase list worked off) and "Perp", "Free", "Paral"
// and "Along" (a message outside an insertion).
#pragma once

// The erase list's ids, last to first, through the object manager's erase operation; the list is
// emptied first, so ids added while it runs wait for the next run.
void KvEraseObjCommand(void* argument);
// "This command available in insert phase only" on the command line.
void KvInsertPhaseCommand(void* argument);
