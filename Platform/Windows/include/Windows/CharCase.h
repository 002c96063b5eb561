// Letter-case tests of single characters (ICU character properties), beside the case mappings of
// Windows/Strings.h.
#pragma once

#include <Windows/Types.h>

// TRUE for an upper-case letter (ICU's upper-case property of the unit); FALSE for a surrogate unit.
KVS_WINDOWS_API BOOL IsCharUpperW(WCHAR ch);
