// The entity-monitor sink of the joint placement's two-point pick: it keeps the path's two points.
#pragma once

#include <IKvEntityMonitor.h>
#include <KT/KtObject.h>
#include <KvGeL/KvGe.h>
#include <KvsPtr.h>

#include <cstdint>

class CJointPathSelector final : public IUniEntMonitorSink {
 public:
  // An empty holder and two points at the origin; the stage is set by the pick before each point.
  CJointPathSelector() = default;

  // A new input point: stage 0 takes it as the first point, stage 1 as the second, other stages
  // ignore it.
  void OnEntity(EM_Entity* entity, bool* /*flag*/) override {
    if (!entity) return;
    if (m_stage == 0) m_pt1 = entity->point;
    if (m_stage == 1) m_pt2 = entity->point;
  }
  // The last boolean slot: this sink answers false.
  bool _slot7() override { return false; }

  MObjPtr<IMObject> m_holder;  // released on destruction
  KvGePoint3d m_pt1;
  KvGePoint3d m_pt2;
  std::int32_t m_stage;  // 0 while the first point is asked for, 1 for the second
};
