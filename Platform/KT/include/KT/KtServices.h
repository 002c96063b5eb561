// KT's services to programs that run the platform outside the host: the module service (ordinal 628),
// resource modules (ordinal 638), the dialog localiser, the command-record query (ordinal 543) and the
// hardware configuration text (ordinal 634).
//
// Implementation notes: every service call is journaled to "kt.services" under the test main and is
// silent in programs. Callers that import KT by ordinal use the function types below with
// GetProcAddress(GetModuleHandleW(u"KT.DLL"), MAKEINTRESOURCEA(ordinal)); the same functions are also
// callable directly.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <cstdint>
#include <string>
#include <string_view>

#ifndef KT_API
#define KT_API __attribute__((visibility("default")))
#endif

// ---- Module service ----------------------------------------------------------------------------
// One row of the platform-module table handed to the module service: 48 bytes; a row whose name is
// null ends the table.
struct KtModuleEntry {
  const WCHAR* name;          // the module's Windows file name ("KVTYP.DLL")
  std::int32_t flags;         // kept with the registration; the stand-in acts on none
  std::int32_t required;      // non-zero: a platform layer the program is expected to have (journaled
                              // "missing" when absent); 0: an outside module that may be absent
  std::uint8_t reserved[32];  // zero
};
static_assert(sizeof(KtModuleEntry) == 48);

// Called by registration once per row (loaded FALSE for a module that is absent or not loaded) and by
// unregistration once per module it frees (loaded TRUE).
using KtModuleCallback = void (*)(const WCHAR* moduleName, BOOL loaded);

// The module service. Registration takes each module of the table through the module table
// (LoadLibraryW by its Windows name: a module already present gains a reference, an absent one is
// skipped) and keeps the handles under a cookie; unregistration frees exactly those handles, newest
// first. Modules are never searched for: LoadLibraryW resolves the name to the mapped file in tests
// and to "<program folder>/<base>.so" in programs. The folder is kept with the registration only.
struct IKtModuleService {
  // cookie receives a non-zero registration cookie (0 on failure; numbered from 1 in each test). load FALSE
  // registers the names without loading anything. Null cookie or table: E_POINTER. S_OK when every required
  // module is present, S_FALSE otherwise. The callback may be null. interactive and force are journaled only.
  virtual HRESULT RegisterModules(std::uintptr_t* cookie, const KtModuleEntry* table, const WCHAR* folder,
                                  BOOL interactive, KtModuleCallback callback, BOOL load, BOOL force) = 0;
  // Frees the modules loaded by the registration, newest first, calling the callback for each, and
  // forgets the cookie. Null table: E_POINTER. An unknown cookie is misuse in tests and answers
  // E_INVALIDARG in programs. interactive and force are journaled only.
  virtual HRESULT UnregisterModules(std::uintptr_t cookie, const KtModuleEntry* table, BOOL interactive,
                                    KtModuleCallback callback, BOOL force) = 0;

 protected:
  ~IKtModuleService() = default;
};

inline constexpr WORD KT_ORDINAL_COPY_COMMAND_RECORD = 543;
inline constexpr WORD KT_ORDINAL_MODULE_SERVICE = 628;
inline constexpr WORD KT_ORDINAL_RESOURCE_MODULE = 638;

// Ordinal 628: KT's one module service (never null, lives as long as KT).
extern "C" KT_API IKtModuleService* KtGetModuleService();
using KtGetModuleServiceProc = IKtModuleService* (*)();

// ---- Resource modules --------------------------------------------------------------------------
// Ordinal 638: adds a module whose resources the localiser searches, for the given language (0xFFFF:
// every language). A module registered again keeps one entry with the newer language. A null module:
// E_INVALIDARG. Journaled "resourceModule <module file name>|0x<language, 4 hex digits>".
extern "C" KT_API HRESULT KtRegisterResourceModule(HINSTANCE module, DWORD language);
using KtRegisterResourceModuleProc = HRESULT (*)(HINSTANCE, DWORD);
// Removes a module added above; FALSE when it was not registered.
extern "C" KT_API BOOL KtUnregisterResourceModule(HINSTANCE module);

// ---- Dialog localiser --------------------------------------------------------------------------
// Translates a dialog (or a dialog page) window's texts into the resource language, by its dialog
// template id. The stand-in's windows already carry their final texts, so this changes nothing: it
// journals "localise <dialogId>" and answers TRUE; anything but a window answers FALSE.
KT_API BOOL KtLocaliseDialog(HWND window, UINT dialogId);
// The minimum width (width TRUE) or height (FALSE) in pixels that a dialog page needs: in programs the
// size of its dialog template; in tests the size a test set for that dialog id
// (kvs::testing::kt::setDialogMinSize). E_FAIL when none is known, or for a page that is not a window
// or a null out pointer. size is cleared first.
KT_API HRESULT KtGetDialogMinSize(HWND page, UINT dialogId, BOOL width, LONG* size);
namespace kvs::standin::kt {
// What programs answer, also under the test main: the template's width or height in pixels, found in
// the registered resource modules first, then in any module; E_FAIL when no module has it.
KT_API HRESULT DialogTemplateMinSize(UINT dialogId, BOOL width, LONG* size);
}  // namespace kvs::standin::kt

// ---- Hardware configuration ------------------------------------------------------------------
inline constexpr WORD KT_ORDINAL_HARDWARE_TEXT = 634;
// Ordinal 634: a description of the computer for people, lines ended by "\r\n": the operating system
// (uname), the processor's model name (/proc/cpuinfo) and count, and memory and swap (sysinfo). S_OK
// with the text; E_POINTER for a null text; a negative HRESULT (the text emptied) when it cannot be
// made. reserved: 0. Tests answer what kvs::testing::kt::setHardwareText / failHardwareText set (a
// fixed text by default), never the machine's.
extern "C" KT_API HRESULT KtGetHardwareText(KvsStringW* text, DWORD reserved);
using KtGetHardwareTextProc = HRESULT (*)(KvsStringW*, DWORD);

namespace kvs::standin::kt {
// The machine's own text (what programs answer), also under the test main.
KT_API std::u16string ReadHardwareText();
// The first "model name" value of a /proc/cpuinfo text, trimmed; empty when there is none.
KT_API std::u16string CpuModelName(std::string_view cpuinfo);
}  // namespace kvs::standin::kt

// ---- Command records ---------------------------------------------------------------------------
// Ordinal 543: whether a registry must keep its own copy of the command record at this address
// (1: the record lives in the caller's temporary storage and must be copied; 0: the caller's record
// may be kept). KT only answers; the caller makes the copy. The stand-in answers 1, or 0 while a test
// says so (kvs::testing::kt::setCopyCommandRecord(false)).
extern "C" KT_API std::int32_t KtMustCopyCommandRecord(const void* record);
using KtMustCopyCommandRecordProc = std::int32_t (*)(const void*);
