// The self-checking platform stream behind kvsCreateStream: tagged little-endian items in one buffer.
#pragma once

#include "stream/KvsStreamBytes.h"

#include <KT/KtWatcher.h>
#include <KVSGeometry.h>
#include <KVSTypes.h>
#include <KvTyp/KvTypStream.h>
#include <KvsPlatform.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace kvs::standin {

class KvsGeometryCodec;

// Implementation notes: writes append items to m_data; reads parse at m_readPos. Every public
// operation runs through Write or Read, which give it all-or-nothing behaviour: a write that fails
// truncates the data to its old size, a read that fails puts the position back. Inside them the Put*
// and Take* helpers build and parse single items; the Take* helpers answer KVS_E_STREAM_FORMAT and
// may leave the position anywhere (Read restores it). Counts and lengths are checked against what
// remains before anything is allocated for them.
class KvsStream final : public IKvsStream {
 public:
  explicit KvsStream(DWORD mode);
  // Gives its data buffer to the next stream the thread makes (see the .cpp).
  ~KvsStream() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  const IID* getTypeID() override;

  HRESULT putVersion(std::int32_t major, std::int32_t minor, std::int32_t third) override;
  HRESULT writeVersionBlockEnd() override;
  HRESULT getVersion(std::int32_t* major, std::int32_t* minor, std::int32_t* third) override;
  HRESULT readVersionBlockEnd() override;
  KvsStreamTagType getCurrentTagType() override;

  HRESULT writeInt(std::int32_t value) override;
  HRESULT readInt(std::int32_t& value) override;
  HRESULT writeInt64(std::int64_t value) override;
  HRESULT readInt64(std::int64_t& value) override;
  HRESULT writeBool(bool value) override;
  HRESULT readBool(bool& value) override;
  HRESULT writeByte(BYTE value) override;
  HRESULT readByte(BYTE& value) override;
  HRESULT writeDouble(double value) override;
  HRESULT readDouble(double& value) override;

  HRESULT writeString(const char* text, std::int32_t length, DWORD flags) override;
  HRESULT writeString(const WCHAR* text, std::int32_t length, DWORD flags, bool wide) override;
  HRESULT readString(KvsStringA& text) override;
  HRESULT readString(KvsStringW& text) override;
  HRESULT readString(char* buffer, std::int32_t size) override;
  HRESULT readString(WCHAR* buffer, std::int32_t size) override;
  HRESULT writeStringArray(const KvsArray<KvsStringA>& texts, DWORD flags) override;
  HRESULT writeStringArray(const KvsArray<KvsStringW>& texts, DWORD flags, bool wide) override;
  HRESULT readStringArray(KvsArray<KvsStringA>& texts) override;
  HRESULT readStringArray(KvsArray<KvsStringW>& texts) override;

  HRESULT writeWorkID(const kvsWorkID& id, DWORD flags) override;
  HRESULT readWorkID(kvsWorkID& id, DWORD flags) override;
  HRESULT writeGuid(const GUID& id) override;
  HRESULT readGuid(GUID& id) override;

  HRESULT writePoint(const KvGePoint3d& point) override;
  HRESULT readPoint(KvGePoint3d& point) override;
  HRESULT writeVector(const KvGeVector3d& vector) override;
  HRESULT readVector(KvGeVector3d& vector) override;
  HRESULT writeMatrix(const KvGeMatrix3d& matrix) override;
  HRESULT readMatrix(KvGeMatrix3d& matrix) override;
  HRESULT writeBoundBlock(const kvsBoundBlock& block) override;
  HRESULT readBoundBlock(kvsBoundBlock& block) override;
  HRESULT writeGeometry(const KvsEntityGeometry& item) override;
  HRESULT readGeometry(KvsEntityGeometry& item) override;
  HRESULT writeGeometryList(const KvsArray<KvsEntityGeometry>& items, bool withProperties) override;
  HRESULT readGeometryList(KvsArray<KvsEntityGeometry>& items) override;

  HRESULT writeVariant(const KVSVariant& value) override;
  HRESULT readVariant(KVSVariant& value) override;
  HRESULT writeParam(const KvsParam& param) override;
  HRESULT readParam(KvsParam& param) override;
  HRESULT writeParamList(const KvsParamList& list) override;
  HRESULT readParamList(KvsParamList& list) override;

