// Windows base types, result codes and GUID as the system's code sees them on this platform.
//
// Implementation notes: the wide character is char16_t (UTF-16, as on Windows); HRESULT, LONG, ULONG,
// DWORD and BOOL are exactly 32 bits, so values and layouts match what stored data and peers expect.
// Nothing here uses `long`, which is 64-bit on Linux.
#pragma once

#include <cstddef>
#include <cstdint>

#define KVS_WINDOWS_API __attribute__((visibility("default")))

using WCHAR = char16_t;
using CHAR = char;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using HRESULT = std::int32_t;
using COLORREF = DWORD;
using LCID = DWORD;
using LANGID = WORD;
using SIZE_T = std::size_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Handles are distinct opaque pointer types, so one kind is never passed for another.
#define KVS_DECLARE_HANDLE(name) \
  struct name##__;               \
  using name = name##__*
KVS_DECLARE_HANDLE(HWND);
KVS_DECLARE_HANDLE(HINSTANCE);
KVS_DECLARE_HANDLE(HMENU);
KVS_DECLARE_HANDLE(HICON);
KVS_DECLARE_HANDLE(HCURSOR);
KVS_DECLARE_HANDLE(HBRUSH);
KVS_DECLARE_HANDLE(HPEN);
KVS_DECLARE_HANDLE(HFONT);
KVS_DECLARE_HANDLE(HKEY);
KVS_DECLARE_HANDLE(HHOOK);
KVS_DECLARE_HANDLE(HDC);
KVS_DECLARE_HANDLE(HENHMETAFILE);
KVS_DECLARE_HANDLE(HBITMAP);
#undef KVS_DECLARE_HANDLE
using HANDLE = void*;
using HGDIOBJ = void*;  // any GDI object (pen, brush, font); the typed handles convert to it
using HMODULE = HINSTANCE;  // a module handle is its load address, as on Windows

// The result of GetProcAddress; cast to the export's real type before calling.
using FARPROC = std::intptr_t (*)();

// Result codes.
inline constexpr HRESULT MakeHResult(std::uint32_t value) { return static_cast<HRESULT>(value); }
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002u);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003u);
inline constexpr HRESULT E_ABORT = MakeHResult(0x80004004u);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005u);
inline constexpr HRESULT E_HANDLE = MakeHResult(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHResult(0x80020005u);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHResult(0x8002000Bu);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// GUID: 16 bytes in memory order (Data1..Data3 little-endian).
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline constexpr bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
inline constexpr bool IsEqualIID(const IID& a, const IID& b) { return a == b; }
inline constexpr bool IsEqualCLSID(const CLSID& a, const CLSID& b) { return a == b; }
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
struct SIZE {
  LONG cx;
  LONG cy;
};

static_assert(sizeof(WCHAR) == 2 && sizeof(HRESULT) == 4 && sizeof(DWORD) == 4 && sizeof(LONG) == 4);
static_assert(sizeof(GUID) == 16);
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
