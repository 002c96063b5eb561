// Test control of the library's scale control (KvxCtl/KvxScaleControl.h).
#pragma once

#include <KvxCtl/KvxCtl.h>
#include <Windows/Types.h>

namespace kvs::testing::kvxctl {

// The value the control shows (1.0 before any was set; 0 for a window that is no scale control).
KVS_KVXCTL_API double scaleControlValue(HWND control);
// The enabled state last given with KVX_SCM_ENABLE (enabled at first; false for no scale control).
KVS_KVXCTL_API bool scaleControlEnabled(HWND control);
// A person typing the value: the control shows it and tells its parent (see the notes); false for a
// window that is no scale control or is disabled.
KVS_KVXCTL_API bool typeScale(HWND control, double value);

}  // namespace kvs::testing::kvxctl
