// Host grip data: one grip of the grip-data protocol (AcDbEntity::getGripPoints, grip-data form).
//
// Implementation notes: the entity creates it and appends it to the host's array, which owns it from
// then on; the host hands its application data back in the grip-data move. The callbacks a grip may
// carry come with the component that installs them.
#pragma once

#include <Host/AcGe.h>

class AcDbGripData {
 public:
  AcDbGripData() = default;
  AcDbGripData(const AcGePoint3d& point, void* appData) : m_gripPoint(point), m_appData(appData) {}
  virtual ~AcDbGripData() = default;
  AcDbGripData(const AcDbGripData&) = delete;
  AcDbGripData& operator=(const AcDbGripData&) = delete;

  // The grip's position in world coordinates.
  const AcGePoint3d& gripPoint() const { return m_gripPoint; }
  void setGripPoint(const AcGePoint3d& point) { m_gripPoint = point; }
  // The entity's own data for the grip (not owned by the grip data).
  void* appData() const { return m_appData; }
  void setAppData(void* appData) { m_appData = appData; }

 private:
  AcGePoint3d m_gripPoint;
  void* m_appData = nullptr;
};
