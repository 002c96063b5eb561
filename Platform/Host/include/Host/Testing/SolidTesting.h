// Test controls of the host's solids. Never included by the system's own code.
#pragma once

#include <Host/AcDb3dSolid.h>

#include <memory>
#include <vector>

class AcGeSurface;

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

// While it lives, face n (from 1) of every body answers AcBrFace::getSurface with a new copy of the
// surface given (eInvalidInput for none), and, with nurbs false, getSurfaceAsNurb with eInvalidInput.
// The face's other answers (orientation, entity) stay the modeler's. The latest one alive wins.
class KVS_HOST_API ReplacedFaceSurface {
 public:
  ReplacedFaceSurface(int face, const AcGeSurface* surface, bool nurbs = true);
  ~ReplacedFaceSurface();
  ReplacedFaceSurface(const ReplacedFaceSurface&) = delete;
  ReplacedFaceSurface& operator=(const ReplacedFaceSurface&) = delete;

  // The one alive, null when none (the face queries read it).
  static const ReplacedFaceSurface* current();
  int face() const { return m_face; }
  const AcGeSurface* surface() const { return m_surface.get(); }
  bool nurbs() const { return m_nurbs; }

 private:
  int m_face;
  std::unique_ptr<AcGeSurface> m_surface;
  bool m_nurbs;
  const ReplacedFaceSurface* m_previous;
};

}  // namespace kvs::testing::host
