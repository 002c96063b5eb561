// The outside module WrenGate (the albums of documents): its two exports answer from the script in tests
// (ModuleAnswer "wrengate!<export>") and S_FALSE in programs. Each call is journaled to "modules.wrengate"
// with its arguments as pointers (%p, "null" for none): "GetDocumentAlbum <doc>", "SetDocumentAlbum <doc>
// <album>". An answer of S_OK hands out a new album object of the module's own class (one reference, the
// caller's); its destruction, code of this module, is journaled as "album destroyed".
#include <KT/KtObject.h>
#include <Modules/ModuleExports.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <string>

namespace {

const kvs::standin::modules::AttachRecord s_attach("wrengate");

// An album: a platform object whose code lives in this module.
class Album : public IKvObject {
 public:
  ~Album() override { kvs::testing::record("modules.wrengate", "album", "destroyed"); }
};

std::string PointerText(const void* pointer) {
  if (!pointer) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

constexpr int kFalse = 1;  // S_FALSE

}  // namespace

// The album of a document: clears *album (when given) and answers the scripted status; with S_OK
// *album gets a new album (as its IKvObject part).
KVS_MODULE_EXPORT int GetDocumentAlbum(void* document, void** album) {
  if (album) *album = nullptr;
  const auto answer = static_cast<int>(
      kvs::standin::modules::ScriptedAnswer("wrengate", "GetDocumentAlbum", PointerText(document), kFalse));
  if (answer == 0 && album) {
    auto* made = new Album;
    made->AddRef();
    *album = static_cast<IKvObject*>(made);
  }
  return answer;
}

// Gives a document its album: answers the scripted status.
KVS_MODULE_EXPORT int SetDocumentAlbum(void* document, void* album) {
  return static_cast<int>(kvs::standin::modules::ScriptedAnswer(
      "wrengate", "SetDocumentAlbum", PointerText(document) + " " + PointerText(album), kFalse));
}
