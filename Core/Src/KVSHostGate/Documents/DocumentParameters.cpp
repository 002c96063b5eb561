// Reading and writing a document's drawing parameters.
#include "Documents/DocumentParameters.h"

#include <IKvDocumentParamWriter.h>

namespace {

// The flag the system reads document parameters with.
constexpr DWORD kReadFlags = 0x8000;

}  // namespace

// Each early return hands back the value as constructed, so callers test for an empty value rather
// than an error code.
KVSVariant ReadDocumentParameter(IKvDocument* document, std::int32_t id) {
  KVSVariant value;
  if (!document) return value;
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params(document->params());
  if (!params) return value;
  // A failed read may already have written to value, so its type is reset.
  if (FAILED(params->GetParam(id, kReadFlags, value))) value.SetType(KVSVariant::kKvsEmpty);
  return value;
}

HRESULT WriteDocumentParameter(IKvDocument* document, std::int32_t id, const KVSVariant& value, DWORD mask) {
  if (!document) return E_FAIL;
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params(document->params());
  // The writer is a plain pointer obtained from params, which therefore stays in scope until
  // SetParam returns.
  IKvDocumentParamWriter* writer = DocumentParamWriter(params.p);
  if (!writer) return E_FAIL;
  return writer->SetParam(id, value, mask);
}
