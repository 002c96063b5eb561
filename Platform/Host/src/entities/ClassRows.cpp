// The registrations of the entity classes known by class only: dimensions and the other class rows.
#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>

#include "rx/HostClass.h"

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbDimension, AcDbEntity)
KVS_HOST_DEFINE_CLASS(AcDbRotatedDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDbAlignedDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDbRadialDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDbDiametricDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDb2LineAngularDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDb3PointAngularDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDbOrdinateDimension, AcDbDimension, u"DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDbArcDimension, AcDbDimension, u"ARC_DIMENSION")
KVS_HOST_DEFINE_CLASS(AcDbRadialDimensionLarge, AcDbDimension, u"LARGE_RADIAL_DIMENSION")

KVS_HOST_DEFINE_CLASS(AcDbTable, AcDbBlockReference, u"ACAD_TABLE")
KVS_HOST_DEFINE_CLASS(AcDbLeader, AcDbCurve, u"LEADER")
KVS_HOST_DEFINE_CLASS(AcDbFcf, AcDbEntity, u"TOLERANCE")
KVS_HOST_DEFINE_CLASS(AcDbMLeader, AcDbEntity, u"MULTILEADER")
KVS_HOST_DEFINE_CLASS(AcDbMline, AcDbEntity, u"MLINE")
KVS_HOST_DEFINE_CLASS(AcDbRegion, AcDbEntity, u"REGION")
KVS_HOST_DEFINE_CLASS(AcDbSurface, AcDbEntity, u"SURFACE")
KVS_HOST_DEFINE_CLASS(AcDbBody, AcDbEntity, u"BODY")
KVS_HOST_DEFINE_CLASS(AcDbPolyFaceMesh, AcDbEntity, u"POLYLINE")
KVS_HOST_DEFINE_CLASS(AcDbPolygonMesh, AcDbEntity, u"POLYLINE")
KVS_HOST_DEFINE_CLASS(AcDbShape, AcDbEntity, u"SHAPE")
KVS_HOST_DEFINE_CLASS(AcDbBlockBegin, AcDbEntity, u"BLOCK")
KVS_HOST_DEFINE_CLASS(AcDbBlockEnd, AcDbEntity, u"ENDBLK")
KVS_HOST_DEFINE_CLASS(AcDbSequenceEnd, AcDbEntity, u"SEQEND")
