// The outside module ZEVove: its global object behind the export gpMVGlobal. Each call of the object is
// journaled to "modules.zevove" (documents as %p) and answers S_OK:
//   "ReadDocumentState <doc>" (the state then names doc), "WriteDocumentState <doc> <state's doc>",
//   "AttachDocument <doc>".
#include <KvMVGlobal.h>
#include <Modules/ModuleExports.h>
#include <Windows/Testing/Journal.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const kvs::standin::modules::AttachRecord s_attach("zevove");

std::string PointerText(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", pointer);
  return text;
}

void Note(const char* call, std::string text) {
  kvs::testing::record("modules.zevove", call, std::move(text));
}

class MVGlobal final : public IKvMVGlobal {
 public:
  HRESULT ReadDocumentState(IKvDocument* document, KvMVDocumentState& state) override {
    Note("ReadDocumentState", PointerText(document));
    state = KvMVDocumentState();
    state.words[0] = reinterpret_cast<std::uintptr_t>(document);
    return S_OK;
  }
  HRESULT WriteDocumentState(IKvDocument* document, const KvMVDocumentState& state) override {
    Note("WriteDocumentState",
         PointerText(document) + " " + PointerText(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(state.words[0]))));
    return S_OK;
  }
  HRESULT AttachDocument(IKvDocument* document) override {
    Note("AttachDocument", PointerText(document));
    return S_OK;
  }
};

// Static data, not made with new: nothing is left to free when the module is unloaded.
MVGlobal s_global;

}  // namespace

extern "C" {
__attribute__((visibility("default"))) IKvMVGlobal* gpMVGlobal = &s_global;
}
