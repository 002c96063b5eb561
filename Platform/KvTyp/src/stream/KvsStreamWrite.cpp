// The platform stream: building items (little-endian values behind their tags).
#include <cstring>

#include "stream/KvsStream.h"

namespace kvs::standin {

void KvsStream::PutRaw(const void* bytes, std::size_t count) {
  if (!count) return;
  const BYTE* first = static_cast<const BYTE*>(bytes);
  m_data.insert(m_data.end(), first, first + count);
}

void KvsStream::PutI32(std::int32_t value) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  const BYTE bytes[4] = {BYTE(bits), BYTE(bits >> 8), BYTE(bits >> 16), BYTE(bits >> 24)};
  PutRaw(bytes, 4);
}

void KvsStream::PutI64(std::int64_t value) {
  const std::uint64_t bits = static_cast<std::uint64_t>(value);
  PutI32(static_cast<std::int32_t>(bits & 0xFFFFFFFFu));
  PutI32(static_cast<std::int32_t>(bits >> 32));
}

void KvsStream::PutF64(double value) {
  std::int64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  PutI64(bits);
}

void KvsStream::PutGuidBytes(const GUID& id) {
  PutI32(static_cast<std::int32_t>(id.Data1));
  const BYTE shorts[4] = {BYTE(id.Data2), BYTE(id.Data2 >> 8), BYTE(id.Data3), BYTE(id.Data3 >> 8)};
  PutRaw(shorts, 4);
  PutRaw(id.Data4, 8);
}

void KvsStream::PutTriple(double x, double y, double z) {
  PutF64(x);
  PutF64(y);
  PutF64(z);
}

std::size_t KvsStream::BeginSized(KvsStreamTagType tag) {
  PutTag(tag);
  const std::size_t lengthAt = m_data.size();
  PutI32(0);
  return lengthAt;
}

void KvsStream::FinishSized(std::size_t lengthAt) {
  const std::uint32_t length = static_cast<std::uint32_t>(m_data.size() - lengthAt - 4);
  for (int i = 0; i < 4; ++i) m_data[lengthAt + i] = BYTE(length >> (8 * i));
}

HRESULT KvsStream::PutItem(std::int32_t value) {
  PutTag(kMST_Int32);
  PutI32(value);
  return S_OK;
}

HRESULT KvsStream::PutItem(double value) {
  PutTag(kMST_Double);
  PutF64(value);
  return S_OK;
}

HRESULT KvsStream::PutItem(BYTE value) {
  PutTag(kMST_Byte);
  PutByte(value);
  return S_OK;
}

HRESULT KvsStream::PutItem(const GUID& id) {
  PutTag(kMST_Guid);
  PutGuidBytes(id);
  return S_OK;
}

HRESULT KvsStream::PutItem(const KvGePoint3d& point) {
  PutTag(kMST_Point);
  PutTriple(point.x, point.y, point.z);
  return S_OK;
}

HRESULT KvsStream::PutItem(const KvGeVector3d& vector) {
  PutTag(kMST_Vector);
  PutTriple(vector.x, vector.y, vector.z);
  return S_OK;
}

HRESULT KvsStream::PutWorkID(const kvsWorkID& id, DWORD flags) {
  kvsWorkID written = id;
  if (KtStreamIdsWatcher* watcher = KtStreamIdsWatcher::Current()) {
    const HRESULT hr = watcher->OnId(written, flags);
    if (FAILED(hr)) return hr;
  }
  PutTag(kMST_WorkID);
  PutGuidBytes(written.guid);
  PutI32(written.index);
  PutI32(static_cast<std::int32_t>(flags));
  return S_OK;
}

HRESULT KvsStream::PutNarrow(const char* text, std::int32_t length) {
  PutTag(kMST_StringA);
  PutI32(length);
  PutRaw(text, static_cast<std::size_t>(length));
  return S_OK;
}

HRESULT KvsStream::PutWide(const WCHAR* text, std::int32_t length) {
  PutTag(kMST_StringW);
  PutI32(length);
  for (std::int32_t i = 0; i < length; ++i) {
    const BYTE unit[2] = {BYTE(text[i]), BYTE(text[i] >> 8)};
    PutRaw(unit, 2);
  }
  return S_OK;
}

}  // namespace kvs::standin
