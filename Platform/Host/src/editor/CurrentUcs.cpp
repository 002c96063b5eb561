// The current user coordinate system: its query and its test setter.
#include "editor/CurrentUcs.h"

#include <Host/AcEd.h>
#include <Host/Testing/EditorTesting.h>

#include "editor/EditorReset.h"

namespace kvs::standin::host {

AcGeMatrix3d& CurrentUcs() {
  static AcGeMatrix3d matrix;  // the identity
  return matrix;
}

}  // namespace kvs::standin::host

Acad::ErrorStatus acedGetCurrentUCS(AcGeMatrix3d& matrix) {
  matrix = kvs::standin::host::CurrentUcs();
  return Acad::eOk;
}

void kvs::testing::host::setCurrentUCS(const AcGeMatrix3d& matrix) {
  kvs::standin::host::EnsureEditorReset();
  kvs::standin::host::CurrentUcs() = matrix;
}
