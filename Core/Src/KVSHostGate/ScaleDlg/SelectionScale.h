// The scale of selected objects: each object's own scale by its kind, and the selection's common scale.
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>

class AcDbEntity;
class KvRxObjectExtension;

// The selection's common scale: the scale of the first object that opens, while every later one agrees
// within 0.0001; -1 as soon as one differs or has no scale, and for an empty list. Objects that do not
// open are passed over.
double GetSelectionScale(const KvsArray<kvsWorkID>& selection);

// The linetype-scale factor of the scale rules: the style manager's (the working drawing's LTSCALE),
// 1.0 without a style manager.
double ScaleLinetypeFactor();

// The protocol extension of the entity's class when it keeps the entity's drawing scale; null otherwise.
KvRxObjectExtension* ScaleExtensionOf(AcDbEntity* entity);
