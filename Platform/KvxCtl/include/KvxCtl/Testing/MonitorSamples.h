// A scripted entity monitor for tests: a KvEntityMonitorPrototype whose point input runs over the script's
// hover, click and escape events. Never included by the system's own code.
//
// Implementation notes: the event kinds belong to the host's test control, which this layer does not
// use; a test hands the monitor a reader that takes the next event and turns it into a
// ScriptedMonitorInput (scriptedMonitorReader<Hover, Click, Escape>() does so for event types with the
// host's fields). Journaled to "kvxctl.monitor":
//   "SetOptions <sink|null> highlight=<0|1> mode=0x<mode>" (without options: "defaults"),
//   "PickEntity <prompt|null> <filter>", "hover <x,y,z>", "click <x,y,z>", "escape".
#pragma once

#include <KvxCtl/KvEntityMonitorPrototype.h>
#include <KvxCtl/KvxCtl.h>
#include <Windows/Testing/Script.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kvs::testing {

// One scripted input as the monitor sees it: a hover at a point (the snapped or computed point and the
// raw cursor point), a click (at a new point, or at the last hover's when none), or an escape.
struct ScriptedMonitorInput {
  enum class Kind { Hover, Click, Escape };
  Kind kind = Kind::Escape;
  std::optional<KvGePoint3d> point;
  KvGePoint3d raw;
};

// What SetOptions was given, in call order over every scripted monitor of the test (the monitors
// themselves are released by their callers).
struct ScriptedMonitorOptions {
  IUniEntMonitorSink* sink = nullptr;
  std::optional<EM_Options> options;
};

class KVS_KVXCTL_API ScriptedEntityMonitor : public KvEntityMonitorPrototype {
 public:
  using Reader = std::function<ScriptedMonitorInput()>;
  explicit ScriptedEntityMonitor(Reader reader);
  ~ScriptedEntityMonitor() override;

  // 3: keeps the sink (not owned) and a copy of the options (the defaults for null); S_OK.
  HRESULT SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) override;
  // 5: takes inputs until a click or an escape. Each hover is handed to the sink's OnEntity as an
  // EM_Entity with the hover's point and raw point (flag true); a click with a point of its own is such
  // a hover first, then ends the input with result's point and raw point set from it (the last hover's
  // when it has none), S_OK; an escape ends it with E_ABORT and result unchanged.
  HRESULT PickEntity(const WCHAR* prompt, DWORD filter, EM_Entity& result, DWORD flags,
                     void* reserved) override;
  // 27: the options' and sink's addresses (no input flags: null).
  HRESULT GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) override;

  IUniEntMonitorSink* sink() const { return m_sink; }
  const EM_Options& options() const { return m_options; }

 private:
  void Hover(const KvGePoint3d& point, const KvGePoint3d& raw);

  Reader m_reader;
  IUniEntMonitorSink* m_sink = nullptr;
  EM_Options m_options;
  std::optional<KvGePoint3d> m_lastPoint;
  KvGePoint3d m_lastRaw;
};

// The options every scripted monitor of the test was given; emptied by the KvxCtl reset.
KVS_KVXCTL_API const std::vector<ScriptedMonitorOptions>& scriptedMonitorOptions();
// Scripted monitors made and not yet destroyed.
KVS_KVXCTL_API int liveScriptedMonitors();

namespace detail {
template <class P>
KvGePoint3d ToKvPoint(const P& point) {
  return KvGePoint3d(point.x, point.y, point.z);
}
}  // namespace detail

// A reader over the script for the host's event types: a HoverEvent (fields raw, and optionally
// osnapPoint and computedPoint: the point is the computed, else the snapped, else the raw point), a
// ClickEvent (optional point) and an EscapeEvent; with a CallEvent (field fn), such an event runs its
// code and the next event is taken. Any other event is refused as misuse.
template <class HoverEvent, class ClickEvent, class EscapeEvent, class CallEvent = void>
ScriptedEntityMonitor::Reader scriptedMonitorReader() {
  return [] {
    constexpr const char* kConsumer = "PickEntity";
    std::unique_ptr<ScriptEvent> event = script().takeAny(kConsumer);
    if constexpr (!std::is_void_v<CallEvent>) {
      while (std::string_view(event->kind()) == CallEvent().kind()) {
        static_cast<const CallEvent&>(*event).fn();
        event = script().takeAny(kConsumer);
      }
    }
    const std::string_view kind = event->kind();
    ScriptedMonitorInput input;
    if (kind == HoverEvent().kind()) {
      const auto& hover = static_cast<const HoverEvent&>(*event);
      input.kind = ScriptedMonitorInput::Kind::Hover;
      input.raw = detail::ToKvPoint(hover.raw);
      input.point = input.raw;
      if constexpr (requires { hover.osnapPoint; })
        if (hover.osnapPoint) input.point = detail::ToKvPoint(*hover.osnapPoint);
      if constexpr (requires { hover.computedPoint; })
        if (hover.computedPoint) input.point = detail::ToKvPoint(*hover.computedPoint);
    } else if (kind == ClickEvent().kind()) {
      const auto& click = static_cast<const ClickEvent&>(*event);
      input.kind = ScriptedMonitorInput::Kind::Click;
      if (click.point) {
        input.raw = detail::ToKvPoint(*click.point);
        input.point = input.raw;
      }
    } else if (kind == EscapeEvent().kind()) {
      input.kind = ScriptedMonitorInput::Kind::Escape;
    } else {
      script().refuse(kConsumer, *event);
    }
    return input;
  };
}

}  // namespace kvs::testing
