// The module's stack of entity monitors running an input: an input operation pushes its monitor while the
// host call runs and pops it afterwards, so the top is the monitor the user is answering now. The event
// bridge's selection filters ask the top entry whether, and how, to filter a running selection.
#pragma once

#include <KVSTypes.h>

#include <vector>

struct IEntityMonitor;

// The two questions a selecting monitor may ask of each entry of a selection, by platform id.
class KvMonitorSelectionFilter {
 public:
  virtual ~KvMonitorSelectionFilter() = default;
  // Whether the object may join the selection.
  virtual bool AcceptOnAdd(const kvsWorkID& id) = 0;
  // Whether the object may leave the selection.
  virtual bool AcceptOnRemove(const kvsWorkID& id) = 0;
};

// One entry of the stack.
struct KvActiveMonitor {
  IEntityMonitor* monitor = nullptr;
  // Set while the monitor runs a selection that the bridge's selection filters act on.
  bool selectionFilter = false;
  // Asked by the filters when present; not owned.
  KvMonitorSelectionFilter* filter = nullptr;
};

// The stack, last entry on top. Empty from load.
extern std::vector<KvActiveMonitor> gActiveMonitors;
