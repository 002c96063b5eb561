// Modeless operations: edits made outside a command, framed by the editor's modeless events.
#include "editor/EditorEvents.h"
#include "module/HostReset.h"

#include <Host/Testing/EventTesting.h>
#include <Windows/Strings.h>

namespace kvs::testing::host {

using kvs::standin::host::EditorEvents;

void runModelessOperation(const std::u16string& context, const std::function<void()>& operation) {
  kvs::standin::host::EnsureReset();
  const std::string text = kvs::standin::ToUtf8(context);
  EditorEvents::Fire("modelessOperationWillStart", text,
                     [&](AcEditorReactor& r) { r.modelessOperationWillStart(context.c_str()); });
  struct Ended {
    const std::u16string& context;
    const std::string& text;
    ~Ended() {
      EditorEvents::Fire("modelessOperationEnded", text,
                         [&](AcEditorReactor& r) { r.modelessOperationEnded(context.c_str()); });
    }
  } ended{context, text};
  if (operation) operation();
}

}  // namespace kvs::testing::host
