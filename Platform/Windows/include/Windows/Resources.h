// Resources as C++ data: string tables and dialog templates registered per module, read by id and
// language.
//
// Implementation notes: a module registers its tables (typically at attach); the entries are not
// copied, so they must outlive their registration. Lookups try the resource language (1033 unless
// set, 1049 for Russian), then 1033. Registrations survive the test reset (a module keeps its tables
// while loaded); the resource language goes back to 1033.
#pragma once

#include <Windows/Types.h>

#include <cstddef>

// An integer resource id where a resource name is expected.
inline LPCWSTR MAKEINTRESOURCEW(WORD id) { return reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(id)); }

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

// One control of a dialog template. Places are in dialog units (Windows/Dialogs.h converts them). The
// style is the control's whole style: the dialog manager adds WS_CHILD only, so a visible control says
// WS_VISIBLE.
struct DialogItemResource {
  const WCHAR* className;  // "Button", "Edit", "Static", "ComboBox", "SysTabControl32"
  const WCHAR* text;       // null: none
  int id;                  // -1 for a control nobody addresses
  DWORD style;
  short x, y, cx, cy;
  DWORD exStyle = 0;
};

// A dialog template: its caption, style, place and size in dialog units, font and controls in tab
// (and z-) order.
struct DialogResource {
  UINT id;
  LANGID language;
  const WCHAR* caption;
  DWORD style;
  short x, y, cx, cy;
  const DialogItemResource* items;
  std::size_t itemCount;
  const WCHAR* fontName = u"MS Shell Dlg";
  WORD fontSize = 8;
  DWORD exStyle = 0;
};

namespace kvs::standin {
// Registers a module's dialog templates, replacing those registered before for that module. A null
// module or table is ignored.
KVS_WINDOWS_API void RegisterDialogTemplates(HINSTANCE module, const DialogResource* entries, std::size_t count);
// Forgets the module's templates; false when it had none.
KVS_WINDOWS_API bool UnregisterDialogTemplates(HINSTANCE module);
// The template of a module in the resource language (then 1033); a null module searches every
// module in registration order. Null when none has it.
KVS_WINDOWS_API const DialogResource* FindDialogTemplate(HINSTANCE module, UINT id);
}  // namespace kvs::standin

// Copies the string (at most size - 1 units and a terminator) and answers the units copied; 0 when the
// module has no such string (the buffer gets an empty text when it has room) or the buffer is null. A
// size of 0 stores a read-only pointer to the text in *buffer and answers its length.
KVS_WINDOWS_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);
