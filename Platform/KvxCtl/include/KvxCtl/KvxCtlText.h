// The control library's text conversions and its warning about an edited dimension text.
#pragma once

#include <KVSTypes.h>
#include <KvsStrings.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// Converts the old special-symbol codes of a text written under older rules into today's codes, in
// place. What the platform maps is its own; the stand-in applies the replacement table a test sets
// (KvxCtl/Testing/KvxCtlTextTesting.h, empty by default) and keeps each text it is given.
KVS_KVXCTL_API void ConvertOldSpecSymbols(KvsStringW& text);

// Warns the user that a dimension's text in the host (oldText) no longer matches what the platform
// dimension with the platform id builds (newText), which replaces it. The stand-in shows nothing and
// journals to "kvxctl.dimensions": "KvDimensionIntegrityCheckWarning <id> "<old text>" "<new text>"".
KVS_KVXCTL_API void KvDimensionIntegrityCheckWarning(const kvsWorkID& id, const KvsStringW& oldText,
                                                     const KvsStringW& newText);

// The user-visible name of a dimension style from its system name (the name the drawing stores). The
// stand-in's rule: the name the test's table (KvxCtl/Testing/KvxCtlTextTesting.h) maps the system name
// to, compared exactly; any other name unchanged. Each call is journaled to "kvxctl.dimstyles":
// "KvDimStyleSys2User <system name>".
KVS_KVXCTL_API void KvDimStyleSys2User(const KvsStringW& systemName, KvsStringW& userName);
