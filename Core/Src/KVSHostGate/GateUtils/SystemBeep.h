// The system beep, switched off around calls that would beep at the user.
#pragma once

#include <Windows/Types.h>

// Sets the system beep on or off and answers the setting it had, for putting back.
BOOL SetSystemBeep(BOOL on);
