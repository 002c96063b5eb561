// The arc-length dimension's layout in the XY plane, shared by its drawing and its explode: the dimension
// arc's radius and ends, the arrowheads' places and turns, and the extension lines.
#pragma once

#include <Host/AcGe.h>

class KvArcDimension;

struct KvArcDimensionLayout {
  AcGePoint3d center, xLine1, xLine2, arcPoint;
  AcGeVector3d normal;
  double theta = 0.0;      // direction from the centre to the chord's middle
  double radius = 0.0;     // the dimension arc's radius: the larger of the radius and the arc point's
  AcGePoint3d e1, e2;      // the dimension arc's ends, on lines through P1 and P2 along the bisector
  bool arcPointBetween = false;  // the arc point lies on the arc from E2 to E1
  double startAngle = 0.0, endAngle = 0.0;
  double arrowSize = 0.0;  // DIMSCALE x DIMASZ
  double e2Rotation = 0.0, e1Rotation = 0.0;
  // The extension lines' ends past the dimension arc (by DIMEXE along theta), already swapped when the
  // dimension's angle is above the threshold: the line from P2 ends at toFromP2, the one from P1 at
  // toFromP1.
  AcGePoint3d toFromP2, toFromP1;
};

// The angle past which the extension lines end at the opposite ends of the dimension arc (a little
// above pi, not pi).
inline constexpr double kArcDimensionSwapAngle = 3.1416926535897933;

KvArcDimensionLayout LayOutArcDimension(const KvArcDimension& dim);
