// KT's service state and its per-test reset and test control.
#include "services/KtServicesState.h"

#include <KT/Testing/KtTesting.h>
#include <Windows/Testing/Testing.h>

#include "services/KtModuleService.h"

namespace kvs::standin::kt {

// Keeps one state object that the service functions read and the test setters change. The first
// call under the test main registers a reset and an end check, so using any setter is enough to
// have its value cleared. The reset assigns defaults into the same object, so references to it
// stay valid.
ServicesState& Services() {
  static ServicesState* state = new ServicesState();
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::testing::registerReset(kvs::testing::ResetOrder::KT, "kt.services", [] {
      *state = ServicesState();
      KtModuleService::Instance().Reset();
    });
    kvs::testing::registerEndCheck("kt.modules",
                                   [] { return KtModuleService::Instance().OpenRegistrations(); });
  }
  return *state;
}

}  // namespace kvs::standin::kt

namespace kvs::testing::kt {

void setCopyCommandRecord(bool copy) {
  kvs::standin::kt::Services().copyCommandRecord = copy;
}

void setHardwareText(const std::u16string& text) {
  kvs::standin::kt::Services().hardwareResult = S_OK;
  kvs::standin::kt::Services().hardwareText = text;
}

// The stored text is kept but not delivered while the result is a failure; setHardwareText
// restores S_OK.
void failHardwareText(HRESULT result) {
  kvs::standin::kt::Services().hardwareResult = result;
}

void setDialogMinSize(UINT dialogId, LONG width, LONG height) {
  kvs::standin::kt::Services().dialogMinSizes[dialogId] = {width, height};
}

}  // namespace kvs::testing::kt
