// The host's DWG filer interface and the typed in-memory filer every object is filed through.
//
// Implementation notes:
// - AcDbDwgFiler is the abstract interface objects file their data through (dwgOutFields/dwgInFields).
// - AcDbMemoryDwgFiler keeps each item with a type tag: Bool and Boolean are distinct types, and the
//   four pointer-id kinds form one family (any id read accepts any id written; the kind written stays
//   recorded, see idKindAt). A read of another type, or past the end, sets the filer status to
//   eFilerError and answers the type's default (0, false, null id, null text); once the status is an
//   error every later read answers defaults and consumes nothing, and writes are ignored.
// - Filer types (AcDb::FilerType) are the host's numbers: 0 file, 1 copy, 2 undo, 4 id translation,
//   6 deep clone, 7 id, 8 purge, 9 wblock clone.
// - Text read with readString(ACHAR*&) is a heap copy freed with acutDelString (Host/AcDbXdata.h).
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDb.h>
#include <Host/AcGe.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace AcDb {
enum FilerType : int {
  kFileFiler = 0,
  kCopyFiler = 1,
  kUndoFiler = 2,
  kIdXlateFiler = 4,
  kDeepCloneFiler = 6,
  kIdFiler = 7,
  kPurgeFiler = 8,
  kWblockCloneFiler = 9,
};
}  // namespace AcDb

class KVS_HOST_API AcDbDwgFiler : public AcRxObject {
 public:
  virtual Acad::ErrorStatus filerStatus() const = 0;
  virtual AcDb::FilerType filerType() const = 0;
  virtual void setFilerStatus(Acad::ErrorStatus status) = 0;
  virtual void resetFilerStatus() = 0;
  // The database of the objects filed; null when none was given.
  virtual AcDbDatabase* database() const = 0;

  virtual Acad::ErrorStatus readHardOwnershipId(AcDbObjectId* id) = 0;
  virtual Acad::ErrorStatus writeHardOwnershipId(const AcDbObjectId& id) = 0;
  virtual Acad::ErrorStatus readSoftOwnershipId(AcDbObjectId* id) = 0;
  virtual Acad::ErrorStatus writeSoftOwnershipId(const AcDbObjectId& id) = 0;
  virtual Acad::ErrorStatus readHardPointerId(AcDbObjectId* id) = 0;
  virtual Acad::ErrorStatus writeHardPointerId(const AcDbObjectId& id) = 0;
  virtual Acad::ErrorStatus readSoftPointerId(AcDbObjectId* id) = 0;
  virtual Acad::ErrorStatus writeSoftPointerId(const AcDbObjectId& id) = 0;

