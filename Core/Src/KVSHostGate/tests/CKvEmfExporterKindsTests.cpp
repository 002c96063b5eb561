// The metafile exporter's draw operations: each kind of entity and the GDI calls it records, the dash
// walk, the sample counts of ellipses and splines, and the points of hatch loops.
#include "EmfExporterFixture.h"

#include "CodeEmf/CKvEmfExporter.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeCurves.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::EmfExporterTest;
using kvs::testing::gate::PenOf;
using kvs::testing::gate::Shapes;
using testing::ElementsAre;

constexpr double kPi = std::numbers::pi;

class EmfKinds : public EmfExporterTest {
 protected:
  // A linetype of the dashes added to the drawing; its id.
  AcDbObjectId Linetype(const ACHAR* name, std::vector<double> dashes) {
    auto* record = new AcDbLinetypeTableRecord;
    record->setNumDashes(static_cast<int>(dashes.size()));
    for (std::size_t i = 0; i < dashes.size(); ++i) record->setDashLengthAt(static_cast<int>(i), dashes[i]);
    return AddRecord(&AcDbDatabase::getLinetypeTable, record, name);
  }
  template <class T>
  T* Dashed(T* entity, const AcDbObjectId& linetype) {
    Made(entity)->setLinetype(linetype);
    return entity;
  }
  // The shapes one entity draws (the entity is deleted).
  std::vector<std::string> ShapesOf(AcDbEntity* entity) {
    std::unique_ptr<AcDbEntity> owned(entity);
    return Shapes(Drawn([&](CKvEmfExporter& exporter) { exporter.DrawEntity(owned.get()); }));
  }
  static AcDbHatch* SolidHatch() {
    auto* hatch = new AcDbHatch;
    hatch->setPattern(AcDbHatch::kPreDefined, u"SOLID");
    return hatch;
  }
  static AcGePoint2dArray Square(double low, double high) {
    AcGePoint2dArray points;
    for (const AcGePoint2d& p : {AcGePoint2d(low, low), AcGePoint2d(high, low), AcGePoint2d(high, high),
                                 AcGePoint2d(low, high)})
      points.append(p);
    return points;
  }
};

