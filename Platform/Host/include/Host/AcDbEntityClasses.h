// Host entity classes the stand-in knows by class only: each can be made, answers its class and its
// place in the class tree, and files as its parent does; none has data or behaviour of its own yet but
// the multileader's scale, the leader's DIMSCALE and arrowhead, and the multiline's style.
#pragma once

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbViewport.h>

#include <string>

// Declares a creatable class without data of its own under its parent.
#define KVS_HOST_CLASS_ROW(CLASS, PARENT)          \
  class KVS_HOST_API CLASS : public PARENT {       \
   public:                                         \
    ACRX_DECLARE_MEMBERS(CLASS)                    \
  };

// A table: a kind of block reference (DXF "ACAD_TABLE").
KVS_HOST_CLASS_ROW(AcDbTable, AcDbBlockReference)
// A leader line: a curve (DXF "LEADER") with its own DIMSCALE (1.0 at first), its arrowhead block
// (DIMLDRBLK: null, the closed filled arrowhead, at first) and whether it shows an arrowhead (yes at
// first); the three are filed after the curve's part.
class KVS_HOST_API AcDbLeader : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLeader)
  double dimscale() const { return m_dimscale; }
  // eNotOpenForWrite without write access; eInvalidInput for a scale that is negative or not finite
  // (0 is DIMSCALE's "fit to the layout"); nothing changed then.
  Acad::ErrorStatus setDimscale(double scale);
  // The arrowhead's block record; any id is kept (eNotOpenForWrite without write access).
  AcDbObjectId dimldrblk() const { return m_arrowBlock; }
  Acad::ErrorStatus setDimldrblk(AcDbObjectId blockId);
  bool hasArrowHead() const { return m_arrowHead; }
  Acad::ErrorStatus enableArrowHead();
  Acad::ErrorStatus disableArrowHead();
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
  double m_dimscale = 1.0;
  AcDbObjectId m_arrowBlock;
  bool m_arrowHead = true;
};
// A feature control frame (DXF "TOLERANCE"): so far its location (the origin at first; finite) and its
// own DIMSCALE (1.0 at first, as the leader's), filed after the entity's part. Its geometric extents are
// the location.
class KVS_HOST_API AcDbFcf : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbFcf)
  AcGePoint3d location() const { return m_location; }
  // eNotOpenForWrite without write access; eInvalidInput for a point that is not finite.
  Acad::ErrorStatus setLocation(const AcGePoint3d& location);
  double dimscale() const { return m_dimscale; }
  // eNotOpenForWrite without write access; eInvalidInput for a scale that is negative or not finite.
  Acad::ErrorStatus setDimscale(double scale);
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
  Acad::ErrorStatus setScale(double scale);

 private:
  double m_scale = 1.0;
};
// A multiline (DXF "MLINE"): so far only its style, the id of a multiline style (null at first; any id is
// kept), filed after the entity's part.
class KVS_HOST_API AcDbMline : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMline)
  AcDbObjectId style() const { return m_style; }
  // eNotOpenForWrite without write access.
  Acad::ErrorStatus setStyle(const AcDbObjectId& styleId);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
  AcDbObjectId m_style;
};
// A multiline style (DXF "MLINESTYLE", kept in the drawing's multiline style dictionary by whoever adds
// it): so far only its name ("" at first), filed after the object's part.
class KVS_HOST_API AcDbMlineStyle : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbMlineStyle)
  const ACHAR* name() const { return m_name.c_str(); }
  // eNotOpenForWrite without write access; a null name is the empty one.
  Acad::ErrorStatus setName(const ACHAR* name);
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
KVS_HOST_CLASS_ROW(AcDbShape, AcDbEntity)
// The markers of a block's definition and of the end of a vertex or attribute sequence (DXF "BLOCK",
// "ENDBLK", "SEQEND").
KVS_HOST_CLASS_ROW(AcDbBlockBegin, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbBlockEnd, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbSequenceEnd, AcDbEntity)

#undef KVS_HOST_CLASS_ROW
