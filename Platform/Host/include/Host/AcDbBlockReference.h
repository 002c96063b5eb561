// The host's block reference: the block it shows and where, and whether that block is dynamic.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbAssocCore.h>
#include <Host/AcDbPolylines.h>

#include <string>
#include <vector>

class AcDbAttribute;

// A reference to a block table record placed at a position, scaled, turned about its normal and set in
// the plane of that normal, with the attributes it owns. Registered as "AcDbBlockReference" (DXF
// "INSERT"). Its extents answer eInvalidExtents.
class KVS_HOST_API AcDbBlockReference : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbBlockReference)
  AcDbBlockReference() = default;
  AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord);

  AcDbObjectId blockTableRecord() const { return m_data.block; }
  // eInvalidInput for an id that is not a block table record (of the reference's database when it
  // is resident).
  [[nodiscard]] Acad::ErrorStatus setBlockTableRecord(AcDbObjectId id);
  AcGePoint3d position() const { return m_data.position; }
  // eInvalidInput for a point that is not finite.
  [[nodiscard]] Acad::ErrorStatus setPosition(const AcGePoint3d& position);

  // Scale factors along the block's axes (1, 1, 1 at first); eInvalidInput for a factor of 0 or one
  // that is not finite. Negative factors mirror.
  AcGeScale3d scaleFactors() const { return m_data.scale; }
  [[nodiscard]] Acad::ErrorStatus setScaleFactors(const AcGeScale3d& scale);
  // The turn about the normal in radians (0 at first); eInvalidInput when not finite.
  double rotation() const { return m_data.rotation; }
  [[nodiscard]] Acad::ErrorStatus setRotation(double angle);
  // The normal of the plane the block's XY plane is laid in (+z at first), kept as a unit vector;
  // eInvalidInput for a zero or non-finite vector.
  AcGeVector3d normal() const { return m_data.normal; }
  [[nodiscard]] Acad::ErrorStatus setNormal(const AcGeVector3d& normal);

  // Whether the block shown is a dynamic block: the stand-in keeps it on the reference, set by tests
  // and the code that makes dynamic references.
  bool kvsIsDynamic() const { return m_data.dynamic; }
  void kvsSetDynamic(bool dynamic);
  // Whether the block shown comes from an external reference: its block table record's mark
  // (AcDbBlockTableRecord::isFromExternalReference), read without opening the record; false without
  // a record or when the record is gone.
  bool kvsShowsExternalReference() const;

  // From the block's coordinates to the drawing's: moved so that the block's base point (its origin) is
  // at 0, scaled by the scale factors, turned by the rotation about z, laid into the plane of the normal
  // (the arbitrary-axis rule), moved to the position.
  AcGeMatrix3d blockTransform() const;
  // The transform of a compound object: the block transform (eOk).
  Acad::ErrorStatus getCompoundObjectTransform(AcGeMatrix3d& xform) const override;

  // Attributes: appended to a resident reference open for write (eNotOpenForWrite otherwise, eNoDatabase
  // for a reference that is not resident, eInvalidInput for null or a resident attribute), each becomes
  // resident in the reference's database, owned by it, and is left open for write. The iterator (the
  // caller deletes it) gives them in the order appended, erased ones skipped; erasing the reference
  // erases them (and unerasing brings them back).
  [[nodiscard]] Acad::ErrorStatus appendAttribute(AcDbAttribute* attribute);
  [[nodiscard]] Acad::ErrorStatus appendAttribute(AcDbObjectId& id, AcDbAttribute* attribute);
  AcDbObjectIterator* attributeIterator() const;

  // Snap points: the position for kOsModeIns, nothing for other modes. Grip point: the position.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  // Copies of the block's entities (erased ones left out, invisible ones kept invisible) moved by the
  // block transform, without owner or extension dictionary; attributes are not exploded. A block entity that does not open, copy or
  // move answers that status and nothing is appended; eInvalidInput without a block.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF groups after the parent's (src/dxf/).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // The block's entities (erased ones and attribute definitions skipped), each drawn as a nested drawable
  // under the block transform, then the attributes (src/entities/BlockReferenceParts.cpp). A block met
  // again inside its own drawing is not drawn a second time.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subErase(bool erasing) override;

 private:
  struct Data {
    AcDbObjectId block;
    AcGePoint3d position;
    AcGeScale3d scale;
    double rotation = 0.0;
    AcGeVector3d normal{0, 0, 1};
    bool dynamic = false;
    std::vector<AcDbObjectId> attributes;  // owned, in the order appended
  };
  Data m_data;
};

