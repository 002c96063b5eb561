// acedGrText: the status line and the mode line, journaled and kept for tests.
#include <Host/AcEdInput.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <string>

#include "module/HostReset.h"

namespace {

struct StatusTexts {
  std::u16string statusLine;
  std::u16string modeLine;
};

StatusTexts& Texts() {
  static auto* texts = new StatusTexts;  // never destroyed: a program may print at exit
  static bool registered = false;
  if (!registered && kvs::testing::active()) {
    registered = true;
    kvs::standin::host::EnsureReset();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.statusLine", [] { *texts = {}; });
  }
  return *texts;
}

}  // namespace

int acedGrText(int box, const ACHAR* text, int highlight) {
  if (!text) return RTERROR;
  kvs::testing::record(
      "host.ui", "grText",
      std::to_string(box) + " " + std::to_string(highlight) + " " + kvs::testing::text(text));
  if (box == -1) Texts().statusLine = text;
  if (box == -3) Texts().modeLine = text;
  return RTNORM;
}

namespace kvs::testing::host {

std::u16string statusLineText() {
  return Texts().statusLine;
}
std::u16string modeLineText() {
  return Texts().modeLine;
}

}  // namespace kvs::testing::host
