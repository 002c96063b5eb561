// The edit decision of the double-click monitor's right click (REdit) and double click (DEdit).
#pragma once

#include <KVSTypes.h>
#include <KvsPtr.h>

#include <Host/AcDb.h>

#include <KT/KtObject.h>

// The platform object of the work id, with a reference of the holder's own; empty when there is none.
MObjPtr<IKvObject> PlatformObjectOf(const kvsWorkID& workId);
// True when the object's class is the id or it reports that kind.
bool PlatformObjectIs(IKvObject* object, REFIID id);
// A plain geometry wrapper or a foreign host entity's wrapper: the host edits those itself.
bool IsPlatformWrapper(IKvObject* object);

// Whether the gesture may edit the platform object of the work id, shown by the host object. The rules
// in order, each later one able to override: (1) an object that is neither a plain geometry wrapper nor
// a foreign entity's wrapper, with parameter 1029; (2) an object answering the dimension interface takes
// parameter 1030; (3) a host text or multiline text without fields with parameter 1031 or 1032 allows;
// (4) a block reference keeps the result only when the platform's block service exists, the object
// exists and the service finds both the object's block definition and its entry; otherwise it refuses.
bool AllowsPlatformEdit(const kvsWorkID& workId, const AcDbObjectId& hostId);