  virtual Acad::ErrorStatus readInt8(Adesk::Int8* value) = 0;
  virtual Acad::ErrorStatus writeInt8(Adesk::Int8 value) = 0;
  virtual Acad::ErrorStatus readString(ACHAR** value) = 0;
  virtual Acad::ErrorStatus writeString(const ACHAR* value) = 0;
  virtual Acad::ErrorStatus readString(std::u16string& value) = 0;
  virtual Acad::ErrorStatus readBChunk(ads_binary* value) = 0;  // buf on the host heap (acHeapFree)
  virtual Acad::ErrorStatus writeBChunk(const ads_binary& value) = 0;
  virtual Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) = 0;
  virtual Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) = 0;
  virtual Acad::ErrorStatus readInt64(Adesk::Int64* value) = 0;
  virtual Acad::ErrorStatus writeInt64(Adesk::Int64 value) = 0;
  virtual Acad::ErrorStatus readInt32(Adesk::Int32* value) = 0;
  virtual Acad::ErrorStatus writeInt32(Adesk::Int32 value) = 0;
  virtual Acad::ErrorStatus readInt16(Adesk::Int16* value) = 0;
  virtual Acad::ErrorStatus writeInt16(Adesk::Int16 value) = 0;
  virtual Acad::ErrorStatus readUInt64(Adesk::UInt64* value) = 0;
  virtual Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) = 0;
  virtual Acad::ErrorStatus readUInt32(Adesk::UInt32* value) = 0;
  virtual Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) = 0;
  virtual Acad::ErrorStatus readUInt16(Adesk::UInt16* value) = 0;
  virtual Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) = 0;
  virtual Acad::ErrorStatus readUInt8(Adesk::UInt8* value) = 0;
  virtual Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) = 0;
  virtual Acad::ErrorStatus readBoolean(Adesk::Boolean* value) = 0;  // its own tag, distinct from Bool
  virtual Acad::ErrorStatus writeBoolean(Adesk::Boolean value) = 0;
  virtual Acad::ErrorStatus readBool(bool* value) = 0;
  virtual Acad::ErrorStatus writeBool(bool value) = 0;
  virtual Acad::ErrorStatus readDouble(double* value) = 0;
  virtual Acad::ErrorStatus writeDouble(double value) = 0;
  virtual Acad::ErrorStatus readPoint2d(AcGePoint2d* value) = 0;
  virtual Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) = 0;
  virtual Acad::ErrorStatus readPoint3d(AcGePoint3d* value) = 0;
  virtual Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) = 0;
  virtual Acad::ErrorStatus readVector2d(AcGeVector2d* value) = 0;
  virtual Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) = 0;
  virtual Acad::ErrorStatus readVector3d(AcGeVector3d* value) = 0;
  virtual Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) = 0;
  // length bytes as one item; a read of another length is a mismatch.
  virtual Acad::ErrorStatus readBytes(void* buffer, Adesk::UIntPtr length) = 0;
  virtual Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UIntPtr length) = 0;

  // Read position in items (the memory filer); other filers answer 0.
  virtual Acad::ErrorStatus seek(Adesk::Int64 offset, int method) = 0;
  virtual Adesk::Int64 tell() const = 0;
  // The most bytes a readBytes can still take from the read position on, so a reader can refuse a
  // filed length before it allocates for it; -1 when the filer cannot tell.
  virtual Adesk::Int64 bytesLeft() { return -1; }
};

// The in-memory filer (see the notes). Made on the stack or the host heap.
class KVS_HOST_API AcDbMemoryDwgFiler : public AcDbDwgFiler {
 public:
  // The type tag of an item.
  enum class ItemType : int {
    kId,
    kInt8,
    kString,
    kBChunk,
    kHandle,
    kInt64,
    kInt32,
    kInt16,
    kUInt64,
    kUInt32,
    kUInt16,
    kUInt8,
    kBoolean,
    kBool,
    kDouble,
    kPoint2d,
    kPoint3d,
    kVector2d,
    kVector3d,
    kBytes,
  };
  // The kind of a filed pointer id.
  enum class IdKind : int { kHardOwnership, kSoftOwnership, kHardPointer, kSoftPointer };

  explicit AcDbMemoryDwgFiler(AcDb::FilerType type = AcDb::kFileFiler, AcDbDatabase* database = nullptr);
  ~AcDbMemoryDwgFiler() override;
  AcDbMemoryDwgFiler(const AcDbMemoryDwgFiler&) = delete;
  AcDbMemoryDwgFiler& operator=(const AcDbMemoryDwgFiler&) = delete;

  Acad::ErrorStatus filerStatus() const override { return m_status; }
  AcDb::FilerType filerType() const override { return m_type; }
  void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
  void resetFilerStatus() override { m_status = Acad::eOk; }
  AcDbDatabase* database() const override { return m_pDatabase; }
  void setFilerType(AcDb::FilerType type) { m_type = type; }

  Acad::ErrorStatus readHardOwnershipId(AcDbObjectId* id) override;
  Acad::ErrorStatus writeHardOwnershipId(const AcDbObjectId& id) override;
  Acad::ErrorStatus readSoftOwnershipId(AcDbObjectId* id) override;
  Acad::ErrorStatus writeSoftOwnershipId(const AcDbObjectId& id) override;
  Acad::ErrorStatus readHardPointerId(AcDbObjectId* id) override;
  Acad::ErrorStatus writeHardPointerId(const AcDbObjectId& id) override;
  Acad::ErrorStatus readSoftPointerId(AcDbObjectId* id) override;
  Acad::ErrorStatus writeSoftPointerId(const AcDbObjectId& id) override;

