// The one operation a command line chooses, run without a window, through the browser library.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

#include "CommandLineOptions.h"

// The three synchronisations, which differ in their lines and their flag word.
enum class SyncOperation { Existing, All, Clone };

// True when the options choose an operation: convert, import, export, SyncEx, backup, restore,
// SyncAll, Clone, a translate path or a command name.
bool HasCommandLineOperation(const CommandLineOptions& options);

// Runs the first operation that applies, in the order above; answers 0 on success and non-zero
// otherwise (1 when none applies). Each database operation writes its log line and its result line
// (restore: a failure line only; convert and a registered command: none); every failure also writes
// one reason line to standard error (WriteFailureLine).
int RunCommandLineOperation(const CommandLineOptions& options);

// The flag word a synchronisation passes to the destination's Synchronize: the operation's base value
// with one bit per option that has an effect on it.
DWORD SyncFlagWord(SyncOperation operation, const CommandLineOptions& options);

// SyncEx, SyncAll and Clone: the destination synchronises from the source by the flag word. 1 when a
// database does not open, is older than version 3, or the synchronisation fails.
int RunSyncExisting(const CommandLineOptions& options);
int RunSyncAll(const CommandLineOptions& options);
int RunClone(const CommandLineOptions& options);
// The source database backed up into the destination file; the library's result.
int RunBackup(const CommandLineOptions& options);
// The destination database restored from the source file; the library's result.
int RunRestore(const CommandLineOptions& options);
// The library's conversion of the source into the destination; 1 when its export is missing.
int RunConversion(const CommandLineOptions& options);

// The element id of export's folder text: hexadecimal (optionally after "0x"); an unreadable text or
// 0 gives KVB_INVALID_ELEMENT_ID.
ULONGLONG ParseElementId(const WCHAR* text);

// The source file imported under the destination's folder ("AcadCfg": the configured default
// database); with wkprates, the rates subset synchronised from the source afterwards.
int RunImport(const CommandLineOptions& options);
// The source's folder (a text that begins with a backslash) or element (an id) exported into the
// destination file.
int RunExport(const CommandLineOptions& options);
// Translations into (or, with the export flag, out of) the destination database.
int RunTranslation(const CommandLineOptions& options);

// Runs the registered command named by "execcmd:" with the "cmdparam:" text as a variant parameter.
// The handler's outcome is its own affair; the tool counts a handed-over command as done (0) and a
// name that no registered command answers to as a failure (1, with the reason on standard error).
int RunRegisteredCommand(const CommandLineOptions& options);
