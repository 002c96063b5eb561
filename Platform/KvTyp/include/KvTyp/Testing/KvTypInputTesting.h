// Test control of KvTyp's input service, format manager and 3D site.
//
// The context hands out a test's factory's monitor when one is set; else a recording monitor while a
// test makes it available; else, with a native gate installed (gpKvNativeGate), the gate's own monitor
// (slot 11), journaled "kvtyp.input" "GetEntityMonitor gate" ("gate null" when it made none); else
// none. Each GetEntityMonitor makes a new one with one reference for the caller. Its inputs take a MonitorAnswer
// from the script (in programs: E_ABORT, nothing changed) and are journaled to "kvtyp.input":
//   "GetAngle <prompt|null> <value>", "GetDistance <prompt|null> <value>" (reals %.6g, the value
//   passed in), "SelectEntity <prompt|null> <filter null|ptr> <flags>", "SelectEntities <prompt|null>".
// On a successful answer the value is written (angle, distance), the first id is the pick, the ids
// are appended (selection); a failed answer changes nothing and the pick's id is set null.
// The format manager answers 1.0 for every code until set ("kvtyp.format": "GetUnitFactor <code>
// <reserved>"); the 3D site answers null until set ("kvtyp.site": "Get3dConstraintsManager <id>",
// "SetConstraintVisibility <id> <0|1>").
#pragma once

#include <KvTyp/KvTypInput.h>
#include <KvTyp/KvTypServices.h>
#include <Windows/Testing/Script.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvs::testing {

// The user's answer to the next entity-monitor input.
struct KVS_KVTYP_API MonitorAnswer : ScriptEvent {
  HRESULT answer = S_OK;
  double value = 0.0;             // angle (radians) or distance
  std::vector<kvsWorkID> ids;     // the pick (first id) or the selection
  MonitorAnswer() = default;
  MonitorAnswer(HRESULT a, double v) : answer(a), value(v) {}
  MonitorAnswer(HRESULT a, std::vector<kvsWorkID> i) : answer(a), ids(std::move(i)) {}
  const char* kind() const override { return "MonitorAnswer"; }
};

}  // namespace kvs::testing

namespace kvs::testing::kvtyp {

// One input call of an entity monitor, as passed in.
struct MonitorCall {
  std::string operation;  // "GetAngle", "GetDistance", "SelectEntity", "SelectEntities"
  std::u16string prompt;
  bool nullPrompt = false;
  double value = 0.0;
  const KvGePoint3d* pickPoint = nullptr;  // SelectEntity: the outputs asked for
  const KvsEntityGeometry* geometry = nullptr;
};

// Makes the context hand out entity monitors (false after the reset: GetEntityMonitor answers null).
KVS_KVTYP_API void setEntityMonitorAvailable(bool available);
// While set, the context's GetEntityMonitor answers what the factory makes (one reference for the caller)
// instead of a recording monitor, whether monitors are available or not; the reset removes it.
KVS_KVTYP_API void setEntityMonitorFactory(std::function<IEntityMonitor*()> factory);
// The input calls of every monitor since the reset, in order.
KVS_KVTYP_API const std::vector<MonitorCall>& monitorCalls();
// Monitors made and not yet released.
KVS_KVTYP_API int liveEntityMonitors();

// Journals "FindFormatObject <x,y,z> <reserved1> <reserved2> <0|1>" and "GetUnitFactor <code> <reserved>"
// to "kvtyp.format".
class KVS_KVTYP_API RecordingFormatManager final : public IKvFormatManager {
 public:
  // The scripted format object (one more reference for the caller) when the point lies inside the X and
  // Y range set with it (borders included), else null. None after the reset.
  IKvObject* FindFormatObject(const KvGePoint3d& point, std::int32_t reserved1, std::int32_t reserved2,
                              bool visibleOnly) override;
  double GetUnitFactor(std::int32_t formatCode, std::int32_t reserved) override;
  void setUnitFactor(std::int32_t formatCode, double factor) { m_factors[formatCode] = factor; }
  // The object answered for points with low.x <= x <= high.x and low.y <= y <= high.y; the manager does
  // not reference it (the test keeps it alive while it is set). Null: none.
  void setFormatObject(IKvObject* object, const KvGePoint3d& low, const KvGePoint3d& high) {
    m_format = object;
    m_low = low;
    m_high = high;
  }
  void reset() {
    m_factors.clear();
    m_format = nullptr;
  }

 private:
  std::map<std::int32_t, double> m_factors;
  IKvObject* m_format = nullptr;
  KvGePoint3d m_low, m_high;
};

class KVS_KVTYP_API Recording3dSite final : public IKv3dSite {
 public:
  IKv3dConstraintsManager* Get3dConstraintsManager(const kvsWorkID& scopeId) override;
  void setConstraintsManager(IKv3dConstraintsManager* manager) { m_manager = manager; }
  // DEF_TOL for points and vectors until a test sets another (not journaled).
  KvGeTol GetTolerance() override { return m_tolerance; }
  void setTolerance(const KvGeTol& tolerance) { m_tolerance = tolerance; }
  // The scope ids asked for, in order.
  const std::vector<kvsWorkID>& asked() const { return m_asked; }
  void reset();

  // ---- Hover queries (not journaled; both false after the reset) ----
  bool IsActive() override { return m_active; }
  bool IsNestedAllowed() override { return m_nestedAllowed; }
  void setActive(bool active) { m_active = active; }
  void setNestedAllowed(bool allowed) { m_nestedAllowed = allowed; }

  // ---- 2D constraints ----
  // The object set as current sketch (not journaled; none after the reset).
  IKvObject* GetCurrentSketch() override { return m_currentSketch; }
  void setCurrentSketch(IKvObject* sketch) { m_currentSketch = sketch; }
  // Journaled "SetConstraintVisibility <id> <0|1>"; answers the set answer (S_OK after the reset).
  HRESULT SetConstraintVisibility(const kvsWorkID& constraintId, bool visible) override;
  void setConstraintVisibilityAnswer(HRESULT answer) { m_visibilityAnswer = answer; }

 private:
  bool m_active = false;
  bool m_nestedAllowed = false;
  static KvGeTol DefaultTolerance() {
    KvGeTol tolerance;
    tolerance.setEqualPoint(DEF_TOL);
    tolerance.setEqualVector(DEF_TOL);
    return tolerance;
  }
  IKv3dConstraintsManager* m_manager = nullptr;
  IKvObject* m_currentSketch = nullptr;
  HRESULT m_visibilityAnswer = S_OK;
  std::vector<kvsWorkID> m_asked;
  KvGeTol m_tolerance = DefaultTolerance();
};

KVS_KVTYP_API RecordingFormatManager& formatManager();
KVS_KVTYP_API Recording3dSite& site3d();

}  // namespace kvs::testing::kvtyp
