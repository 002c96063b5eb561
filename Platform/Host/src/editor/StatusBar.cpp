// The status bar's progress meter: journaled under the test main, silent in programs.
#include <Host/AcEd.h>

#include <Windows/Testing/Journal.h>

#include <string>
#include <utility>

int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos) {
  std::string text = std::to_string(minPos) + " " + std::to_string(maxPos);
  if (label && *label) text += " " + kvs::testing::text(label);
  kvs::testing::record("host.ui", "progressMeter", std::move(text));
  return 0;
}

int acedSetStatusBarProgressMeterPos(int pos) {
  kvs::testing::record("host.ui", "progressMeterPos", std::to_string(pos));
  return 0;
}

void acedRestoreStatusBar() { kvs::testing::record("host.ui", "restoreStatusBar", {}); }
