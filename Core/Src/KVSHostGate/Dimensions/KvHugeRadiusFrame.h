// The jogged radius dimension's own frame (origin the true centre, x the reference axis, z the normal)
// and the layout its drawing, explosion and extents share, all in frame coordinates.
#pragma once

#include "Dimensions/KvHugeRadius.h"

#include <Host/AcCm.h>
#include <Host/AcGe.h>

#include <optional>

struct KvHugeRadiusFrame {
  AcGeMatrix3d toWorld;  // frame to world
  AcGeMatrix3d toLocal;  // world to frame
  // C (the origin), A, B and J, moved into the dimension's plane (z 0).
  AcGePoint3d center, chord, overrideCenter, jog;
};

// The frame of the dimension's present values; false when it cannot be built (values not finite).
bool BuildHugeRadiusFrame(const KvHugeRadius& dim, KvHugeRadiusFrame& frame);
// A world point in the frame, moved into the plane.
AcGePoint3d InHugeRadiusPlane(const KvHugeRadiusFrame& frame, const AcGePoint3d& world);

// The unit vector across the line from c through a, towards b's side (its left side when b lies on the
// line; x's left when a and c meet).
AcGeVector3d JogSideDirection(const AcGePoint3d& a, const AcGePoint3d& c, const AcGePoint3d& b);

// An arc of a circle about the frame's origin, its angles from x about z.
struct KvArcSpan {
  double start = 0.0;
  double end = 0.0;
};
// The piece of the circle beyond the arc (centre and radius given) that reaches past the chord point:
// from the arc's nearer end (left open by the offset) to the extension beyond the chord point. None when
// the arc is closed or the chord point lies on it, or when the piece would be empty. Angles in radians.
std::optional<KvArcSpan> ClipExtensionArc(const AcGePoint3d& centre, const KvArcSpan& arc, const AcGePoint3d& chord,
                                          double extension, double offset);

// The lines through p along d and through q along e meet; false (out untouched) when parallel within 1e-4.
bool IntersectInPlane(const AcGePoint3d& p, const AcGeVector3d& d, const AcGePoint3d& q, const AcGeVector3d& e,
                      AcGePoint3d& out);
// v turned about z by the angle.
AcGeVector3d TurnedAboutZ(const AcGeVector3d& v, double angle);

struct KvHugeRadiusLayout {
  KvHugeRadiusFrame frame;
  double scale = 1.0;      // s, the effective overall scale
  double jogAngle = 0.0;   // DIMJOGANG within [5, 90] degrees
  double arrowSize = 0.0;  // DIMASZ x s
  AcGeVector3d radial{1.0, 0.0, 0.0};  // u, unit C to A
  AcGeVector3d jogDirection{1.0, 0.0, 0.0};
  AcGePoint3d radialCross, parallelCross;  // X1 on the radial line, X2 on the override centre's line
  bool drawsLine = false;  // the four-point dimension line
  AcGePoint3d lineStart;   // A', A short of the arrowhead
  double markSize = 0.0;   // half the centre mark
  bool drawsArrow = false;
  double arrowRotation = 0.0;
  AcDbObjectId arrowBlock;  // DIMBLK2; null: the default arrowhead
  std::optional<KvArcSpan> extensionArc;
  double radius = 0.0;      // |A - C|
  AcCmColor lineColour, extensionColour, textColour;  // by block taken from the entity
};

// The three points on the circle about the origin at the span's start, middle and end.
void ArcSpanPoints(const KvArcSpan& span, double radius, AcGePoint3d points[3]);
