// The platform stream: building items (little-endian values behind their tags).
#include <cstring>

#include "stream/KvsStream.h"

namespace kvs::standin {

// Appends items to the stream's buffer m_data, each as a tag followed by its value in
// little-endian order, matching what the TakeItem side reads. Items of variable size are bracketed
// by BeginSized, which reserves a length field, and FinishSized, which fills it in once the body
// is written. The position passed between the two is an index, so it stays valid while the buffer
// grows.
void KvsStream::PutGuidBytes(const GUID& id) {
  BYTE* at = m_data.Extend(16);
  StoreLittleEndian(at, static_cast<std::uint32_t>(id.Data1));
  StoreLittleEndian(at + 4, static_cast<std::uint16_t>(id.Data2));
  StoreLittleEndian(at + 6, static_cast<std::uint16_t>(id.Data3));
  std::memcpy(at + 8, id.Data4, 8);
}

std::size_t KvsStream::BeginSized(KvsStreamTagType tag) {
  PutTag(tag);
  const std::size_t lengthAt = m_data.size();
  PutI32(0);
  return lengthAt;
}

void KvsStream::FinishSized(std::size_t lengthAt) {
  // The four bytes of the length field are not counted. With the field at 1 and the buffer at 15
  // bytes, the length is 15 - 1 - 4 = 10.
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
  // The watcher gets a copy, and the item is written from that copy after the call. It runs before
  // the tag is put, so a refusal adds no part of the item to the buffer.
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

// The length counts 16-bit units, not bytes, and no terminator is added.
HRESULT KvsStream::PutWide(const WCHAR* text, std::int32_t length) {
  PutTag(kMST_StringW);
  PutI32(length);
  if (length <= 0) return S_OK;
  BYTE* at = m_data.Extend(static_cast<std::size_t>(length) * 2);
  for (std::int32_t i = 0; i < length; ++i) StoreLittleEndian(at + 2 * i, static_cast<std::uint16_t>(text[i]));
  return S_OK;
}

}  // namespace kvs::standin
