// The redraw and test commands: "regen" and "RegenObj" (the drawing's host dimensions and the platform's
// objects regenerated), "SetGost" (the drawing's standard styles refreshed) and "testSolid" (a check of
// the host's solid modelling).
#pragma once

#include "KVSHostGate/WiringRow.h"

// Every host dimension in the block records of the working drawing that are not dependent on an external
// reference is opened for write, marked modified and closed; then the object manager regenerates its
// objects.
void KvRegenCommand(void* argument);
// The working drawing's standard linetypes, text style and dimension styles put in, refilled and made
// current (the refresh takes the document lock itself).
void KvSetGostCommand(void* argument);

// "testSolid": a circle (centre (100, 100, 0), radius 50, normal Z) made into regions; the first one
// extruded by 100 without taper into a 3D solid appended to the current space of the working drawing;
// the regions and the circle deleted, and the solid when it was not appended. The row's default is that
// handler; tests may put another in its place.
extern WiringRow<void(void* argument)> TestSolidCommand;
void KvTestSolidCommand(void* argument);
