// Host entity classes the stand-in knows by class only: each can be made, answers its class and its
// place in the class tree, and files as its parent does; none has data or behaviour of its own yet but
// the multileader's scale, the leader's DIMSCALE and arrowhead, the multiline's style, scale and
// justification, and the shape's name and placement.
#pragma once

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimVariables.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbTable.h>
#include <Host/AcDbViewport.h>

#include <string>

// Declares a creatable class without data of its own under its parent.
#define KVS_HOST_CLASS_ROW(CLASS, PARENT)          \
  class KVS_HOST_API CLASS : public PARENT {       \
   public:                                         \
    ACRX_DECLARE_MEMBERS(CLASS)                    \
  };

// The table (a kind of block reference, DXF "ACAD_TABLE") is in Host/AcDbTable.h.
// The dimension variables a leader answers, by name and accessor stem; their types and defaults are
// those of the one table of dimension variables (Host/AcDbDimVariables.h).
#define KVS_HOST_LEADER_DIM_VARIABLES(X) \
  X(DIMASZ, asz) X(DIMGAP, gap) X(DIMSCALE, scale) X(DIMCLRD, clrd) X(DIMLWD, lwd) X(DIMTAD, tad) X(DIMLDRBLK, ldrblk)

// A leader line: a curve (DXF "LEADER") with its dimension style and its own values of the dimension
// variables above (the table's defaults at first: DIMSCALE 1.0, DIMLDRBLK null, the closed filled
// arrowhead), whether it shows an arrowhead (yes at first) and whether it is splined (no at first).
// Setters need write access once resident (eNotOpenForWrite) and refuse what a dimension's setter refuses
// (eInvalidInput), but DIMSCALE refuses a negative scale too (0 is "fit to the layout") and DIMLDRBLK keeps
// any id. DIMSCALE, DIMLDRBLK and the arrowhead flag are filed after the curve's part; the style, the
// other variables and the spline flag are kept in memory only.
class KVS_HOST_API AcDbLeader : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLeader)
#define KVS_HOST_LEADER_DIM_ACCESSORS(NAME, stem)                                                      \
  decltype(kvs::standin::host::DimValues::stem) dim##stem() const { return m_dimValues.stem; }         \
  Acad::ErrorStatus setDim##stem(const decltype(kvs::standin::host::DimValues::stem)& value);
  KVS_HOST_LEADER_DIM_VARIABLES(KVS_HOST_LEADER_DIM_ACCESSORS)
