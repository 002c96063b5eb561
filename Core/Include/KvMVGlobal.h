// The global object of the outside module ZEVove, as the system calls it. The module exports
// "gpMVGlobal": the address of a pointer to that object. The module is never loaded by the system; it
// is only looked for among the loaded modules.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

class IKvDocument;
struct kvsWorkID;
// A vector of the module; its content is the module's own, the system only hands the pointer on.
struct CVector;

// The module's data of one document, carried from one document to another; its content is the
// module's.
struct KvMVDocumentState {
  std::uint64_t words[4] = {};
};

// Named virtual methods. The system's code numbers them: slot 10 → ReadDocumentState, slot 13 →
// WriteDocumentState, slot 137 → AttachDocument.
class IKvMVGlobal {
 public:
  // Fills state with the module's data of a document.
  virtual HRESULT ReadDocumentState(IKvDocument* document, KvMVDocumentState& state) = 0;
  // Gives a document the data of state.
  virtual HRESULT WriteDocumentState(IKvDocument* document, const KvMVDocumentState& state) = 0;
  // Tells the module about a new document.
  virtual HRESULT AttachDocument(IKvDocument* document) = 0;

 protected:
  ~IKvMVGlobal() = default;
};

// The module's file name and the export that holds its global object.
inline constexpr const char16_t* KVS_MV_MODULE = u"ZEVove.dll";
inline constexpr const char* KVS_MV_GLOBAL_EXPORT = "gpMVGlobal";

// The module's vector exports, looked up by these plain names at every call: CreateVector fills the
// address it is given with a new vector; GetHandleByID answers the 64-bit handle of a platform id;
// SetVectorText gives a vector a text.
inline constexpr const char* KVS_MV_CREATE_VECTOR_EXPORT = "CreateVector";
inline constexpr const char* KVS_MV_GET_HANDLE_BY_ID_EXPORT = "GetHandleByID";
inline constexpr const char* KVS_MV_SET_VECTOR_TEXT_EXPORT = "SetVectorText";
using KvMVCreateVectorProc = int (*)(CVector** vector);
using KvMVGetHandleByIDProc = std::int64_t (*)(const kvsWorkID& id);
using KvMVSetVectorTextProc = int (*)(CVector* vector, const WCHAR* text);
