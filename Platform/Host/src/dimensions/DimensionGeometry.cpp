// The defining points and values of each dimension class, kept in the base's slots.
#include <Host/AcDbDimensions.h>

#include "dimensions/DimensionJournal.h"

using kvs::standin::host::JournalDimSet;

// Slots by class (points P, values V):
//   rotated     P0 first extension line point, P1 second, P2 dimension line point; V0 rotation, V1 oblique
//   aligned     as rotated, without V0
//   radial      P0 centre, P1 chord point; V0 leader length, V1 and V2 extension arc start and end
//   diametric   P0 chord point, P1 far chord point; V0 to V2 as radial
//   2-line      P0 and P1 the first line's start and end, P2 and P3 the second's, P4 arc point
//   3-point     P0 centre, P1 and P2 extension line points, P3 arc point
//   ordinate    P0 origin, P1 defining point, P2 leader end point; V0 1 for the Y axis, 0 for the X axis
//   arc length  P0 and P1 extension line points, P2 arc point, P3 centre

#define KVS_DIM_POINT(CLASS, get, set, slot)                                                   \
  AcGePoint3d CLASS::get() const { return kvsPoint(slot); }                                    \
  Acad::ErrorStatus CLASS::set(const AcGePoint3d& point) { return JournalDimSet(*this, kvsSetPoint(slot, point), #get); }
#define KVS_DIM_VALUE(CLASS, get, set, slot)                                                   \
  double CLASS::get() const { return kvsValue(slot); }                                         \
  Acad::ErrorStatus CLASS::set(double value) { return JournalDimSet(*this, kvsSetValue(slot, value), #get); }

KVS_DIM_POINT(AcDbRotatedDimension, xLine1Point, setXLine1Point, 0)
KVS_DIM_POINT(AcDbRotatedDimension, xLine2Point, setXLine2Point, 1)
KVS_DIM_POINT(AcDbRotatedDimension, dimLinePoint, setDimLinePoint, 2)
KVS_DIM_VALUE(AcDbRotatedDimension, rotation, setRotation, 0)
KVS_DIM_VALUE(AcDbRotatedDimension, oblique, setOblique, 1)

KVS_DIM_POINT(AcDbAlignedDimension, xLine1Point, setXLine1Point, 0)
KVS_DIM_POINT(AcDbAlignedDimension, xLine2Point, setXLine2Point, 1)
KVS_DIM_POINT(AcDbAlignedDimension, dimLinePoint, setDimLinePoint, 2)
KVS_DIM_VALUE(AcDbAlignedDimension, oblique, setOblique, 1)

KVS_DIM_POINT(AcDbRadialDimension, center, setCenter, 0)
KVS_DIM_POINT(AcDbRadialDimension, chordPoint, setChordPoint, 1)
KVS_DIM_VALUE(AcDbRadialDimension, leaderLength, setLeaderLength, 0)
KVS_DIM_VALUE(AcDbRadialDimension, extArcStartAngle, setExtArcStartAngle, 1)
KVS_DIM_VALUE(AcDbRadialDimension, extArcEndAngle, setExtArcEndAngle, 2)

KVS_DIM_POINT(AcDbDiametricDimension, chordPoint, setChordPoint, 0)
KVS_DIM_POINT(AcDbDiametricDimension, farChordPoint, setFarChordPoint, 1)
KVS_DIM_VALUE(AcDbDiametricDimension, leaderLength, setLeaderLength, 0)
KVS_DIM_VALUE(AcDbDiametricDimension, extArcStartAngle, setExtArcStartAngle, 1)
KVS_DIM_VALUE(AcDbDiametricDimension, extArcEndAngle, setExtArcEndAngle, 2)

KVS_DIM_POINT(AcDb2LineAngularDimension, xLine1Start, setXLine1Start, 0)
KVS_DIM_POINT(AcDb2LineAngularDimension, xLine1End, setXLine1End, 1)
KVS_DIM_POINT(AcDb2LineAngularDimension, xLine2Start, setXLine2Start, 2)
KVS_DIM_POINT(AcDb2LineAngularDimension, xLine2End, setXLine2End, 3)
KVS_DIM_POINT(AcDb2LineAngularDimension, arcPoint, setArcPoint, 4)

KVS_DIM_POINT(AcDb3PointAngularDimension, centerPoint, setCenterPoint, 0)
KVS_DIM_POINT(AcDb3PointAngularDimension, xLine1Point, setXLine1Point, 1)
KVS_DIM_POINT(AcDb3PointAngularDimension, xLine2Point, setXLine2Point, 2)
KVS_DIM_POINT(AcDb3PointAngularDimension, arcPoint, setArcPoint, 3)

KVS_DIM_POINT(AcDbOrdinateDimension, origin, setOrigin, 0)
KVS_DIM_POINT(AcDbOrdinateDimension, definingPoint, setDefiningPoint, 1)
KVS_DIM_POINT(AcDbOrdinateDimension, leaderEndPoint, setLeaderEndPoint, 2)

bool AcDbOrdinateDimension::isUsingXAxis() const { return kvsValue(0) == 0.0; }
bool AcDbOrdinateDimension::isUsingYAxis() const { return !isUsingXAxis(); }
Acad::ErrorStatus AcDbOrdinateDimension::useXAxis() { return JournalDimSet(*this, kvsSetValue(0, 0.0), "useXAxis"); }
Acad::ErrorStatus AcDbOrdinateDimension::useYAxis() { return JournalDimSet(*this, kvsSetValue(0, 1.0), "useYAxis"); }

KVS_DIM_POINT(AcDbArcDimension, xLine1Point, setXLine1Point, 0)
KVS_DIM_POINT(AcDbArcDimension, xLine2Point, setXLine2Point, 1)
KVS_DIM_POINT(AcDbArcDimension, arcPoint, setArcPoint, 2)
KVS_DIM_POINT(AcDbArcDimension, centerPoint, setCenterPoint, 3)
