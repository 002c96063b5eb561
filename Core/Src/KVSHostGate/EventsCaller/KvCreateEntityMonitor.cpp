// The entity-monitor factory hook.
#include "EventsCaller/KvCreateEntityMonitor.h"

namespace {

IEntityMonitor* NoEntityMonitor() { return nullptr; }

CreateEntityMonitorHook gCreateEntityMonitor = &NoEntityMonitor;

}  // namespace

IEntityMonitor* KvCreateEntityMonitor() { return gCreateEntityMonitor(); }

CreateEntityMonitorHook SetCreateEntityMonitorHook(CreateEntityMonitorHook hook) {
  const CreateEntityMonitorHook previous = gCreateEntityMonitor;
  gCreateEntityMonitor = hook ? hook : &NoEntityMonitor;
  return previous;
}
