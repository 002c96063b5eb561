// The small helpers the custom dimensions and the marker share: plane angles and polar points in the XY
// plane, the default arrowhead, the dimension text with the user's "<>" placeholder, the decimal
// character, real system variables, the current transaction manager and the reading of a run of host
// writes. Free functions without state.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>
#include <KT/KT.h>

#include "GateUtils/HostAnswers.h"

class AcDbDimension;
class AcGiWorldDraw;

// The direction from a to b in the XY plane, in (-pi, pi].
double AngleXY(const AcGePoint3d& a, const AcGePoint3d& b);
// The distance from a to b in the XY plane.
double DistanceXY(const AcGePoint3d& a, const AcGePoint3d& b);
// The point at the distance from the base along the angle in the XY plane; its z is always 0.
AcGePoint3d PolarPointXY(const AcGePoint3d& base, double angle, double distance);
// a <= x <= b when a <= b; x >= a or x <= b for a range through the wrap (a > b). Bounds included.
bool IsAngleBetween(double x, double a, double b);
AcGePoint3d MidPoint(const AcGePoint3d& a, const AcGePoint3d& b);

// The decimal point that reals are formatted with ('.' when none is set).
WCHAR LocaleDecimalPoint();
// The value of a real host system variable; a short integer one converted; 0.0 when the variable cannot
// be read or holds anything else (text, point).
double GetSysVarReal(const ACHAR* name);
// The transaction manager of the current document's database; null without a current document.
AcDbTransactionManager* CurrentTransactionManager();

// The default filled arrowhead with its tip at the point, pointing along the rotation (radians in the
// XY plane), size long along its axis: one filled shell of three vertices in the current sub-entity
// colour; the fill type is set back to never afterwards.
void DrawDefaultArrow(AcGiWorldDraw* draw, const AcGePoint3d& tip, double rotation, double size);

// The dimension's text: the measurement text when the user text is empty, else the user text with its
// first "<>" replaced by the measurement text (a user text without "<>" as it stands). Answers the
// measured value. A null dimension is reported (E_INVALIDARG) and gives an empty text and 0.
double GetDimensionText(const AcDbDimension* pOdDim, KvsStringW& text);