TEST_F(EmfKinds, EntitiesRecordTheirCalls) {
  const AcDbObjectId shortDashes = Linetype(u"SHORT", {0.9, -0.5});
  const AcDbObjectId zeroDashes = Linetype(u"ZERO", {0.0, 0.0});
  const AcDbObjectId tinyDashes = Linetype(u"TINY", {1e-7, -1e-7});
  auto* wipeout = Made(new AcDbWipeout);
  wipeout->setOrientation(AcGePoint3d(1, 1, 0), AcGeVector3d(2, 0, 0), AcGeVector3d(0, 2, 0));
  AcGePoint2dArray clip;
  for (const AcGePoint2d& p : {AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(1, 1)}) clip.append(p);
  wipeout->setClipBoundary(AcDbRasterImage::kPoly, clip);
  auto* widePolyline = Made(new AcDbPolyline);
  widePolyline->addVertexAt(0, AcGePoint2d(1.06, 1));
  widePolyline->addVertexAt(1, AcGePoint2d(3, 1));
  widePolyline->addVertexAt(2, AcGePoint2d(3, 2.09));
  widePolyline->setClosed(true);
  widePolyline->setConstantWidth(2.7);
  auto* oneLoop = Made(SolidHatch());
  oneLoop->appendLoop(AcDbHatch::kExternal, Square(0, 4), AcGeDoubleArray());
  auto* withHole = Made(SolidHatch());
  withHole->appendLoop(AcDbHatch::kExternal, Square(0, 4), AcGeDoubleArray());
  withHole->appendLoop(22, Square(1, 2), AcGeDoubleArray());
  auto* twoPolygons = Made(SolidHatch());
  twoPolygons->appendLoop(AcDbHatch::kExternal, Square(0, 1), AcGeDoubleArray());
  twoPolygons->appendLoop(AcDbHatch::kExternal, Square(2, 3), AcGeDoubleArray());

  struct Case {
    const char* name;
    AcDbEntity* entity;
    std::vector<std::string> shapes;
  } cases[] = {
      {"solid line, rounded", Made(new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(30, 4.04, 0))),
       {"MoveToEx 10,20", "LineTo 300,40"}},
      {"dashed line: dash 2, gap 1, the last dash cut at the end",
       Dashed(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(7, 0, 0)), m_dashed),
       {"MoveToEx 0,0", "LineTo 20,0", "MoveToEx 30,0", "LineTo 50,0", "MoveToEx 60,0", "LineTo 70,0"}},
      {"dashes of 0.9 or shorter draw nothing",
       Dashed(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(7, 0, 0)), shortDashes), {}},
      {"all-zero dashes (a zero period) draw nothing",
       Dashed(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), zeroDashes), {}},
      {"dashes summing to nearly zero draw nothing",
       Dashed(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), tinyDashes), {}},
      {"an arc of all-zero dashes draws nothing",
       Dashed(new AcDbArc(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 5, 0, kPi / 2), zeroDashes), {}},
      {"arc from its end, angles turned for GDI",
       Made(new AcDbArc(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 5, 0, kPi / 2)),
       {"MoveToEx 100,150", "AngleArc 100,100 50 270 90"}},
      {"arc across angle 0", Made(new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1, 1.5 * kPi, 0.5 * kPi)),
       {"MoveToEx 0,10", "AngleArc 0,0 10 -90 180"}},
      {"dashed arc: 30° dashes walked back from the end",
       Dashed(new AcDbArc(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 2 / (kPi / 6), 0, kPi / 2), m_dashed),
       {"MoveToEx 100,138", "AngleArc 100,100 38 270 30", "MoveToEx 127,127", "AngleArc 100,100 38 315 30"}},
      {"circle from angle 0, all the way round", Made(new AcDbCircle(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, 5)),
       {"MoveToEx 150,100", "AngleArc 100,100 50 0 360"}},
      {"polyline with constant width, closed, truncated", widePolyline, {"Polyline 10,10 30,10 30,20 10,10"}},
      {"triangle solid", Made(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(2, 3, 0))),
       {"Polygon 0,0 40,0 20,30"}},
      {"four-corner solid in the order 1, 2, 4, 3",
       Made(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(0, 3, 0), AcGePoint3d(4, 3, 0))),
       {"Polygon 0,0 40,0 40,30 0,30"}},
      {"wipeout along its clip boundary", wipeout, {"Polygon 10,10 30,10 30,30"}},
      {"solid hatch, one loop", oneLoop, {"Polygon 0,0 40,0 40,40 0,40"}},
      {"solid hatch with a type-22 loop: an XOR region", withHole,
       {"FillRgn (0,0 40,0 40,40 0,40) (10,10 20,10 20,20 10,20) brush(#000000)"}},
      {"solid hatch, two outer loops", twoPolygons, {"Polygon 0,0 10,0 10,10 0,10", "Polygon 20,20 30,20 30,30 20,30"}},
      {"point: no draw operation", Made(new AcDbPoint(AcGePoint3d(1, 1, 0))), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShapesOf(c.entity), c.shapes);
  }
}

// Lines, arcs and solids draw with the entity's pen; a wipeout in white; fills use a 1-unit pen and a
// brush of the pen colour. Every object is deleted after its draw.
TEST_F(EmfKinds, PensAndBrushes) {
  kvs::testing::gdi::checkHandlesAtEnd();
  auto* line = Made(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  line->setLayer(m_heavyLayer);
  line->setColorIndex(3);
  auto* solid = Made(new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(2, 3, 0)));
  solid->setLayer(m_heavyLayer);
  auto* wipeout = Made(new AcDbWipeout);
  KvsEmfParams options = TenUnits();
  options.penWidthFactor = 2.0;
  const std::vector<std::string> lines = Drawn(
      [&](CKvEmfExporter& exporter) {
        exporter.DrawEntity(line);
        exporter.DrawEntity(solid);
        exporter.DrawEntity(wipeout);
      },
      options);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(PenOf(lines[1]), "pen(solid 70 #00FF00)") << "35 × 2, green by entity";
  EXPECT_THAT(lines[2], testing::HasSubstr("pen(solid 1 #FF0000) brush(#FF0000)")) << "red by layer";
  EXPECT_THAT(lines[3], testing::HasSubstr("pen(solid 1 #FFFFFF) brush(#FFFFFF)"));
  delete line;
  delete solid;
  delete wipeout;
}

