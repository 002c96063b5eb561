// Test control of external references: attaching a saved drawing to a database as a reference.
#pragma once

#include <Host/AcDb.h>

namespace kvs::testing::host {

// Adds a block record named name to the database's block table as an external reference to the drawing
// at path (an attachment, or an overlay). Resolved: the drawing is read into a side database (its
// xrefBlockId the new record; the record owns it) and the state is kXrfResolved; a read failure
// answers the read's status and adds nothing. Unresolved: the state is kXrfUnresolved and nothing is
// read. Journaled to "host.xrefs" as "attach <name> <path> attachment|overlay resolved|unresolved".
// The id (when asked) is null unless eOk; the table's open and add statuses are answered as they come.
KVS_HOST_API Acad::ErrorStatus attachXref(AcDbDatabase* database, const ACHAR* name, const ACHAR* path, bool overlay,
                                          bool resolved, AcDbObjectId* blockId = nullptr);

}  // namespace kvs::testing::host