  HRESULT writeIntArray(const KvsArray<std::int32_t>& values) override;
  HRESULT readIntArray(KvsArray<std::int32_t>& values) override;
  HRESULT writeDoubleArray(const KvsArray<double>& values) override;
  HRESULT readDoubleArray(KvsArray<double>& values) override;
  HRESULT writeWorkIDArray(const KvsArray<kvsWorkID>& ids) override;
  HRESULT readWorkIDArray(KvsArray<kvsWorkID>& ids) override;
  HRESULT writeGuidArray(const KvsArray<GUID>& ids) override;
  HRESULT readGuidArray(KvsArray<GUID>& ids) override;
  HRESULT writePointArray(const KvsArray<KvGePoint3d>& points) override;
  HRESULT readPointArray(KvsArray<KvGePoint3d>& points) override;
  HRESULT writeVectorArray(const KvsArray<KvGeVector3d>& vectors) override;
  HRESULT readVectorArray(KvsArray<KvGeVector3d>& vectors) override;
  HRESULT writeVariantArray(const KvsArray<KVSVariant>& values) override;
  HRESULT readVariantArray(KvsArray<KVSVariant>& values) override;

  HRESULT resetRead() override;
  DWORD getPosition() override;
  HRESULT setPosition(DWORD position, std::int32_t whence) override;
  DWORD getStreamDataSize(DWORD flags) override;
  const BYTE* getStreamData(DWORD flags) override;
  HRESULT setStreamRawData(const void* data, DWORD size) override;
  DWORD getMode() override;
  DWORD setMode(DWORD mode) override;
  DWORD getRemainingSize() override;
  KvsArray<BYTE>* getStreamOwnBuffer() override { return &m_ownBuffer; }
  HRESULT appendStream(IKvsStream* other) override;
  // Keeps the set; journaled to "kvtyp.stream" as "setIdSet <address> <count>" (address 0: null).
  HRESULT setIdSet(const KvsHashsetEx<kvsWorkID, const kvsWorkID&>* ids) override;

 private:
  friend class KvsGeometryCodec;

  // ---- All-or-nothing frames of the public operations ----
  template <class Body>
  HRESULT Write(Body&& body);
  template <class Body>
  HRESULT Read(Body&& body);
  // A read of an item that may hold work ids (parse fills its argument). With a watcher current the
  // item is first parsed quietly into a scratch target, and read again with the watcher hearing each
  // id only when that passed: a damaged item tells the watcher nothing. An array whose quiet parse met
  // no work id has nothing for the watcher to hear: its scratch is taken over instead of a second parse.
  template <class T, class Parse>
  HRESULT ReadHeard(T& target, Parse&& parse);
  template <class T, class Parse>
  HRESULT ReadHeard(KvsArray<T>& target, Parse&& parse);

