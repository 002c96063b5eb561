// Test control of the host's events: the QUIT command's answer, modeless operations, the append's
// objectModified and scripted undo replays.
#pragma once

#include <Host/AcDb.h>
#include <Windows/Testing/Script.h>

#include <functional>
#include <string>
#include <vector>

namespace kvs::testing::host {

// The answer of the next QUIT command (kvs::standin::host::addFileCommands): QUIT takes one such event
// whenever the script holds events (an empty script lets it go on). abort refuses the quit: beginQuit,
// then quitAborted, and every drawing stays open.
struct QuitAnswer : kvs::testing::ScriptEvent {
  bool abort = false;
  QuitAnswer() = default;
  explicit QuitAnswer(bool refuse) : abort(refuse) {}
  const char* kind() const override { return "QuitAnswer"; }
};

// Runs the operation as an edit made outside a command: modelessOperationWillStart(context), the
// operation, modelessOperationEnded(context) (also when the operation throws; the exception goes on).
KVS_HOST_API void runModelessOperation(const std::u16string& context, const std::function<void()>& operation);

// Whether closing a newly appended object sends objectModified (the default, back at each test's reset).
// Off, the append leaves the object unmodified, so its close is silent unless it is changed after.
KVS_HOST_API void setModifiedAfterAppend(bool on);

// One notification of an undo replay, for a resident object.
struct UndoStep {
  enum Kind { kModified, kUnerased, kReAppended };
  Kind kind;
  AcDbObjectId id;
};
// Replays an undo under the command name ("U", "UNDO" or "REDO"; another name is misuse):
// commandWillStart(name), then per step the database reactors' objectModified, objectErased(…, false) or
// objectReAppended, then commandEnded(name). The host keeps no undo history: only the notifications are
// sent, the objects are left as they are. A null or stale id is misuse.
KVS_HOST_API void replayUndo(const std::u16string& command, const std::vector<UndoStep>& steps);

}  // namespace kvs::testing::host
