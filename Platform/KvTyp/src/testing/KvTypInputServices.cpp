// The context's entity monitor: inputs answered from the script and recorded.
#include <IKvNativeGate.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Supplies the context's entity monitor, so prompts for angles, distances and entities are
// answered by the test's script. GetEntityMonitor chooses between a test factory, the recording
// monitor and the native gate's monitor. Each scripted input is stored as a MonitorCall, then
// journaled, then answered with the next MonitorAnswer taken from the script. Monitors, the
// switches that choose them and the stored calls all share the one InputState.
constexpr const char* kInputChannel = "kvtyp.input";

struct InputState {
  bool available = false;
  std::function<IEntityMonitor*()> factory;
  std::vector<kvs::testing::kvtyp::MonitorCall> calls;
  int live = 0;
};

InputState& State() {
  // Made on first use and never deleted, so a monitor destroyed late can still update the live
  // count. The reset is registered only if tests are active at that first use.
  static auto* state = [] {
    auto* made = new InputState();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.input", [made] {
        made->available = false;
        made->factory = nullptr;
        // The live count is left out on purpose of this clearing: monitors still held will
        // decrement it later.
        made->calls.clear();
      });
    return made;
  }();
  return *state;
}

std::string PromptText(const WCHAR* prompt) { return prompt ? kvs::standin::ToUtf8(prompt) : std::string("null"); }

