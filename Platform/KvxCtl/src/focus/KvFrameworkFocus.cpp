// Whether the host's framework may focus a window of the platform's controls, with its test answer.
#include <KvxCtl/KvxCtl.h>

#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Testing.h>

namespace {

BOOL& Answer() {
  static BOOL* answer = [] {
    auto* made = new BOOL(TRUE);
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::KvxCtl, "kvxctl.focus", [made] { *made = TRUE; });
    return made;
  }();
  return *answer;
}

}  // namespace

BOOL KvCanFrameworkTakeFocus(HWND) { return Answer(); }

namespace kvs::testing::kvxctl {

void setFrameworkTakesFocus(BOOL answer) { Answer() = answer; }

}  // namespace kvs::testing::kvxctl
