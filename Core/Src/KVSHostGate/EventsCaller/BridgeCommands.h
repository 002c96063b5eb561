// The event bridge's command notifications: the running command's name as the command registry looks
// it up, and the count of running host commands.
#pragma once

#include <MFC/Afx.h>

// The name recorded at command start: a name whose record (found without retry) has flag 0x100000
// stays as it is; a name longer than the global prefix that begins with it (ignoring case) has that
// prefix replaced by "kv"; any other name stays as it is.
CString NormaliseCommandName(const WCHAR* hostName);
// A host command starts: its normalised name becomes the running command's, one more command runs.
void BridgeCommandWillStart(const WCHAR* hostName);
// A host command ended, was cancelled or failed: one command fewer runs.
void BridgeCommandStopped();
