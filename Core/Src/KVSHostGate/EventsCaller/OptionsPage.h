// The module's page of the host's options dialog (dialog resource 1007), one object for the module's
// life, answered through a wiring row.
#pragma once

#include "KVSHostGate/WiringRow.h"

class CAdUiTabChildDialog;
class CExTabOptionsDialog;

// The module's options page object; the default answers the module's CExTabOptionsDialog (null while
// the module's objects are not built).
extern WiringRow<CAdUiTabChildDialog*()> OptionsPage;

// The module's side of the page's life (ModuleObjects.cpp).
void MakeOptionsPage();
void DestroyOptionsPage();
// The page while it exists, else null.
CExTabOptionsDialog* ModuleOptionsPage();
