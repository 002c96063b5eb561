// Writing a document's drawing parameter: the parameter object's setter, a part of its own so that
// IKvDocumentParams keeps its layout. A parameter object without it cannot be written.
#pragma once

#include <IKvDocuments.h>
#include <KvTyp/KvTypValues.h>

#include <cstdint>

struct IKvDocumentParamWriter {
  // Sets the parameter to the value under the mask (the system writes with 0xFFF): S_OK, else a failure.
  virtual HRESULT SetParam(std::int32_t id, const KVSVariant& value, DWORD mask) = 0;

 protected:
  ~IKvDocumentParamWriter() = default;
};

// The writer part of a parameter object; null for a null object or one without it.
inline IKvDocumentParamWriter* DocumentParamWriter(IKvDocumentParams* params) {
  return params ? dynamic_cast<IKvDocumentParamWriter*>(params) : nullptr;
}
