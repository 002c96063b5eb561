// The current user coordinate system: its query and its test setter.
#include "editor/CurrentUcs.h"

#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>

#include "editor/EditorReset.h"
#include "tables/HostNames.h"

#include <Windows/Testing/Faults.h>

#include <cmath>

namespace kvs::standin::host {

AcGeMatrix3d& CurrentUcs() {
  static AcGeMatrix3d matrix;  // the identity
  return matrix;
}

}  // namespace kvs::standin::host

Acad::ErrorStatus acedGetCurrentUCS(AcGeMatrix3d& matrix) {
  if (const auto fault = kvs::testing::faults().check("host.ucs.get"))
    return kvs::standin::host::InjectedStatus(*fault);
  matrix = kvs::standin::host::CurrentUcs();
  return Acad::eOk;
}

Acad::ErrorStatus acedSetCurrentUCS(const AcGeMatrix3d& matrix) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      if (!std::isfinite(matrix(r, c))) return Acad::eInvalidInput;
  if (matrix.det() == 0.0) return Acad::eInvalidInput;
  if (const auto fault = kvs::testing::faults().check("host.ucs.set"))
    return kvs::standin::host::InjectedStatus(*fault);
  kvs::standin::host::EnsureEditorReset();
  kvs::standin::host::CurrentUcs() = matrix;
  return Acad::eOk;
}

void kvs::testing::host::setCurrentUCS(const AcGeMatrix3d& matrix) {
  kvs::standin::host::EnsureEditorReset();
  kvs::standin::host::CurrentUcs() = matrix;
}
