// The platform's control library: the base bodies of the platform's object interfaces (IKvDbObject's
// constructor and outside slots, IKvDbEntity's 3D id information) and, later, its controls.
#pragma once

#include <IKvObjects.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif
