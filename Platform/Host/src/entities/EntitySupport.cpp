// The entity classes' shared geometry pieces.
#include "entities/EntitySupport.h"

#include <Host/AcDbFiler.h>

#include <cmath>
#include <numbers>

namespace kvs::standin::host {

void AddEllipticExtents(AcDbExtents& extents, const AcGePoint3d& center, const AcGeVector3d& u,
                        const AcGeVector3d& v, double start, double sweep) {
  auto at = [&](double t) { return center + u * std::cos(t) + v * std::sin(t); };
  extents.addPoint(at(start));
  extents.addPoint(at(start + sweep));
  constexpr double kTwoPi = 2 * std::numbers::pi;
  for (int axis = 0; axis < 3; ++axis) {
    // The coordinate u[axis] cos t + v[axis] sin t is extreme at these two parameters.
    const double first = std::atan2(v[axis], u[axis]);
    for (double t : {first, first + std::numbers::pi}) {
      const double offset = std::fmod(std::fmod(t - start, kTwoPi) + kTwoPi, kTwoPi);
      if (offset <= sweep) extents.addPoint(at(start + offset));
    }
  }
}

void EllipseParameters(double startAngle, double endAngle, double ratio, double& start, double& sweep) {
  constexpr double kTwoPi = 2 * std::numbers::pi;
  auto parameterOf = [ratio](double angle) { return std::atan2(std::sin(angle), ratio * std::cos(angle)); };
  double angleSweep = std::fmod(endAngle - startAngle, kTwoPi);
  if (angleSweep <= 0) angleSweep += kTwoPi;
  start = parameterOf(startAngle);
  if (!(angleSweep < kTwoPi)) {
    sweep = kTwoPi;
    return;
  }
  sweep = std::fmod(parameterOf(endAngle) - start, kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  // The parameters keep the half turns of the angles (0, pi/2, pi, 3 pi/2 are fixed points), so a sweep
  // below a half turn stays below one; a tiny arc whose ends round to one parameter keeps its sweep.
  if (angleSweep < std::numbers::pi && sweep >= std::numbers::pi) sweep = angleSweep;
}

AcDbEntity* FilerCopy(const AcDbEntity& original, Acad::ErrorStatus& status) {
  AcDbMemoryDwgFiler filer(AcDb::kCopyFiler, original.database());
  status = original.dwgOutFields(&filer);
  if (status != Acad::eOk) return nullptr;
  AcRxObject* made = original.isA()->create();
  AcDbEntity* copy = AcDbEntity::cast(made);
  if (!copy) {
    delete made;
    status = made ? Acad::eNotThatKindOfClass : Acad::eOutOfMemory;
    return nullptr;
  }
  filer.rewind();
  status = copy->dwgInFields(&filer);
  if (status != Acad::eOk) {
    delete copy;
    return nullptr;
  }
  copy->setOwnerId(AcDbObjectId::kNull);
  ObjectAccess::DropExtensionDictionary(*copy);
  return copy;
}

}  // namespace kvs::standin::host
