// The module's page of the host's options dialog (dialog resource 1007), one object for the module's
// life. A wiring row until the page is built; the default is an empty page.
#pragma once

#include "KVSHostGate/WiringRow.h"

class CAdUiTabChildDialog;

// The module's options page object.
extern WiringRow<CAdUiTabChildDialog*()> OptionsPage;
// Destroys the default page if it was made (the module's objects are destroyed).
void DestroyDefaultOptionsPage();