  Acad::ErrorStatus readInt8(Adesk::Int8* value) override;
  Acad::ErrorStatus writeInt8(Adesk::Int8 value) override;
  Acad::ErrorStatus readString(ACHAR** value) override;
  Acad::ErrorStatus writeString(const ACHAR* value) override;
  Acad::ErrorStatus readString(std::u16string& value) override;
  Acad::ErrorStatus readBChunk(ads_binary* value) override;
  Acad::ErrorStatus writeBChunk(const ads_binary& value) override;
  Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) override;
  Acad::ErrorStatus writeAcDbHandle(const AcDbHandle& value) override;
  Acad::ErrorStatus readInt64(Adesk::Int64* value) override;
  Acad::ErrorStatus writeInt64(Adesk::Int64 value) override;
  Acad::ErrorStatus readInt32(Adesk::Int32* value) override;
  Acad::ErrorStatus writeInt32(Adesk::Int32 value) override;
  Acad::ErrorStatus readInt16(Adesk::Int16* value) override;
  Acad::ErrorStatus writeInt16(Adesk::Int16 value) override;
  Acad::ErrorStatus readUInt64(Adesk::UInt64* value) override;
  Acad::ErrorStatus writeUInt64(Adesk::UInt64 value) override;
  Acad::ErrorStatus readUInt32(Adesk::UInt32* value) override;
  Acad::ErrorStatus writeUInt32(Adesk::UInt32 value) override;
  Acad::ErrorStatus readUInt16(Adesk::UInt16* value) override;
  Acad::ErrorStatus writeUInt16(Adesk::UInt16 value) override;
  Acad::ErrorStatus readUInt8(Adesk::UInt8* value) override;
  Acad::ErrorStatus writeUInt8(Adesk::UInt8 value) override;
  Acad::ErrorStatus readBoolean(Adesk::Boolean* value) override;
  Acad::ErrorStatus writeBoolean(Adesk::Boolean value) override;
  Acad::ErrorStatus readBool(bool* value) override;
  Acad::ErrorStatus writeBool(bool value) override;
  Acad::ErrorStatus readDouble(double* value) override;
  Acad::ErrorStatus writeDouble(double value) override;
  Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override;
  Acad::ErrorStatus writePoint2d(const AcGePoint2d& value) override;
  Acad::ErrorStatus readPoint3d(AcGePoint3d* value) override;
  Acad::ErrorStatus writePoint3d(const AcGePoint3d& value) override;
  Acad::ErrorStatus readVector2d(AcGeVector2d* value) override;
  Acad::ErrorStatus writeVector2d(const AcGeVector2d& value) override;
  Acad::ErrorStatus readVector3d(AcGeVector3d* value) override;
  Acad::ErrorStatus writeVector3d(const AcGeVector3d& value) override;
  Acad::ErrorStatus readBytes(void* buffer, Adesk::UIntPtr length) override;
  Acad::ErrorStatus writeBytes(const void* buffer, Adesk::UIntPtr length) override;

  // method 0 from the start, 1 from the read position, 2 from the end (in items); outside: eFilerError.
  Acad::ErrorStatus seek(Adesk::Int64 offset, int method) override;
  Adesk::Int64 tell() const override { return static_cast<Adesk::Int64>(m_readPos); }
  // The bytes of the byte and chunk items from the read position on.
  Adesk::Int64 bytesLeft() override;

  // A text item of up to count UTF-16 units stored little-endian at units (any alignment), ending at
  // the first zero unit as writeString's text would.
  Acad::ErrorStatus writeStringUnits(const void* units, std::size_t count);

  // Back to the first item for reading, status eOk.
  void rewind();
  // Drops every item; status eOk.
  void reset();
  std::size_t itemCount() const { return m_items.size(); }
  // The tag of item i; misuse outside.
  ItemType typeAt(std::size_t index) const;
  // The kind a pointer id item was written with; misuse for another item.
  IdKind idKindAt(std::size_t index) const;
  // The byte count of a kBytes or kBChunk item (what readBytes needs to be told); 0 for others.
  std::size_t bytesLengthAt(std::size_t index) const {
    if (index >= m_items.size()) return 0;
    const ItemType type = m_items[index].type;
    return type == ItemType::kBytes || type == ItemType::kBChunk ? m_items[index].size : 0;
  }
  // The bytes of a kBytes or kBChunk item, bytesLengthAt of them, valid until the next write or reset;
  // null for other items and for none.
  const unsigned char* bytesAt(std::size_t index) const {
    if (bytesLengthAt(index) == 0) return nullptr;
    return m_bytes.data() + m_items[index].offset;
  }

 private:
  // Text and byte items keep their content in the filer's pools (text with its terminator), so filing
  // a record allocates only while the pools and the item list grow, and reset keeps their room.
  struct Item {
    explicit Item(ItemType t) : type(t) {}
    ItemType type;
    IdKind idKind = IdKind::kHardOwnership;
    bool nullText = false;
    AcDbObjectId id;
    std::uint64_t bits = 0;  // integers, booleans, a handle, a double's bits
    double coords[3] = {0, 0, 0};
    std::size_t offset = 0;  // of text in m_text, of bytes in m_bytes
    std::size_t size = 0;    // text units (without the terminator) or bytes
  };
  // The next item, appended with its type for the caller to fill in place (a copy made on the stack
  // and read back whole stalls on the caller's narrower stores); null, and nothing appended, while
  // the status is an error.
  Item* Append(ItemType type);
  Acad::ErrorStatus WriteBytes(ItemType type, const void* data, std::size_t size);
  // The next item when it has the type; null (status eFilerError) otherwise.
  const Item* Take(ItemType type);
  Acad::ErrorStatus ReadId(AcDbObjectId* id);
  Acad::ErrorStatus WriteId(const AcDbObjectId& id, IdKind kind);

  AcDb::FilerType m_type;
  AcDbDatabase* m_pDatabase;
  Acad::ErrorStatus m_status = Acad::eOk;
  std::vector<Item> m_items;
  std::u16string m_text;
  std::vector<unsigned char> m_bytes;
  std::size_t m_readPos = 0;
};

