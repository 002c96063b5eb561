// Small hatches and wipeouts with every kind of setting, loop and edge, for the filing tests.
#pragma once

#include <Host/AcDbHatch.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeNurbCurve.h>

#include <array>

#include "GeArraySamples.h"

namespace kvs::testing::host {

// A gradient hatch (every setting away from its default) with a polyline loop with bulges and an edge
// loop holding a segment, an arc, an elliptical arc and two splines (fit data, and a rational
// definition). The hatch must be writable.
inline void FillSampleHatch(AcDbHatch& hatch) {
  hatch.setOriginPoint(AcGePoint2d(1.5, -2.0));
  hatch.setPattern(AcDbHatch::kCustomDefined, u"BRICKS");
  hatch.setPatternAngle(0.25);
  hatch.setPatternScale(2.5);
  hatch.setPatternSpace(0.75);
  hatch.setPatternDouble(true);
  hatch.setHatchStyle(AcDbHatch::kOuter);
  hatch.setAssociative(true);
  hatch.setHatchObjectType(AcDbHatch::kGradientObject);
  hatch.setGradient(AcDbHatch::kUserDefinedGradient, u"CYLINDER");
  hatch.setGradientAngle(1.25);
  hatch.setGradientOneColorMode(true);
  AcCmColor colors[2];
  colors[0].setColorIndex(3);
  colors[1].setRGB(10, 20, 30);
  const float values[2] = {0.0f, 1.0f};
  hatch.setGradientColors(2, colors, values);
  hatch.setShadeTintValue(0.5f);
  hatch.setGradientShift(0.25f);

  hatch.appendLoop(AcDbHatch::kExternal, Points2d({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Doubles({0, 0.5, 0, -0.25}));
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  edges.append(new AcGeLineSeg2d(AcGePoint2d(2, 2), AcGePoint2d(4, 2)));
  types.append(AcDbHatch::kLine);
  edges.append(new AcGeCircArc2d(AcGePoint2d(4, 3), 1.0, -1.5707963267948966, 1.5707963267948966));
  types.append(AcDbHatch::kCirArc);
  edges.append(new AcGeEllipArc2d(AcGePoint2d(3, 4), AcGeVector2d(-1, 0), AcGeVector2d(0, 1), 1.0, 0.5, 0.0, 1.0));
  types.append(AcDbHatch::kEllArc);
  auto* fitted = new AcGeNurbCurve2d;
  fitted->setFitData(Points2d({{2, 4}, {1.5, 3}, {2, 2}}), 3, AcGeTol());
  fitted->setFitTangents(AcGeVector2d(0, -1), AcGeVector2d(1, 0));
  edges.append(fitted);
  types.append(AcDbHatch::kSpline);
  edges.append(new AcGeNurbCurve2d(2, AcGeKnotVector(6, std::array<double, 6>{0, 0, 0, 1, 1, 1}.data(), 1e-7),
                                   Points2d({{2, 2}, {3, 1}, {4, 2}}), Doubles({1, 0.5, 1})));
  types.append(AcDbHatch::kSpline);
  hatch.appendLoop(AcDbHatch::kOutermost, edges, types);
}

// A wipeout with a polygon clip boundary and a placement.
inline void FillSampleWipeout(AcDbWipeout& wipeout) {
  wipeout.setClipBoundary(AcDbRasterImage::kPoly, Points2d({{0, 0}, {1, 0}, {0.5, 1}, {0, 0}}));
  wipeout.setOrientation(AcGePoint3d(5, 6, 0), AcGeVector3d(4, 0, 0), AcGeVector3d(0, 4, 0));
}

}  // namespace kvs::testing::host
