// The platform's toolbars in the host's menu groups, and the platform folder on the host's support path,
// through the host's automation model. Every automation failure is logged and answered as an error;
// nothing is thrown to the caller.
#pragma once

#include <Windows/Types.h>

// Shows or hides the toolbars whose name (byName) or tag string equals toolbarName (case ignored) in
// every menu group of the module's name; float first floats a hidden toolbar that is shown. S_OK after
// a match, E_INVALIDARG when the last toolbar examined did not match, S_FALSE when hiding and the group
// is not loaded, E_FAIL on any failure (showing in a group that is not loaded included).
HRESULT KvShowToolbar(const WCHAR* toolbarName, bool show, bool byName, bool floatIt);
// Shows or hides every toolbar of the module's menu groups; E_FAIL on a failure that ends the walk.
HRESULT KvShowAllToolbars(bool show);
// The visibility of the first toolbar that matches in a group of the module's name (the last such
// group answers); false when none matches or on a failure.
bool KvGetToolbarVisible(const WCHAR* toolbarName, bool byName);
// Appends the platform folder (without trailing backslashes) to the host's support path unless the path
// contains it already; S_OK, or E_FAIL on a failure.
HRESULT AddSupportPath();
