// The typed in-memory DXF filer: groups kept with their value types, one-item push-back, misuse as
// filer status.
#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <Windows/Testing/Testing.h>

#include "filer/DxfResbufWrite.h"

#include <cstring>
#include <utility>

namespace {

using T = KvsDxfValueType;

// The longest binary chunk a group holds: its length travels as a 16-bit count (ads_binary's clen).
constexpr std::size_t kMaxBinaryChunk = 0x7FFF;

// The four id kinds count as one family both when Append checks a group and when readObjectId
// takes one.
bool IsIdType(T type) {
  return type == T::kSoftPointerId || type == T::kHardPointerId || type == T::kSoftOwnershipId ||
         type == T::kHardOwnershipId;
}

std::u16string HandleText(const AcDbHandle& handle) {
  // A 64-bit handle needs at most 16 hexadecimal digits, so 20 units hold it with its terminator.
  ACHAR buffer[20] = {};
  handle.getIntoAsciiBuffer(buffer, 20);
  return buffer;
}

// Hexadecimal text of a handle group: null or not a number is refused.
bool ParseHandle(const ACHAR* text, AcDbHandle& handle) {
  // Text that yields a null handle passes only if it consists of zeros: "0" and "000" are the null
  // handle, while other text that yields null is refused.
  if (!text || !*text) return false;
  handle = AcDbHandle(text);
  return !handle.isNull() || std::u16string_view(text).find_first_not_of(u"0") == std::u16string_view::npos;
}

}  // namespace

// Each item holds a group code, a value type and the value. Writes end in Append, which checks the
// type against the code; typed reads go through Take, and readItem and readXData turn items into
// result buffers. They share m_readPos, the one-step push-back flag and m_status, where a failure
// stays until rewind.
AcDbMemoryDxfFiler::AcDbMemoryDxfFiler(AcDb::FilerType type, AcDbDatabase* database)
    : m_type(type), m_pDatabase(database) {}

// Releases the texts and bytes that readItem handed out, so result buffers filled by it must not
// be used after the filer is gone.
AcDbMemoryDxfFiler::~AcDbMemoryDxfFiler() {
  rewind();
}

void AcDbMemoryDxfFiler::rewind() {
  // These are the copies readItem put into callers' result buffers. The filer owns them: callers
  // must not free them, and their pointers dangle after this call. The lists are cleared below so
  // that a second rewind, or the destructor, does not free them again.
  for (ACHAR* text : m_handedText) acutDelString(text);
  for (char* bytes : m_handedBytes) acHeapFree(nullptr, bytes);
  m_handedText.clear();
  m_handedBytes.clear();
  m_readPos = 0;
  m_canPushBack = false;
  m_status = Acad::eOk;
}

// The rewind also clears a failure, so the emptied filer accepts writes again.
void AcDbMemoryDxfFiler::reset() {
  rewind();
  m_items.clear();
}

const AcDbMemoryDxfFiler::Item& AcDbMemoryDxfFiler::itemAt(std::size_t index) const {
  if (index >= m_items.size()) kvs::testing::misuse("itemAt outside the DXF filer's items");
  return m_items[index];
}

// ---- Writing ---------------------------------------------------------------------------------

Acad::ErrorStatus AcDbMemoryDxfFiler::Append(Item item) {
  if (m_status != Acad::eOk) return m_status;
  // The group code decides which value type belongs to it, and a value of another type is refused.
  // Id kinds are the exception: one of them fits a code of another.
  const T codeType = kvsDxfValueType(item.code);
  const bool fits = codeType == item.type || (IsIdType(codeType) && IsIdType(item.type));
  // The test for kNone is needed besides the match, since an item of type kNone would otherwise
  // fit a code that has no type.
  if (!fits || codeType == T::kNone) {
    m_status = Acad::eFilerError;
    return m_status;
  }
  // Takes the exact id kind from the code: writeObjectId always offers kHardPointerId, and with a
  // soft pointer code the item becomes kSoftPointerId here.
  item.type = codeType;
  m_items.push_back(std::move(item));
  return Acad::eOk;
}

namespace {
AcDbMemoryDxfFiler::Item Made(int code, T type) {
  AcDbMemoryDxfFiler::Item item;
  item.code = code;
  item.type = type;
  return item;
}
}  // namespace

