// KvxCtl's editors that the gate looks up by name in the module table: the native text editor, the
// in-place editor, the arrow choice and the overrides editor.
//
// Implementation notes: under the test main each call is kept in kvs::testing::kvxctl::editCalls()
// (KvxCtl/Testing/KvxCtlTesting.h) and answers from the script's next KvxEditAnswer, whose during hook
// runs inside the call (it may change the text record and call the preview). In programs there is no
// interactive editor: each answers "cancelled" and changes nothing.
#pragma once

#include <KvxCtl/KvxCtl.h>

#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <KvsIds.h>
#include <Windows/Types.h>

#include <cstdint>

// The preview the native text editor calls with the text record while the user edits.
using KvNativeTextPreview = void (*)(void* record);

extern "C" {
// Edits the platform text record (the caller's edit record, passed through untouched); true when the
// user confirmed the edit, false when it was cancelled.
KVS_KVXCTL_API BOOL KvEditNativeText(void* record, KvNativeTextPreview preview);
// Edits the object's texts in place starting at the point; S_OK when done.
KVS_KVXCTL_API HRESULT KvInPlaceEdit(const kvsWorkID& object, const KvGePoint3d& point);
// Lets the user choose an arrow kind among the permitted ones, shown at the screen point over parent;
// 0 with kind set to the choice, non-zero (kind untouched) when cancelled.
KVS_KVXCTL_API int SelectArrowDlg(const POINT& at, std::int32_t& kind, const KvsArray<std::int32_t>& permitted,
                                  HWND parent);
// Edits the object's parameter overrides (its redefinitions) for the prototype part, from the point.
KVS_KVXCTL_API HRESULT KvEditOverrides(CDbObjectPrototype* prototype, KvDbRedefinitionMap* overrides,
                                       const KvGePoint3d& point);
}
