// The platform's serialized stream IKvsStream (version blocks, typed writes and reads, position, raw
// data) and its factory kvsCreateStream.
#pragma once

#include <KvTyp/KvTypValues.h>

#include <KT/KtObject.h>
#include <KvsIds.h>
#include <KvsMapEx.h>
#include <KvsPtr.h>

#include <cstddef>
#include <cstdint>

class KvsParam;
class KvsParamList;

// What a read answers when the item at the read position is not what it asks for: another tag, a
// count or length that is negative or larger than what the stream still holds, or damaged data.
inline constexpr HRESULT KVS_E_STREAM_FORMAT = static_cast<HRESULT>(0x8004BA10);

// The tag that precedes each item of a stream.
//
// Implementation notes: every item is one tag byte and its value, little-endian: Int32/Int64/Double
// 4/8/8 bytes, Bool and Byte one byte; Version the three 32-bit parts; StringA/StringW a 32-bit length
// in code units, then the units (narrow text in the ANSI code page, wide text UTF-16); WorkID the GUID
// (16 bytes), the 32-bit index and the 32-bit reference flags; Guid 16 bytes; Point and Vector three
// doubles; Matrix 16 doubles row by row; BoundBlock the valid and orthogonal flags (a byte each), the
// base point and the three edges. Array: the element tag (a byte), a 32-bit count, then each element
// as a tagged item. Geometry, Variant, Param and ParamList: a 32-bit byte length, then their fields as
// tagged items.
enum KvsStreamTagType : std::uint8_t {
  kMST_None = 0,  // at the end of the data
  kMST_Version,
  kMST_VersionEnd,
  kMST_Int32,
  kMST_Int64,
  kMST_Bool,
  kMST_Byte,
  kMST_Double,
  kMST_StringA,
  kMST_StringW,
  kMST_WorkID,
  kMST_Guid,
  kMST_Point,
  kMST_Vector,
  kMST_Matrix,
  kMST_BoundBlock,
  kMST_Geometry,
  kMST_Variant,
  kMST_Param,
  kMST_ParamList,
  kMST_Array,
};

// The fewest bytes an item of the tag takes in a stream, its tag included: a fixed-size item's size; a
// string's or an array's header; for a sized item its header and the fields every one of them holds
// (a geometry item's kind and property flag, a variant's type, a parameter's seven fields, a list's
// array header and name).
constexpr std::size_t kvsStreamMinItemSize(KvsStreamTagType tag) {
  switch (tag) {
    case kMST_Version:
      return 13;
    case kMST_Int32:
    case kMST_StringA:
    case kMST_StringW:
      return 5;
    case kMST_Int64:
    case kMST_Double:
      return 9;
    case kMST_Bool:
    case kMST_Byte:
      return 2;
    case kMST_WorkID:
    case kMST_Point:
    case kMST_Vector:
      return 25;
    case kMST_Guid:
      return 17;
    case kMST_Matrix:
      return 129;
    case kMST_BoundBlock:
      return 99;
    case kMST_Geometry:
      return 5 + 5 + 2;
    case kMST_Variant:
      return 5 + 5;
    case kMST_Param:
      return 5 + 5 + 25 + 25 + 9 + 5 + 5 + 5;
    case kMST_ParamList:
      return 5 + 6 + 5;
    case kMST_Array:
      return 6;
    default:
      return 1;
  }
}

// The stream kinds kvsCreateStream makes; the kind is the high half of the stream's mode word, the
// option flags its low half.
inline constexpr DWORD KVS_STREAM_MEMORY = 0x00000;
inline constexpr DWORD KVS_STREAM_COPY = 0x10000;
inline constexpr DWORD KVS_STREAM_COPY_1 = 0x10001;

