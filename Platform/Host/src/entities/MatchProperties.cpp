// The match-properties protocol class: a host class plug-ins attach their extensions under.
#include <Host/AcDbMatchProperties.h>

#include "rx/HostClass.h"

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbMatchProperties, AcRxObject)