TEST_F(EmfKinds, CurvesAreSampled) {
  auto chain = [&](AcDbEntity* entity) {
    const std::vector<std::string> shapes = ShapesOf(entity);
    const auto lineTos = std::count_if(shapes.begin(), shapes.end(), [](const std::string& s) {
      return s.rfind("LineTo ", 0) == 0;
    });
    return std::make_pair(static_cast<int>(lineTos), shapes.empty() ? std::string() : shapes.back());
  };
  // A whole ellipse: 50 points and the first again.
  const auto ellipse =
      chain(Made(new AcDbEllipse(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, AcGeVector3d(5, 0, 0), 0.5)));
  EXPECT_EQ(ellipse.first, 50);
  EXPECT_EQ(ellipse.second, "LineTo 150,100");
  const auto halfEllipse = chain(
      Made(new AcDbEllipse(AcGePoint3d(10, 10, 0), AcGeVector3d::kZAxis, AcGeVector3d(5, 0, 0), 0.5, 0, kPi)));
  EXPECT_EQ(halfEllipse.first, 49) << "an open arc: 50 points";
  EXPECT_EQ(halfEllipse.second, "LineTo 50,100");

  // Splines: ten points per fit or control point, at least 100 and at most 2000.
  auto fitSpline = [&](int count) {
    AcGePoint3dArray points;
    for (int i = 0; i < count; ++i) points.append(AcGePoint3d(i, (i % 2) * 0.5, 0));
    auto* spline = Made(new AcDbSpline);
    EXPECT_EQ(spline->setFitData(points, 3, 0.0, AcGeVector3d(), AcGeVector3d()), Acad::eOk);
    return spline;
  };
  auto nurbsSpline = [&](int count) {
    AcGePoint3dArray points;
    AcGeDoubleArray knots;
    for (int i = 0; i < count; ++i) points.append(AcGePoint3d(i, (i % 2) * 0.5, 0));
    for (int i = 0; i < 2; ++i) knots.append(0.0);
    for (int i = 1; i < count - 1; ++i) knots.append(i);
    for (int i = 0; i < 2; ++i) knots.append(count - 1);
    auto* spline = Made(new AcDbSpline);
    EXPECT_EQ(spline->setNurbsData(1, false, false, false, points, knots, AcGeDoubleArray()), Acad::eOk);
    return spline;
  };
  EXPECT_EQ(chain(fitSpline(5)).first, 99) << "10 × 5 below 99: 100 points";
  EXPECT_EQ(chain(nurbsSpline(15)).first, 149) << "10 × 15";
  EXPECT_EQ(chain(nurbsSpline(250)).first, 1999) << "10 × 250 above 2001: 2000 points";
  EXPECT_EQ(chain(nurbsSpline(15)).second, "LineTo 140,0") << "ends at the last control point";
}

TEST_F(EmfKinds, SplineToNurbCurve) {
  KvGeNurbCurve3d curve;
  EXPECT_EQ(SplineToNurbCurve(nullptr, curve), E_POINTER);
  AcGePoint3dArray points;
  for (int i = 0; i < 4; ++i) points.append(AcGePoint3d(i, i % 2, 0));
  AcDbSpline fitted;
  ASSERT_EQ(fitted.setFitData(points, 3, 0.0, AcGeVector3d(1, 0, 0), AcGeVector3d(1, 0, 0)), Acad::eOk);
  ASSERT_EQ(SplineToNurbCurve(&fitted, curve), S_OK);
  std::vector<KvGePoint3d> fit;
  double tolerance = 0.0;
  bool tangents = false;
  KvGeVector3d start, end;
  ASSERT_TRUE(curve.getFitData(fit, tolerance, tangents, start, end));
  EXPECT_EQ(fit.size(), 4u);
  EXPECT_EQ(tolerance, 1e-6) << "no fit tolerance given";
  EXPECT_TRUE(tangents);
  EXPECT_EQ(curve.evalPoint(curve.knotAt(curve.numKnots() - 1)), KvGePoint3d(3, 1, 0));

  AcDbSpline rational;
  AcGeDoubleArray knots, weights;
  for (double k : {0.0, 0.0, 1.0, 2.0, 3.0, 3.0}) knots.append(k);
  for (int i = 0; i < 4; ++i) weights.append(i == 1 ? 2.0 : 1.0);
  ASSERT_EQ(rational.setNurbsData(1, true, false, false, points, knots, weights), Acad::eOk);
  ASSERT_EQ(SplineToNurbCurve(&rational, curve), S_OK);
  EXPECT_TRUE(curve.isRational());
  EXPECT_EQ(curve.weightAt(1), 2.0);
  EXPECT_EQ(curve.knotTolerance(), 1e-9);
}

