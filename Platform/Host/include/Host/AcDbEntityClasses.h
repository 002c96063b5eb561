// Host entity classes the stand-in knows by class only: each can be made, answers its class and its
// place in the class tree, and files as its parent does; none has data or behaviour of its own yet but
// the multileader's scale and the leader's DIMSCALE.
#pragma once

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbViewport.h>

// Declares a creatable class without data of its own under its parent.
#define KVS_HOST_CLASS_ROW(CLASS, PARENT)          \
  class KVS_HOST_API CLASS : public PARENT {       \
   public:                                         \
    ACRX_DECLARE_MEMBERS(CLASS)                    \
  };

// A table: a kind of block reference (DXF "ACAD_TABLE").
KVS_HOST_CLASS_ROW(AcDbTable, AcDbBlockReference)
// A leader line: a curve (DXF "LEADER") with its own DIMSCALE (1.0 at first), filed after the curve's part.
class KVS_HOST_API AcDbLeader : public AcDbCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLeader)
  double dimscale() const { return m_dimscale; }
  // eNotOpenForWrite without write access; eInvalidInput for a scale that is negative or not finite
  // (0 is DIMSCALE's "fit to the layout"); nothing changed then.
  Acad::ErrorStatus setDimscale(double scale);
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;

 private:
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
// Entities (DXF names "MLINE", "REGION", "POLYLINE" for both meshes, "SHAPE").
KVS_HOST_CLASS_ROW(AcDbMline, AcDbEntity)
// Modeler bodies beside the 3D solid (Host/AcDb3dSolid.h): a surface (DXF "SURFACE") and a body
// (DXF "BODY"). They carry no geometry here: the platform only recognises them by class.
KVS_HOST_CLASS_ROW(AcDbSurface, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbBody, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbPolyFaceMesh, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbPolygonMesh, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbShape, AcDbEntity)
// The markers of a block's definition and of the end of a vertex or attribute sequence (DXF "BLOCK",
// "ENDBLK", "SEQEND").
KVS_HOST_CLASS_ROW(AcDbBlockBegin, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbBlockEnd, AcDbEntity)
KVS_HOST_CLASS_ROW(AcDbSequenceEnd, AcDbEntity)

#undef KVS_HOST_CLASS_ROW
