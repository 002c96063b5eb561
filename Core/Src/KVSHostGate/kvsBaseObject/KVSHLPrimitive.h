// The hidden-line primitive: one symbol at a point (an arrow, a dot or ring, a bar or a cross, by its
// kind and direction) whose size follows the host's object-snap glyph in every viewport. Read from
// drawings and copied by the host; it cannot be moved, recoloured or given another lineweight.
#pragma once

#include <KVSTypes.h>

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcGe.h>
#include <Host/AcGePlane.h>

#include <cstdint>

class KVSHLPrimitive : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(KVSHLPrimitive)
  // Registers the class once with the constants of its row (and rebuilds the hierarchy); the class.
  static AcRxClass* rxInit();
  // A new default primitive on the host heap; null when the heap fails.
  static AcRxObject* pseudoConstructor();

  // The kinds that draw something; any other draws nothing.
  static constexpr std::int32_t kDot = 1;
  static constexpr std::int32_t kArrow = 2;
  static constexpr std::int32_t kArrowBarCross = 4;
  static constexpr std::int32_t kArrowBarCrossToo = 0x20000000;
  // Flag bits: the symbol's colour word replaces the entity's colour (0x2 for the arrow, ring and dot,
  // 0x4 for all of it, the bar and the cross included).
  static constexpr std::int32_t kOwnColorMarks = 0x2;
  static constexpr std::int32_t kOwnColorAll = 0x4;

  // A new work id, kind 0 (draws nothing), no flags, point and direction zero, the colour word the
  // default parameter 5.
  KVSHLPrimitive();
  ~KVSHLPrimitive() override = default;

  // Each needs write access.
  void setPosition(const AcGePoint3d& position);
  void setDirection(const AcGeVector3d& direction);
  void setKind(std::int32_t kind);
  void setFlags(std::int32_t flags);
  void setColor(DWORD color);

  const kvsWorkID& workId() const { return m_id; }
  std::int32_t flags() const { return m_flags; }
  std::int32_t kind() const { return m_kind; }
  const AcGePoint3d& position() const { return m_position; }
  DWORD colorWord() const { return m_color; }
  const AcGeVector3d& direction() const { return m_direction; }

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  // eMakeMeProxy: the class is not read from DXF.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // Colour and lineweight are fixed: write check, eNotApplicable, nothing changed.
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 index, bool doSubents = true);
  Acad::ErrorStatus setLineWeight(AcDb::LineWeight weight, bool doSubents = true);
  // Not planar; getPlane answers eNotApplicable.
  bool isPlanar() const { return false; }
  Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const;

 protected:
  // Read check; false, so that the symbol is drawn per viewport.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  void subViewportDraw(AcGiViewportDraw* draw) override;
  Acad::ErrorStatus subGetGeomExtents(AcDbExtents& extents) const override;
  // Accepted and ignored.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  // A new primitive (its own work id) with the point, direction, kind, flags and colour word.
  Acad::ErrorStatus subGetTransformedCopy(const AcGeMatrix3d& xform, AcDbEntity*& entity) const override;

 private:
  kvsWorkID m_id;
  std::int32_t m_flags = 0;
  std::int32_t m_kind = 0;
  AcGePoint3d m_position;
  DWORD m_color = 0;
  AcGeVector3d m_direction;
};
