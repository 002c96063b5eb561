// The host's block reference: the block it shows and where, and whether that block is dynamic.
#pragma once

#include <Host/AcDb.h>

// A reference to a block table record placed at a position. Registered as "AcDbBlockReference" (DXF
// "INSERT"). The stand-in keeps no scale, rotation or attributes yet; its extents answer
// eInvalidExtents.
class KVS_HOST_API AcDbBlockReference : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockReference)
  AcDbBlockReference() = default;
  AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

  AcDbObjectId blockTableRecord() const { return m_data.block; }
  // eInvalidInput for an id that is not a block table record (of the reference's database when it
  // is resident).
  Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
  AcGePoint3d position() const { return m_data.position; }
  // eInvalidInput for a point that is not finite.
  Acad::ErrorStatus setPosition(const AcGePoint3d& position);

  // Whether the block shown is a dynamic block: the stand-in keeps it on the reference, set by tests
  // and the code that makes dynamic references.
  bool kvsIsDynamic() const { return m_data.dynamic; }
  void kvsSetDynamic(bool dynamic);
  // Whether the block shown comes from an external reference: its block table record's mark
  // (AcDbBlockTableRecord::isFromExternalReference), read without opening the record; false without
  // a record or when the record is gone.
  bool kvsShowsExternalReference() const;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcDbObjectId block;
    AcGePoint3d position;
    bool dynamic = false;
  };
  Data m_data;
};

// The dynamic-block view of a block reference.
class KVS_HOST_API AcDbDynBlockReference {
 public:
  explicit AcDbDynBlockReference(AcDbObjectId blockRefId) : m_id(blockRefId) {}
  // True when the id names a block reference to a dynamic block (read without opening it).
  bool isDynamicBlock() const { return isDynamicBlock(m_id); }
  static bool isDynamicBlock(AcDbObjectId blockRefId);

 private:
  AcDbObjectId m_id;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a block reference;
// otherwise as the plain open.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbBlockReference*& reference, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
