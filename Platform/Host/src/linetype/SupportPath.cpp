// The host's support path read through the automation model's chain, and its test control.
#include <Host/AcSupportPath.h>
#include <Host/Testing/SupportPathTesting.h>

#include "services/AutomationModel.h"

namespace kvs::standin::host {

// Walks from the application to its preferences, their files object and the support path, stopping
// at the first getter that fails and returning that step. kNone means the path was read; path is
// cleared first, so it is empty after a failure.
SupportPathStep readSupportPath(std::u16string& path) {
  path.clear();
  IAcadApplication* application = MakeAutomationApplication();
  IAcadPreferences* preferences = nullptr;
  IAcadPreferencesFiles* files = nullptr;
  BSTR value = nullptr;
  SupportPathStep failed = SupportPathStep::kNone;
  if (FAILED(application->get_Preferences(&preferences)))
    failed = SupportPathStep::kPreferences;
  else if (FAILED(preferences->get_Files(&files)))
    failed = SupportPathStep::kFiles;
  else if (FAILED(files->get_SupportPath(&value)))
    failed = SupportPathStep::kSupportPath;
  else
    path = value ? std::u16string(value) : std::u16string();
  // Success and failure both end here: SysFreeString accepts null, and the objects are released
  // only if they were obtained, the innermost first.
  SysFreeString(value);
  if (files) files->Release();
  if (preferences) preferences->Release();
  application->Release();
  return failed;
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void setSupportPath(std::u16string path) { kvs::standin::host::AutomationSupportPath() = std::move(path); }

}  // namespace kvs::testing::host
