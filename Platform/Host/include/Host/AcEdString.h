// Text input from the host's command line: one word, or the rest of the line with its spaces.
//
// Implementation notes: the answer comes from the running command's input (the words after the
// command's name on its line, kvs::testing::host::takeCommandInput); no script event is taken. A word
// of ESC characters (U+001B) cancels; a command without input left answers an empty text, as an Enter.
#pragma once

#include <Host/AcBase.h>

#include <cstddef>

// Reads a text into result (room for bufLen characters, terminating null included): with cronly 0 one
// word (no spaces), otherwise every word left on the line joined by single spaces. The prompt (null
// for none) is journaled to "host.prompt" as "prompt <text>". RTNORM with the text (empty when none
// is left); RTCAN and an empty text for an ESC word; RTERROR and an empty text when the text does not
// fit (it is never cut) and, nothing taken, for a null result or a bufLen of 0.
KVS_HOST_API int acedGetString(int cronly, const ACHAR* prompt, ACHAR* result, std::size_t bufLen);
