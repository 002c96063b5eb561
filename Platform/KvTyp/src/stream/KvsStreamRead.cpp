// The platform stream: parsing items, with every count and length checked against what remains.
#include <cstring>

#include "stream/KvsStream.h"

namespace kvs::standin {

// Reads tagged items back from the stream's bytes, or steps over them, by moving the shared read
// position m_readPos forward. The TakeItem overloads check the tag, read the parts, and change the
// caller's variable only once every part has arrived. Lengths and counts come from the data
// itself, so they go through FitsRemaining before anything is sized or skipped by them. A failed
// call can leave the position part-way through an item.
bool KvsStream::TakeGuidBytes(GUID& id) {
  std::int32_t data1 = 0;
  BYTE shorts[4];
  GUID read;
  if (!TakeI32(data1) || !TakeRaw(shorts, 4) || !TakeRaw(read.Data4, 8)) return false;
  read.Data1 = static_cast<DWORD>(data1);
  read.Data2 = static_cast<WORD>(shorts[0] | shorts[1] << 8);
  read.Data3 = static_cast<WORD>(shorts[2] | shorts[3] << 8);
  id = read;
  return true;
}

// Zero fits even at the end of the data. The product is taken in 64 bits, so a large count does
// not wrap to a small size: 3 units of 2 bytes need 6 and fail with 5 left.
bool KvsStream::FitsRemaining(std::int32_t count, std::size_t unitSize) const {
  if (count < 0) return false;
  return static_cast<std::uint64_t>(count) * unitSize <= Remaining();
}

bool KvsStream::TakeSized(KvsStreamTagType tag, std::size_t& bodyEnd) {
  std::int32_t length = 0;
  if (!TakeTag(tag) || !TakeI32(length) || !FitsRemaining(length, 1)) return false;
  // The position now stands at the first body byte, and the check above keeps bodyEnd inside the
  // data. Callers that parse the body compare their final position with it.
  bodyEnd = m_readPos + static_cast<std::size_t>(length);
  return true;
}

std::size_t KvsStream::MinItemSize(KvsStreamTagType tag) {
  return kvsStreamMinItemSize(tag);
}

bool KvsStream::SkipItem() {
  if (Remaining() == 0) return false;
  const auto tag = static_cast<KvsStreamTagType>(m_data[m_readPos]);
  switch (tag) {
    case kMST_StringA:
    case kMST_StringW: {
      ++m_readPos;
      std::int32_t length = 0;
      const std::size_t unit = tag == kMST_StringW ? 2 : 1;
      if (!TakeI32(length) || !FitsRemaining(length, unit)) return false;
      m_readPos += static_cast<std::size_t>(length) * unit;
      return true;
    }
    case kMST_Geometry:
    case kMST_Variant:
    case kMST_Param:
    case kMST_ParamList: {
      std::size_t bodyEnd = 0;
      // The stored length is enough to step over these items, so their contents are not checked
      // here.
      if (!TakeSized(tag, bodyEnd)) return false;
      m_readPos = bodyEnd;
      return true;
    }
    case kMST_Array: {
      ++m_readPos;
      BYTE elementTag = 0;
      std::int32_t count = 0;
      // Arrays directly inside arrays are refused, which also keeps the recursion below to a
      // single level.
      if (!TakeByte(elementTag) || elementTag == kMST_Array || !TakeI32(count)) return false;
      // A count too large for the remaining bytes is turned away before the loop starts.
      if (!FitsRemaining(count, MinItemSize(static_cast<KvsStreamTagType>(elementTag)))) return false;
      for (std::int32_t i = 0; i < count; ++i) {
        // Each element repeats its own tag, which must match the one announced in the array's
        // header.
        if (Remaining() == 0 || m_data[m_readPos] != elementTag || !SkipItem()) return false;
      }
      return true;
    }
    case kMST_None:
    case kMST_Version:
    case kMST_VersionEnd:
    case kMST_Int32:
    case kMST_Int64:
    case kMST_Bool:
    case kMST_Byte:
    case kMST_Double:
    case kMST_WorkID:
    case kMST_Guid:
    case kMST_Point:
    case kMST_Vector:
    case kMST_Matrix:
    case kMST_BoundBlock:
      break;
  }
  // The tag is cast from a raw byte, so a value outside the enumeration matches no case and has to
  // be stopped here.
  if (tag == kMST_None || tag > kMST_Array) return false;
  // These items have a fixed size, so the minimum is the whole item. It includes the tag, because
  // the position has not moved past it yet.
  const std::size_t size = MinItemSize(tag);
  if (size > Remaining()) return false;
  m_readPos += size;
  return true;
}

HRESULT KvsStream::TakeItem(std::int32_t& value) {
  std::int32_t read = 0;
  if (!TakeTag(kMST_Int32) || !TakeI32(read)) return KVS_E_STREAM_FORMAT;
  value = read;
  return S_OK;
}

HRESULT KvsStream::TakeItem(double& value) {
  double read = 0.0;
  if (!TakeTag(kMST_Double) || !TakeF64(read)) return KVS_E_STREAM_FORMAT;
  value = read;
  return S_OK;
}

HRESULT KvsStream::TakeItem(BYTE& value) {
  BYTE read = 0;
  if (!TakeTag(kMST_Byte) || !TakeByte(read)) return KVS_E_STREAM_FORMAT;
  value = read;
  return S_OK;
}

HRESULT KvsStream::TakeItem(GUID& id) {
  if (!TakeTag(kMST_Guid) || !TakeGuidBytes(id)) return KVS_E_STREAM_FORMAT;
  return S_OK;
}

HRESULT KvsStream::TakeItem(KvGePoint3d& point) {
  double xyz[3];
  if (!TakeTag(kMST_Point) || !TakeTriple(xyz[0], xyz[1], xyz[2])) return KVS_E_STREAM_FORMAT;
  point.set(xyz[0], xyz[1], xyz[2]);
  return S_OK;
}

HRESULT KvsStream::TakeItem(KvGeVector3d& vector) {
  double xyz[3];
  if (!TakeTag(kMST_Vector) || !TakeTriple(xyz[0], xyz[1], xyz[2])) return KVS_E_STREAM_FORMAT;
  vector.set(xyz[0], xyz[1], xyz[2]);
  return S_OK;
}

HRESULT KvsStream::TakeItem(kvsWorkID& id) {
  kvsWorkID read;
  std::int32_t flags = 0;
  if (!TakeTag(kMST_WorkID) || !TakeGuidBytes(read.guid) || !TakeI32(read.index) || !TakeI32(flags))
    return KVS_E_STREAM_FORMAT;
  // The id is counted before the watcher sees it, so one that the watcher refuses still counts.
  ++m_workIdsTaken;
  if (KtStreamIdsWatcher* watcher = KtStreamIdsWatcher::Current()) {
    const HRESULT hr = watcher->OnIdRead(read, static_cast<DWORD>(flags));
    // The watcher's own error code goes back unchanged instead of becoming a format error, and id
    // keeps its old value.
    if (FAILED(hr)) return hr;
  }
  id = read;
  return S_OK;
}

HRESULT KvsStream::TakeText(std::vector<char>& narrow, std::vector<WCHAR>& wide, bool& isWide) {
  // The tag is looked at before it is consumed, since either string tag is welcome and decides
  // which of the two vectors is filled. The other vector is left as it was.
  if (Remaining() == 0 || !IsStringTag(m_data[m_readPos])) return KVS_E_STREAM_FORMAT;
  isWide = m_data[m_readPos++] == kMST_StringW;
  std::int32_t length = 0;
  if (!TakeI32(length) || !FitsRemaining(length, isWide ? 2 : 1)) return KVS_E_STREAM_FORMAT;
  if (!isWide) {
    narrow.resize(static_cast<std::size_t>(length));
    return TakeRaw(narrow.data(), narrow.size()) ? S_OK : KVS_E_STREAM_FORMAT;
  }
  wide.resize(static_cast<std::size_t>(length));
  for (WCHAR& unit : wide) {
    BYTE bytes[2];
    // The result needs no check: FitsRemaining has already found two bytes for each unit.
    TakeRaw(bytes, 2);
    unit = static_cast<WCHAR>(bytes[0] | bytes[1] << 8);
  }
  return S_OK;
}

}  // namespace kvs::standin
