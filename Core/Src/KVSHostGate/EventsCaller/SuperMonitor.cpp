// The double-click monitor's rows.
#include "EventsCaller/SuperMonitor.h"

#include <KvTyp/KvTyp.h>

namespace {

bool gMonitorOn = false;

int MarkOn() {
  gMonitorOn = true;
  return 1;
}
int MarkOff() {
  gMonitorOn = false;
  return 1;
}
bool IsOn() { return gMonitorOn; }

void Toggle() {
  if (gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24)) return;
  if (IsSuperMonitorOn()) {
    StopSuperMonitor();
    return;
  }
  StartSuperMonitor();
}

}  // namespace

constinit WiringRow<int()> StartSuperMonitor(&MarkOn);
constinit WiringRow<int()> StopSuperMonitor(&MarkOff);
constinit WiringRow<bool()> IsSuperMonitorOn(&IsOn);
constinit WiringRow<void()> ToggleSuperMonitor(&Toggle);
