// The outside module WrenGate (the albums of documents): its two exports answer from the script in tests
// (ModuleAnswer "wrengate!<export>") and S_FALSE in programs. Each call is journaled to "modules.wrengate"
// with its arguments as pointers (%p, "null" for none): "GetDocumentAlbum <doc>", "SetDocumentAlbum <doc>
// <album>". What an album is belongs to the platform: the module hands out none.
#include <Modules/ModuleExports.h>

#include <cstdio>
#include <string>

namespace {

const kvs::standin::modules::AttachRecord s_attach("wrengate");

std::string PointerText(const void* pointer) {
  if (!pointer) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

constexpr int kFalse = 1;  // S_FALSE

}  // namespace

// The album of a document: clears *album (when given) and answers the scripted status.
KVS_MODULE_EXPORT int GetDocumentAlbum(void* document, void** album) {
  if (album) *album = nullptr;
  return static_cast<int>(
      kvs::standin::modules::ScriptedAnswer("wrengate", "GetDocumentAlbum", PointerText(document), kFalse));
}

// Gives a document its album: answers the scripted status.
KVS_MODULE_EXPORT int SetDocumentAlbum(void* document, void* album) {
  return static_cast<int>(kvs::standin::modules::ScriptedAnswer(
      "wrengate", "SetDocumentAlbum", PointerText(document) + " " + PointerText(album), kFalse));
}