#undef KVS_HOST_LEADER_DIM_ACCESSORS
  // Any id is kept.
  AcDbObjectId dimensionStyle() const { return m_dimensionStyle; }
  [[nodiscard]] Acad::ErrorStatus setDimensionStyle(const AcDbObjectId& styleId);
  bool hasArrowHead() const { return m_arrowHead; }
  Acad::ErrorStatus enableArrowHead();
  Acad::ErrorStatus disableArrowHead();
  bool isSplined() const { return m_splined; }
  Acad::ErrorStatus setToSplineLeader();
  Acad::ErrorStatus setToStraightLeader();
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
  kvs::standin::host::DimValues m_dimValues;
  AcDbObjectId m_dimensionStyle;
  bool m_arrowHead = true;
  bool m_splined = false;
};
// A feature control frame (DXF "TOLERANCE"): so far its location (the origin at first; finite) and its
// own DIMSCALE (1.0 at first, as the leader's), filed after the entity's part. Its geometric extents are
// the location.
class KVS_HOST_API AcDbFcf : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbFcf)
  AcGePoint3d location() const { return m_location; }
  // eNotOpenForWrite without write access; eInvalidInput for a point that is not finite.
  [[nodiscard]] Acad::ErrorStatus setLocation(const AcGePoint3d& location);
  double dimscale() const { return m_dimscale; }
  // eNotOpenForWrite without write access; eInvalidInput for a scale that is negative or not finite.
  [[nodiscard]] Acad::ErrorStatus setDimscale(double scale);
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
  AcGePoint3d m_location;
  double m_dimscale = 1.0;
};
// A multileader (DXF "MULTILEADER"). So far only its overall scale, 1.0 at first, kept in memory only:
// it is not filed, copied or restored by undo.
class KVS_HOST_API AcDbMLeader : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMLeader)
  double scale() const { return m_scale; }
  // eNotOpenForWrite without write access; eInvalidInput for a scale that is not finite or not above 0
  // (nothing changed).
  [[nodiscard]] Acad::ErrorStatus setScale(double scale);

 private:
  double m_scale = 1.0;
};
// A multiline (DXF "MLINE"): so far only its style, the id of a multiline style (null at first; any id is
// kept), filed after the entity's part.
namespace Mline {
// Where the multiline's elements lie against its vertices.
enum MlineJustification : int { kTop = 0, kZero = 1, kBottom = 2 };
}  // namespace Mline
class KVS_HOST_API AcDbMline : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMline)
  AcDbObjectId style() const { return m_style; }
  // eNotOpenForWrite without write access.
  [[nodiscard]] Acad::ErrorStatus setStyle(const AcDbObjectId& styleId);
  // The scale of the style's element offsets (1.0 at first) and the justification (kTop at first; any
  // value is kept, as a drawing may hold one). Kept in memory only, not filed; eNotOpenForWrite without
  // write access, eInvalidInput for a scale that is not finite.
  double scale() const { return m_scale; }
  [[nodiscard]] Acad::ErrorStatus setScale(double scale);
  Mline::MlineJustification justification() const { return m_justification; }
  [[nodiscard]] Acad::ErrorStatus setJustification(Mline::MlineJustification justification);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
  AcDbObjectId m_style;
  double m_scale = 1.0;
  Mline::MlineJustification m_justification = Mline::kTop;
};
// A multiline style (DXF "MLINESTYLE", kept in the drawing's multiline style dictionary by whoever adds
// it): so far only its name ("" at first), filed after the object's part.
class KVS_HOST_API AcDbMlineStyle : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMlineStyle)
  const ACHAR* name() const { return m_name.c_str(); }
  // eNotOpenForWrite without write access; a null name is the empty one.
  [[nodiscard]] Acad::ErrorStatus setName(const ACHAR* name);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
  std::u16string m_name;
};
// Typed open: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbMlineStyle*& style, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
// Modeler bodies beside the 3D solid (Host/AcDb3dSolid.h): a surface (DXF "SURFACE") and a body
// (DXF "BODY"). They carry no geometry here: the platform only recognises them by class.
KVS_HOST_CLASS_ROW(AcDbSurface, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbBody, AcDbEntity)
// Entities (DXF names "POLYLINE" for both meshes, "SHAPE").
KVS_HOST_CLASS_ROW(AcDbPolyFaceMesh, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbPolygonMesh, AcDbEntity)
// A shape of a shape font: its name (empty at first), insertion point, size (1.0 at first) and rotation
// (radians). Kept in memory only, not filed; setters need write access (eNotOpenForWrite) and refuse a
// value that is not finite (eInvalidInput).
class KVS_HOST_API AcDbShape : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbShape)
  // A copy on the host heap (free it with acutDelString). A null name sets the empty one.
  ACHAR* name() const;
  [[nodiscard]] Acad::ErrorStatus setName(const ACHAR* name);
  AcGePoint3d position() const { return m_position; }
  [[nodiscard]] Acad::ErrorStatus setPosition(const AcGePoint3d& position);
  double size() const { return m_size; }
  [[nodiscard]] Acad::ErrorStatus setSize(double size);
  double rotation() const { return m_rotation; }
  [[nodiscard]] Acad::ErrorStatus setRotation(double rotation);

 private:
  std::u16string m_name;
  AcGePoint3d m_position;
  double m_size = 1.0;
  double m_rotation = 0.0;
};
// The markers of a block's definition and of the end of a vertex or attribute sequence (DXF "BLOCK",
// "ENDBLK", "SEQEND").
KVS_HOST_CLASS_ROW(AcDbBlockBegin, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbBlockEnd, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbSequenceEnd, AcDbEntity)

#undef KVS_HOST_CLASS_ROW
