// Stand-in registrations of the module's classes whose components are not built yet (the grip
// extension): a host class of the name under its parent, without a constructor, so that protocol
// extensions, the hierarchy rebuild and the deletions at unload meet real class objects.
#pragma once

#include <Host/AcRx.h>

// The parent of one of the module's custom host classes; null for a name the table does not hold.
const ACHAR* CustomClassParent(const ACHAR* className);
// Registers the class under its table parent (under AcRxObject when the host does not know the parent);
// nothing when the host knows the name already or the table does not hold it.
void RegisterFakeHostClass(const ACHAR* className);
// Deletes the host class of that name; nothing when the host does not know it.
void DeleteFakeHostClass(const ACHAR* className);
