// The host's editor services: system variables.
#pragma once

#include <Host/AcBase.h>

// System variables. One table holds the session variables and the header variables of the working
// database; names compare without regard to case. Integer variables are read and written as RTSHORT.
//
// | name     | kept by                 | default | accepted values |
// |----------|-------------------------|---------|-----------------|
// | TILEMODE | the working database    | 1       | 0, 1            |
// | CVPORT   | the session             | 2       | 1 and above     |

// Fills result (restype and value, rbnext null) and answers RTNORM. RTERROR, result untouched, for an
// unknown name, a null argument, or a database variable while there is no working database.
KVS_HOST_API int acedGetVar(const ACHAR* name, resbuf* result);
// Sets the variable from value and answers RTNORM; journaled to "host.sysvar" as "set NAME=value".
// RTERROR, nothing changed, for an unknown name, a null argument, a value of another type, a value the
// variable does not accept (journaled as "refused NAME=value") or a database variable without a
// working database.
KVS_HOST_API int acedSetVar(const ACHAR* name, const resbuf* value);

// Brings the display up to date: journaled "updateDisplay" to "host.gfx".
KVS_HOST_API void acedUpdateDisplay();