// ---- DXF filer -------------------------------------------------------------------------------
// Objects write and read their DXF form through AcDbDxfFiler, one group (a code and a value) at a time.
//
// Implementation notes:
// - The value type of a group follows from its code's range alone (kvsDxfValueType, one table for the
//   whole layer): a typed write whose value does not fit its code sets the filer status eFilerError and
//   writes nothing; readItem fills the resbuf as that type asks.
// - In a resbuf, text is rstring, reals rreal, points rpoint, 16-bit integers and booleans (290-299)
//   rint, 32-bit integers rlong, 64-bit integers mnInt64, binary chunks rbinary; a handle (5, 105,
//   320-329, 1005) is its upper-case hexadecimal text in rstring; an object id (330-369, 390-399,
//   480-481) is the id's asOldId in rlname[0].
// - Text and binary handed out by readItem belong to the filer: they stay valid until the filer is
//   rewound, reset or deleted, and the caller never frees them.
// - readItem answers eEndOfFile, with the resbuf's restype set to -1 (kDxfInvalid) and nothing
//   consumed, at the end of the items and at the object's xdata (the first group of 1000 or above);
//   AcDbObject::dxfIn reads the xdata after dxfInFields. A read past that point, or a typed read of an
//   item of another value type, sets the filer status eFilerError; once the status is an error every
//   read answers it and consumes nothing, and writes are ignored.
// - pushBackItem puts the item read last back, so the next read answers it again. Only one item can be
//   pushed back: a second push-back without a read between them (or one before any read, or after a
//   read that answered eEndOfFile) is misuse, and sets the filer status eFilerError.
// - A readItem while the status is an error answers it and steps over the item, so a loop that goes
//   on after read errors still reaches eEndOfFile (the end answers eEndOfFile in any status).
// - atSubclassData(name) consumes the next group when it is a 100 of that name (case kept) and answers
//   true; otherwise it leaves the item where it is and answers false.
// - Reals and points carry the precision they were written with: kDfltPrec is the filer's default, 17
//   significant digits, which reads back to the same double.

