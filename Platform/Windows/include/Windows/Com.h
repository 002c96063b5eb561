// COM base: initialisation, IUnknown and IDispatch, the interface-id objects of the Windows layer,
// object creation by class id, GUID generation and GUID text.
#pragma once

#include <Windows/SafeArray.h>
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

// {00020400-0000-0000-C000-000000000046}
inline constexpr IID IID_IDispatch = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct ITypeInfo;
struct EXCEPINFO;

struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

// Late-bound automation; the system only passes these objects on, it never calls by name.
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, LPWSTR* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID riid, LCID locale, WORD flags, DISPPARAMS* parameters,
                         VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

 protected:
  ~IDispatch() = default;
};

// ---- Object creation ----------------------------------------------------------------------------
// Class contexts; the class registry serves in-process classes only.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER |
                                   CLSCTX_REMOTE_SERVER;

inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110u);

// Makes an object of a class registered in the in-process class registry (Windows/ComClasses.h) and
// answers its interface with one reference for the caller. Failures leave *object null:
// E_POINTER for a null out pointer, REGDB_E_CLASSNOTREG for a class not registered (or a context
// without CLSCTX_INPROC_SERVER), CLASS_E_NOAGGREGATION for an outer object, E_NOINTERFACE when the
// object lacks the interface, or what the class's creator answered.
KVS_WINDOWS_API HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId,
                                         LPVOID* object);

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
