// The double-click monitor's rows.
#include "EventsCaller/SuperMonitor.h"

#include <KvTyp/KvTyp.h>

namespace {

bool gMonitorOn = false;
bool gMonitorArmed = false;

int MarkOn() {
  gMonitorOn = true;
  gMonitorArmed = true;
  return 1;
}
int MarkOff() {
  gMonitorOn = false;
  gMonitorArmed = false;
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

void NoDocumentChange(AcApDocument*) {}

void Arm(bool armed) {
  if (gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24)) return;
  gMonitorArmed = armed;
}
bool IsArmed() { return gMonitorArmed; }

}  // namespace

constinit WiringRow<int()> StartSuperMonitor(&MarkOn);
constinit WiringRow<int()> StopSuperMonitor(&MarkOff);
constinit WiringRow<bool()> IsSuperMonitorOn(&IsOn);
constinit WiringRow<void()> ToggleSuperMonitor(&Toggle);
constinit WiringRow<void(AcApDocument*)> AttachSuperMonitorToDocument(&NoDocumentChange);
constinit WiringRow<void(AcApDocument*)> DetachSuperMonitorFromDocument(&NoDocumentChange);
constinit WiringRow<void(bool)> ArmSuperMonitor(&Arm);
constinit WiringRow<bool()> IsSuperMonitorArmed(&IsArmed);
