// Editor reactors: the registry behind acedEditor and the journaled fan-out of editor notifications.
#include "editor/EditorEvents.h"

#include "editor/EditorReset.h"
#include "module/ReactorList.h"
#include "rx/HostClass.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

namespace kvs::standin::host {

namespace {

ReactorList<AcEditorReactor>& Reactors() {
  static auto* reactors = new ReactorList<AcEditorReactor>;
  return *reactors;
}

}  // namespace

void EditorEvents::Fire(const char* event, const std::string& args,
                        const std::function<void(AcEditorReactor&)>& call) {
  EnsureEditorReset();
  kvs::testing::record("host.events", event, args);
  Reactors().Notify(call);
}

void EditorEvents::FireCommand(const char* event, void (AcEditorReactor::*member)(const ACHAR*),
                               const ACHAR* command) {
  if (!command) command = u"";
  Fire(event, ToUtf8(command), [&](AcEditorReactor& r) { (r.*member)(command); });
}

void EditorEvents::Add(AcEditorReactor* reactor) {
  EnsureEditorReset();
  Reactors().Add(reactor);
}

void EditorEvents::Remove(AcEditorReactor* reactor) { Reactors().Remove(reactor); }

void EditorEvents::Clear() { Reactors().Clear(); }

}  // namespace kvs::standin::host

KVS_HOST_DEFINE_CLASS_WITH(AcEditor, AcRxService, nullptr, nullptr)

AcEditor* AcEditor::cast(const AcRxObject* object) {
  return object && object->isKindOf(desc()) ? const_cast<AcEditor*>(static_cast<const AcEditor*>(object)) : nullptr;
}

void AcEditor::addReactor(AcEditorReactor* reactor) {
  kvs::testing::record("host.reactors", "add", "editor");
  kvs::standin::host::EditorEvents::Add(reactor);
}

void AcEditor::removeReactor(AcEditorReactor* reactor) {
  kvs::testing::record("host.reactors", "remove", "editor");
  kvs::standin::host::EditorEvents::Remove(reactor);
}

AcEditor* kvsAcedEditor() {
  // Never destroyed (modules may still ask at process exit). The class registry lists it as the
  // service "AcEditor" when it is made.
  static AcEditor* const editor = ::new AcEditor;
  return editor;
}