Acad::ErrorStatus AcDbMemoryDxfFiler::writeString(int groupCode, const ACHAR* value) {
  if (kvsDxfValueType(groupCode) == T::kHandle) {
    // A handle given as its hexadecimal text (the form handles take in result buffers).
    AcDbHandle handle;
    if (!ParseHandle(value, handle)) {
      // Keeps the first failure when there already is one, so the status tells what went wrong
      // first.
      if (m_status == Acad::eOk) m_status = Acad::eFilerError;
      return m_status;
    }
    return writeAcDbHandle(groupCode, handle);
  }
  Item item = Made(groupCode, T::kText);
  // A null text is kept as an empty one; unlike the DWG filer, this one does not remember the
  // difference.
  if (value) item.text = value;
  return Append(std::move(item));
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeString(int groupCode, const std::u16string& value) {
  // Sent through the pointer overload, so that handle text is parsed in a single place.
  if (kvsDxfValueType(groupCode) == T::kHandle) return writeString(groupCode, value.c_str());
  Item item = Made(groupCode, T::kText);
  item.text = value;
  return Append(std::move(item));
}

namespace {
AcDbMemoryDxfFiler::Item Integer(int code, T type, Adesk::Int64 value) {
  AcDbMemoryDxfFiler::Item item = Made(code, type);
  item.integer = value;
  return item;
}
}  // namespace

Acad::ErrorStatus AcDbMemoryDxfFiler::writeInt8(int groupCode, Adesk::Int8 value) {
  // There is no 8-bit value type: the value is kept as a 16-bit integer, fits only codes of that
  // type, and is read back with readInt16.
  return Append(Integer(groupCode, T::kInt16, value));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeInt16(int groupCode, Adesk::Int16 value) {
  return Append(Integer(groupCode, T::kInt16, value));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeUInt16(int groupCode, Adesk::UInt16 value) {
  // Keeps the 16 bits and reads them as signed: 65535 is stored as -1, and a caller gets 65535
  // again by casting the result of readInt16 to unsigned.
  return Append(Integer(groupCode, T::kInt16, static_cast<Adesk::Int16>(value)));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeInt32(int groupCode, Adesk::Int32 value) {
  return Append(Integer(groupCode, T::kInt32, value));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeUInt32(int groupCode, Adesk::UInt32 value) {
  // The same reinterpretation with 32 bits: 4294967295 is stored as -1.
  return Append(Integer(groupCode, T::kInt32, static_cast<Adesk::Int32>(value)));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeInt64(int groupCode, Adesk::Int64 value) {
  return Append(Integer(groupCode, T::kInt64, value));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeBool(int groupCode, bool value) {
  // Stored as exactly 0 or 1; kBool is separate from kInt16, so readInt16 does not take such an
  // item.
  return Append(Integer(groupCode, T::kBool, value ? 1 : 0));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeBoolean(int groupCode, Adesk::Boolean value) {
  return writeBool(groupCode, value);
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeDouble(int groupCode, double value, int precision) {
  Item item = Made(groupCode, T::kReal);
  item.coords[0] = value;
  // The default is resolved while writing, so a later change of the filer's precision does not
  // touch items already stored. The value itself is not rounded.
  item.precision = precision == kDfltPrec ? m_precision : precision;
  return Append(std::move(item));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeAngle(int groupCode, double value, int precision) {
  return writeDouble(groupCode, value, precision);
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writePoint3d(int groupCode, const AcGePoint3d& value, int precision) {
  Item item = Made(groupCode, T::kPoint);
  item.coords[0] = value.x;
  item.coords[1] = value.y;
  item.coords[2] = value.z;
  item.precision = precision == kDfltPrec ? m_precision : precision;
  return Append(std::move(item));
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writePoint2d(int groupCode, const AcGePoint2d& value, int precision) {
  // Stored as a 3D point with z 0, so readPoint3d reads it like any other point.
  const Acad::ErrorStatus status = writePoint3d(groupCode, AcGePoint3d(value.x, value.y, 0.0), precision);
  // Marked only after a successful write; after a refused one the last item would be an earlier,
  // unrelated group.
  if (status == Acad::eOk && !m_items.empty()) m_items.back().twoD = true;
  return status;
}
Acad::ErrorStatus AcDbMemoryDxfFiler::writeVector3d(int groupCode, const AcGeVector3d& value, int precision) {
  // Vectors have no value type of their own here and come back through readPoint3d.
  return writePoint3d(groupCode, AcGePoint3d(value.x, value.y, value.z), precision);
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeAcDbHandle(int groupCode, const AcDbHandle& value) {
  Item item = Made(groupCode, T::kHandle);
  item.handle = value;
  return Append(std::move(item));
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeObjectId(int groupCode, const AcDbObjectId& value) {
  // The code decides the kind; Append refuses a code that names none.
  Item item = Made(groupCode, T::kHardPointerId);
  item.id = value;
  return Append(std::move(item));
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeBinaryChunk(int groupCode, const void* bytes, std::size_t length) {
  // Null bytes are accepted only with length 0. A chunk of 32767 bytes passes and one of 32768 is
  // refused, which lets FillResbuf put the length into the 16-bit count.
  if ((length && !bytes) || length > kMaxBinaryChunk) {
    if (m_status == Acad::eOk) m_status = Acad::eFilerError;
    return m_status;
  }
  Item item = Made(groupCode, T::kBinary);
  const auto* data = static_cast<const unsigned char*>(bytes);
  if (length) item.bytes.assign(data, data + length);
  return Append(std::move(item));
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeBChunk(int groupCode, const ads_binary& value) {
  // Must come before the cast to size_t below, which would make a negative count a very large
  // length.
  if (value.clen < 0) {
    if (m_status == Acad::eOk) m_status = Acad::eFilerError;
    return m_status;
  }
  return writeBinaryChunk(groupCode, value.buf, static_cast<std::size_t>(value.clen));
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeItem(const resbuf& rb) {
  // An empty result means no status came back for this buffer, and it is then reported as a filer
  // error.
  if (const auto status = kvs::standin::host::WriteResbufItem(*this, rb)) return *status;
  if (m_status == Acad::eOk) m_status = Acad::eFilerError;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::writeResBuf(const resbuf* chain) {
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    // Stops at the first refused buffer. The items written before it stay in the filer, so a
    // failed call can leave part of the chain behind.
    if (Acad::ErrorStatus status = writeItem(*rb); status != Acad::eOk) return status;
  }
  return m_status;
}

// ---- Reading ---------------------------------------------------------------------------------

bool AcDbMemoryDxfFiler::HasObjectItem() const {
  // Extended data starts at group code 1000 (kDxfXdAsciiString). An item from there on counts as
  // the end of the object's own data, just like the end of the list.
  return m_readPos < m_items.size() && m_items[m_readPos].code < AcDb::kDxfXdAsciiString;
}

// False while a failure stands, even at the end of the list, so a reading loop must also look at
// the status its reads return.
bool AcDbMemoryDxfFiler::atEndOfObject() {
  return m_status == Acad::eOk && !HasObjectItem();
}

bool AcDbMemoryDxfFiler::atExtendedData() {
  return m_status == Acad::eOk && m_readPos < m_items.size() && !HasObjectItem();
}

bool AcDbMemoryDxfFiler::atSubclassData(const ACHAR* subClassName) {
  if (m_status != Acad::eOk || !subClassName || !HasObjectItem()) return false;
  const Item& item = m_items[m_readPos];
  // A marker that does not match is left in place, so a caller can try several class names in
  // turn; a match consumes it.
  if (item.code != AcDb::kDxfSubclass || item.text != subClassName) return false;
  ++m_readPos;
  m_canPushBack = true;
  return true;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::pushBackItem() {
  if (m_status != Acad::eOk) return m_status;
  // One step only: after reading item 3 the position is 4, a push-back returns it to 3, and a
  // second one without a read between them fails the filer.
  if (!m_canPushBack || m_readPos == 0) {
    kvs::testing::logMisuse("pushBackItem without an item read since the last push-back");
    m_status = Acad::eFilerError;
    return m_status;
  }
  --m_readPos;
  m_canPushBack = false;
  return Acad::eOk;
}

namespace {

// Copies of an item's text and bytes on the host heap for a result buffer; false when the heap refuses
// (nothing left allocated).
bool FillResbuf(const AcDbMemoryDxfFiler::Item& item, resbuf& rb) {
  rb.restype = static_cast<Adesk::Int16>(item.code);
  // Clears the whole union, so the parts a case below does not set, such as the second half of an
  // object name, are zero.
  std::memset(&rb.resval, 0, sizeof rb.resval);
  switch (item.type) {
    case T::kText:
    case T::kHandle: {
      // Handles leave as hexadecimal text, the same form writeString accepts for a handle group.
      const std::u16string text = item.type == T::kText ? item.text : HandleText(item.handle);
      rb.resval.rstring = acutNewString(text.c_str());
      return rb.resval.rstring != nullptr;
    }
    case T::kPoint:
      for (int i = 0; i < 3; ++i) rb.resval.rpoint[i] = item.coords[i];
      return true;
    case T::kReal:
      rb.resval.rreal = item.coords[0];
      return true;
    case T::kInt16:
    case T::kBool:
      rb.resval.rint = static_cast<Adesk::Int16>(item.integer);
      return true;
    case T::kInt32:
      rb.resval.rlong = static_cast<Adesk::Int32>(item.integer);
      return true;
    case T::kInt64:
      rb.resval.mnInt64 = item.integer;
      return true;
    case T::kBinary: {
      char* bytes = static_cast<char*>(acHeapAlloc(nullptr, item.bytes.size()));
      if (!bytes) return false;
      if (!item.bytes.empty()) std::memcpy(bytes, item.bytes.data(), item.bytes.size());
      rb.resval.rbinary.clen = static_cast<Adesk::Int16>(item.bytes.size());
      rb.resval.rbinary.buf = bytes;
      return true;
    }
    case T::kSoftPointerId:
    case T::kHardPointerId:
    case T::kSoftOwnershipId:
    case T::kHardOwnershipId:
      // The id goes out in its old integer form, in the first half of the name.
      rb.resval.rlname[0] = item.id.asOldId();
      return true;
    case T::kNone:
      break;
  }
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbMemoryDxfFiler::readItem(resbuf* rb) {
  if (!rb) kvs::testing::misuse("readItem without a result buffer");
  // Tested before the status, so a loop over a failed filer still ends with eEndOfFile. The end is
  // not recorded as a failure, which leaves readXData usable afterwards.
  if (!HasObjectItem()) {
    // Nothing was read: a push-back now would hand back an item the caller has dealt with.
    rb->restype = static_cast<Adesk::Int16>(AcDb::kDxfInvalid);
    m_canPushBack = false;
    return Acad::eEndOfFile;
  }
  if (m_status != Acad::eOk) {
    // Steps over the item, so a loop that goes on after read errors still reaches the end.
    ++m_readPos;
    rb->restype = static_cast<Adesk::Int16>(AcDb::kDxfInvalid);
    return m_status;
  }
  // Running out of memory changes neither the position nor m_status, so the same item can be read
  // again.
  if (!FillResbuf(m_items[m_readPos], *rb)) {
    rb->restype = static_cast<Adesk::Int16>(AcDb::kDxfInvalid);
    return Acad::eOutOfMemory;
  }
  // Remembers the heap copies so that rewind can free them; numbers, points and ids own nothing
  // and need no entry.
  if (m_items[m_readPos].type == T::kText || m_items[m_readPos].type == T::kHandle) {
    m_handedText.push_back(rb->resval.rstring);
  } else if (m_items[m_readPos].type == T::kBinary) {
    m_handedBytes.push_back(rb->resval.rbinary.buf);
  }
  ++m_readPos;
  m_canPushBack = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readXData(resbuf** chain) {
  if (!chain) kvs::testing::misuse("readXData without a chain pointer");
  *chain = nullptr;
  if (m_status != Acad::eOk) return m_status;
  // Skips what is left of the object's own items with a local index, so the read position moves
  // only if the whole chain could be built.
  std::size_t position = m_readPos;
  while (position < m_items.size() && m_items[position].code < AcDb::kDxfXdAsciiString) ++position;
  resbuf* head = nullptr;
  // Points at the link to fill next: first head, then the rbnext of the last buffer, which spares
  // a special case for the first one.
  resbuf** tail = &head;
  for (std::size_t i = position; i < m_items.size(); ++i) {
    resbuf* rb = acutNewRb(m_items[i].code);
    if (!rb || !FillResbuf(m_items[i], *rb)) {
      if (rb) rb->restype = RTNONE;  // nothing of its own to free
      acutRelRb(rb);
      // Releases the buffers already linked; the caller sees a null chain and the position
      // unchanged.
      acutRelRb(head);
      return Acad::eOutOfMemory;
    }
    *tail = rb;
    tail = &rb->rbnext;
  }
  // Everything is consumed, so a second call gives eOk with a null chain. Unlike the copies from
  // readItem, these buffers are not tracked by the filer and belong to the caller.
  m_readPos = m_items.size();
  // A push-back undoes one item, while this call may have passed many.
  m_canPushBack = false;
  *chain = head;
  return Acad::eOk;
}

const AcDbMemoryDxfFiler::Item* AcDbMemoryDxfFiler::Take(T type, int* groupCode, bool anyId) {
  // Set first, so that a failed read leaves the caller an invalid group code and not a stale one.
  if (groupCode) *groupCode = AcDb::kDxfInvalid;
  if (m_status != Acad::eOk) return nullptr;
  // Typed reads stop at extended data even when the value type would match. A wrong type leaves
  // the position on the item but fails the filer, so the caller cannot simply try another type
  // next.
  const bool fits =
      HasObjectItem() && (m_items[m_readPos].type == type || (anyId && IsIdType(m_items[m_readPos].type)));
  if (!fits) {
    m_status = Acad::eFilerError;
    return nullptr;
  }
  const Item* item = &m_items[m_readPos++];
  m_canPushBack = true;
  if (groupCode) *groupCode = item->code;
  return item;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readString(std::u16string& value, int* groupCode) {
  const Item* item = Take(T::kText, groupCode);
  value = item ? item->text : std::u16string();
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readInt16(Adesk::Int16* value, int* groupCode) {
  const Item* item = Take(T::kInt16, groupCode);
  // The item is consumed even without a destination, and a failed read gives 0; the other numeric
  // reads follow the same rule.
  if (value) *value = item ? static_cast<Adesk::Int16>(item->integer) : 0;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readInt32(Adesk::Int32* value, int* groupCode) {
  const Item* item = Take(T::kInt32, groupCode);
  if (value) *value = item ? static_cast<Adesk::Int32>(item->integer) : 0;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readInt64(Adesk::Int64* value, int* groupCode) {
  const Item* item = Take(T::kInt64, groupCode);
  if (value) *value = item ? item->integer : 0;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readBool(bool* value, int* groupCode) {
  const Item* item = Take(T::kBool, groupCode);
  if (value) *value = item && item->integer != 0;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readDouble(double* value, int* groupCode) {
  const Item* item = Take(T::kReal, groupCode);
  if (value) *value = item ? item->coords[0] : 0.0;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readPoint3d(AcGePoint3d* value, int* groupCode) {
  const Item* item = Take(T::kPoint, groupCode);
  // Takes whatever was written as a 3D point, 2D point or vector, as all three share one value
  // type.
  if (value) *value = item ? AcGePoint3d(item->coords[0], item->coords[1], item->coords[2]) : AcGePoint3d();
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readAcDbHandle(AcDbHandle* value, int* groupCode) {
  const Item* item = Take(T::kHandle, groupCode);
  if (value) *value = item ? item->handle : AcDbHandle();
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readObjectId(AcDbObjectId* value, int* groupCode) {
  // The last argument accepts all four id kinds; a caller that needs to know which one it got can
  // tell from the group code.
  const Item* item = Take(T::kHardPointerId, groupCode, true);
  if (value) *value = item ? item->id : AcDbObjectId::kNull;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDxfFiler::readBinaryChunk(std::vector<unsigned char>& value, int* groupCode) {
  const Item* item = Take(T::kBinary, groupCode);
  // Replaces what the vector held before; a failed read leaves it empty, so only the status tells
  // that apart from an empty chunk.
  value = item ? item->bytes : std::vector<unsigned char>();
  return m_status;
}
