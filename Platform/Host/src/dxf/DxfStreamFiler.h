// A write-only DXF filer that encodes each group straight into a DXF file's text as the object files it.
#pragma once

#include "dxf/DxfEncoder.h"

#include <Host/AcDbFiler.h>

#include <string>
#include <string_view>

namespace kvs::standin::host {

// Implementation notes: a write checks its value against the code exactly as the memory DXF filer does
// (a value that does not fit sets eFilerError and writes nothing; once the status is an error, writes are
// ignored), so an object files the same groups through either. A real or point that is not finite writes
// nothing and is remembered (nonFinite), as the file cannot hold it. Reading is not offered: every read
// answers eNotImplementedYet.
//
// The file writer's needs are met as the groups pass: an id is written as the handle its owner gives;
// an application name (1001) is told to the owner; and in a dimension's own groups (after the subclass
// marker "AcDbDimension") the first empty block name (2) is replaced by the name the owner gives.
class DxfStreamFiler final : public AcDbDxfFiler {
 public:
  class Owner {
   public:
    virtual ~Owner() = default;
    virtual Adesk::UInt64 HandleOf(const AcDbObjectId& id) const = 0;
    virtual void NoteApp(std::u16string_view app) = 0;
    // The block name a dimension filed without one gets (its block is added to the file).
    virtual std::u16string DimensionBlockName() = 0;
  };

  DxfStreamFiler(AcDbDatabase* database, Owner& owner) : m_pDatabase(database), m_owner(owner) {}

  // Starts an object's groups, appended to out; isDimension says whether the object is a dimension.
  void Begin(std::string& out, bool isDimension);
  // Whether a real or point that is not finite was met since Begin.
  bool nonFinite() const { return m_nonFinite; }

  Acad::ErrorStatus filerStatus() const override { return m_status; }
  AcDb::FilerType filerType() const override { return AcDb::kFileFiler; }
  void setFilerStatus(Acad::ErrorStatus status) override { m_status = status; }
  void resetFilerStatus() override { m_status = Acad::eOk; }
  AcDbDatabase* database() const override { return m_pDatabase; }
  int precision() const override { return m_precision; }
  void setPrecision(int significantDigits) override { m_precision = significantDigits; }

  Acad::ErrorStatus readItem(resbuf* item) override;
  Acad::ErrorStatus pushBackItem() override { return Acad::eNotImplementedYet; }
  bool atSubclassData(const ACHAR*) override { return false; }
  bool atEndOfObject() override { return true; }
  bool atExtendedData() override { return false; }
  Acad::ErrorStatus readXData(resbuf** chain) override;

  Acad::ErrorStatus readString(std::u16string&, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readInt16(Adesk::Int16*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readInt32(Adesk::Int32*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readInt64(Adesk::Int64*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readBool(bool*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readDouble(double*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readPoint3d(AcGePoint3d*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readAcDbHandle(AcDbHandle*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readObjectId(AcDbObjectId*, int* = nullptr) override { return Acad::eNotImplementedYet; }
  Acad::ErrorStatus readBinaryChunk(std::vector<unsigned char>&, int* = nullptr) override {
    return Acad::eNotImplementedYet;
  }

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

 private:
  // Whether a group of the code may hold a value of the type; sets eFilerError when not. Fits, Integer
  // and Text are defined inline in the source, the one that calls them.
  inline bool Fits(int groupCode, KvsDxfValueType type);
  inline Acad::ErrorStatus Integer(int groupCode, KvsDxfValueType type, Adesk::Int64 value);
  Acad::ErrorStatus Point(int groupCode, const double (&coords)[3], int precision, bool twoD);
  inline Acad::ErrorStatus Text(int groupCode, std::u16string_view value);
  Acad::ErrorStatus Refuse();

  AcDbDatabase* m_pDatabase;
  Owner& m_owner;
  std::string* m_pOut = nullptr;
  Acad::ErrorStatus m_status = Acad::eOk;
  int m_precision = kDfltPrec;
  bool m_nonFinite = false;
  bool m_isDimension = false;
  bool m_inDimension = false;
  bool m_named = false;
};

}  // namespace kvs::standin::host
