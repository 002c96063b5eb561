// The one operation a command line chooses, run without a window.
#pragma once

#include "CommandLineOptions.h"

// True when the options choose an operation: convert, import, export, SyncEx, backup, restore,
// SyncAll, Clone, a translate path or a command name.
bool HasCommandLineOperation(const CommandLineOptions& options);

// Runs the first operation that applies, in the order above; answers 0 on success and non-zero
// otherwise (1 when none applies). The database operations are not part of this build: each writes
// "ERROR: operation <name> is not available" and answers 1.
int RunCommandLineOperation(const CommandLineOptions& options);

// Runs the registered command named by "execcmd:" with the "cmdparam:" text as a variant parameter.
// The handler's outcome is its own affair; the tool counts a handed-over command as done (0).
int RunRegisteredCommand(const CommandLineOptions& options);
