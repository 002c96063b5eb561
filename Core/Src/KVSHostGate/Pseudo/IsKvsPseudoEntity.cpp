// Telling the module's pseudo-primitives by their exact class.
#include "Pseudo/IsKvsPseudoEntity.h"

#include <Host/AcDb.h>

#include <string_view>

#include "Pseudo/PseudoPrimitives.h"

namespace {

// The search stops at the first match, so the order here is free and need not follow the enum, but
// a kind missing from this list is never recognised.
constexpr PseudoKind kKinds[] = {PseudoKind::Line,     PseudoKind::Circle,  PseudoKind::Arc,
                                 PseudoKind::Polyline, PseudoKind::Ellipse, PseudoKind::Hatch,
                                 PseudoKind::Spline};

}  // namespace

bool IsKvsPseudoEntity(const AcDbObject* object) {
  const AcRxClass* cls = object ? object->isA() : nullptr;
  const ACHAR* name = cls ? cls->name() : nullptr;
  // A null object, descriptor or name ends here, since a string view cannot be built from a null
  // pointer.
  if (!name) return false;
  for (const PseudoKind kind : kKinds)
    if (std::u16string_view(name) == PseudoClassName(kind)) return true;
  return false;
}
