// What the double-click monitor's gestures do: start commands, pick at a point, read the implied
// selection and decide on an in-place text edit.
#pragma once

#include <KVSTypes.h>
#include <KvGeL/KvGe.h>

#include <Host/AcDb.h>

// Starts a platform command by name (the command lookup ignores case) with 1, 0, 0, 0.
void StartPlatformCommand(const WCHAR* name);
// Starts a host editor ("_.hatchedit", "_.pedit") through the same operation with 0, 0, 0, 0.
void StartHostEditor(const WCHAR* name);
// The one entity a pick selection at the world point yields; null for none or several.
AcDbObjectId PickAtPoint(const KvGePoint3d& point);
// The one entity of the implied selection; null for none or several.
AcDbObjectId ImpliedSingleEntity();
// Whether a Ctrl+click at the world point starts the in-place text editor on the object: it must exist
// and be neither a plain geometry wrapper nor a foreign entity's wrapper; without Shift an entity with a
// hyperlink is left to the host; then the object's in-place text interface, or else its geometry list's
// last text item with a valid text index, decides.
bool StartsInPlaceEdit(const kvsWorkID& object, const KvGePoint3d& point, bool shift);
