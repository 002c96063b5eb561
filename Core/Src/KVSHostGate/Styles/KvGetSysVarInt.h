// Reading an integer host system variable, through a replaceable hook (the editor services install
// their own; tests record).
#pragma once

#include <Windows/Types.h>

#include <cstdint>

using KvGetSysVarIntHook = std::int32_t (*)(const WCHAR* name, std::int32_t reserved);

// The named host system variable as an integer, through the installed hook.
std::int32_t KvGetSysVarInt(const WCHAR* name, std::int32_t reserved = 0);
// The default hook: the variable read with acedGetVar, its 16-bit value widened with its sign; 0 when it
// cannot be read as an integer.
std::int32_t KvGetSysVarIntDefault(const WCHAR* name, std::int32_t reserved);
// Installs a hook (null: the default) and answers the one it replaces.
KvGetSysVarIntHook SetKvGetSysVarIntHook(KvGetSysVarIntHook hook);
