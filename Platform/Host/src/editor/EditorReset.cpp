// The editor's per-test reset, registered after the host's own so that databases are gone first.
#include "editor/EditorReset.h"

#include "db/HeaderVariables.h"
#include "editor/CommandStack.h"
#include "editor/CurrentUcs.h"
#include "editor/EditorEvents.h"
#include "module/HostReset.h"

#include <Windows/Testing/Testing.h>

namespace kvs::standin::host {

namespace {

void ResetEditor() {
  EditorEvents::Clear();
  HeaderVariables::ForgetAll();
  CommandStack::Instance().Reset();
  CurrentUcs() = AcGeMatrix3d::kIdentity;
}

}  // namespace

void EnsureEditorReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  EnsureReset();
  kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.editor", &ResetEditor);
}

}  // namespace kvs::standin::host
