// The entity-monitor sink that drags a viewport's outline: each new input point moves the held
// polyline object by the offset from the last point.
#pragma once

#include <IKvEntityMonitor.h>
#include <IKvGeometry.h>
#include <IKvObjects.h>
#include <KvGeL/KvGe.h>
#include <KvsPtr.h>

class CVPContourMover final : public IUniEntMonitorSink {
 public:
  // No contour and the last point at the origin; the caller sets both before the input runs.
  CVPContourMover() = default;

  // A new input point: the contour's entity is moved by the offset from the last point and updated.
  void OnEntity(EM_Entity* entity, bool* /*flag*/) override {
    if (!entity || !m_pContour) return;
    {
      MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> contourEntity;
      if (m_pContour->getDbEntity(contourEntity).p) {
        KvGeMatrix3d move;
        move.setToTranslation(entity->point - m_lastPoint);
        contourEntity.p->transform(move);
      }
    }
    m_lastPoint = entity->point;
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> contourEntity;
    if (m_pContour->getDbEntity(contourEntity).p) contourEntity.p->update();
  }

  IKvPolyline* m_pContour = nullptr;  // not owned
  KvGePoint3d m_lastPoint;
};
