// The "fix266" row and its entry point.
#include "Dimensions/Fix266Rows.h"

#include "Dimensions/OldDimAssocContainers.h"

constinit WiringRow<void(void*)> Fix266Command(&Fix266CommandBody);

void KvFix266Command(void* argument) { Fix266Command(argument); }