namespace AcDb {
// Group codes by name; the value type follows from the code's range (kvsDxfValueType).
enum DxfCode : int {
  kDxfInvalid = -9999,
  kDxfStart = 0,
  kDxfText = 1,
  kDxfAttributeTag = 2,
  kDxfXTextString0 = 3,
  kDxfHandle = 5,
  kDxfLinetypeName = 6,
  kDxfTextStyleName = 7,
  kDxfLayerName = 8,
  kDxfXCoord = 10,
  kDxfYCoord = 20,
  kDxfZCoord = 30,
  kDxfElevation = 38,
  kDxfThickness = 39,
  kDxfReal = 40,
  kDxfLinetypeScale = 48,
  kDxfAngle = 50,
  kDxfVisibility = 60,
  kDxfColor = 62,
  kDxfInt16 = 70,
  kDxfInt32 = 90,
  kDxfSubclass = 100,
  kDxfEmbeddedObjectStart = 101,
  kDxfControlString = 102,
  kDxfDimVarHandle = 105,
  kDxfUCSOrg = 110,
  kDxfXReal = 140,
  kDxfInt64 = 160,
  kDxfXInt16 = 170,
  kDxfNormalX = 210,
  kDxfXXInt16 = 270,
  kDxfInt8 = 280,
  kDxfBool = 290,
  kDxfXTextString = 300,
  kDxfBinaryChunk = 310,
  kDxfArbHandle = 320,
  kDxfSoftPointerId = 330,
  kDxfHardPointerId = 340,
  kDxfMaterial = 347,
  kDxfSoftOwnershipId = 350,
  kDxfHardOwnershipId = 360,
  kDxfLineWeight = 370,
  kDxfPlotStyleNameType = 380,
  kDxfPlotStyleNameId = 390,
  kDxfXXXInt16 = 400,
  kDxfLayoutName = 410,
  kDxfColorRGB = 420,
  kDxfColorName = 430,
  kDxfAlpha = 440,
  kDxfGradientObjType = 450,
  kDxfGradientAngle = 460,
  kDxfGradientName = 470,
  kDxfComment = 999,
  kDxfXdAsciiString = 1000,
  kDxfRegAppName = 1001,
  kDxfXdControlString = 1002,
  kDxfXdLayerName = 1003,
  kDxfXdBinaryChunk = 1004,
  kDxfXdHandle = 1005,
  kDxfXdXCoord = 1010,
  kDxfXdWorldXCoord = 1011,
  kDxfXdWorldXDisp = 1012,
  kDxfXdWorldXDir = 1013,
  kDxfXdReal = 1040,
  kDxfXdDist = 1041,
  kDxfXdScale = 1042,
  kDxfXdInteger16 = 1070,
  kDxfXdInteger32 = 1071,
};
}  // namespace AcDb

