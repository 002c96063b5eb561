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
