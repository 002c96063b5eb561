// Gate test support for the entity monitor's inputs: the check that an input left nothing behind.
#pragma once

#include "EntityMonitor/ActiveMonitors.h"
#include "EntityMonitor/CUniEntityMonitor.h"
#include "EntityMonitor/KvInputHooksScope.h"

#include <Host/Testing/InputPointTesting.h>
#include <Host/Testing/InputTesting.h>
#include <Windows/Testing/Script.h>

#include <functional>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// The host's check after an input (hooks, point monitors and filters, forced pick, OSMODE and
// AUTOSNAP), then the monitors' own state: no monitor left on the active stack, the nesting counter
// back at 0, no hook handle kept. One line per leftover; empty when clean.
inline std::vector<std::string> MonitorInputLeftovers() {
  std::vector<std::string> lines = kvs::testing::host::inputLeftovers();
  if (!gActiveMonitors.empty())
    lines.push_back(std::to_string(gActiveMonitors.size()) + " active monitor(s) left");
  if (gEntityMonitorNesting != 0) lines.push_back("monitor nesting " + std::to_string(gEntityMonitorNesting));
  if (gEntityMonitorMsgFilterHook) lines.push_back("message-filter hook handle kept");
  if (gEntityMonitorKeyboardHook) lines.push_back("keyboard hook handle kept");
  if (gEntityMonitorMouseHook) lines.push_back("mouse hook handle kept");
  return lines;
}

// Scripted user input, queued when the event runs.
using Event = std::function<void()>;
inline Event Typed(std::u16string text) {
  return [text] { kvs::testing::script().add(kvs::testing::host::Type(text)); };
}
inline Event Enter() {
  return [] { kvs::testing::script().add(kvs::testing::host::Enter{}); };
}
inline Event Escape() {
  return [] { kvs::testing::script().add(kvs::testing::host::Escape{}); };
}

}  // namespace kvs::testing::gate
