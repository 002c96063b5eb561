// The grip operations of a platform entity's sink that the module solid relies on: its grip or stretch
// points, and moving them by index. A sink that has them implements this interface beside IKvEntity.
#pragma once

#include <IKvEntities.h>
#include <KvGeL/KvGe.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>

class IKvEntityGripPoints {
 public:
  // Appends the sink's grip points (stretch: its stretch points) in its own order.
  virtual HRESULT getEntityGripPoints(KvsArray<KvGePoint3d>& points, bool stretch) = 0;
  // Moves the grip points (stretch: the stretch points) with the indices by offset.
  virtual HRESULT moveEntityGripPoints(const KvsArray<std::int32_t>& indices, const KvGeVector3d& offset,
                                       bool stretch) = 0;

 protected:
  ~IKvEntityGripPoints() = default;
};

// The sink's grip operations; null for a null sink or one without them.
inline IKvEntityGripPoints* EntityGripPointsOf(IKvEntity* sink) { return dynamic_cast<IKvEntityGripPoints*>(sink); }
