// The outside module ZEVove: its global object behind the export gpMVGlobal. Each call of the object is
// journaled to "modules.zevove" (documents as %p) and answers S_OK:
//   "ReadDocumentState <doc>" (the state then names doc), "WriteDocumentState <doc> <state's doc>",
//   "AttachDocument <doc>".
// Its three vector exports answer from the script (ModuleAnswer "zevove!<export>") and journal their
// arguments to the same channel: "CreateVector", "GetHandleByID <GUID text>", "SetVectorText <text>".
#include <KvMVGlobal.h>
#include <Modules/ModuleExports.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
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

// The module's vector: only its text is kept. Vectors come from a small static ring, reused in turn,
// so that none outlives the module's image and none is left to free.
struct CVector {
  std::u16string text;
};

namespace {

constexpr std::size_t kVectorRing = 16;
CVector s_vectors[kVectorRing];
std::size_t s_nextVector = 0;

std::int64_t Answer(const char* exportName, std::string args) {
  return kvs::standin::modules::ScriptedAnswer("zevove", exportName, std::move(args), 0);
}

}  // namespace

// Fills *vector with one of the module's vectors (its text emptied) and answers the script's value.
KVS_MODULE_EXPORT int CreateVector(CVector** vector) {
  const int answer = static_cast<int>(Answer("CreateVector", ""));
  if (vector) {
    CVector* made = &s_vectors[s_nextVector++ % kVectorRing];
    made->text.clear();
    *vector = made;
  }
  return answer;
}

// The handle of a platform id (its GUID first, in the platform's fixed 20-byte layout).
KVS_MODULE_EXPORT std::int64_t GetHandleByID(const kvsWorkID& id) {
  GUID guid{};
  std::memcpy(&guid, &id, sizeof guid);
  WCHAR text[KVS_GUID_TEXT_LENGTH + 1];
  StringFromGUID2(guid, text, KVS_GUID_TEXT_LENGTH + 1);
  return Answer("GetHandleByID", kvs::standin::ToUtf8(text));
}

// Keeps the text in the vector (when both are given) and answers the script's value.
KVS_MODULE_EXPORT int SetVectorText(CVector* vector, const WCHAR* text) {
  const std::u16string value = text ? text : u"";
  const int answer = static_cast<int>(Answer("SetVectorText", kvs::standin::ToUtf8(value)));
  if (vector) vector->text = value;
  return answer;
}

extern "C" {
__attribute__((visibility("default"))) IKvMVGlobal* gpMVGlobal = &s_global;
}
