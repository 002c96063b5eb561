// KvxCtl's hatch-parameter editor, beside the hatch description KvHatchParamGetInfoString (KvxCtl.h).
//
// Implementation notes: under the test main the editor takes its answer from the script
// (kvs::testing::KvxAnswer, KvxCtl/Testing/KvxCtlTesting.h: 0 with the edited text, non-zero
// cancelled) and journals to "kvxctl.hatch": "KvHatchParamEdit <text>|<window>" (the window as in
// Windows/WindowPos.h, "none" for no window) and "answer <code> <text>". In programs there is no
// interactive editor: it answers cancelled and leaves the text.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#ifndef KVS_KVXCTL_API
#define KVS_KVXCTL_API __attribute__((visibility("default")))
#endif

// Edits the hatch parameter text over the parent window: 0 with text replaced by the edited one,
// non-zero (text untouched) when the user cancelled.
KVS_KVXCTL_API int KvHatchParamEdit(KvsStringW& text, HWND parent);
