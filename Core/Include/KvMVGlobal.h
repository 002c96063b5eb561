// The global object of the outside module ZEVove, as the system calls it. The module exports
// "gpMVGlobal": the address of a pointer to that object. The module is never loaded by the system; it
// is only looked for among the loaded modules.
#pragma once

#include <KvGeL/KvGe.h>
#include <Windows/Com.h>
#include <Windows/Types.h>

#include <cstdint>

class IKvDocument;
struct kvsWorkID;

// Vector kinds and flags.
inline constexpr std::int32_t KVS_MV_LINE = 1;
inline constexpr std::int32_t KVS_MV_CIRCLE = 2;
inline constexpr std::int32_t KVS_MV_ARC = 3;
inline constexpr std::uint32_t KVS_MV_TEXT = 0x2000000;
inline constexpr std::uint32_t KVS_MV_EDGE = 0x4000000;  // a hatch boundary or solid edge

// A vector of the module, reference counted (slot 2 releases). The module makes it with one reference
// for the caller and keeps its text (SetVectorText); the system fills the fields below.
struct CVector : IUnknown {
  // 3: the text SetVectorText gave (empty when none); the module's own reading.
  virtual const WCHAR* text() const = 0;

  std::int32_t kind = 0;  // KVS_MV_LINE, KVS_MV_CIRCLE, KVS_MV_ARC
  KvGePoint2d start;      // line or arc start
  KvGePoint2d end;        // line or arc end
  KvGePoint2d center;     // circle or arc centre
  double radius = 0.0;
  double bulge = 0.0;       // arcs: tan(included angle / 4)
  std::int64_t handle = 0;  // the module's handle of the source object
  std::uint32_t flags = 0;  // KVS_MV_TEXT, KVS_MV_EDGE or 0

 protected:
  CVector() = default;
  ~CVector() = default;
};

// A receiver of vectors that the platform hands to the system; slot 12 takes one (the receiver adds
// its own reference when it keeps it).
struct IKvMVReceiver : IUnknown {
  virtual HRESULT _slot3() = 0;
  virtual HRESULT _slot4() = 0;
  virtual HRESULT _slot5() = 0;
  virtual HRESULT _slot6() = 0;
  virtual HRESULT _slot7() = 0;
  virtual HRESULT _slot8() = 0;
  virtual HRESULT _slot9() = 0;
  virtual HRESULT _slot10() = 0;
  virtual HRESULT _slot11() = 0;
  virtual HRESULT AddVector(CVector* vector) = 0;  // 12

 protected:
  ~IKvMVReceiver() = default;
};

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