  // ---- Building items (KvsStreamWrite.cpp) ----
  // The fixed-size builders are inline and store straight into the room KvsStreamBytes::Extend makes:
  // a record's platform block is mostly tags, integers and reals.
  void PutRaw(const void* bytes, std::size_t count) { m_data.Append(bytes, count); }
  void PutByte(BYTE value) { m_data.push_back(value); }
  void PutTag(KvsStreamTagType tag) { m_data.push_back(static_cast<BYTE>(tag)); }
  void PutI32(std::int32_t value) { StoreLittleEndian(m_data.Extend(4), static_cast<std::uint32_t>(value)); }
  void PutI64(std::int64_t value) { StoreLittleEndian(m_data.Extend(8), static_cast<std::uint64_t>(value)); }
  void PutF64(double value) { StoreLittleEndian(m_data.Extend(8), std::bit_cast<std::uint64_t>(value)); }
  void PutGuidBytes(const GUID& id);
  void PutTriple(double x, double y, double z) {
    BYTE* at = m_data.Extend(24);
    StoreLittleEndian(at, std::bit_cast<std::uint64_t>(x));
    StoreLittleEndian(at + 8, std::bit_cast<std::uint64_t>(y));
    StoreLittleEndian(at + 16, std::bit_cast<std::uint64_t>(z));
  }
  // An unsigned integer of the value's width, stored little-endian at bytes.
  template <class Unsigned>
  static void StoreLittleEndian(BYTE* bytes, Unsigned value) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(bytes, &value, sizeof value);
    } else {
      for (std::size_t i = 0; i < sizeof value; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
    }
  }
  // The start of a length-prefixed item; FinishSized writes the body's length into its place.
  std::size_t BeginSized(KvsStreamTagType tag);
  void FinishSized(std::size_t lengthAt);

  HRESULT PutItem(std::int32_t value);
  HRESULT PutItem(double value);
  HRESULT PutItem(const GUID& id);
  HRESULT PutItem(const KvGePoint3d& point);
  HRESULT PutItem(const KvGeVector3d& vector);
  HRESULT PutItem(const kvsWorkID& id) { return PutWorkID(id, 0xFFFFFFFF); }
  HRESULT PutItem(const KvsStringA& text) { return PutNarrow(text.GetString(), text.GetLength()); }
  HRESULT PutItem(const KvsStringW& text) { return PutWide(text.GetString(), text.GetLength()); }
  HRESULT PutItem(BYTE value);
  HRESULT PutItem(const KvGeMatrix3d& matrix);
  HRESULT PutItem(const KVSVariant& value);  // KvsStreamValues.cpp
  HRESULT PutItem(const KvsParam& param);    // KvsStreamValues.cpp
  HRESULT PutItem(const KvsEntityGeometry& item) { return PutGeometry(item, true); }
  HRESULT PutGeometry(const KvsEntityGeometry& item, bool withProperties);  // KvsStreamGeometry.cpp
  HRESULT PutWorkID(const kvsWorkID& id, DWORD flags);
  HRESULT PutNarrow(const char* text, std::int32_t length);
  HRESULT PutWide(const WCHAR* text, std::int32_t length);
  HRESULT PutNarrowFromWide(const WCHAR* text, std::int32_t length);
  template <class T, class PutOne>
  HRESULT PutArray(KvsStreamTagType elementTag, const KvsArray<T>& items, PutOne putOne);
  template <class T>
  HRESULT PutArray(KvsStreamTagType elementTag, const KvsArray<T>& items) {
    return PutArray(elementTag, items, [this](const T& item) { return PutItem(item); });
  }

  // ---- Parsing items (KvsStreamRead.cpp) ----
  // The fixed-size parsers are inline: a record's platform block is mostly tags, integers and reals,
  // and a call per item cost more than the item's bytes.
  std::size_t Remaining() const { return m_data.size() - m_readPos; }
  bool TakeRaw(void* bytes, std::size_t count) {
    if (count > Remaining()) return false;
    if (count) std::memcpy(bytes, m_data.data() + m_readPos, count);
    m_readPos += count;
    return true;
  }
  bool TakeTag(KvsStreamTagType tag) {
    if (Remaining() == 0 || m_data[m_readPos] != tag) return false;
    ++m_readPos;
    return true;
  }
  bool TakeByte(BYTE& value) { return TakeRaw(&value, 1); }
  bool TakeI32(std::int32_t& value) {
    std::uint32_t bits = 0;
    if (!TakeLittleEndian(bits)) return false;
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  bool TakeI64(std::int64_t& value) {
    std::uint64_t bits = 0;
    if (!TakeLittleEndian(bits)) return false;
    value = static_cast<std::int64_t>(bits);
    return true;
  }
  bool TakeF64(double& value) {
    std::uint64_t bits = 0;
    if (!TakeLittleEndian(bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
  }
  bool TakeGuidBytes(GUID& id);
  bool TakeTriple(double& x, double& y, double& z) { return TakeF64(x) && TakeF64(y) && TakeF64(z); }
  // An unsigned integer of the item's width, stored little-endian.
  template <class Unsigned>
  bool TakeLittleEndian(Unsigned& value) {
    if (Remaining() < sizeof(Unsigned)) return false;
    const BYTE* bytes = m_data.data() + m_readPos;
    Unsigned read = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&read, bytes, sizeof read);
    } else {
      for (std::size_t i = 0; i < sizeof read; ++i) read |= static_cast<Unsigned>(bytes[i]) << (8 * i);
    }
    m_readPos += sizeof read;
    value = read;
    return true;
  }
  // A length-prefixed item's header; bodyEnd is where its body ends (checked against what remains).
  bool TakeSized(KvsStreamTagType tag, std::size_t& bodyEnd);
  // A count or length that is not negative and of which count * unitSize bytes still remain.
  bool FitsRemaining(std::int32_t count, std::size_t unitSize) const;
  // Moves the position past one whole item (nested items included).
  bool SkipItem();

  HRESULT TakeItem(std::int32_t& value);
  HRESULT TakeItem(double& value);
  HRESULT TakeItem(GUID& id);
  HRESULT TakeItem(KvGePoint3d& point);
  HRESULT TakeItem(KvGeVector3d& vector);
  HRESULT TakeItem(kvsWorkID& id);
  HRESULT TakeItem(KvsStringA& text);
  HRESULT TakeItem(KvsStringW& text);
  HRESULT TakeItem(BYTE& value);
  HRESULT TakeItem(KvGeMatrix3d& matrix);
  HRESULT TakeItem(KVSVariant& value);        // KvsStreamValues.cpp
  HRESULT TakeItem(KvsParam& param);          // KvsStreamValues.cpp
  HRESULT TakeItem(KvsEntityGeometry& item);  // KvsStreamGeometry.cpp
  // The units of a string item of either width: narrow bytes or wide units.
  HRESULT TakeText(std::vector<char>& narrow, std::vector<WCHAR>& wide, bool& isWide);
  // A string item of either width as ANSI text, or as UTF-16 (KvsStream.cpp).
  HRESULT TakeNarrowText(std::vector<char>& narrow);
  HRESULT TakeWideText(std::vector<WCHAR>& wide);
  // The smallest size in bytes of an element item of that tag (for the count check).
  static std::size_t MinItemSize(KvsStreamTagType tag);
  template <class T>
  HRESULT TakeArray(KvsStreamTagType elementTag, KvsArray<T>& items);

  // The current watcher's notices.
  void NoticeReadBegin();
  void NoticeReadEnd();

  KvsStreamBytes m_data;
  std::size_t m_readPos = 0;
  KvsArray<BYTE> m_ownBuffer;  // the buffer of getStreamOwnBuffer, apart from the data
  const KvsHashsetEx<kvsWorkID, const kvsWorkID&>* m_pIdSet = nullptr;  // setIdSet's set
  DWORD m_mode;
  int m_geometryNesting = 0;  // geometry items being read inside one another
  std::size_t m_workIdsTaken = 0;  // work id items parsed so far, quietly or not
};

