// The host's automation model inside the host layer: its state and its application object.
#pragma once

#include <Host/AcAutomation.h>

#include <string>

namespace kvs::standin::host {

// A new application object (one reference for the caller) over the model, whether or not the model
// says the application is present.
IAcadApplication* MakeAutomationApplication();
// The support path the model holds.
std::u16string& AutomationSupportPath();

}  // namespace kvs::standin::host