// The platform stream. Writes append a tagged item at the end of the data; reads take the item at the
// read position and advance it. A read whose item has another tag answers 0x8004BA10 and leaves the
// position and the target unchanged; so does a read that meets a negative count or length, or one
// larger than what the stream still holds (nothing is allocated for it), or any other damage inside
// the item: a read either takes a whole item or changes nothing. A write that fails leaves the data as
// it was. Running out of memory answers E_OUTOFMEMORY.
//
// Work ids are reported to the current stream-ids watcher (KtStreamIdsWatcher::Current): each id
// written (OnId, before the write; the id as the watcher leaves it is written) and each id read
// (OnIdRead; the id as the watcher leaves it is handed out), with its reference flags. A failing
// answer fails the write or read with that code. The watcher also hears OnReadBegin when a read starts
// at position 0 and OnReadEnd when a read leaves the position at the end of the data.
//
// The system's code numbers some slots of the stream's table; the map is:
//   slot 6  → putVersion              slot 8  → writeBool
//   slot 9  → writeInt                slot 12 → writeDouble
//   slot 20 → writeWorkID             slot 29 → appendStream
//   slot 57 → writeVersionBlockEnd    slot 64 → setPosition
//   slot 68 → resetRead               slot 69 → getStreamDataSize
//   slot 70 → getStreamData           slot 71 → setStreamRawData
//   slot 72 → getStreamOwnBuffer      slot 96 → setMode
class KVS_KVTYP_API IKvsStream : public virtual IKvObject {
 public:
  // ---- Version blocks ----
  virtual HRESULT putVersion(std::int32_t major, std::int32_t minor = 0, std::int32_t third = 0) = 0;
  virtual HRESULT writeVersionBlockEnd() = 0;
  // Null out pointers are skipped.
  virtual HRESULT getVersion(std::int32_t* major, std::int32_t* minor = nullptr, std::int32_t* third = nullptr) = 0;
  // Skips the items of the block not yet read (nested blocks whole) and takes its end.
  virtual HRESULT readVersionBlockEnd() = 0;
  // The tag of the item at the read position (kMST_None at the end).
  virtual KvsStreamTagType getCurrentTagType() = 0;

  // ---- Scalars ----
  virtual HRESULT writeInt(std::int32_t value) = 0;
  virtual HRESULT readInt(std::int32_t& value) = 0;
  virtual HRESULT writeInt64(std::int64_t value) = 0;
  virtual HRESULT readInt64(std::int64_t& value) = 0;
  virtual HRESULT writeBool(bool value) = 0;
  virtual HRESULT readBool(bool& value) = 0;
  virtual HRESULT writeByte(BYTE value) = 0;
  virtual HRESULT readByte(BYTE& value) = 0;
  virtual HRESULT writeDouble(double value) = 0;
  virtual HRESULT readDouble(double& value) = 0;

  // ---- Text ----
  // length -1: up to the terminator; a null text is the empty text. Narrow text is in the ANSI code
  // page. A wide text written with wide false is stored narrow (converted to the ANSI code page).
  // flags are not used by this stream.
  virtual HRESULT writeString(const char* text, std::int32_t length = -1, DWORD flags = 0) = 0;
  virtual HRESULT writeString(const WCHAR* text, std::int32_t length = -1, DWORD flags = 0, bool wide = true) = 0;
  // A string item of either width, converted to the target's width through the ANSI code page.
  virtual HRESULT readString(KvsStringA& text) = 0;
  virtual HRESULT readString(KvsStringW& text) = 0;
  // Into a buffer of size characters, cut to fit and terminated (E_INVALIDARG for a null buffer or a
  // size below 1).
  virtual HRESULT readString(char* buffer, std::int32_t size) = 0;
  virtual HRESULT readString(WCHAR* buffer, std::int32_t size) = 0;
  virtual HRESULT writeStringArray(const KvsArray<KvsStringA>& texts, DWORD flags = 0) = 0;
  virtual HRESULT writeStringArray(const KvsArray<KvsStringW>& texts, DWORD flags = 0, bool wide = true) = 0;
  virtual HRESULT readStringArray(KvsArray<KvsStringA>& texts) = 0;
  virtual HRESULT readStringArray(KvsArray<KvsStringW>& texts) = 0;

