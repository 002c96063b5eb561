// The in-process class registry behind CoCreateInstance: a layer registers a creator per class id.
//
// Implementation notes: registrations last until revoked; the Windows reset revokes only the ones a
// test made (Windows/Testing/ComTesting.h), so a layer registers its classes once, or again from its
// own reset. Registering a class id again replaces its creator.
#pragma once

#include <Windows/Com.h>

#include <functional>

namespace kvs::standin {

// Makes a new object and answers it with one reference for the caller in *object (null on failure).
// CoCreateInstance asks it for the interface and gives that reference back.
using ComClassCreator = std::function<HRESULT(IUnknown** object)>;

KVS_WINDOWS_API void RegisterComClass(REFCLSID classId, ComClassCreator creator);
// False when the class id is not registered.
KVS_WINDOWS_API bool RevokeComClass(REFCLSID classId);
KVS_WINDOWS_API bool IsComClassRegistered(REFCLSID classId);

}  // namespace kvs::standin
