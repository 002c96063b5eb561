// The framework's resource handle: the module whose resources are searched first.
//
// Implementation notes: one process-wide value. Until a handle is set it is the application's
// instance handle (null without an application object); the MFC test reset forgets the handle set.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Types.h>

KVS_MFC_API HINSTANCE AfxGetResourceHandle();
// Any handle, null included, is kept as given.
KVS_MFC_API void AfxSetResourceHandle(HINSTANCE resource);
