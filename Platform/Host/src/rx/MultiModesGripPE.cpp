// The multi-mode grip protocol class: a host class plug-ins attach their grip extensions under.
#include <Host/AcDbMultiModesGripPE.h>

#include "rx/HostClass.h"

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbMultiModesGripPE, AcRxObject)
