// Test controls of the host's solids. Never included by the system's own code.
#pragma once

#include <Host/AcDb3dSolid.h>

#include <vector>

namespace kvs::testing::host {

// The modeler's own cut of each tool's body from the plate's, one after another, without merging faces
// or renumbering: what a subtraction costs the modeler alone. The plate and the tools are unchanged;
// answers the result's face count, -1 when a cut fails or a body is empty.
KVS_HOST_API int plainCutSequence(const AcDb3dSolid& plate, const std::vector<const AcDb3dSolid*>& tools);

// While it lives, the intersection point at the index (from 0) of every curve-surface intersection
// (AcGeCurveSurfInt) cannot be evaluated: its queries answer kXXUnknown; the count is unchanged.
class KVS_HOST_API FailedCurveSurfIntPoint {
 public:
  explicit FailedCurveSurfIntPoint(int index);
  ~FailedCurveSurfIntPoint();
  FailedCurveSurfIntPoint(const FailedCurveSurfIntPoint&) = delete;
  FailedCurveSurfIntPoint& operator=(const FailedCurveSurfIntPoint&) = delete;

 private:
  int m_previous;
};

}  // namespace kvs::testing::host
