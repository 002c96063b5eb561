// Kernel services: the module table, module file names, processes and threads, the clock, profile files,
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
// Finds registered and loaded modules only; a module made missing ("win.module.load") is not found.
KVS_WINDOWS_API HMODULE GetModuleHandleW(LPCWSTR moduleName);  // null name: the main program
KVS_WINDOWS_API HMODULE GetModuleHandleA(LPCSTR moduleName);
// A module already in the table gains a reference. Otherwise loads exactly the file mapped for the
// name (see MapModuleFile), else an absolute path as given, else (programs only)
// "<program folder>/<base name lower-cased>.so"; never a search path or the current directory. In
// tests an unmapped bare name fails. Fault point "win.module.load" (keyed by ModuleKey, e.g. "KT").
KVS_WINDOWS_API HMODULE LoadLibraryW(LPCWSTR fileName);
// Drops a reference; a loaded module is unloaded at zero, a registered in-process layer never is.
// FALSE for a handle without references.
KVS_WINDOWS_API BOOL FreeLibrary(HMODULE module);
// By plain extern "C" name or by ordinal (MAKEINTRESOURCEA): registered modules answer from their
// export table, loaded modules by name only (dlsym). Fault point "win.module.export" (keyed by
// "<ModuleKey>!<name>" or "<ModuleKey>!#<ordinal>").
KVS_WINDOWS_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Full POSIX path of the module's file (with '/'); a null module gives the main program. Returns the
// length copied; a name that does not fit is cut to size - 1 units, terminated, and size is returned;
// 0 on failure.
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
// Fills AllocationBase with the module that holds the address (BaseAddress is its page, RegionSize one
// page, the rest 0); returns 0 when no module holds it.
KVS_WINDOWS_API SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);

// ---- Processes and threads ------------------------------------------------------------------
KVS_WINDOWS_API DWORD GetCurrentProcessId();
KVS_WINDOWS_API DWORD GetCurrentThreadId();
KVS_WINDOWS_API HANDLE GetCurrentProcess();
// In tests both throw kvs::testing::ProcessExit{code}; in programs the process exits with code & 0xFF.
[[noreturn]] KVS_WINDOWS_API void ExitProcess(UINT exitCode);
KVS_WINDOWS_API BOOL TerminateProcess(HANDLE process, UINT exitCode);

// ---- Clock -------------------------------------------------------------------------------------
// Under the test main the clock is fake (kvs::testing::clock(), Windows/Testing/Clock.h): it stands
// still unless a test or Sleep moves it, and is back at 2021-06-01 12:00 UTC before each test. In
// programs it is the system's clock.
// Milliseconds, wrapping at 32 bits: in tests the low 32 bits of the fake clock's milliseconds since
// 1970-01-01 00:00 UTC, in programs of the system's monotonic clock.
KVS_WINDOWS_API DWORD GetTickCount();
// In tests advances the fake clock by the time and returns at once; in programs waits.
KVS_WINDOWS_API void Sleep(DWORD milliseconds);

// ---- Debugger output -------------------------------------------------------------------------
// Journaled to "win.debug" in tests; dropped in programs.
KVS_WINDOWS_API void OutputDebugStringW(LPCWSTR text);
KVS_WINDOWS_API void OutputDebugStringA(LPCSTR text);
// A tracer attached to the process (TracerPid of /proc/self/status); always FALSE under the test main.
KVS_WINDOWS_API BOOL IsDebuggerPresent();
// Raises SIGTRAP; only call it when IsDebuggerPresent() answers TRUE.
KVS_WINDOWS_API void DebugBreak();

// ---- Profile files ---------------------------------------------------------------------------
// File names are Windows paths (see ToPosixPath). Section and key names ignore case; the first
// matching section and, in it, the first matching key win. Lines are trimmed; ';' starts a comment
// line; a value wrapped in double (or single) quotes loses them. Files are UTF-8 (with or without
// byte-order mark) or UTF-16LE with its mark.
// Integer: the leading signed decimal of a present value, 0 when it starts with none (an empty value
// too); only a missing file, section or key gives the default.
KVS_WINDOWS_API UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// Copies the value (or the default without trailing spaces, null meaning empty) truncated to
// size - 1 units; returns the number of units copied. A null section lists the section names, a null
// key the section's keys (each ended by a zero, plus a final zero; a cut list answers size - 2).
KVS_WINDOWS_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue,
                                               LPWSTR returned, DWORD size, LPCWSTR fileName);
// Replaces the first matching key or appends it (creating the section and the file as needed). A null
// value removes the key, a null key the section.
KVS_WINDOWS_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value,
                                                LPCWSTR fileName);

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
// In programs, an unmapped name maps to "<program folder>/<base name lower-cased>.so". Maps made by a
// test last for that test; those made outside tests (by the test main) stay.
KVS_WINDOWS_API void MapModuleFile(std::u16string_view windowsName, const std::filesystem::path& file);

// The table key of a module name: the base name without folder and extension, upper-cased.
KVS_WINDOWS_API std::u16string ModuleKey(std::u16string_view windowsName);

// Windows path to POSIX path: both separators accepted, UTF-8, never lower-cased. "X:\..." is refused
// (nullopt) unless the drive is mapped; UNC and device paths ("\\server\...") and "" are refused.
KVS_WINDOWS_API std::optional<std::filesystem::path> ToPosixPath(std::u16string_view windowsPath);
// Drive letters ignore case; the maps are cleared before each test.
KVS_WINDOWS_API void MapDrive(char16_t drive, const std::filesystem::path& folder);
KVS_WINDOWS_API void UnmapDrives();

// The main program's full path (from /proc/self/exe).
KVS_WINDOWS_API std::filesystem::path ProgramPath();

// Environment overlay (checked before the process environment; names ignore case). A nullopt value
// hides the process environment's variable, as SetEnvironmentVariableW(name, null) does. Cleared
// before each test.
KVS_WINDOWS_API void SetEnvironmentOverlay(std::u16string_view name, std::optional<std::u16string> value);

}  // namespace kvs::standin
