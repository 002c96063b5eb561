// The control library's scale control: a child window in which the user reads and types a scale
// factor.
//
// Implementation notes: the window class (KVX_SCALE_CONTROL_CLASS) is registered by
// KvxRegisterScaleControl, which a dialog holding the control calls before the dialog's window is made
// (registering again is harmless). Messages: KVX_SCM_SETSCALE (WM_USER + 20) with lParam pointing at a
// double shows that value; KVX_SCM_ENABLE (WM_USER + 22) with wParam the enabled state. When the user
// changes the value the control sends KVX_SCM_SETSCALE to its parent with wParam its id and lParam
// pointing at the new value. Nothing is drawn. Test control: kvs::testing::kvxctl::scaleControlValue,
// scaleControlEnabled and typeScale (KvxCtl/Testing/KvxCtlScaleTesting.h).
#pragma once

#include <KvxCtl/KvxCtl.h>
#include <Windows/Types.h>
#include <Windows/User.h>

inline constexpr const WCHAR* KVX_SCALE_CONTROL_CLASS = u"KvxScaleEdit";
inline constexpr UINT KVX_SCM_SETSCALE = WM_USER + 20;  // 0x414
inline constexpr UINT KVX_SCM_ENABLE = WM_USER + 22;    // 0x416

// Registers the control's window class; TRUE when it is registered (now or before).
KVS_KVXCTL_API BOOL KvxRegisterScaleControl();
