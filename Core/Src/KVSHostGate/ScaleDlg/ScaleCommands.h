// The hand-over of a scale to the command "SetScale", and the handlers of "GetScale" and "SetScale".
#pragma once

#include <KVSTypes.h>
#include <KvsArray.h>

// Hands the scale and a copy of the selection to "SetScale" and runs it through the native gate.
void RequestSetScale(double scale, const KvsArray<kvsWorkID>& selection);
// RequestSetScale with the event bridge's current selection.
void RequestSetScaleForSelection(double scale);

// "SetScale": a handed-over scale goes to its objects, or without objects becomes the drawing's current
// scale, and is then cleared; with none handed over the user's selection gets the current scale. The
// scale display is refreshed either way.
void SetScaleHandler(void* argument);
// "GetScale": the scale of the one object the user selects becomes the drawing's current scale.
void GetScaleHandler(void* argument);
