// Editor reactors: the registry behind acedEditor and the journaled fan-out of editor notifications.
#include "editor/EditorEvents.h"

#include "editor/EditorReset.h"

#include <Windows/Testing/Journal.h>

#include <algorithm>

namespace kvs::standin::host {

namespace {

std::vector<AcEditorReactor*>& Reactors() {
  static auto* reactors = new std::vector<AcEditorReactor*>;
  return *reactors;
}

}  // namespace

void EditorEvents::Fire(const char* event, const std::string& args,
                        const std::function<void(AcEditorReactor&)>& call) {
  EnsureEditorReset();
  kvs::testing::record("host.events", event, args);
  const std::vector<AcEditorReactor*> snapshot = Reactors();
  for (AcEditorReactor* reactor : snapshot)
    if (Contains(reactor)) call(*reactor);
}

void EditorEvents::Add(AcEditorReactor* reactor) {
  EnsureEditorReset();
  if (reactor && !Contains(reactor)) Reactors().push_back(reactor);
}

void EditorEvents::Remove(AcEditorReactor* reactor) {
  auto& reactors = Reactors();
  reactors.erase(std::remove(reactors.begin(), reactors.end(), reactor), reactors.end());
}

bool EditorEvents::Contains(const AcEditorReactor* reactor) {
  const auto& reactors = Reactors();
  return std::find(reactors.begin(), reactors.end(), reactor) != reactors.end();
}

void EditorEvents::Clear() { Reactors().clear(); }

}  // namespace kvs::standin::host

void AcEditor::addReactor(AcEditorReactor* reactor) { kvs::standin::host::EditorEvents::Add(reactor); }

void AcEditor::removeReactor(AcEditorReactor* reactor) { kvs::standin::host::EditorEvents::Remove(reactor); }

AcEditor* kvsAcedEditor() {
  static auto* editor = new AcEditor;
  return editor;
}