// The value type of a group code. 0-9, 100-102, 300-309, 410-419, 430-439, 470-479, 999, 1000-1003:
// text (5 and 105 are handles); 10-18, 110-112, 210, 1010-1013: points; 38-59, 140-149, 460-469,
// 1040-1042: reals; 60-79, 170-179, 270-289, 370-389, 400-409, 1060-1070: 16-bit integers; 90-99,
// 420-429, 440-459, 1071: 32-bit integers; 160-169: 64-bit integers; 290-299: booleans; 310-319, 1004:
// binary; 5, 105, 320-329, 1005: handles; 330-339 soft pointer, 340-349 and 390-399 and 480-481 hard
// pointer, 350-359 soft ownership, 360-369 hard ownership ids. Every other code: kNone (refused).
enum class KvsDxfValueType : int {
  kNone,
  kText,
  kPoint,
  kReal,
  kInt16,
  kInt32,
  kInt64,
  kBool,
  kBinary,
  kHandle,
  kSoftPointerId,
  kHardPointerId,
  kSoftOwnershipId,
  kHardOwnershipId,
};
KVS_HOST_API KvsDxfValueType kvsDxfValueType(int groupCode);

class KVS_HOST_API AcDbDxfFiler : public AcRxObject {
 public:
  // The filer's default precision for reals: written so they read back to the same double.
  static constexpr int kDfltPrec = -1;

  virtual Acad::ErrorStatus filerStatus() const = 0;
  virtual AcDb::FilerType filerType() const = 0;
  virtual void setFilerStatus(Acad::ErrorStatus status) = 0;
  virtual void resetFilerStatus() = 0;
  // The database of the objects filed; null when none was given.
  virtual AcDbDatabase* database() const = 0;
  // The precision reals are written with when a write asks for kDfltPrec (kDfltPrec unless set).
  virtual int precision() const = 0;
  virtual void setPrecision(int significantDigits) = 0;

  // Reading: the next group into item (see the notes: eEndOfFile at the end of the object's groups).
  virtual Acad::ErrorStatus readItem(resbuf* item) = 0;
  // Puts the item read last back (one item; a second one is misuse).
  virtual Acad::ErrorStatus pushBackItem() = 0;
  // True when the next group is a 100 of that name, which is then consumed; false leaves it.
  virtual bool atSubclassData(const ACHAR* subClassName) = 0;
  // True at the end of the object's groups (the end of the items or the start of its xdata).
  virtual bool atEndOfObject() = 0;
  // True when the next group is xdata (1000 or above).
  virtual bool atExtendedData() = 0;
  // Skips what is left of the object's groups and reads every xdata group after them into a new chain
  // on the host heap (null when there is none), which the caller frees with acutRelRb. eOutOfMemory
  // when the heap refuses (nothing kept).
  virtual Acad::ErrorStatus readXData(resbuf** chain) = 0;