std::string Real(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

class RecordingEntityMonitor final : public IEntityMonitor {
 public:
  RecordingEntityMonitor() { ++State().live; }
  ~RecordingEntityMonitor() override { --State().live; }

  HRESULT GetAngle(const WCHAR* prompt, double& angle) override { return Value("GetAngle", prompt, angle); }
  // The base point is ignored, neither stored nor journaled, so both overloads leave the same
  // trace.
  HRESULT GetAngle(const WCHAR* prompt, double& angle, const KvGePoint3d&) override {
    return Value("GetAngle", prompt, angle);
  }
  HRESULT GetDistance(const WCHAR* prompt, double& distance) override { return Value("GetDistance", prompt, distance); }
  HRESULT GetDistance(const WCHAR* prompt, double& distance, const KvGePoint3d&) override {
    return Value("GetDistance", prompt, distance);
  }

  HRESULT SelectEntity(const WCHAR* prompt, kvsWorkID& id, KvGePoint3d* pickPoint,
                       KvsEntityGeometry* geometry) override {
    kvs::testing::kvtyp::MonitorCall call = Call("SelectEntity", prompt);
    call.pickPoint = pickPoint;
    call.geometry = geometry;
    // Stored before the check for an active test, so monitorCalls() shows the input even when it
    // is then aborted.
    State().calls.push_back(call);
    // Without an active test there is no script to ask, so the input ends as if aborted and id is
    // left untouched.
    if (!kvs::testing::active()) return E_ABORT;
    kvs::testing::record(
        kInputChannel, "SelectEntity",
        PromptText(prompt) + (pickPoint ? " point" : " null") + (geometry ? " geometry" : " null"));
    const auto answer = kvs::testing::script().take<kvs::testing::MonitorAnswer>();
    // The id is nulled first, so a failing answer or one without ids can't leave the caller's old
    // value. With several ids in the answer, only the first is used.
    id = kvsWorkID();
    if (SUCCEEDED(answer.answer) && !answer.ids.empty()) id = answer.ids.front();
    return answer.answer;
  }

  // The slots the script does not answer.
  HRESULT SetOptions(IUniEntMonitorSink*, const EM_Options*) override { return E_NOTIMPL; }
  HRESULT SetExcludedObjects(const KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  HRESULT PickEntity(const WCHAR*, DWORD, EM_Entity&, DWORD, void*) override { return E_NOTIMPL; }
  HRESULT GetEntityAuto(EM_Entity&, DWORD, const WCHAR*, const WCHAR*, DWORD, const WCHAR*, bool) override {
    return E_NOTIMPL;
  }
  HRESULT SetStatusText(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT _slot12() override { return E_NOTIMPL; }
  HRESULT _slot13(void** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  MObjPtr<IMObject> _slot14(IMObject*) override { return nullptr; }
  HRESULT GetApertureObjects(KvsArray<kvsWorkID>&) override { return E_NOTIMPL; }
  bool IsKeyDown(std::int32_t) override { return false; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT SetCommands(DWORD, const WCHAR*) override { return E_NOTIMPL; }
  HRESULT GetKeyword(std::int32_t&, KvsStringW*) override { return E_NOTIMPL; }
  HRESULT GetKeywordInput(const WCHAR*) override { return E_NOTIMPL; }
  HRESULT SetHints(const KvModificatorHint*, std::int32_t) override { return E_NOTIMPL; }
  HRESULT SelectEntity(const WCHAR*, kvsWorkID& id, KvGePoint3d*, KvsEntityGeometry*, KvGeometryParam*) override {
    // Even this unanswered overload nulls the id, so the caller does not go on with an old one.
    id = kvsWorkID();
    return E_NOTIMPL;
  }
  HRESULT _slot25() override { return E_NOTIMPL; }
  HRESULT SetCursor(HICON) override { return E_NOTIMPL; }
  HRESULT GetState(EM_Options**, DWORD**, IUniEntMonitorSink**) override { return E_NOTIMPL; }
  KvsStringW GetKeywordText(std::int32_t, bool) override { return KvsStringW(); }

  HRESULT SelectEntities(const WCHAR* prompt, KvsArray<kvsWorkID>& ids) override {
    State().calls.push_back(Call("SelectEntities", prompt));
    if (!kvs::testing::active()) return E_ABORT;
    kvs::testing::record(kInputChannel, "SelectEntities", PromptText(prompt));
    const auto answer = kvs::testing::script().take<kvs::testing::MonitorAnswer>();
    if (SUCCEEDED(answer.answer))
      for (const kvsWorkID& id : answer.ids) ids.Add(id);
    return answer.answer;
  }

 private:
  static kvs::testing::kvtyp::MonitorCall Call(const char* operation, const WCHAR* prompt) {
    kvs::testing::kvtyp::MonitorCall call;
    call.operation = operation;
    // Kept apart from the text, because a null prompt and an empty one both leave call.prompt
    // empty.
    call.nullPrompt = !prompt;
    if (prompt) call.prompt = prompt;
    return call;
  }

  // Shared by the angle and distance inputs. The incoming value is stored and journaled before the
  // answer replaces it, so a test can check the default the caller offered. On failure the
  // caller's value stays as it was.
  static HRESULT Value(const char* operation, const WCHAR* prompt, double& value) {
    kvs::testing::kvtyp::MonitorCall call = Call(operation, prompt);
    call.value = value;
    State().calls.push_back(call);
    if (!kvs::testing::active()) return E_ABORT;
    kvs::testing::record(kInputChannel, operation, PromptText(prompt) + " " + Real(value));
    const auto answer = kvs::testing::script().take<kvs::testing::MonitorAnswer>();
    if (SUCCEEDED(answer.answer)) value = answer.value;
    return answer.answer;
  }
};

}  // namespace

namespace kvs::testing::kvtyp {

IEntityMonitor* RecordingContext::GetEntityMonitor() {
  // A factory wins over the availability switch, and its result is returned as it is, even null,
  // without trying the other sources.
  if (State().factory) return State().factory();
  if (State().available) return new RecordingEntityMonitor();  // null when KT's allocator fails
  // With a native gate installed, its own monitor (slot 11) is the platform's.
  if (!gpKvNativeGate) return nullptr;
  IEntityMonitor* monitor = gpKvNativeGate->GetEntityMonitor();
  // Only the gate's path is journaled here, and the line tells whether the gate had a monitor to
  // give.
  kvs::testing::record(kInputChannel, "GetEntityMonitor", monitor ? "gate" : "gate null");
  return monitor;
}

void setEntityMonitorAvailable(bool available) { State().available = available; }
void setEntityMonitorFactory(std::function<IEntityMonitor*()> factory) {
  // Passing an empty function removes the factory, and the choice falls back to the switch or the
  // gate.
  State().factory = std::move(factory);
}
// Returns the live list, not a copy: later inputs extend it and a reset empties it.
const std::vector<MonitorCall>& monitorCalls() { return State().calls; }
int liveEntityMonitors() { return State().live; }

}  // namespace kvs::testing::kvtyp
