// The platform stream: its making, versions, scalars, text, ids, position and data.
#include "stream/KvsStream.h"

#include <KvsIds.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace kvs::standin {

namespace {

bool IsKnownKind(DWORD kind) {
  return kind == KVS_STREAM_MEMORY || kind == KVS_STREAM_COPY || kind == KVS_STREAM_COPY_1;
}

// Narrow text in the ANSI code page as UTF-16 (empty for an empty text).
std::vector<WCHAR> ToWide(const char* text, int length) {
  std::vector<WCHAR> wide;
  if (length <= 0) return wide;
  const int needed = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
  if (needed <= 0) return wide;
  wide.resize(needed);
  MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), needed);
  return wide;
}

// UTF-16 text in the ANSI code page (characters it lacks become '?').
std::vector<char> ToNarrow(const WCHAR* text, int length) {
  std::vector<char> narrow;
  if (length <= 0) return narrow;
  const int needed = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return narrow;
  narrow.resize(needed);
  WideCharToMultiByte(CP_ACP, 0, text, length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

// The given length, or up to the terminator when it is negative (0 for no text).
template <class Char>
std::int32_t TextLength(const Char* text, std::int32_t length) {
  if (!text) return 0;
  return length < 0 ? static_cast<std::int32_t>(std::char_traits<Char>::length(text)) : length;
}

// Copies count units into a buffer of size units, cut to fit and terminated.
template <class Char>
void CopyToBuffer(const Char* text, std::size_t count, Char* buffer, std::int32_t size) {
  const std::size_t kept = std::min(count, static_cast<std::size_t>(size) - 1);
  if (kept) std::memcpy(buffer, text, kept * sizeof(Char));
  buffer[kept] = 0;
}

}  // namespace

namespace {

// Streams are made and released one after another (one per filed object): the data buffer of the last
// one released on a thread is kept, with its room, for the next one made there, so that its data does not
// grow from nothing each time. Buffers above the cap are freed as usual.
constexpr std::size_t kMaxSpareBytes = 64 * 1024;

thread_local bool tSpareGone = false;  // set once the thread's spare buffer is destroyed

struct SpareBuffer {
  KvsStreamBytes bytes;
  ~SpareBuffer() { tSpareGone = true; }
};

thread_local SpareBuffer tSpare;

}  // namespace

KvsStream::KvsStream(DWORD mode) : m_mode(mode) {
  AddInterface(IID_IKvsStream, static_cast<IKvsStream*>(this));
  if (!tSpareGone) m_data.swap(tSpare.bytes);
}

KvsStream::~KvsStream() {
  if (tSpareGone || m_data.capacity() > kMaxSpareBytes || m_data.capacity() <= tSpare.bytes.capacity())
    return;
  m_data.clear();
  tSpare.bytes.swap(m_data);
}

const IID* KvsStream::getTypeID() {
  return &IID_IKvsStream;
}

// ---- Version blocks ----

HRESULT KvsStream::putVersion(std::int32_t major, std::int32_t minor, std::int32_t third) {
  return Write([&] {
    PutTag(kMST_Version);
    PutI32(major);
    PutI32(minor);
    PutI32(third);
    return S_OK;
  });
}

HRESULT KvsStream::writeVersionBlockEnd() {
  return Write([&] {
    PutTag(kMST_VersionEnd);
    return S_OK;
  });
}

HRESULT KvsStream::getVersion(std::int32_t* major, std::int32_t* minor, std::int32_t* third) {
  return Read([&] {
    std::int32_t parts[3] = {};
    if (!TakeTag(kMST_Version) || !TakeI32(parts[0]) || !TakeI32(parts[1]) || !TakeI32(parts[2]))
      return KVS_E_STREAM_FORMAT;
    if (major) *major = parts[0];
    if (minor) *minor = parts[1];
    if (third) *third = parts[2];
    return S_OK;
  });
}

HRESULT KvsStream::readVersionBlockEnd() {
  return Read([&] {
    int depth = 0;
    for (;;) {
      if (Remaining() == 0) return KVS_E_STREAM_FORMAT;
      const BYTE tag = m_data[m_readPos];
      if (tag == kMST_VersionEnd && depth == 0) {
        ++m_readPos;
        return S_OK;
      }
      if (tag == kMST_Version) ++depth;
      if (tag == kMST_VersionEnd) --depth;
      if (!SkipItem()) return KVS_E_STREAM_FORMAT;
    }
  });
}

KvsStreamTagType KvsStream::getCurrentTagType() {
  if (Remaining() == 0) return kMST_None;
  return static_cast<KvsStreamTagType>(m_data[m_readPos]);
}

// ---- Scalars ----

HRESULT KvsStream::writeInt(std::int32_t value) {
  return Write([&] { return PutItem(value); });
}

HRESULT KvsStream::readInt(std::int32_t& value) {
  return Read([&] { return TakeItem(value); });
}

HRESULT KvsStream::writeInt64(std::int64_t value) {
  return Write([&] {
    PutTag(kMST_Int64);
    PutI64(value);
    return S_OK;
  });
}

HRESULT KvsStream::readInt64(std::int64_t& value) {
  return Read([&] {
    std::int64_t read = 0;
    if (!TakeTag(kMST_Int64) || !TakeI64(read)) return KVS_E_STREAM_FORMAT;
    value = read;
    return S_OK;
  });
}

HRESULT KvsStream::writeBool(bool value) {
  return Write([&] {
    PutTag(kMST_Bool);
    PutByte(value ? 1 : 0);
    return S_OK;
  });
}

HRESULT KvsStream::readBool(bool& value) {
  return Read([&] {
    BYTE read = 0;
    if (!TakeTag(kMST_Bool) || !TakeByte(read) || read > 1) return KVS_E_STREAM_FORMAT;
    value = read != 0;
    return S_OK;
  });
}

HRESULT KvsStream::writeByte(BYTE value) {
  return Write([&] { return PutItem(value); });
}

HRESULT KvsStream::readByte(BYTE& value) {
  return Read([&] { return TakeItem(value); });
}

HRESULT KvsStream::writeDouble(double value) {
  return Write([&] { return PutItem(value); });
}

HRESULT KvsStream::readDouble(double& value) {
  return Read([&] { return TakeItem(value); });
}

// ---- Text ----

HRESULT KvsStream::writeString(const char* text, std::int32_t length, DWORD) {
  return Write([&] { return PutNarrow(text, TextLength(text, length)); });
}

HRESULT KvsStream::writeString(const WCHAR* text, std::int32_t length, DWORD, bool wide) {
  const std::int32_t units = TextLength(text, length);
  return Write([&] { return wide ? PutWide(text, units) : PutNarrowFromWide(text, units); });
}

HRESULT KvsStream::PutNarrowFromWide(const WCHAR* text, std::int32_t length) {
  const std::vector<char> narrow = ToNarrow(text, length);
  return PutNarrow(narrow.data(), static_cast<std::int32_t>(narrow.size()));
}

HRESULT KvsStream::TakeNarrowText(std::vector<char>& narrow) {
  std::vector<WCHAR> wide;
  bool isWide = false;
  const HRESULT hr = TakeText(narrow, wide, isWide);
  if (SUCCEEDED(hr) && isWide) narrow = ToNarrow(wide.data(), static_cast<int>(wide.size()));
  return hr;
}

HRESULT KvsStream::TakeWideText(std::vector<WCHAR>& wide) {
  std::vector<char> narrow;
  bool isWide = false;
  const HRESULT hr = TakeText(narrow, wide, isWide);
  if (SUCCEEDED(hr) && !isWide) wide = ToWide(narrow.data(), static_cast<int>(narrow.size()));
  return hr;
}

HRESULT KvsStream::TakeItem(KvsStringA& text) {
  std::vector<char> narrow;
  const HRESULT hr = TakeNarrowText(narrow);
  if (SUCCEEDED(hr)) text = KvsStringA(narrow.data(), static_cast<int>(narrow.size()));
  return hr;
}

HRESULT KvsStream::TakeItem(KvsStringW& text) {
  // A wide item's units go straight into the text's buffer; a narrow one is widened on the way.
  if (Remaining() > 0 && m_data[m_readPos] == kMST_StringW) {
    ++m_readPos;
    std::int32_t length = 0;
    if (!TakeI32(length) || !FitsRemaining(length, 2)) return KVS_E_STREAM_FORMAT;
    KvsStringW read;
    if (length > 0) {
      WCHAR* units = read.GetBuffer(length);
      const BYTE* bytes = m_data.data() + m_readPos;
      for (std::int32_t i = 0; i < length; ++i) units[i] = static_cast<WCHAR>(bytes[2 * i] | bytes[2 * i + 1] << 8);
      read.ReleaseBuffer(length);
      m_readPos += static_cast<std::size_t>(length) * 2;
    }
    text = read;
    return S_OK;
  }
  std::vector<WCHAR> wide;
  const HRESULT hr = TakeWideText(wide);
  if (SUCCEEDED(hr)) text = KvsStringW(wide.data(), static_cast<int>(wide.size()));
  return hr;
}

HRESULT KvsStream::readString(KvsStringA& text) {
  return Read([&] { return TakeItem(text); });
}

HRESULT KvsStream::readString(KvsStringW& text) {
  return Read([&] { return TakeItem(text); });
}

HRESULT KvsStream::readString(char* buffer, std::int32_t size) {
  if (!buffer || size < 1) return E_INVALIDARG;
  return Read([&] {
    std::vector<char> narrow;
    const HRESULT hr = TakeNarrowText(narrow);
    if (SUCCEEDED(hr)) CopyToBuffer(narrow.data(), narrow.size(), buffer, size);
    return hr;
  });
}

HRESULT KvsStream::readString(WCHAR* buffer, std::int32_t size) {
  if (!buffer || size < 1) return E_INVALIDARG;
  return Read([&] {
    std::vector<WCHAR> wide;
    const HRESULT hr = TakeWideText(wide);
    if (SUCCEEDED(hr)) CopyToBuffer(wide.data(), wide.size(), buffer, size);
    return hr;
  });
}

// ---- Ids ----

HRESULT KvsStream::writeWorkID(const kvsWorkID& id, DWORD flags) {
  return Write([&] { return PutWorkID(id, flags); });
}

// TakeItem parses the whole item before the watcher hears the id, so a damaged item tells the watcher
// nothing without the quiet check first. Only at the data's start, where Read's begin notice comes
// before the parse, is the item checked quietly first.
HRESULT KvsStream::readWorkID(kvsWorkID& id, DWORD) {
  if (m_readPos != 0) return Read([&] { return TakeItem(id); });
  return ReadHeard(id, [&](kvsWorkID& out) { return TakeItem(out); });
}

HRESULT KvsStream::writeGuid(const GUID& id) {
  return Write([&] { return PutItem(id); });
}

HRESULT KvsStream::readGuid(GUID& id) {
  return Read([&] { return TakeItem(id); });
}

// ---- Position and data ----

HRESULT KvsStream::resetRead() {
  m_readPos = 0;
  return S_OK;
}

DWORD KvsStream::getPosition() {
  return static_cast<DWORD>(m_readPos);
}

HRESULT KvsStream::setPosition(DWORD position, std::int32_t whence) {
  std::int64_t place = 0;
  if (whence == -1)
    place = position;
  else if (whence == 0)
    place = static_cast<std::int64_t>(m_readPos) + static_cast<std::int32_t>(position);
  else if (whence == 1)
    place = static_cast<std::int64_t>(m_data.size()) + static_cast<std::int32_t>(position);
  else
    return E_INVALIDARG;
  if (place < 0 || place > static_cast<std::int64_t>(m_data.size())) return E_INVALIDARG;
  m_readPos = static_cast<std::size_t>(place);
  return S_OK;
}

DWORD KvsStream::getStreamDataSize(DWORD flags) {
  return static_cast<DWORD>(flags == 1 ? Remaining() : m_data.size());
}

const BYTE* KvsStream::getStreamData(DWORD flags) {
  if (m_data.empty()) return nullptr;
  return m_data.data() + (flags == 1 ? m_readPos : 0);
}

HRESULT KvsStream::setStreamRawData(const void* data, DWORD size) {
  if (!data && size) return E_POINTER;
  try {
    const BYTE* bytes = static_cast<const BYTE*>(data);
    const std::less<const BYTE*> before;
    if (size && !before(bytes, m_data.data()) && before(bytes, m_data.data() + m_data.size())) {
      // Bytes of this stream's own data: copied out before the data is replaced.
      KvsStreamBytes copy;
      copy.assign(bytes, size);
      m_data.swap(copy);
    } else {
      m_data.assign(bytes, size);  // keeps the buffer's room
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  m_readPos = 0;
  return S_OK;
}

HRESULT KvsStream::setIdSet(const KvsHashsetEx<kvsWorkID, const kvsWorkID&>* ids) {
  m_pIdSet = ids;
  kvs::testing::record("kvtyp.stream", "setIdSet",
                       std::to_string(reinterpret_cast<std::uintptr_t>(ids)) + " " +
                           std::to_string(ids ? ids->GetCount() : 0));
  return S_OK;
}

HRESULT KvsStream::appendStream(IKvsStream* other) {
  if (!other) return E_POINTER;
  const DWORD size = other->getStreamDataSize(0);
  const BYTE* bytes = other->getStreamData(0);
  if (size == 0) return S_OK;
  if (!bytes) return E_POINTER;
  return Write([&] {
    if (other == this) {
      // Inserting a range of the vector into itself would read it while it grows.
      m_data.resize(m_data.size() + size);
      std::memcpy(m_data.data() + size, m_data.data(), size);
    } else {
      m_data.Append(bytes, size);
    }
    return S_OK;
  });
}

DWORD KvsStream::getMode() {
  return m_mode;
}

DWORD KvsStream::setMode(DWORD mode) {
  const DWORD previous = m_mode;
  m_mode = mode;
  return previous;
}

DWORD KvsStream::getRemainingSize() {
  return static_cast<DWORD>(Remaining());
}

// ---- The watcher's notices ----

void KvsStream::NoticeReadBegin() {
  if (KtStreamIdsWatcher* watcher = KtStreamIdsWatcher::Current()) watcher->OnReadBegin(this);
}

void KvsStream::NoticeReadEnd() {
  if (KtStreamIdsWatcher* watcher = KtStreamIdsWatcher::Current()) watcher->OnReadEnd(this);
}

}  // namespace kvs::standin

HRESULT kvsCreateStream(IKvsStream** holder, DWORD kind) {
  if (!holder) return E_POINTER;
  *holder = nullptr;
  if (!kvs::standin::IsKnownKind(kind)) return E_INVALIDARG;
  if (kvs::testing::faults().check("kvtyp.stream")) return E_OUTOFMEMORY;
  kvs::standin::KvsStream* stream = nullptr;
  try {
    stream = new kvs::standin::KvsStream(kind);
  } catch (const std::bad_alloc&) {
    stream = nullptr;
  }
  if (!stream) return E_OUTOFMEMORY;
  stream->AddRef();
  *holder = stream;
  return S_OK;
}
