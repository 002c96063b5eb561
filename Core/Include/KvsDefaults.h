// The default bodies of the platform interfaces: the one helper behind every logged not-implemented
// body, so the text "Method <Interface>::<Method> is not implemented" is formed in one place.
//
// The other default forms need no helper: a silent not-implemented body returns E_NOTIMPL, a neutral
// body returns its value, an out-value reset clears its argument and returns E_NOTIMPL, a forwarding
// body calls the other slot.
#pragma once

#include <KvsDebug.h>

// Monitor colour of the not-implemented notices.
inline constexpr COLORREF KVS_COLOUR_NOTIMPL_NOTICE = KVS_COLOUR_NOT_IMPLEMENTED;

// Sends "Method <iface>::<method> is not implemented" (category KVS_CATEGORY_TRACE, colour 80) with the
// header's file and line; counts no error, throws nothing. Returns E_NOTIMPL.
HRESULT KvsLogNotImplemented(const char* iface, const char* method, const char* file, int line);

// Form 1 in a default body: `return KVS_LOGGED_NOTIMPL("IKvNativeGate", "InsertFile");`, or, for a slot
// that answers another value, `KVS_LOGGED_NOTIMPL(...); return nullptr;`.
#define KVS_LOGGED_NOTIMPL(iface, method) KvsLogNotImplemented(iface, method, __FILE__, __LINE__)
