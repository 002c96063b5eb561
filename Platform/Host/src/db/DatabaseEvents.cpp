// Header-variable notifications, the append's objectModified switch and the undo replay.
#include "db/DatabaseEvents.h"

#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"
#include "editor/EditorEvents.h"
#include "module/HostReset.h"

#include <Host/Testing/EventTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

namespace kvs::standin::host {

namespace {

// A count rather than a flag, so holds can nest: notifications resume when the last one is
// destroyed.
int g_headerHolds = 0;

struct AppendSwitch {
  bool modified = true;
};

AppendSwitch& Switch() {
  // Made on first use and not deleted. The reset is registered in the same step, once, and only
  // when tests are active; it puts the default of true back by assigning a fresh AppendSwitch.
  static AppendSwitch* state = [] {
    auto* made = new AppendSwitch;
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.appendSwitch", [made] { *made = {}; });
    return made;
  }();
  return *state;
}

}  // namespace

HeaderNotificationHold::HeaderNotificationHold() { ++g_headerHolds; }
HeaderNotificationHold::~HeaderNotificationHold() { --g_headerHolds; }

void HeaderVariableChanged(AcDbDatabase& database, const char16_t* name) {
  // A hold suppresses more than the reactors' call: the changed mark and the journal line are
  // skipped as well.
  if (g_headerHolds > 0) return;
  // Marked before the reactors run, so one that looks at the database's state already finds the
  // change there.
  ObjectAccess::Table(database).SetChanged(true);
  kvs::testing::record("host.events", "headerSysVarChanged",
                       DatabaseRegistry::Instance().Name(&database) + " " + ToUtf8(name));
  ObjectAccess::Table(database).Notify([&](AcDbDatabaseReactor& r) { r.headerSysVarChanged(&database, name, true); });
}

bool ModifiedAfterAppend() { return Switch().modified; }

}  // namespace kvs::standin::host

namespace kvs::testing::host {

using kvs::standin::host::EditorEvents;
using kvs::standin::host::ObjectAccess;

void setModifiedAfterAppend(bool on) {
  kvs::standin::host::EnsureReset();
  kvs::standin::host::Switch().modified = on;
}

// Replays the notifications of an undo or redo, without changing the objects themselves. The steps
// are checked in a pass of their own before the first event, so a bad step is reported before
// commandWillStart has gone out.
void replayUndo(const std::u16string& command, const std::vector<UndoStep>& steps) {
  kvs::standin::host::EnsureReset();
  if (command != u"U" && command != u"UNDO" && command != u"REDO")
    kvs::testing::misuse("replayUndo under " + kvs::testing::text(command) + ": U, UNDO or REDO");
  for (const UndoStep& step : steps) {
    const AcDbStub* stub = ObjectAccess::Stub(step.id);
    if (!stub || !stub->database || !stub->object)
      kvs::testing::misuse("replayUndo of " + ObjectAccess::Name(step.id) + ", which names no object");
  }
  EditorEvents::FireCommand("commandWillStart", &AcEditorReactor::commandWillStart, command.c_str());
  for (const UndoStep& step : steps) {
    // Looked up afresh for each step, because the reactors called since the check may have deleted
    // objects or whole databases. Pointers kept from the first pass could be stale.
    const AcDbStub* stub = ObjectAccess::Stub(step.id);
    AcDbDatabase* database = stub->database;
    const AcDbObject* object = stub->object;
    if (!database || !object) continue;  // gone meanwhile (a reactor deleted its database)
    // Fetched per step, since the steps of one replay may belong to different databases.
    auto& table = ObjectAccess::Table(*database);
    switch (step.kind) {
      case UndoStep::kModified:
        kvs::testing::record("host.events", "objectModified", stub->name);
        table.Notify([&](AcDbDatabaseReactor& r) { r.objectModified(database, object); });
        break;
      case UndoStep::kUnerased:
        // The 0 in the journal and the false passed to the reactors both say that the object is no
        // longer erased.
        kvs::testing::record("host.events", "objectErased", stub->name + " 0");
        table.Notify([&](AcDbDatabaseReactor& r) { r.objectErased(database, object, false); });
        break;
      case UndoStep::kReAppended:
        kvs::testing::record("host.events", "objectReAppended", stub->name);
        table.Notify([&](AcDbDatabaseReactor& r) { r.objectReAppended(database, object); });
        break;
    }
  }
  // Sent even if steps were skipped, so reactors that prepared in commandWillStart get their
  // matching end.
  EditorEvents::FireCommand("commandEnded", &AcEditorReactor::commandEnded, command.c_str());
}

}  // namespace kvs::testing::host
