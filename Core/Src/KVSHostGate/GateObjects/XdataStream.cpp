// Named values in host xdata: the platform stream of names and values, chunked under one application.
#include "GateObjects/XdataStream.h"

#include <KvsDebug.h>
#include <KvTyp/KvTypStream.h>

#include <Host/AcDb.h>
#include <Host/AcDbXdata.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr short kAppGroup = 1001;
constexpr short kLengthGroup = 1071;
constexpr short kChunkGroup = 1004;

// Releases a result-buffer chain when the scope ends.
class ChainHolder {
 public:
  explicit ChainHolder(resbuf* chain) : m_chain(chain) {}
  ~ChainHolder() { if (m_chain) acutRelRb(m_chain); }
  ChainHolder(const ChainHolder&) = delete;
  ChainHolder& operator=(const ChainHolder&) = delete;
  resbuf* get() const { return m_chain; }

 private:
  resbuf* m_chain;
};

// A 1001 result buffer holding a copy of the application name; null when it cannot be made.
resbuf* NewAppBuffer(const WCHAR* appName) {
  resbuf* head = acutNewRb(kAppGroup);
  if (!head) return nullptr;
  head->resval.rstring = acutNewString(appName);
  if (head->resval.rstring) return head;
  acutRelRb(head);
  return nullptr;
}

// Appends the 1071 length and the 1004 chunks behind tail; false when a buffer cannot be made.
bool AppendChunks(resbuf* tail, const BYTE* data, std::int32_t length) {
  resbuf* total = acutNewRb(kLengthGroup);
  if (!total) return false;
  total->resval.rlong = length;
  tail->rbnext = total;
  tail = total;
  for (std::int32_t offset = 0; offset < length; offset += KVS_XDATA_CHUNK) {
    const std::int32_t size = std::min(KVS_XDATA_CHUNK, length - offset);
    resbuf* chunk = acutNewRb(kChunkGroup);
    if (!chunk) return false;
    tail->rbnext = chunk;
    tail = chunk;
    chunk->resval.rbinary.buf = static_cast<char*>(acHeapAlloc(nullptr, static_cast<std::size_t>(size)));
    if (!chunk->resval.rbinary.buf) return false;
    std::memcpy(chunk->resval.rbinary.buf, data + offset, static_cast<std::size_t>(size));
    chunk->resval.rbinary.clen = static_cast<short>(size);
  }
  return true;
}

HRESULT RemoveXdata(AcDbObject* object, const WCHAR* appName, resbuf* head) {
  ChainHolder existing(object->xData(appName));
  if (!existing.get()) return S_OK;
  return object->setXData(head) == Acad::eOk ? S_OK : E_FAIL;
}

}  // namespace

HRESULT WriteXdataChunks(AcDbObject* object, const WCHAR* appName, const BYTE* data, std::int32_t length) {
  ChainHolder chain(NewAppBuffer(appName));
  if (!chain.get()) return E_OUTOFMEMORY;
  if (!data || length <= 0) return RemoveXdata(object, appName, chain.get());
  if (!AppendChunks(chain.get(), data, length)) return E_OUTOFMEMORY;
  return object->setXData(chain.get()) == Acad::eOk ? S_OK : E_FAIL;
}

HRESULT ReadXdataChunks(AcDbObject* object, const WCHAR* appName, KvsArray<BYTE>& bytes) {
  bytes.RemoveAll();
  ChainHolder chain(object->xData(appName));
  if (!chain.get()) return S_FALSE;
  const resbuf* node = chain.get()->rbnext;
  if (!node || node->restype != kLengthGroup) return E_FAIL;
  const std::int32_t total = node->resval.rlong;
  if (total < 0 || total > KVS_XDATA_STREAM_MAX) return E_FAIL;
  if (total == 0) return S_FALSE;
  // A length beyond what the chunks hold is refused before the buffer is made.
  std::int64_t held = 0;
  for (const resbuf* chunk = node->rbnext; chunk && held < total; chunk = chunk->rbnext)
    if (chunk->restype == kChunkGroup && chunk->resval.rbinary.clen > 0) held += chunk->resval.rbinary.clen;
  if (held < total) return E_FAIL;
  bytes.SetSize(total);
  std::int32_t offset = 0;
  for (node = node->rbnext; node && offset < total; node = node->rbnext) {
    if (node->restype != kChunkGroup) continue;
    const std::int32_t size = std::min<std::int32_t>(node->resval.rbinary.clen, total - offset);
    if (size <= 0) continue;
    std::memcpy(bytes.GetData() + offset, node->resval.rbinary.buf, static_cast<std::size_t>(size));
    offset += size;
  }
  if (offset < total) {
    bytes.RemoveAll();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT WriteStreamToXdata(AcDbObject* object, const WCHAR* appName, const KvsArray<KvsStringW>& names,
                           const KvsArray<KVSVariant>& values) {
  if (names.GetSize() != values.GetSize()) return E_INVALIDARG;
  if (names.GetSize() == 0) return WriteXdataChunks(object, appName, nullptr, 0);
  KvsStreamPtr stream;
  ERRRET2(kvsCreateStream(stream, KVS_STREAM_MEMORY));
  ERRRET2(stream->putVersion(5, 0));
  ERRRET2(stream->writeStringArray(names, 0, true));
  ERRRET2(stream->writeVariantArray(values));
  ERRRET2(stream->writeVersionBlockEnd());
  const DWORD size = stream->getStreamDataSize(0);
  if (size > static_cast<DWORD>(KVS_XDATA_STREAM_MAX)) return E_FAIL;
  return WriteXdataChunks(object, appName, stream->getStreamData(0), static_cast<std::int32_t>(size));
}

namespace {

// The names and values of a stream's bytes; equal counts, else KVS_E_STREAM_FORMAT.
HRESULT ParseNamedValues(const KvsArray<BYTE>& bytes, KvsArray<KvsStringW>& names, KvsArray<KVSVariant>& values) {
  KvsStreamPtr stream;
  ERRRET2(kvsCreateStream(stream, KVS_STREAM_MEMORY));
  ERRRET2(stream->setStreamRawData(bytes.GetData(), static_cast<DWORD>(bytes.GetSize())));
  std::int32_t major = 0;
  std::int32_t minor = 0;
  ERRRET2(stream->getVersion(&major, &minor));
  ERRRET2(stream->readStringArray(names));
  ERRRET2(stream->readVariantArray(values));
  RETERRIF(names.GetSize() != values.GetSize(), KVS_E_STREAM_FORMAT);
  ERRRET2(stream->readVersionBlockEnd());
  return S_OK;
}

}  // namespace

HRESULT ReadStreamFromXdata(AcDbObject* object, const WCHAR* appName, KvsArray<KvsStringW>& names,
                            KvsArray<KVSVariant>& values) {
  names.RemoveAll();
  values.RemoveAll();
  KvsArray<BYTE> bytes;
  ERRRET2(ReadXdataChunks(object, appName, bytes));
  if (bytes.GetSize() == 0) return S_FALSE;
  const HRESULT hr = ParseNamedValues(bytes, names, values);
  if (SUCCEEDED(hr)) return S_OK;
  names.RemoveAll();
  values.RemoveAll();
  return hr;
}
