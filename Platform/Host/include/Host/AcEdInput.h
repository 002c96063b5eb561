// The host's command line output and its window-message filters.
//
// Implementation notes:
// - acutPrintf journals each call's formatted text to "host.prompt" (kind "print"); in programs it
//   writes the text to standard output.
// - Window-message filters are kept in registration order; kvs::testing::host::deliverWinMsg
//   (Host/Testing/SelectionTesting.h) hands a message to them. A filter left registered at the end of
//   a test fails the end check "host.filterWinMsg".
#pragma once

#include <Host/AcBase.h>

#include <Windows/WindowPos.h>

// Prints to the command line with the Windows layer's wide formatter; RTNORM.
KVS_HOST_API int acutPrintf(const ACHAR* format, ...);

// A window-message filter: true when it handled the message.
using AcedFilterWinMsgFn = bool (*)(MSG* message);
// Registers a filter: false for a null function, one already registered, or when the fault point
// "host.filterWinMsg" fires.
KVS_HOST_API bool acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter);
// Removes a filter: false when it is not registered.
KVS_HOST_API bool acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter);

// ---- Keyword input and the status line -------------------------------------------------------------
// Keyword input takes scripted events under the test main (Host/Testing/InputTesting.h); in a program
// there is no one to ask and every input answers RTCAN.

// Flags of acedInitGet that keyword input looks at; the others are kept and passed on unchanged.
inline constexpr int RSG_NONULL = 0x1;    // an empty input is refused (re-prompt)
inline constexpr int RSG_OTHERKWD = 0x80;  // a word that is no keyword is the answer itself

// Sets the flags and the keyword list ("L1 L2 _ G1 G2", null for none) of the next input call, which
// consumes them: a later call runs without keywords and with flags 0. RTNORM.
KVS_HOST_API int acedInitGet(int flags, const ACHAR* keywordList);
// Asks for a keyword (the prompt, null for none, is journaled to "host.prompt" as "prompt <text>").
// A typed word that is a local keyword, or a global one typed with a leading "_", answers the global
// keyword (case ignored); with RSG_OTHERKWD any other word answers itself, otherwise the input
// re-prompts ("reprompt <text>") and takes the next event. RTNORM with the answer in result, at most
// size characters with its terminating null (a longer answer is truncated); RTNONE for an empty input
// (a re-prompt under RSG_NONULL); RTCAN for Escape; RTERROR, nothing asked, for a null result or a
// size below 1.
KVS_HOST_API int acedGetKword(const ACHAR* prompt, ACHAR* result, int size);
// The text of the last keyword input that answered RTNORM, at most 132 characters with the
// terminating null: RTNORM; RTERROR and an empty text when there was none in this session.
KVS_HOST_API int acedGetInput(ACHAR* result);
// The room acedGetInput writes into (characters, terminating null included).
inline constexpr int kvsGetInputSize = 132;

// Writes text into a box of the host's status area: -1 the status line, -3 the mode line, others a
// screen menu box. Journaled to "host.ui" as "grText <box> <highlight> <text>". RTNORM; RTERROR for a
// null text.
KVS_HOST_API int acedGrText(int box, const ACHAR* text, int highlight);
