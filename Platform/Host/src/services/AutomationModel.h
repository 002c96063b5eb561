// The host's automation model inside the host layer: its state and its application object.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcAutomation.h>

#include <string>

namespace kvs::standin::host {

// A new application object (one reference for the caller) over the model, whether or not the model
// says the application is present.
IAcadApplication* MakeAutomationApplication();
// The support path the model holds.
std::u16string& AutomationSupportPath();
// One member call of the model: checks the fault point "host.automation.<member>" keyed by key and
// journals "<call> <object>[ <argument>][ failed]" to "host.automation". The fault's status (0: E_FAIL)
// when it fires, else S_OK.
HRESULT AutomationCall(const char* call, const char* member, const std::string& key,
                       const std::string& object, const std::string& argument = {});
// Releases the document's automation object and forgets the document (it is being destroyed).
void ForgetDocumentAutomation(const AcApDocument* document);

}  // namespace kvs::standin::host
