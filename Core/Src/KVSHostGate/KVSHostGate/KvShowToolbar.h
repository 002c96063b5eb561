// Showing or hiding a host toolbar (the module's toolbar function), reached through a replaceable hook
// until the toolbar component supplies its body.
#pragma once

#include <Windows/Types.h>

using ShowToolbarHook = HRESULT (*)(const WCHAR* toolbarName, bool visible, bool flag2, bool flag3);

// Shows or hides the named toolbar through the installed hook. The default answers E_NOTIMPL.
HRESULT KvShowToolbar(const WCHAR* toolbarName, bool visible, bool flag2, bool flag3);
// Installs a hook (null: the default) and answers the one it replaced.
ShowToolbarHook SetShowToolbarHook(ShowToolbarHook hook);