// ---- Templates ----------------------------------------------------------------------------------

inline bool IsStringTag(std::uint8_t tag) {
  return tag == kMST_StringA || tag == kMST_StringW;
}

// The body's answer, or the code of what it threw (KT's thrown codes, E_OUTOFMEMORY for bad_alloc).
template <class Body>
HRESULT CatchingCodes(Body&& body) {
  try {
    return body();
  } catch (KvsThrowCode code) {
    return code;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

template <class Body>
HRESULT KvsStream::Write(Body&& body) {
  const std::size_t size = m_data.size();
  const HRESULT hr = CatchingCodes(body);
  if (FAILED(hr)) m_data.resize(size);
  return hr;
}

template <class Body>
HRESULT KvsStream::Read(Body&& body) {
  const std::size_t position = m_readPos;
  if (position == 0 && !m_data.empty()) NoticeReadBegin();
  const HRESULT hr = CatchingCodes(body);
  if (FAILED(hr)) {
    m_readPos = position;
    return hr;
  }
  if (m_readPos == m_data.size()) NoticeReadEnd();
  return hr;
}

template <class T, class Parse>
HRESULT KvsStream::ReadHeard(T& target, Parse&& parse) {
  if (KtStreamIdsWatcher::Current()) {
    const std::size_t position = m_readPos;
    const HRESULT checked = CatchingCodes([&] {
      KtStreamIdsQuiet quiet;
      T scratch;
      return Read([&] { return parse(scratch); });
    });
    m_readPos = position;
    if (FAILED(checked)) return checked;
  }
  return Read([&] { return parse(target); });
}

template <class T, class Parse>
HRESULT KvsStream::ReadHeard(KvsArray<T>& target, Parse&& parse) {
  if (!KtStreamIdsWatcher::Current()) return Read([&] { return parse(target); });
  const std::size_t position = m_readPos;
  const std::size_t idsBefore = m_workIdsTaken;
  KvsArray<T> scratch;
  std::size_t end = position;
  const HRESULT checked = CatchingCodes([&] {
    KtStreamIdsQuiet quiet;
    return Read([&] {
      const HRESULT hr = parse(scratch);
      end = m_readPos;
      return hr;
    });
  });
  m_readPos = position;
  if (FAILED(checked)) return checked;
  if (m_workIdsTaken != idsBefore) return Read([&] { return parse(target); });
  // The same answer and notices as the second read, which would hear no id.
  return Read([&] {
    m_readPos = end;
    target.Swap(scratch);
    return checked;
  });
}

template <class T, class PutOne>
HRESULT KvsStream::PutArray(KvsStreamTagType elementTag, const KvsArray<T>& items, PutOne putOne) {
  PutTag(kMST_Array);
  PutByte(static_cast<BYTE>(elementTag));
  const std::int32_t count = items.GetSize();
  PutI32(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const HRESULT hr = putOne(items[i]);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

template <class T>
HRESULT KvsStream::TakeArray(KvsStreamTagType elementTag, KvsArray<T>& items) {
  BYTE tag = 0;
  std::int32_t count = 0;
  if (!TakeTag(kMST_Array) || !TakeByte(tag) || !TakeI32(count)) return KVS_E_STREAM_FORMAT;
  const bool sameKind = tag == elementTag || (IsStringTag(tag) && IsStringTag(elementTag));
  if (!sameKind || !FitsRemaining(count, MinItemSize(static_cast<KvsStreamTagType>(tag))))
    return KVS_E_STREAM_FORMAT;
  // The array grows as its items are read, so what a damaged count makes follows the items the stream
  // really holds: an element may take more memory than its item's fewest bytes (a variant or a
  // parameter several times more).
  KvsArray<T> read;
  for (std::int32_t i = 0; i < count; ++i) {
    read.SetSize(i + 1);
    const HRESULT hr = TakeItem(read[i]);
    if (FAILED(hr)) return hr;
  }
  items.Swap(read);
  return S_OK;
}

}  // namespace kvs::standin
