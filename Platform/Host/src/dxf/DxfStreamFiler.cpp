// A write-only DXF filer that encodes each group straight into a DXF file's text as the object files it.
#include "dxf/DxfStreamFiler.h"
#include "dxf/DxfValueTypes.h"
#include "filer/DxfResbufWrite.h"

#include <Host/AcDbXdata.h>

namespace kvs::standin::host {

namespace {

using T = KvsDxfValueType;

// The longest binary chunk a group holds: its length travels as a 16-bit count (ads_binary's clen).
constexpr std::size_t kMaxBinaryChunk = 0x7FFF;

// The four id kinds count as one family. Fits relies on this to let an id through under a code of
// any of them.
bool IsIdType(T type) {
  return type == T::kSoftPointerId || type == T::kHardPointerId || type == T::kSoftOwnershipId ||
         type == T::kHardOwnershipId;
}

// Hexadecimal text of a handle group: null or not a number is refused.
bool ParseHandle(const ACHAR* text, AcDbHandle& handle) {
  if (!text || !*text) return false;
  handle = AcDbHandle(text);
  // A null result is accepted only when the text is nothing but zeros: "0" and "000" are the null
  // handle, while other text that comes out null was no number.
  return !handle.isNull() || std::u16string_view(text).find_first_not_of(u"0") == std::u16string_view::npos;
}

}  // namespace

// Must be called before each object. It clears the status, since an error left by the object
// before would make Fits turn down every group of this one, and it rearms the dimension tracking.
// The precision is not reset, so a value given to setPrecision carries over to later objects.
void DxfStreamFiler::Begin(std::string& out, bool isDimension) {
  m_pOut = &out;
  m_status = Acad::eOk;
  m_nonFinite = false;
  m_isDimension = isDimension;
  m_inDimension = false;
  m_named = false;
}

Acad::ErrorStatus DxfStreamFiler::readItem(resbuf* item) {
  if (item) item->restype = AcDb::kDxfInvalid;
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus DxfStreamFiler::readXData(resbuf** chain) {
  if (chain) *chain = nullptr;
  return Acad::eNotImplementedYet;
}

// Keeps the first error: a status already set is answered unchanged, and only a filer still at eOk
// moves to eFilerError.
Acad::ErrorStatus DxfStreamFiler::Refuse() {
  if (m_status == Acad::eOk) m_status = Acad::eFilerError;
  return m_status;
}

// Fits, Text and Integer are inline: every group passes one of them, and as members of a shared
// library's class they would otherwise be called through its symbol table, never inlined.
inline bool DxfStreamFiler::Fits(int groupCode, T type) {
  if (m_status != Acad::eOk || !m_pOut) return false;
  const T codeType = DxfValueType(groupCode);
  // Types must match exactly, except that ids match ids: writeObjectId passes kHardPointerId for
  // every code, and a soft-ownership code still accepts it.
  if (codeType == T::kNone || !(codeType == type || (IsIdType(codeType) && IsIdType(type)))) {
    m_status = Acad::eFilerError;
    return false;
  }
  return true;
}

inline Acad::ErrorStatus DxfStreamFiler::Text(int groupCode, std::u16string_view value) {
  if (!Fits(groupCode, T::kText)) return m_status;
  // Recomputed at every subclass marker, so the next marker after "AcDbDimension" ends the span,
  // and an empty group 2 in a later subclass is written as it stands.
  if (groupCode == AcDb::kDxfSubclass) m_inDimension = m_isDimension && value == u"AcDbDimension";
  if (groupCode == AcDb::kDxfRegAppName) m_owner.NoteApp(value);
  DxfEncoder encoder(*m_pOut);
  // A name that is not empty passes through and leaves m_named false. The flag is set on the first
  // replacement, so the owner is asked for at most one block name per Begin; each request can add
  // a block to the file.
  if (m_inDimension && !m_named && groupCode == 2 && value.empty()) {
    m_named = true;
    encoder.Text(2, m_owner.DimensionBlockName());
  } else {
    encoder.Text(groupCode, value);
  }
  return Acad::eOk;
}

Acad::ErrorStatus DxfStreamFiler::writeString(int groupCode, const ACHAR* value) {
  if (DxfValueType(groupCode) == T::kHandle) {
    // A handle given as its hexadecimal text (the form handles take in result buffers).
    AcDbHandle handle;
    // Null or empty text is an error under a handle code, whereas under a text code null is
    // written as an empty string.
    if (!ParseHandle(value, handle)) return Refuse();
    return writeAcDbHandle(groupCode, handle);
  }
  return Text(groupCode, value ? std::u16string_view(value) : std::u16string_view());
}

Acad::ErrorStatus DxfStreamFiler::writeString(int groupCode, const std::u16string& value) {
  if (DxfValueType(groupCode) == T::kHandle) return writeString(groupCode, value.c_str());
  return Text(groupCode, value);
}

inline Acad::ErrorStatus DxfStreamFiler::Integer(int groupCode, T type, Adesk::Int64 value) {
  if (!Fits(groupCode, type)) return m_status;
  DxfEncoder(*m_pOut).Integer(groupCode, value);
  return Acad::eOk;
}

Acad::ErrorStatus DxfStreamFiler::writeInt8(int groupCode, Adesk::Int8 value) {
  return Integer(groupCode, T::kInt16, value);
}
Acad::ErrorStatus DxfStreamFiler::writeInt16(int groupCode, Adesk::Int16 value) {
  return Integer(groupCode, T::kInt16, value);
}
Acad::ErrorStatus DxfStreamFiler::writeUInt16(int groupCode, Adesk::UInt16 value) {
  // The cast keeps the 16 bits and changes only the reading: 65535 is written as -1, and values up
  // to 32767 are unchanged.
  return Integer(groupCode, T::kInt16, static_cast<Adesk::Int16>(value));
}
Acad::ErrorStatus DxfStreamFiler::writeInt32(int groupCode, Adesk::Int32 value) {
  return Integer(groupCode, T::kInt32, value);
}
Acad::ErrorStatus DxfStreamFiler::writeUInt32(int groupCode, Adesk::UInt32 value) {
  // As with 16 bits, the upper half turns negative: 4294967295 is written as -1.
  return Integer(groupCode, T::kInt32, static_cast<Adesk::Int32>(value));
}
Acad::ErrorStatus DxfStreamFiler::writeInt64(int groupCode, Adesk::Int64 value) {
  return Integer(groupCode, T::kInt64, value);
}
Acad::ErrorStatus DxfStreamFiler::writeBool(int groupCode, bool value) {
  return Integer(groupCode, T::kBool, value ? 1 : 0);
}
Acad::ErrorStatus DxfStreamFiler::writeBoolean(int groupCode, Adesk::Boolean value) {
  return writeBool(groupCode, value);
}

Acad::ErrorStatus DxfStreamFiler::writeDouble(int groupCode, double value, int precision) {
  if (!Fits(groupCode, T::kReal)) return m_status;
  // kDfltPrec means the precision set on the filer; any other value applies to this group alone. A
  // value that is not finite leaves the status at eOk, so the object goes on filing its groups,
  // and the caller has to ask nonFinite() afterwards.
  if (!DxfEncoder(*m_pOut).Real(groupCode, value, precision == kDfltPrec ? m_precision : precision))
    m_nonFinite = true;
  return Acad::eOk;
}
Acad::ErrorStatus DxfStreamFiler::writeAngle(int groupCode, double value, int precision) {
  return writeDouble(groupCode, value, precision);
}

Acad::ErrorStatus DxfStreamFiler::Point(int groupCode, const double (&coords)[3], int precision, bool twoD) {
  if (!Fits(groupCode, T::kPoint)) return m_status;
  if (!DxfEncoder(*m_pOut).Point(groupCode, coords, precision == kDfltPrec ? m_precision : precision, twoD))
    m_nonFinite = true;
  return Acad::eOk;
}
Acad::ErrorStatus DxfStreamFiler::writePoint3d(int groupCode, const AcGePoint3d& value, int precision) {
  const double coords[3] = {value.x, value.y, value.z};
  return Point(groupCode, coords, precision, false);
}
Acad::ErrorStatus DxfStreamFiler::writePoint2d(int groupCode, const AcGePoint2d& value, int precision) {
  // The 0.0 only fills the array; twoD tells the encoder that the point has two coordinates.
  const double coords[3] = {value.x, value.y, 0.0};
  return Point(groupCode, coords, precision, true);
}
Acad::ErrorStatus DxfStreamFiler::writeVector3d(int groupCode, const AcGeVector3d& value, int precision) {
  const double coords[3] = {value.x, value.y, value.z};
  return Point(groupCode, coords, precision, false);
}

Acad::ErrorStatus DxfStreamFiler::writeAcDbHandle(int groupCode, const AcDbHandle& value) {
  if (!Fits(groupCode, T::kHandle)) return m_status;
  // The handle is written as given. Only ids go through the owner's HandleOf.
  DxfEncoder(*m_pOut).Handle(groupCode, value.value());
  return Acad::eOk;
}

Acad::ErrorStatus DxfStreamFiler::writeObjectId(int groupCode, const AcDbObjectId& value) {
  // The code decides the kind; a code that names none is refused.
  if (!Fits(groupCode, T::kHardPointerId)) return m_status;
  DxfEncoder(*m_pOut).Handle(groupCode, m_owner.HandleOf(value));
  return Acad::eOk;
}

Acad::ErrorStatus DxfStreamFiler::writeBinaryChunk(int groupCode, const void* bytes, std::size_t length) {
  // Null bytes are accepted with length 0, which gives an empty chunk. A length of 32767 passes
  // and 32768 is refused, before the group code is looked at.
  if ((length && !bytes) || length > kMaxBinaryChunk) return Refuse();
  if (!Fits(groupCode, T::kBinary)) return m_status;
  DxfEncoder(*m_pOut).Binary(groupCode, static_cast<const unsigned char*>(bytes), length);
  return Acad::eOk;
}

Acad::ErrorStatus DxfStreamFiler::writeBChunk(int groupCode, const ads_binary& value) {
  // Tested while still signed, because the cast below would turn -1 into a huge length.
  if (value.clen < 0) return Refuse();
  return writeBinaryChunk(groupCode, value.buf, static_cast<std::size_t>(value.clen));
}

Acad::ErrorStatus DxfStreamFiler::writeItem(const resbuf& rb) {
  // An empty result means the item matched no write, which counts as an error; otherwise the
  // status of the write that was made is passed on.
  if (const auto status = WriteResbufItem(*this, rb)) return *status;
  return Refuse();
}

Acad::ErrorStatus DxfStreamFiler::writeResBuf(const resbuf* chain) {
  // Stops at the first item that fails; the groups encoded before it stay in the output.
  for (const resbuf* rb = chain; rb; rb = rb->rbnext) {
    if (Acad::ErrorStatus status = writeItem(*rb); status != Acad::eOk) return status;
  }
  // For an empty chain this still reports an error set earlier.
  return m_status;
}

}  // namespace kvs::standin::host