// One property of a dynamic block: what the definition declares (name, default value, read-only,
// description, allowed values; none allowed means any value of the default's type).
struct AcDbDynBlockPropertyDefinition {
  std::u16string name;
  AcDbEvalVariant value;
  bool readOnly = false;
  std::u16string description;
  std::vector<AcDbEvalVariant> allowedValues;
};

// A dynamic block reference's property: the definition's record and the reference's own value.
class KVS_HOST_API AcDbDynBlockReferenceProperty {
 public:
  AcDbDynBlockReferenceProperty() = default;
  AcDbDynBlockReferenceProperty(AcDbObjectId blockRefId, int index) : m_reference(blockRefId), m_index(index) {}

  // Empty (or none) when the reference or its definition no longer has the property.
  std::u16string propertyName() const;
  std::u16string description() const;
  bool readOnly() const;
  AcDbEvalVariant value() const;
  // The allowed values appended; eOk with nothing appended when any value of the type is allowed.
  // eNullObjectId when the property is gone.
  Acad::ErrorStatus getAllowedValues(AcArray<AcDbEvalVariant>& values) const;
  // The reference's value becomes value: eNotApplicable for a read-only property, eInvalidInput for a
  // value of another type than the default's or one outside the allowed values, eNullObjectId when the
  // property is gone. Journaled to "host.dynblock" as "setValue <reference> <name> <status>".
  [[nodiscard]] Acad::ErrorStatus setValue(const AcDbEvalVariant& value);

 private:
  AcDbObjectId m_reference;
  int m_index = -1;
};

// The dynamic-block view of a block reference.
//
// Implementation notes: a dynamic definition is a block table record holding a property table; a
// dynamic reference shows an anonymous record of its own and keeps one value per property of its
// definition. Both tables are the stand-in's (not filed), set by the test controls below and keyed by
// object id; whether a reference is dynamic is still the reference's own mark (kvsSetDynamic).
class KVS_HOST_API AcDbDynBlockReference {
 public:
  explicit AcDbDynBlockReference(AcDbObjectId blockRefId) : m_id(blockRefId) {}
  // True when the id names a block reference to a dynamic block (read without opening it).
  bool isDynamicBlock() const { return isDynamicBlock(m_id); }
  static bool isDynamicBlock(AcDbObjectId blockRefId);
  AcDbObjectId blockId() const { return m_id; }
  // The dynamic definition's record; null for a reference that is not dynamic or has none.
  AcDbObjectId dynamicBlockTableRecord() const;
  // The properties of the definition, in its order, appended; nothing for a reference that is not
  // dynamic.
  void getBlockProperties(AcArray<AcDbDynBlockReferenceProperty>& properties) const;

  // ---- Test controls ----
  // The record becomes a dynamic definition with these properties (replacing any before).
  static void kvsSetDefinition(AcDbObjectId definitionId, std::vector<AcDbDynBlockPropertyDefinition> properties);
  // The reference (closed; opened for write here, the open's status on failure) becomes dynamic, showing its own
  // record while its definition is definitionId; its values start at the definition's defaults.
  static Acad::ErrorStatus kvsMakeDynamic(AcDbObjectId blockRefId, AcDbObjectId definitionId);
  // Forgets every definition and reference of the stand-in's tables.
  static void kvsClearDynamicBlocks();

 private:
  AcDbObjectId m_id;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a block reference;
// otherwise as the plain open.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbBlockReference*& reference, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
