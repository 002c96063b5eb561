// Kernel services: the module table, module file names, processes and threads, profile files,
// environment, paths and debugger output.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr DWORD MAX_PATH = 260;

// An ordinal passed where an export name is expected (as MAKEINTRESOURCEA does).
inline LPCSTR MAKEINTRESOURCEA(WORD ordinal) { return reinterpret_cast<LPCSTR>(static_cast<UINT_PTR>(ordinal)); }
inline bool IS_INTRESOURCE(const void* p) { return (reinterpret_cast<UINT_PTR>(p) >> 16) == 0; }

// ---- Modules -------------------------------------------------------------------------------
// Names are Windows module names; the table key is the base name without extension, compared
// ignoring case ("KT.DLL", "kt.dll" and "KT" are one module). A module handle is the load address of
// the shared object.
KVS_WINDOWS_API HMODULE GetModuleHandleW(LPCWSTR moduleName);  // null name: the main program
KVS_WINDOWS_API HMODULE GetModuleHandleA(LPCSTR moduleName);
// Loads exactly the mapped file (see MapModuleFile) or, for an absolute path, that file; never a
// search path or the current directory. Counts references. Fault point "win.module.load" (keyed by
// module base name).
KVS_WINDOWS_API HMODULE LoadLibraryW(LPCWSTR fileName);
KVS_WINDOWS_API BOOL FreeLibrary(HMODULE module);
// By plain extern "C" name or by ordinal (MAKEINTRESOURCEA). Fault point "win.module.export"
// (keyed by "<module>!<name or #ordinal>").
KVS_WINDOWS_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Full path of the module's file; a null module gives the main program. Returns the length copied
// (truncated to size - 1 units and terminated), 0 on failure.
KVS_WINDOWS_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

struct MEMORY_BASIC_INFORMATION {
  void* BaseAddress;
  void* AllocationBase;  // the load address (module handle) of the object holding the address
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};
// Fills AllocationBase with the module that holds the address; returns 0 when none does.
KVS_WINDOWS_API SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);

// ---- Processes and threads ------------------------------------------------------------------
KVS_WINDOWS_API DWORD GetCurrentProcessId();
KVS_WINDOWS_API DWORD GetCurrentThreadId();
KVS_WINDOWS_API HANDLE GetCurrentProcess();
// In tests both throw kvs::testing::ProcessExit{code}; in programs the process exits with code & 0xFF.
[[noreturn]] KVS_WINDOWS_API void ExitProcess(UINT exitCode);
KVS_WINDOWS_API BOOL TerminateProcess(HANDLE process, UINT exitCode);

// ---- Debugger output -------------------------------------------------------------------------
// Journaled to "win.debug" in tests; dropped in programs.
KVS_WINDOWS_API void OutputDebugStringW(LPCWSTR text);
KVS_WINDOWS_API void OutputDebugStringA(LPCSTR text);

// ---- Profile files ---------------------------------------------------------------------------
// Section and key names ignore case; the first matching section and key win. Lines are trimmed;
// ';' starts a comment line; a value wrapped in double quotes loses them.
// Integer: the leading signed decimal of the value, otherwise the default; a missing file, section or
// key gives the default.
KVS_WINDOWS_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// Copies the value (or the default, null meaning empty) truncated to size - 1 units; returns the
// number of units copied.
KVS_WINDOWS_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                               LPWSTR returned, DWORD size, LPCWSTR fileName);
// Replaces the first matching key or appends it (creating the section and the file as needed).
KVS_WINDOWS_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);

// ---- Environment -----------------------------------------------------------------------------
// Reads the settable overlay first, then the process environment. Returns the length without the
// terminator when it fits, the size needed (with terminator) when not, 0 when unset.
KVS_WINDOWS_API DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
KVS_WINDOWS_API BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);  // into the overlay

namespace kvs::standin {

// One export of an in-process module.
struct ModuleExport {
  const char* name;  // may be null for an ordinal-only export
  WORD ordinal;      // 0 when the export has no ordinal
  void* address;
};

// Registers an in-process layer (KT, KvTyp, KvxCtl) under its Windows name: anchor is any address
// inside the layer's shared object, from which its handle and file name are taken. Registering a
// name again replaces its exports.
KVS_WINDOWS_API HMODULE RegisterModule(std::u16string_view windowsName, const void* anchor,
                                       std::vector<ModuleExport> exports);
KVS_WINDOWS_API void UnregisterModule(std::u16string_view windowsName);

// Maps a Windows module name to the absolute path of the shared object LoadLibraryW opens for it.
// In programs, an unmapped name maps to "<program folder>/<base name lower-cased>.so".
KVS_WINDOWS_API void MapModuleFile(std::u16string_view windowsName, const std::filesystem::path& file);

// The table key of a module name: the base name without folder and extension, upper-cased.
KVS_WINDOWS_API std::u16string ModuleKey(std::u16string_view windowsName);

// Windows path to POSIX path: both separators accepted, UTF-8, never lower-cased. "X:\..." is refused
// (nullopt) unless the drive is mapped.
KVS_WINDOWS_API std::optional<std::filesystem::path> ToPosixPath(std::u16string_view windowsPath);
KVS_WINDOWS_API void MapDrive(char16_t drive, const std::filesystem::path& folder);
KVS_WINDOWS_API void UnmapDrives();

// The main program's full path (from /proc/self/exe).
KVS_WINDOWS_API std::filesystem::path ProgramPath();

// Environment overlay (checked before the process environment).
KVS_WINDOWS_API void SetEnvironmentOverlay(std::u16string_view name, std::optional<std::u16string> value);

}  // namespace kvs::standin
