// The scripted entity monitor: options recorded, point input over scripted hovers, clicks and escapes.
#include <KvxCtl/Testing/MonitorSamples.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <string>
#include <utility>

namespace kvs::testing {

namespace {

// Plays a user who picks in a view. PickEntity takes inputs from the test's reader until a click
// or an escape ends the pick, and hands the hovers on the way to the sink last given to
// SetOptions, so that call has to come first if anyone is to hear them. Recorded options and the
// number of living monitors sit in one shared state, which the free functions at the end read
// without needing a monitor.
constexpr const char* kChannel = "kvxctl.monitor";

struct MonitorState {
  std::vector<ScriptedMonitorOptions> options;
  int live = 0;
};

// Made on first use and never deleted. The reset clears only the recorded options: live is kept in
// balance by constructors and destructors, and zeroing it under a living monitor would drive it to
// -1.
MonitorState& State() {
  static auto* state = [] {
    auto* made = new MonitorState();
    if (active()) registerReset(ResetOrder::KvxCtl, "kvxctl.monitor", [made] { made->options.clear(); });
    return made;
  }();
  return *state;
}

std::string PointText(const KvGePoint3d& point) {
  return num(point.x) + "," + num(point.y) + "," + num(point.z);
}

}  // namespace

ScriptedEntityMonitor::ScriptedEntityMonitor(Reader reader) : m_reader(std::move(reader)) {
  ++State().live;
}

ScriptedEntityMonitor::~ScriptedEntityMonitor() {
  --State().live;
}

HRESULT ScriptedEntityMonitor::SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) {
  m_sink = sink;
  m_options = options ? *options : EM_Options();
  ScriptedMonitorOptions given;
  given.sink = sink;
  if (options) given.options = *options;
  State().options.push_back(given);
  char mode[16];
  std::snprintf(mode, sizeof mode, "0x%X", static_cast<unsigned>(m_options.mode));
  record(kChannel, "SetOptions",
         std::string(sink ? "sink" : "null") +
             (options ? " highlight=" + std::to_string(options->highlight ? 1 : 0) + " mode=" + mode
                      : " defaults"));
  return S_OK;
}

void ScriptedEntityMonitor::Hover(const KvGePoint3d& point, const KvGePoint3d& raw) {
  m_lastPoint = point;
  m_lastRaw = raw;
  record(kChannel, "hover", PointText(point));
  // The point is remembered before this check, so a later click can use it even when no sink
  // listens.
  if (!m_sink) return;
  EM_Entity entity;
  entity.point = point;
  entity.rawPoint = raw;
  bool flag = true;
  // Neither the sink's result nor what it writes to flag is read back.
  m_sink->OnEntity(&entity, &flag);
}

HRESULT ScriptedEntityMonitor::PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result,
                                          DWORD /*flags*/, void* /*reserved*/) {
  record(kChannel, "PickEntity",
         (prompt ? kvs::standin::ToUtf8(prompt) : std::string("null")) + " " + std::to_string(filter));
  // Forgets hovers of an earlier pick, so that a click without a point cannot return them.
  m_lastPoint.reset();
  if (!m_reader) misuse("ScriptedEntityMonitor::PickEntity without a reader");
  for (;;) {
    const ScriptedMonitorInput input = m_reader();
    switch (input.kind) {
      case ScriptedMonitorInput::Kind::Hover:
        Hover(input.point.value_or(input.raw), input.raw);
        break;
      case ScriptedMonitorInput::Kind::Click:
        // A click with a point hovers there first, so the sink sees the entity before the pick
        // ends. Without one the last hover counts: after a hover at (1,2,0) the result is (1,2,0)
        // with that hover's raw point, and with no hover both points are default-made.
        if (input.point) Hover(*input.point, input.raw);
        result.point = m_lastPoint.value_or(KvGePoint3d());
        result.rawPoint = m_lastPoint ? m_lastRaw : KvGePoint3d();
        record(kChannel, "click", PointText(result.point));
        return S_OK;
      case ScriptedMonitorInput::Kind::Escape:
        record(kChannel, "escape", "");
        return E_ABORT;
    }
  }
}

HRESULT ScriptedEntityMonitor::GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) {
  // Points at the monitor's own copy, which the next SetOptions overwrites.
  if (options) *options = &m_options;
  if (inputFlags) *inputFlags = nullptr;
  if (sink) *sink = m_sink;
  return S_OK;
}

const std::vector<ScriptedMonitorOptions>& scriptedMonitorOptions() {
  return State().options;
}

int liveScriptedMonitors() {
  return State().live;
}

}  // namespace kvs::testing
