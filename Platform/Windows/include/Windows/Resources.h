// Resources as C++ data: string tables registered per module, read by id and language.
//
// Implementation notes: a module registers its table (typically at attach); the entries are not
// copied, so the table must outlive its registration. Lookups try the resource language (1033 unless
// set, 1049 for Russian), then 1033. Registrations survive the test reset (a module keeps its table
// while loaded); the resource language goes back to 1033.
#pragma once

#include <Windows/Types.h>

#include <cstddef>

inline constexpr LANGID LANG_ENGLISH_US = 1033;
inline constexpr LANGID LANG_RUSSIAN_RU = 1049;

// One string of a module's table.
struct StringResource {
  UINT id;
  LANGID language;
  const WCHAR* text;
};

namespace kvs::standin {
// Registers a module's string table, replacing one registered before for that module. A null module
// or table is ignored.
KVS_WINDOWS_API void RegisterStringTable(HINSTANCE module, const StringResource* entries, std::size_t count);
// Forgets the module's table; false when it had none.
KVS_WINDOWS_API bool UnregisterStringTable(HINSTANCE module);
// The text of a string resource of a module in the resource language (then 1033); null when the module
// has no such string.
KVS_WINDOWS_API const WCHAR* FindStringResource(HINSTANCE module, UINT id);
KVS_WINDOWS_API LANGID GetResourceLanguage();
KVS_WINDOWS_API void SetResourceLanguage(LANGID language);
}  // namespace kvs::standin

// Copies the string (at most size - 1 units and a terminator) and answers the units copied; 0 when the
// module has no such string (the buffer gets an empty text when it has room) or the buffer is null. A
// size of 0 stores a read-only pointer to the text in *buffer and answers its length.
KVS_WINDOWS_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
