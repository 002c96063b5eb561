// The opt-in developer monitor: a "_indebmon" window that prints the debug lines a program sends it.
#pragma once

#include <Windows/Types.h>

#include <optional>
#include <string>

namespace kvs::standin {

// Called before every FindWindow lookup. In a program (never under the test main) whose environment
// sets KVS_DEBUG_MONITOR to a value other than "" and "0", the first lookup of the class "_indebmon"
// registers that class and creates its top-level window, which then prints each record to stderr.
void StartDevMonitorOnLookup(LPCWSTR className);

// The line printed for the 72-byte monitor record at `record` (without a newline):
// "[pid:tid] <text>  (<file>:<line>) cat=0x<hex> colour=0x<6 hex digits>", the file part left out when
// the record names no file. Lengths are trusted only up to the first zero unit. nullopt for a null
// record or one whose marker at offset 52 is not 1929.
KVS_WINDOWS_API std::optional<std::string> DecodeMonitorRecord(const void* record);

}  // namespace kvs::standin
