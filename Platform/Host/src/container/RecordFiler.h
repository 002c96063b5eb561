// A read-only filer over one record of a drawing file, so objects file themselves in from the file's bytes.
#pragma once

#include <Host/AcDbFiler.h>

#include <functional>
#include <span>
#include <string>

#include "container/Bytes.h"
#include "container/RecordCodec.h"

namespace kvs::standin::host {

// Implementation notes: every read follows the memory filer's rules (Host/AcDbFiler.h) as if the record
// had been decoded into one: a read of another type or past the last item sets eFilerError and answers
// the default, an error status stays until reset, positions count items. Ids are resolved when read.
// The cursor decodes items as they are read; a seek only moves the position, and a read after a seek
// back starts again from the first item. Writes are not for this filer: each answers eNotApplicable.
class RecordFiler : public AcDbDwgFiler {
 public:
  using Resolve = std::function<AcDbObjectId(Adesk::UInt64)>;
  // resolve turns a filed handle (never 0) into an id; it must outlive the filer.
  RecordFiler(AcDbDatabase* database, const Resolve& resolve) : m_pDatabase(database), m_resolve(resolve) {}

  // Reads the record from its first item, status eOk: a record RecordCodec::Check accepted, with the
  // count of items it found; the bytes must outlive the reads.
  void Start(std::span<const unsigned char> record, std::size_t items);

  Acad::ErrorStatus filerStatus() const override { return m_status; }
  AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
  void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
  void resetFilerStatus() override { m_status = Acad::eOk; }
  AcDbDatabase* database() const override { return m_pDatabase; }

  Acad::ErrorStatus readHardOwnershipId(AcDbObjectId* id) override { return ReadId(id); }
  Acad::ErrorStatus readSoftOwnershipId(AcDbObjectId* id) override { return ReadId(id); }
  Acad::ErrorStatus readHardPointerId(AcDbObjectId* id) override { return ReadId(id); }
  Acad::ErrorStatus readSoftPointerId(AcDbObjectId* id) override { return ReadId(id); }
  Acad::ErrorStatus readInt8(Adesk::Int8* value) override;
  Acad::ErrorStatus readString(ACHAR** value) override;
  Acad::ErrorStatus readString(std::u16string& value) override;
  Acad::ErrorStatus readBChunk(ads_binary* value) override;
  Acad::ErrorStatus readAcDbHandle(AcDbHandle* value) override;
  Acad::ErrorStatus readInt64(Adesk::Int64* value) override;
  Acad::ErrorStatus readInt32(Adesk::Int32* value) override;
  Acad::ErrorStatus readInt16(Adesk::Int16* value) override;
  Acad::ErrorStatus readUInt64(Adesk::UInt64* value) override;
  Acad::ErrorStatus readUInt32(Adesk::UInt32* value) override;
  Acad::ErrorStatus readUInt16(Adesk::UInt16* value) override;
  Acad::ErrorStatus readUInt8(Adesk::UInt8* value) override;
  Acad::ErrorStatus readBoolean(Adesk::Boolean* value) override;
  Acad::ErrorStatus readBool(bool* value) override;
  Acad::ErrorStatus readDouble(double* value) override;
  Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override;
  Acad::ErrorStatus readPoint3d(AcGePoint3d* value) override;
  Acad::ErrorStatus readVector2d(AcGeVector2d* value) override;
  Acad::ErrorStatus readVector3d(AcGeVector3d* value) override;
  Acad::ErrorStatus readBytes(void* buffer, Adesk::UIntPtr length) override;

  Acad::ErrorStatus writeHardOwnershipId(const AcDbObjectId&) override { return Refuse(); }
  Acad::ErrorStatus writeSoftOwnershipId(const AcDbObjectId&) override { return Refuse(); }
  Acad::ErrorStatus writeHardPointerId(const AcDbObjectId&) override { return Refuse(); }
  Acad::ErrorStatus writeSoftPointerId(const AcDbObjectId&) override { return Refuse(); }
  Acad::ErrorStatus writeInt8(Adesk::Int8) override { return Refuse(); }
  Acad::ErrorStatus writeString(const ACHAR*) override { return Refuse(); }
  Acad::ErrorStatus writeBChunk(const ads_binary&) override { return Refuse(); }
  Acad::ErrorStatus writeAcDbHandle(const AcDbHandle&) override { return Refuse(); }
  Acad::ErrorStatus writeInt64(Adesk::Int64) override { return Refuse(); }
  Acad::ErrorStatus writeInt32(Adesk::Int32) override { return Refuse(); }
  Acad::ErrorStatus writeInt16(Adesk::Int16) override { return Refuse(); }
  Acad::ErrorStatus writeUInt64(Adesk::UInt64) override { return Refuse(); }
  Acad::ErrorStatus writeUInt32(Adesk::UInt32) override { return Refuse(); }
  Acad::ErrorStatus writeUInt16(Adesk::UInt16) override { return Refuse(); }
  Acad::ErrorStatus writeUInt8(Adesk::UInt8) override { return Refuse(); }
  Acad::ErrorStatus writeBoolean(Adesk::Boolean) override { return Refuse(); }
  Acad::ErrorStatus writeBool(bool) override { return Refuse(); }
  Acad::ErrorStatus writeDouble(double) override { return Refuse(); }
  Acad::ErrorStatus writePoint2d(const AcGePoint2d&) override { return Refuse(); }
  Acad::ErrorStatus writePoint3d(const AcGePoint3d&) override { return Refuse(); }
  Acad::ErrorStatus writeVector2d(const AcGeVector2d&) override { return Refuse(); }
  Acad::ErrorStatus writeVector3d(const AcGeVector3d&) override { return Refuse(); }
  Acad::ErrorStatus writeBytes(const void*, Adesk::UIntPtr) override { return Refuse(); }

  // method 0 from the start, 1 from the read position, 2 from the end (in items); outside: eFilerError.
  Acad::ErrorStatus seek(Adesk::Int64 offset, int method) override;
  Adesk::Int64 tell() const override { return static_cast<Adesk::Int64>(m_position); }
  // The record's bytes from the value of the item at the read position on.
  Adesk::Int64 bytesLeft() override;

 private:
  // The item at the read position, without reading it; null past the end.
  const RecordItem* Peek();
  // The item at the read position when it has the type, read; null (status eFilerError) otherwise.
  const RecordItem* Take(AcDbMemoryDwgFiler::ItemType type);
  template <class T>
  Acad::ErrorStatus ReadNumber(AcDbMemoryDwgFiler::ItemType type, T* value);
  template <class T>
  Acad::ErrorStatus ReadGeometry(AcDbMemoryDwgFiler::ItemType type, T* value, int dimensions);
  Acad::ErrorStatus ReadId(AcDbObjectId* id);
  Acad::ErrorStatus Refuse() { return m_status = Acad::eNotApplicable; }

  AcDbDatabase* m_pDatabase;
  const Resolve& m_resolve;
  Acad::ErrorStatus m_status = Acad::eOk;
  std::span<const unsigned char> m_record;
  std::size_t m_items = 0;
  std::size_t m_position = 0;  // the read position, in items
  ByteReader m_cursor{nullptr, 0};
  std::size_t m_cursorIndex = 0;         // the index of the item the cursor stands before
  std::size_t m_peekedIndex = SIZE_MAX;  // the index of the item in m_peeked, SIZE_MAX for none
  RecordItem m_peeked;
};

}  // namespace kvs::standin::host
