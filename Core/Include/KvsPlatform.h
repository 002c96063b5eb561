// The system's base on the Windows types: the one throw type, platform ids, the path-separator helper
// and the layout checks every other core header relies on.
#pragma once

#include <Windows/Com.h>
#include <Windows/Types.h>

#include <cstdint>

// Every THROW form throws this type and every catch site catches it (a 32-bit signed code; `long`
// would be 64-bit here and never meet a 32-bit catch).
using KvsThrowCode = std::int32_t;

// "No code": what catch handlers pass when they report a caught exception.
inline constexpr HRESULT KVS_NO_CODE = MakeHResult(0xCCCCCCCCu);

// Platform class and interface ids have the form {NNNNNNNN-GGGG-AAAA-AAAA-050B00000000}: a number
// within a group.
inline constexpr GUID KvsPlatformGuid(std::uint32_t number, std::uint16_t group) {
  return GUID{number, group, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0x00, 0x00, 0x00, 0x00}};
}
inline constexpr IID IID_IKvObject = KvsPlatformGuid(0x00000001, 0x0001);

// Paths from the platform use '\', paths of this machine '/': every test for a separator takes both.
template <class Char>
constexpr bool KvsIsPathSeparator(Char ch) {
  return ch == Char('\\') || ch == Char('/');
}
// The last separator of a zero-terminated path, or null when it has none.
template <class Char>
const Char* KvsFindLastPathSeparator(const Char* path) {
  const Char* last = nullptr;
  for (const Char* p = path; p && *p; ++p)
    if (KvsIsPathSeparator(*p)) last = p;
  return last;
}
template <class Char>
Char* KvsFindLastPathSeparator(Char* path) {
  return const_cast<Char*>(KvsFindLastPathSeparator(static_cast<const Char*>(path)));
}

static_assert(sizeof(WCHAR) == 2 && sizeof(HRESULT) == 4 && sizeof(KvsThrowCode) == 4);
static_assert(sizeof(GUID) == 16 && sizeof(void*) == 8, "the fixed record layouts assume 64-bit pointers");
