// The outside module ZEVove: its global object behind the export gpMVGlobal. Each call of the object is
// journaled to "modules.zevove" (documents as %p) and answers S_OK:
//   "ReadDocumentState <doc>" (the state then names doc), "WriteDocumentState <doc> <state's doc>",
//   "AttachDocument <doc>".
// Its three vector exports answer from the script (ModuleAnswer "zevove!<export>") and journal their
// arguments to the same channel: "CreateVector", "GetHandleByID <GUID text>", "SetVectorText <text>".
// Vectors live on the heap until their last release.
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

namespace {

// The module's vector: made on the heap with one reference for the caller and freed at the last
// release, so a vector a receiver still holds is never handed out again.
class ModuleVector final : public CVector {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  const WCHAR* text() const override { return m_text.c_str(); }

  std::u16string m_text;

 private:
  ULONG m_references = 1;
};

std::int64_t Answer(const char* exportName, std::string args) {
  return kvs::standin::modules::ScriptedAnswer("zevove", exportName, std::move(args), 0);
}

}  // namespace

// Fills *vector with a new vector (one reference for the caller) and answers the script's value.
KVS_MODULE_EXPORT int CreateVector(CVector** vector) {
  const int answer = static_cast<int>(Answer("CreateVector", ""));
  if (vector) *vector = new ModuleVector;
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
  if (vector) static_cast<ModuleVector*>(vector)->m_text = value;
  return answer;
}

extern "C" {
__attribute__((visibility("default"))) IKvMVGlobal* gpMVGlobal = &s_global;
}
