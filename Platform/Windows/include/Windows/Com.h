// COM base: initialisation, IUnknown, the interface-id objects of the Windows layer, GUID generation
// and GUID text.
#pragma once

#include <Windows/Types.h>
#include <Windows/Variant.h>

// Interface ids are inline constexpr objects: one object per id in the whole program, so a template
// parameterised on an id (a smart pointer typed on its interface) is one type everywhere.
inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// ---- GUIDs ---------------------------------------------------------------------------------------
// A new GUID. Programs get a random (version 4) GUID from the system generator; under the test main
// the GUIDs are predictable: {7E570000-0000-4000-8000-NNNNNNNNNNNN}, numbered from a settable seed
// (Windows/Testing/Guids.h). A null out pointer answers E_INVALIDARG.
KVS_WINDOWS_API HRESULT CoCreateGuid(GUID* guid);

// The registry text form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, written with its
// terminator; answers the characters written including the terminator (39), or 0 when the buffer is
// null or holds fewer than 39 characters.
inline constexpr int KVS_GUID_TEXT_LENGTH = 38;
KVS_WINDOWS_API int StringFromGUID2(REFGUID guid, LPWSTR buffer, int bufferLength);

// Reads the registry text form (hex digits of either case, braces required). A null text or
// out pointer, or a text of any other form, answers E_INVALIDARG and leaves the out value zero
// (when there is one).
KVS_WINDOWS_API HRESULT IIDFromString(LPCWSTR text, IID* iid);
KVS_WINDOWS_API HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid);

// ---- Initialisation ------------------------------------------------------------------------------
// Every CoInitialize (S_OK the first time, S_FALSE while already initialised) must be balanced by one
// CoUninitialize. Under the test main an end-of-test check ("win.com", registered on first use) fails
// a test that leaves them unbalanced, and CoUninitialize without a matching CoInitialize is misuse; in
// programs it is ignored. The reserved argument must be null (else E_INVALIDARG, nothing counted).
KVS_WINDOWS_API HRESULT CoInitialize(LPVOID reserved);
KVS_WINDOWS_API void CoUninitialize();
