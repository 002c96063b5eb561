// The control library's text conversions.
#pragma once

#include <KvsStrings.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// Converts the old special-symbol codes of a text written under older rules into today's codes, in
// place. What the platform maps is its own; the stand-in applies the replacement table a test sets
// (KvxCtl/Testing/KvxCtlTextTesting.h, empty by default) and keeps each text it is given.
KVS_KVXCTL_API void ConvertOldSpecSymbols(KvsStringW& text);
