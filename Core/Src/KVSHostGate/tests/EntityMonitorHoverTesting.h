// Gate test support for the entity monitor's hover: the narrow seam to the fields only an input pass
// sets, a sink that keeps what it is offered, and transient items recorded instead of shown.
#pragma once

#include "EntityMonitor/CUniEntityMonitor.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"

#include <functional>
#include <vector>

// The monitor's seam for tests (a friend of CUniEntityMonitor).
struct CUniEntityMonitorTestAccess {
  static void SetState(CUniEntityMonitor& monitor, std::int32_t state) { monitor.m_state = state; }
  static void SetFilter(CUniEntityMonitor& monitor, DWORD filter) { monitor.m_filter = filter; }
  static void SetCommandDepthAtStart(CUniEntityMonitor& monitor, std::int32_t depth) {
    monitor.m_commandDepthAtStart = depth;
  }
  static AcGiViewportDraw* DrawContext(const CUniEntityMonitor& monitor) { return monitor.m_pDrawContext; }
  static IKvDisplayedObject* HoveredObject(const CUniEntityMonitor& monitor) { return monitor.m_hoveredObject.p; }
  static AcEdJig::CursorType Cursor(const CUniEntityMonitor& monitor) { return monitor.m_jig.specialCursorType(); }
};

namespace kvs::testing::gate {

// A sink that keeps a copy of every record it is offered and answers the flag the test chooses (by
// the record, when a function is given); it may also throw or give a hover object.
class RecordingSink : public IUniEntMonitorSink {
 public:
  void OnEntity(EM_Entity* entity, bool* flag) override {
    records.push_back(*entity);
    flagsSeen.push_back(flag ? *flag : false);
    if (throws) throw 1;
    if (flag) *flag = answer ? answer(*entity) : accept;
  }
  IKvObject* GetHoverObject() override { return hoverObject; }

  std::vector<EM_Entity> records;
  std::vector<bool> flagsSeen;
  bool accept = true;
  std::function<bool(const EM_Entity&)> answer;
  bool throws = false;
  IKvObject* hoverObject = nullptr;  // not owned
};

// The transient items the hover sets, recorded instead of shown; installed as the module's manager
// while it lives.
class RecordingContainers : public KvGraphicsContainerManager {
 public:
  HRESULT SetGeometryItem(std::uint32_t& id, const kvsGeomEntArray& geometry) override {
    lists.push_back(geometry);
    if (id == 0) id = 7;
    return S_OK;
  }
  HRESULT SetObjectItem(std::uint32_t& id, IKvDisplayedObject*) override {
    if (id == 0) id = 8;
    return S_OK;
  }
  HRESULT RemoveItems(const KvsArray<std::uint32_t>&) override { return S_OK; }
  std::vector<kvsGeomEntArray> lists;
};

}  // namespace kvs::testing::gate
