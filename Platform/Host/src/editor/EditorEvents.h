// Fires editor notifications: journal first, then every editor reactor over a snapshot.
#pragma once

#include <Host/AcEdReactor.h>

#include <functional>
#include <string>
#include <vector>

namespace kvs::standin::host {

struct EditorEvents {
  // Journals "<event> <args>" to host.events, then calls every editor reactor over a snapshot.
  static void Fire(const char* event, const std::string& args, const std::function<void(AcEditorReactor&)>& call);
  // A command's event: journals "<event> <command>", then calls member with the command's name.
  static void FireCommand(const char* event, void (AcEditorReactor::*member)(const ACHAR*), const ACHAR* command);

  // The registry behind AcEditor; cleared by the host reset.
  static void Add(AcEditorReactor* reactor);
  static void Remove(AcEditorReactor* reactor);
  static void Clear();
};

}  // namespace kvs::standin::host
