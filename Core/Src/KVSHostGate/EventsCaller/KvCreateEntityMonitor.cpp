// The entity-monitor factory hook.
#include "EventsCaller/KvCreateEntityMonitor.h"

#include "EntityMonitor/CUniEntityMonitor.h"

namespace {

IEntityMonitor* NewEntityMonitor() { return CUniEntityMonitor::Create(); }

CreateEntityMonitorHook gCreateEntityMonitor = &NewEntityMonitor;

}  // namespace

IEntityMonitor* KvCreateEntityMonitor() { return gCreateEntityMonitor(); }

CreateEntityMonitorHook SetCreateEntityMonitorHook(CreateEntityMonitorHook hook) {
  const CreateEntityMonitorHook previous = gCreateEntityMonitor;
  gCreateEntityMonitor = hook ? hook : &NewEntityMonitor;
  return previous;
}
