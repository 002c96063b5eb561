// The host application's own resources.
#pragma once

#include <Host/AcBase.h>
#include <Windows/Types.h>

// The instance handle of the host's resources: the host program's own module.
KVS_HOST_API HINSTANCE acedGetAcadResourceInstance();
