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

// ---- Per-compilation-unit switch copies -------------------------------------------------------------
// Each compilation unit that includes this header keeps its own copies of the switches, set by a static
// initialiser of that unit when the module loads; the container code of a unit reads its unit's copies
// (g_KvsMemSwitches.DefecateMem and so on). They do not change after load; a test may set its own
// unit's copies.
namespace {
struct KvsUnitMemSwitches {
  bool DefecateMem;
  bool JumpArrOnAdd;
  bool JumpArrOnRemove;

  KvsUnitMemSwitches() {
    const DWORD flags = ReadKtIniFlags();
    DefecateMem = (flags & KVS_KTINI_DEFECATE_MEM) != 0;
    JumpArrOnAdd = (flags & KVS_KTINI_JUMP_ARR_ON_ADD) != 0;
    JumpArrOnRemove = (flags & KVS_KTINI_JUMP_ARR_ON_REMOVE) != 0;
  }
};
[[maybe_unused]] KvsUnitMemSwitches g_KvsMemSwitches;
}  // namespace