  // Typed reads of the next group: a group of another value type sets eFilerError and answers the
  // type's default; groupCode, when given, receives the group's code.
  virtual Acad::ErrorStatus readString(std::u16string& value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readInt16(Adesk::Int16* value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readInt32(Adesk::Int32* value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readInt64(Adesk::Int64* value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readBool(bool* value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readDouble(double* value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readPoint3d(AcGePoint3d* value, int* groupCode = nullptr) = 0;
  virtual Acad::ErrorStatus readAcDbHandle(AcDbHandle* value, int* groupCode = nullptr) = 0;
  // Any of the four id kinds.
  virtual Acad::ErrorStatus readObjectId(AcDbObjectId* value, int* groupCode = nullptr) = 0;
  // The bytes as a vector (no host heap).
  virtual Acad::ErrorStatus readBinaryChunk(std::vector<unsigned char>& value, int* groupCode = nullptr) = 0;

  // Writing: each write checks that the value fits the code (see the notes).
  virtual Acad::ErrorStatus writeItem(const resbuf& item) = 0;
  // Writes each item of the chain in turn; stops at the first refusal.
  virtual Acad::ErrorStatus writeResBuf(const resbuf* chain) = 0;
  virtual Acad::ErrorStatus writeString(int groupCode, const ACHAR* value) = 0;  // null writes ""
  virtual Acad::ErrorStatus writeString(int groupCode, const std::u16string& value) = 0;
  virtual Acad::ErrorStatus writeInt8(int groupCode, Adesk::Int8 value) = 0;  // a 16-bit group
  virtual Acad::ErrorStatus writeInt16(int groupCode, Adesk::Int16 value) = 0;
  virtual Acad::ErrorStatus writeUInt16(int groupCode, Adesk::UInt16 value) = 0;  // as its 16 bits
  virtual Acad::ErrorStatus writeInt32(int groupCode, Adesk::Int32 value) = 0;
  virtual Acad::ErrorStatus writeUInt32(int groupCode, Adesk::UInt32 value) = 0;  // as its 32 bits
  virtual Acad::ErrorStatus writeInt64(int groupCode, Adesk::Int64 value) = 0;
  virtual Acad::ErrorStatus writeBool(int groupCode, bool value) = 0;
  virtual Acad::ErrorStatus writeBoolean(int groupCode, Adesk::Boolean value) = 0;
  virtual Acad::ErrorStatus writeDouble(int groupCode, double value, int precision = kDfltPrec) = 0;
  virtual Acad::ErrorStatus writeAngle(int groupCode, double value, int precision = kDfltPrec) = 0;
  virtual Acad::ErrorStatus writePoint2d(int groupCode, const AcGePoint2d& value, int precision = kDfltPrec) = 0;
  virtual Acad::ErrorStatus writePoint3d(int groupCode, const AcGePoint3d& value, int precision = kDfltPrec) = 0;
  virtual Acad::ErrorStatus writeVector3d(int groupCode, const AcGeVector3d& value, int precision = kDfltPrec) = 0;
  virtual Acad::ErrorStatus writeAcDbHandle(int groupCode, const AcDbHandle& value) = 0;
  // Any id code (330-369, 390-399, 480-481); the code decides the kind.
  virtual Acad::ErrorStatus writeObjectId(int groupCode, const AcDbObjectId& value) = 0;
  virtual Acad::ErrorStatus writeBChunk(int groupCode, const ads_binary& value) = 0;
  virtual Acad::ErrorStatus writeBinaryChunk(int groupCode, const void* bytes, std::size_t length) = 0;
};

// The in-memory DXF filer (see the notes above): the items stay typed, as the memory DWG filer keeps
// them. Made on the stack or the host heap. The DXF file writer walks its items with itemAt.
class KVS_HOST_API AcDbMemoryDxfFiler : public AcDbDxfFiler {
 public:
  // One group as kept: the code, its value type and the one value field that type uses.
  struct Item {
    int code = 0;
    KvsDxfValueType type = KvsDxfValueType::kNone;
    std::u16string text;               // kText
    std::vector<unsigned char> bytes;  // kBinary
    double coords[3] = {0, 0, 0};      // kPoint; kReal in coords[0]
    Adesk::Int64 integer = 0;          // kInt16, kInt32, kInt64, kBool (0 or 1)
    AcDbHandle handle;                 // kHandle
    AcDbObjectId id;                   // the four id types
    int precision = kDfltPrec;         // kReal and kPoint: significant digits, or kDfltPrec
    bool twoD = false;                 // kPoint written by writePoint2d: a file gives it x and y only
  };

  explicit AcDbMemoryDxfFiler(AcDb::FilerType type = AcDb::kFileFiler, AcDbDatabase* database = nullptr);
  ~AcDbMemoryDxfFiler() override;
  AcDbMemoryDxfFiler(const AcDbMemoryDxfFiler&) = delete;
  AcDbMemoryDxfFiler& operator=(const AcDbMemoryDxfFiler&) = delete;

  Acad::ErrorStatus filerStatus() const override { return m_status; }
  AcDb::FilerType filerType() const override { return m_type; }
  void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
  void resetFilerStatus() override { m_status = Acad::eOk; }
  AcDbDatabase* database() const override { return m_pDatabase; }
  int precision() const override { return m_precision; }
  void setPrecision(int significantDigits) override { m_precision = significantDigits; }

  Acad::ErrorStatus readItem(resbuf* item) override;
  Acad::ErrorStatus pushBackItem() override;
  bool atSubclassData(const ACHAR* subClassName) override;
  bool atEndOfObject() override;
  bool atExtendedData() override;
  Acad::ErrorStatus readXData(resbuf** chain) override;

  Acad::ErrorStatus readString(std::u16string& value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readInt16(Adesk::Int16* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readInt32(Adesk::Int32* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readInt64(Adesk::Int64* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readBool(bool* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readDouble(double* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readPoint3d(AcGePoint3d* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readAcDbHandle(AcDbHandle* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readObjectId(AcDbObjectId* value, int* groupCode = nullptr) override;
  Acad::ErrorStatus readBinaryChunk(std::vector<unsigned char>& value, int* groupCode = nullptr) override;

  Acad::ErrorStatus writeItem(const resbuf& item) override;
  Acad::ErrorStatus writeResBuf(const resbuf* chain) override;
  Acad::ErrorStatus writeString(int groupCode, const ACHAR* value) override;
  Acad::ErrorStatus writeString(int groupCode, const std::u16string& value) override;
  Acad::ErrorStatus writeInt8(int groupCode, Adesk::Int8 value) override;
  Acad::ErrorStatus writeInt16(int groupCode, Adesk::Int16 value) override;
  Acad::ErrorStatus writeUInt16(int groupCode, Adesk::UInt16 value) override;
  Acad::ErrorStatus writeInt32(int groupCode, Adesk::Int32 value) override;
  Acad::ErrorStatus writeUInt32(int groupCode, Adesk::UInt32 value) override;
  Acad::ErrorStatus writeInt64(int groupCode, Adesk::Int64 value) override;
  Acad::ErrorStatus writeBool(int groupCode, bool value) override;
  Acad::ErrorStatus writeBoolean(int groupCode, Adesk::Boolean value) override;
  Acad::ErrorStatus writeDouble(int groupCode, double value, int precision = kDfltPrec) override;
  Acad::ErrorStatus writeAngle(int groupCode, double value, int precision = kDfltPrec) override;
  Acad::ErrorStatus writePoint2d(int groupCode, const AcGePoint2d& value, int precision = kDfltPrec) override;
  Acad::ErrorStatus writePoint3d(int groupCode, const AcGePoint3d& value, int precision = kDfltPrec) override;
  Acad::ErrorStatus writeVector3d(int groupCode, const AcGeVector3d& value, int precision = kDfltPrec) override;
  Acad::ErrorStatus writeAcDbHandle(int groupCode, const AcDbHandle& value) override;
  Acad::ErrorStatus writeObjectId(int groupCode, const AcDbObjectId& value) override;
  Acad::ErrorStatus writeBChunk(int groupCode, const ads_binary& value) override;
  Acad::ErrorStatus writeBinaryChunk(int groupCode, const void* bytes, std::size_t length) override;

  // Back to the first item for reading, status eOk; text and binary handed out are released.
  void rewind();
  // Drops every item; status eOk.
  void reset();
  std::size_t itemCount() const { return m_items.size(); }
  // Item i; misuse outside.
  const Item& itemAt(std::size_t index) const;
  // The index of the next item a read takes.
  std::size_t readPosition() const { return m_readPos; }

 private:
  Acad::ErrorStatus Append(Item item);
  // The next item of the object's groups when it has the type (any id type for kSoftPointerId with
  // anyId); null with the status set otherwise.
  const Item* Take(KvsDxfValueType type, int* groupCode, bool anyId = false);
  // Whether an item is at the read position and belongs to the object's groups (not xdata).
  bool HasObjectItem() const;

  AcDb::FilerType m_type;
  AcDbDatabase* m_pDatabase;
  Acad::ErrorStatus m_status = Acad::eOk;
  int m_precision = kDfltPrec;
  std::vector<Item> m_items;
  std::size_t m_readPos = 0;
  bool m_canPushBack = false;  // an item was read and not pushed back since
  // Text and chunks readItem handed out, kept until rewind, reset or the filer's end.
  std::vector<ACHAR*> m_handedText;
  std::vector<char*> m_handedBytes;
};
