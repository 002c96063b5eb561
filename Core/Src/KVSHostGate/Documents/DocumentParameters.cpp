// Reading a document's drawing parameters.
#include "Documents/DocumentParameters.h"

namespace {

// The flag the system reads document parameters with.
constexpr DWORD kReadFlags = 0x8000;

}  // namespace

KVSVariant ReadDocumentParameter(IKvDocument* document, std::int32_t id) {
  KVSVariant value;
  if (!document) return value;
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params(document->params());
  if (!params) return value;
  if (FAILED(params->GetParam(id, kReadFlags, value))) value.SetType(KVSVariant::kKvsEmpty);
  return value;
}
