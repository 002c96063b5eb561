// Reading an integer host system variable (the body is in the entity monitor's unit).
#pragma once

#include <Windows/Types.h>

#include <cstdint>

// The named host system variable read with acedGetVar, its 16-bit value widened with its sign; 0 when
// the host does not know it or it is no integer. reserved is not read.
std::int32_t KvGetSysVarInt(const WCHAR* name, std::int32_t reserved = 0);
