// CKvDocument's property source part: the drawing's custom summary information (kind 8192) and the
// document's named streams, each holding one platform value (kind 16384).
#include "Documents/CKvDocument.h"

#include <KvsDebug.h>
#include <KvTyp/KvTypStream.h>

namespace {

constexpr DWORD kSummaryProperties = 8192;
constexpr DWORD kStreamProperties = 16384;

}  // namespace

HRESULT CKvDocument::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  if (flags == kSummaryProperties) return getSummaryInfoKeys(names);
  if (flags == kStreamProperties) return getCustomDataNames(names, !isSub());
  return E_FAIL;
}

HRESULT CKvDocument::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  if (flags == kSummaryProperties) return getSummaryInfo(name, value);
  if (flags != kStreamProperties) return E_FAIL;
  KvsStreamPtr stream;
  ERRRET2(kvsCreateStream(stream, KVS_STREAM_COPY_1));
  if (FAILED(readCustomData(name.GetString(), stream, !isSub()))) return E_FAIL;
  std::int32_t major = 0;
  if (FAILED(stream->getVersion(&major)) || major >= 2) return E_FAIL;
  return SUCCEEDED(stream->readVariant(value)) ? S_OK : E_FAIL;
}

// A value of type 0 removes the named stream. A failing write is answered as failure.
HRESULT CKvDocument::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (flags == kSummaryProperties) return setSummaryInfo(name, value);
  if (flags != kStreamProperties) return E_FAIL;
  if (value.GetType() == KVSVariant::kKvsEmpty) return writeCustomData(name.GetString(), nullptr, !isSub());
  KvsStreamPtr stream;
  ERRRET2(kvsCreateStream(stream, KVS_STREAM_COPY_1));
  ERRRET2(stream->putVersion(1, 0));
  ERRRET2(stream->writeVariant(value));
  ERRRET2(stream->writeVersionBlockEnd());
  ERRRET2(writeCustomData(name.GetString(), stream, !isSub()));
  return S_OK;
}

HRESULT CKvDocument::getPropertyInfo(const KvsStringW& /*name*/, DWORD /*flags*/, KvPropertyInfo& /*info*/) {
  return E_NOTIMPL;
}
