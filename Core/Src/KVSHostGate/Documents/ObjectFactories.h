// The factories of the gate's platform object classes, registered with the object manager at start-up.
#pragma once

// Registers the factory of each platform object class the gate implements.
void RegisterObjectFactories();
