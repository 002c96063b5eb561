// Applying a drawing scale to selected objects of every kind.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>
#include <Windows/Types.h>

// Gives each listed object the scale in the way its kind keeps one: under the drafting-standard rules
// its sizes and linetype scale, otherwise its platform property "DimScale". Objects without a platform
// entity or whose host entity does not open for write are passed over; the object manager then
// carries out the pending notices once. S_OK.
HRESULT ApplyScaleToSelection(double scale, const KvsArray<kvsWorkID>& selection);