  // ---- Ids ----
  // flags: the id's reference flags (0xFFFFFFFF / -1 none), stored with the id. The read's flags are
  // not used by this stream.
  virtual HRESULT writeWorkID(const kvsWorkID& id, DWORD flags = 0xFFFFFFFF) = 0;
  virtual HRESULT readWorkID(kvsWorkID& id, DWORD flags = 0) = 0;
  virtual HRESULT writeGuid(const GUID& id) = 0;
  virtual HRESULT readGuid(GUID& id) = 0;

  // ---- Geometry values ----
  virtual HRESULT writePoint(const KvGePoint3d& point) = 0;
  virtual HRESULT readPoint(KvGePoint3d& point) = 0;
  virtual HRESULT writeVector(const KvGeVector3d& vector) = 0;
  virtual HRESULT readVector(KvGeVector3d& vector) = 0;
  virtual HRESULT writeMatrix(const KvGeMatrix3d& matrix) = 0;
  virtual HRESULT readMatrix(KvGeMatrix3d& matrix) = 0;
  virtual HRESULT writeBoundBlock(const kvsBoundBlock& block) = 0;
  virtual HRESULT readBoundBlock(kvsBoundBlock& block) = 0;
  virtual HRESULT writeGeometry(const KvsEntityGeometry& item) = 0;
  virtual HRESULT readGeometry(KvsEntityGeometry& item) = 0;
  // withProperties false leaves out the items' style words and extended properties (read back as a new
  // item's).
  virtual HRESULT writeGeometryList(const KvsArray<KvsEntityGeometry>& items, bool withProperties = true) = 0;
  virtual HRESULT readGeometryList(KvsArray<KvsEntityGeometry>& items) = 0;

  // ---- Values ----
  virtual HRESULT writeVariant(const KVSVariant& value) = 0;
  virtual HRESULT readVariant(KVSVariant& value) = 0;
  virtual HRESULT writeParam(const KvsParam& param) = 0;
  virtual HRESULT readParam(KvsParam& param) = 0;
  virtual HRESULT writeParamList(const KvsParamList& list) = 0;
  virtual HRESULT readParamList(KvsParamList& list) = 0;

  // ---- Arrays (count, then the items) ----
  // Work ids in arrays carry no reference flags (0xFFFFFFFF).
  virtual HRESULT writeIntArray(const KvsArray<std::int32_t>& values) = 0;
  virtual HRESULT readIntArray(KvsArray<std::int32_t>& values) = 0;
  virtual HRESULT writeDoubleArray(const KvsArray<double>& values) = 0;
  virtual HRESULT readDoubleArray(KvsArray<double>& values) = 0;
  virtual HRESULT writeWorkIDArray(const KvsArray<kvsWorkID>& ids) = 0;
  virtual HRESULT readWorkIDArray(KvsArray<kvsWorkID>& ids) = 0;
  virtual HRESULT writeGuidArray(const KvsArray<GUID>& ids) = 0;
  virtual HRESULT readGuidArray(KvsArray<GUID>& ids) = 0;
  virtual HRESULT writePointArray(const KvsArray<KvGePoint3d>& points) = 0;
  virtual HRESULT readPointArray(KvsArray<KvGePoint3d>& points) = 0;
  virtual HRESULT writeVectorArray(const KvsArray<KvGeVector3d>& vectors) = 0;
  virtual HRESULT readVectorArray(KvsArray<KvGeVector3d>& vectors) = 0;
  virtual HRESULT writeVariantArray(const KvsArray<KVSVariant>& values) = 0;
  virtual HRESULT readVariantArray(KvsArray<KVSVariant>& values) = 0;

