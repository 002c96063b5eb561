// Toolbars and the support path through host automation.
#include "KVSHostGate/KvShowToolbar.h"

HRESULT KvShowToolbar(const WCHAR*, bool, bool, bool) { return E_NOTIMPL; }
HRESULT KvShowAllToolbars(bool) { return E_NOTIMPL; }
bool KvGetToolbarVisible(const WCHAR*, bool) { return false; }
HRESULT AddSupportPath() { return E_NOTIMPL; }
