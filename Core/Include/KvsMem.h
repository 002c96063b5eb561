// Memory and diagnostics switches: access to KT's shared allocator, the raw-block entry points, and the
// developer switches read from "kt.ini" beside the module.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <cstddef>

// The allocator KT exports (ordinal 552), cached after the first call. When KT.DLL is not loaded (or
// lacks the export), shows "KT.DLL not loaded, program terminating..." and ends the process with -1:
// it never returns then.
IKtAllocator* GetKtAllocator();

// A raw block (kind 1) accounted with the caller's file and line; null when the allocator fails.
void* KvsMemAlloc(std::size_t size, const char* file, int line);
// Gives back a block of KvsMemAlloc (kind 1); a null block makes no allocator call.
void KvsMemFree(void* block, const char* file, int line);

// ---- Diagnostics switches ("kt.ini" beside the module, section "kt") ------------------------------
inline constexpr DWORD KVS_KTINI_JUMP_ARR_ON_ADD = 1;     // "JumpArrOnAdd"
inline constexpr DWORD KVS_KTINI_JUMP_ARR_ON_REMOVE = 2;  // "JumpArrOnRemove"
inline constexpr DWORD KVS_KTINI_DEFECATE_MEM = 4;        // "DefecateMem"

// The switch bits of this module, read once from the "kt.ini" in the folder of the module that holds
// this code (not the program's folder). A missing file, section or key leaves a bit off; a module whose
// file name cannot be found reads 0 for good.
DWORD ReadKtIniFlags();

// The assertion switch of this module, decided when the module loads: true only when a "_indebmon"
// monitor window existed at that moment and "kvsassert" in section "kt" of the module's kt.ini is
// non-zero. A monitor that starts later does not change it.
bool IsAssertEnabled();

// Class-specific operator new and delete of a core class, placed in the class: KT blocks of kind 0
// accounted with file (the declaring header) and line. They are noexcept, so a new-expression whose
// allocation fails answers null and builds nothing.
#define KVS_KT_CLASS_ALLOCATION(file, line)              \
  static void* operator new(std::size_t size) noexcept { \
    return GetKtAllocator()->Alloc(size, file, line, 0); \
  }                                                      \
  static void operator delete(void* block) noexcept {    \
    GetKtAllocator()->Free(block, file, line, 0);        \
  }

// ---- Switch copies ------------------------------------------------------------------------------
// The copies of the switches the container code reads (g_KvsMemSwitches.DefecateMem and so on), set
// from ReadKtIniFlags when the module loads, before any object defined after this header is built. One
// copy per module: the container templates are shared by every compilation unit of a module, so a
// per-unit copy could not be read by them in a defined way; every unit's copy would be taken from the
// same module-wide reading anyway. Hidden, so each shared object keeps its own. They do not change
// after load; a test may set them (and put them back).
struct KvsMemSwitches {
  bool DefecateMem;
  bool JumpArrOnAdd;
  bool JumpArrOnRemove;

  KvsMemSwitches() {
    const DWORD flags = ReadKtIniFlags();
    DefecateMem = (flags & KVS_KTINI_DEFECATE_MEM) != 0;
    JumpArrOnAdd = (flags & KVS_KTINI_JUMP_ARR_ON_ADD) != 0;
    JumpArrOnRemove = (flags & KVS_KTINI_JUMP_ARR_ON_REMOVE) != 0;
  }
};
[[gnu::visibility("hidden")]] inline KvsMemSwitches g_KvsMemSwitches;