  // ---- Position and data ----
  // Moves the read position to the start of the data.
  virtual HRESULT resetRead() = 0;
  virtual DWORD getPosition() = 0;
  // whence -1: position from the start of the data; 0: a signed offset from the read position; 1: a
  // signed offset from the end. A place outside the data (0 to size) answers E_INVALIDARG and leaves the
  // position.
  virtual HRESULT setPosition(DWORD position, std::int32_t whence = -1) = 0;
  // The size of the data in bytes: flags 0 all of it, flags 1 what remains from the read position.
  virtual DWORD getStreamDataSize(DWORD flags = 0) = 0;
  // The data, owned by the stream and valid until the next write or setStreamRawData: flags 0 from the
  // start, flags 1 from the read position. Null while the stream is empty.
  virtual const BYTE* getStreamData(DWORD flags = 0) = 0;
  // Replaces the data with a copy of size bytes (which may be the stream's own data) and moves the read
  // position to the start; E_POINTER for a null data with a size.
  virtual HRESULT setStreamRawData(const void* data, DWORD size) = 0;
  // The mode word: the kind in the high half, option flags in the low half. setMode replaces the whole
  // word and answers the previous one.
  virtual DWORD getMode() = 0;
  virtual DWORD setMode(DWORD mode) = 0;
  // What the stream still holds: the bytes from the read position to the end of the data.
  virtual DWORD getRemainingSize() { return getStreamDataSize(1); }

  // ---- Own buffer and appending ----
  // A resizable byte buffer the stream owns, apart from its data, so a reader can size and fill it and
  // then hand it to setStreamRawData (which copies it). It lives as long as the stream and writes,
  // reads and setStreamRawData leave it alone. Null from a stream that keeps none.
  virtual KvsArray<BYTE>* getStreamOwnBuffer() { return nullptr; }
  // Appends the whole data of another stream (from its start, whatever its read position) at the end
  // of this one's data, so its items read after this stream's own; the read position stays. A stream
  // may append itself. E_POINTER for a null stream; a failure leaves the data as it was.
  virtual HRESULT appendStream(IKvsStream* other) {
    (void)other;
    return E_NOTIMPL;
  }

  // ---- Id set ----
  // Hands the stream a set of work ids for the platform's use while the stream is read back (the
  // stream keeps the pointer; the set outlives the stream's use). Null: none. S_OK.
  virtual HRESULT setIdSet(const KvsHashsetEx<kvsWorkID, const kvsWorkID&>* ids) {
    (void)ids;
    return E_NOTIMPL;
  }
};

// A new stream of a kind (KVS_STREAM_MEMORY, KVS_STREAM_COPY or KVS_STREAM_COPY_1) into holder, which
// receives one reference; E_INVALIDARG for another kind, E_POINTER for a null holder. The kinds behave
// alike (every stream holds its own copy of its data); the kind is the stream's first mode word. When
// the stream cannot be made (fault point "kvtyp.stream", or KT's allocator fails) the holder gets null
// and the answer is E_OUTOFMEMORY.
KVS_KVTYP_API HRESULT kvsCreateStream(IKvsStream** holder, DWORD kind = KVS_STREAM_MEMORY);

// Whether a count read from the stream can be right: not negative, and no more entries of at least
// bytesEach bytes than the bytes the stream still holds can take. A reader checks a count with it
// before it makes anything for the entries.
inline bool kvsStreamCountFits(IKvsStream* stream, std::int32_t count, std::size_t bytesEach) {
  if (count < 0) return false;
  return static_cast<std::uint64_t>(count) * bytesEach <= stream->getRemainingSize();
}

// The holder the system keeps a stream in.
using KvsStreamPtr = MComQIPtr<IKvsStream, &IID_IKvsStream>;

// A new stream into a holder (its previous stream is released first).
inline HRESULT kvsCreateStream(KvsStreamPtr& holder, DWORD kind = KVS_STREAM_MEMORY) {
  IKvsStream* stream = nullptr;
  const HRESULT hr = kvsCreateStream(&stream, kind);
  holder = stream;
  if (stream) stream->Release();
  return hr;
}
