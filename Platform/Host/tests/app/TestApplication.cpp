// An application module for the host's entry-driver tests: its entry point journals each message to
// "hostapp.entry" as "<message number>" with "self" when the argument is the application id it was
// given at kInitAppMsg.
#include <Host/AcRxApp.h>

#include <Windows/Testing/Journal.h>

#include <string>

namespace {
void* gAppId = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message,
                                                                                  void* argument) {
  if (message == AcRx::kInitAppMsg) gAppId = argument;
  kvs::testing::record("hostapp.entry", std::to_string(static_cast<int>(message)),
                       argument && argument == gAppId ? "self" : "other");
  if (message == AcRx::kUnloadAppMsg) gAppId = nullptr;
  return AcRx::kRetOK;
}
