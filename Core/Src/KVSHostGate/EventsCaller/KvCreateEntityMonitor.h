// The entity-monitor factory of the editor-interaction component, reached through a replaceable hook
// (tests put a double in its place).
#pragma once

struct IEntityMonitor;

using CreateEntityMonitorHook = IEntityMonitor* (*)();

// A new entity monitor (one reference for the caller) from the installed hook; null when none can be
// made. The default hook makes the gate's own monitor.
IEntityMonitor* KvCreateEntityMonitor();
// Installs a hook (null: the default) and answers the one it replaced.
CreateEntityMonitorHook SetCreateEntityMonitorHook(CreateEntityMonitorHook hook);