TEST_F(EmfKinds, LoopPoints) {
  CKvEmfExporter exporter;
  exporter.m_dScale = 10.0;
  exporter.m_vOffset = AcGeVector3d(1, 0, 0);
  // A bulge of 1 between (3, 4) and (-1, 4): a half circle about (1, 4) through (1, 6), in 1° steps.
  AcGePoint2dArray vertices;
  for (const AcGePoint2d& p : {AcGePoint2d(-1, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 4), AcGePoint2d(-1, 4)})
    vertices.append(p);
  AcGeDoubleArray bulges;
  for (double b : {0.0, 0.000001, 1.0, 0.0}) bulges.append(b);
  std::vector<POINT> points;
  exporter.HatchBulgePolygonPoints(vertices, bulges, points);
  ASSERT_EQ(points.size(), 183u) << "two vertices, the arc's start and 180 steps";
  EXPECT_EQ(points[0].x, 0) << "shifted by the offset";
  EXPECT_EQ(points[1].x, 40);
  EXPECT_EQ(points[2].x, 40);
  EXPECT_EQ(points[2].y, 40) << "the arc starts at its start";
  EXPECT_EQ(points[92].x, 20);
  EXPECT_EQ(points[92].y, 60) << "90° on: the top";

  // Edge loops: a line gives its start point, a clockwise arc turns the other way, a spline fails.
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  AcGeLineSeg2d line(AcGePoint2d(0, 0), AcGePoint2d(1, 0));
  AcGeCircArc2d clockwise(AcGePoint2d(0, 0), 1.0, 0.0, kPi / 2, AcGeVector2d::kXAxis, true);
  edges.append(&line);
  types.append(AcDbHatch::kLine);
  edges.append(&clockwise);
  types.append(AcDbHatch::kCirArc);
  points.clear();
  ASSERT_TRUE(exporter.HatchEdgeLoopPoints(edges, types, points));
  EXPECT_EQ(points.size(), 1u + 91u) << "the start and 90 steps of 1°";
  EXPECT_EQ(points[1].x, 20);
  EXPECT_EQ(points[2].y, 0) << "one degree clockwise from (1, 0): -0.17 plus 0.5, truncated";
  EXPECT_EQ(points.back().x, 10) << "90° clockwise: (0, -1)";
  EXPECT_EQ(points.back().y, -9);

  // An ellipse 4 × 2: every ray meets it, points on it.
  AcGeEllipArc2d ellipse(AcGePoint2d(0, 0), AcGeVector2d(1, 0), AcGeVector2d(0, 1), 4.0, 2.0);
  points.clear();
  exporter.m_vOffset = AcGeVector3d();
  exporter.SampleEllipticArc(ellipse, points);
  EXPECT_EQ(points.size(), 361u) << "0° to 360° in 1° steps";
  EXPECT_EQ(points[0].x, 40);
  EXPECT_EQ(points[90].x, 0);
  EXPECT_EQ(points[90].y, 20);

  edges.append(&line);  // read as a spline edge by its type
  types.append(AcDbHatch::kSpline);
  points.clear();
  EXPECT_FALSE(exporter.HatchEdgeLoopPoints(edges, types, points));
  EXPECT_TRUE(points.empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
