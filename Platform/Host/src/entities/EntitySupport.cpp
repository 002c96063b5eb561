// The entity classes' shared geometry pieces.
#include "entities/EntitySupport.h"

#include <Host/AcDbFiler.h>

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
