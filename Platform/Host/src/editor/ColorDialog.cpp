// The host's true-colour dialog, answered from the script under the test main.
#include <Host/AcEd.h>
#include <Host/Testing/HostTesting.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <string>

namespace {

std::string Word(const AcCmColor& color) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(color.color()));
  return text;
}

}  // namespace

bool acedSetColorDialogTrueColor(AcCmColor& color, bool allowMetaColor, const AcCmColor& currentLayerColor, int tabs) {
  if (!kvs::testing::active()) return false;
  kvs::testing::record("host.ui", "colorDialog",
                       Word(color) + " meta=" + (allowMetaColor ? "1" : "0") + " layer=" + Word(currentLayerColor) +
                           " tabs=" + std::to_string(tabs));
  const auto answer = kvs::testing::script().take<kvs::testing::host::ColorDialogAnswer>();
  if (!answer.ok) return false;
  color = answer.color;
  return true;
}
