// The host's support path as its automation object gives it (application, Preferences, Files,
// SupportPath).
#pragma once

#include <Host/AcBase.h>

#include <string>

namespace kvs::standin::host {

// The steps of the automation chain; kNone when the whole chain answered.
enum class SupportPathStep { kNone, kPreferences, kFiles, kSupportPath };

// Reads the support path: folders separated by ";", in search order, as the test set it (empty by
// default). It walks the automation model's chain (Host/AcAutomation.h) from the preferences on,
// whether or not the application object is present: each step is the fault point
// "host.automation.<member>" ("host.automation.Preferences", "host.automation.Files",
// "host.automation.SupportPath"); the first that fires is answered and path is left empty.
KVS_HOST_API SupportPathStep readSupportPath(std::u16string& path);

}  // namespace kvs::standin::host
