// The base of a class's partial undo, and the test control that makes it throw once.
#include <Host/AcDb.h>
#include <Host/Testing/UndoTesting.h>

#include "db/ObjectAccess.h"
#include "module/HostReset.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <stdexcept>

namespace {

bool& ThrowOnce() {
  static bool* armed = [] {
    auto* made = new bool(false);
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.partialUndo", [made] { *made = false; });
    return made;
  }();
  return *armed;
}

}  // namespace

Acad::ErrorStatus AcDbObject::applyPartialUndo(AcDbDwgFiler*, AcRxClass* classObj) {
  const std::string className = classObj ? kvs::standin::ToUtf8(classObj->name()) : "null";
  kvs::testing::record("host.undo", "partialUndo", kvs::standin::host::ObjectAccess::Name(*this) + " " + className);
  if (ThrowOnce()) {
    ThrowOnce() = false;
    throw std::runtime_error("partial undo failed (test control)");
  }
  return Acad::eOk;
}

namespace kvs::testing::host {

void throwInPartialUndoOnce() {
  kvs::standin::host::EnsureReset();
  ThrowOnce() = true;
}

}  // namespace kvs::testing::host
