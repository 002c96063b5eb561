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
  Acad::ErrorStatus Write(const Item& item);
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
