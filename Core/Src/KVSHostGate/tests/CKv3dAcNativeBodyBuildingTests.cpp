// The body over a host solid, its building operations: extrusion (operation, direction and taper against
// the body's extents on a tilted plane), revolution, sweep along a path, and every host failure logged
// with the body left as it was.
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"

#include "GateHostFixture.h"
#include "SlotTable.h"

#include <GeoCore/GePlaneMatrix.h>
#include <IKvModeler.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsHostBridge.h>

#include <Host/AcDb3dSolid.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::HeldRef;
using BuildBody = HeldRef<CKv3dAcNativeBodyConstructor>;

kvsPline3d BuildSquare(bool clockwise = false, double x0 = 0.0, double size = 1.0) {
  kvsPline3d profile;
  const double x1 = x0 + size;
  const std::vector<KvGePoint3d> ccw{{x0, 0, 0}, {x1, 0, 0}, {x1, size, 0}, {x0, size, 0}};
  const std::vector<KvGePoint3d> cw{{x0, 0, 0}, {x0, size, 0}, {x1, size, 0}, {x1, 0, 0}};
  for (const KvGePoint3d& p : clockwise ? cw : ccw) profile.addVertex(p);
  profile.setClosed(true);
  return profile;
}

// A plane that is not the world XY plane: off the origin, its normal along no axis.
KvGePlane TiltedPlane() {
  return KvGePlane(KvGePoint3d(10, -5, 3), KvGeVector3d(1, 2, 2));
}

struct BuildBox {
  KvGePoint3d min, max;
};

// The world box around points given in the plane's own coordinates.
BuildBox WorldBoxOf(const KvGePlane& plane, const std::vector<KvGePoint3d>& points) {
  const KvGeMatrix3d toWorld = kvs::standin::GePlaneToWorld(plane);
  BuildBox box{KvGePoint3d(1e300, 1e300, 1e300), KvGePoint3d(-1e300, -1e300, -1e300)};
  for (KvGePoint3d p : points) {
    p.transformBy(toWorld);
    for (unsigned i = 0; i < 3; ++i) {
      box.min[i] = std::min(box.min[i], p[i]);
      box.max[i] = std::max(box.max[i], p[i]);
    }
  }
  return box;
}

// The corners of the square [x0, x1]² narrowed by d on each side, at height z.
void AddSquareCorners(std::vector<KvGePoint3d>& points, double z, double d = 0.0, double x0 = 0.0,
                      double x1 = 1.0) {
  for (double x : {x0 + d, x1 - d})
    for (double y : {x0 + d, x1 - d}) points.emplace_back(x, y, z);
}

// The world box of the unit-square prism from z0 to z1 in the plane's coordinates.
BuildBox PrismBox(const KvGePlane& plane, double z0, double z1) {
  std::vector<KvGePoint3d> points;
  AddSquareCorners(points, z0);
  AddSquareCorners(points, z1);
  return WorldBoxOf(plane, points);
}

// The body's extents, or nothing for an empty body.
std::string BodyExtentsText(CKv3dAcNativeBodyConstructor& body) {
  if (body.IsEmpty()) return "empty";
  AcDbExtents extents;
  if (body.solid()->getGeomExtents(extents) != Acad::eOk) return "no extents";
  char text[200];
  const AcGePoint3d a = extents.minPoint(), b = extents.maxPoint();
  std::snprintf(text, sizeof text, "(%.6f %.6f %.6f)-(%.6f %.6f %.6f)", a.x, a.y, a.z, b.x, b.y, b.z);
  return text;
}

void ExpectExtents(CKv3dAcNativeBodyConstructor& body, const BuildBox& expected) {
  ASSERT_FALSE(body.IsEmpty());
  AcDbExtents extents;
  ASSERT_EQ(body.solid()->getGeomExtents(extents), Acad::eOk);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(extents.minPoint()[i], expected.min[i], 1e-6) << "min " << i;
    EXPECT_NEAR(extents.maxPoint()[i], expected.max[i], 1e-6) << "max " << i;
  }
}

// A body holding the unit-square prism from z0 to z1 in the plane's coordinates.
void MakePrismBody(CKv3dAcNativeBodyConstructor& body, const KvGePlane& plane, double z0, double z1) {
  auto* solid = new AcDb3dSolid;
  ASSERT_EQ(solid->kvsSetBox(AcGePoint3d(0, 0, z0), AcGePoint3d(1, 1, z1)), Acad::eOk);
  ASSERT_EQ(solid->transformBy(kv2ac(kvs::standin::GePlaneToWorld(plane))), Acad::eOk);
  body.SetSolid(solid);
}

class BodyBuildingTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override { kvs::testing::faults().clear(); }
  // True when a line the monitor received carries exactly this text.
  bool LoggedText(const std::string& text) const { return Logged("'" + text + "'"); }
};

// Operation x empty or not x direction, with the unit square both ways round, extruded by 1.2 on a
// tilted plane. The non-empty body is the square's prism from 0.5 to 3 along the normal.
TEST_F(BodyBuildingTest, ExtrusionsCombineByOperationAndDirection) {
  const KvGePlane plane = TiltedPlane();
  const double s = 1.2;
  struct Row {
    std::int32_t op;
    bool empty;
    std::int32_t direction;
    double z0, z1;  // the expected prism; z0 > z1: the body ends empty
  };
  const Row rows[] = {
      // An empty body takes the extrusion as it is, or stays empty for intersect and subtract.
      {1, true, 1, 0, s},
      {1, true, 2, -s, 0},
      {1, true, 3, -s / 2, s / 2},
      {2, true, 1, 1, 0},
      {3, true, 1, 1, 0},
      {2, true, 3, 1, 0},
      {3, true, 2, 1, 0},
      // A body from 0.5 to 3: unite, intersect, subtract.
      {1, false, 1, 0, 3},
      {2, false, 1, 0.5, s},
      {3, false, 1, s, 3},
      {1, false, 2, -s, 3},  // two lumps; the box spans both
      {2, false, 2, 1, 0},   // disjoint: nothing left
      {3, false, 2, 0.5, 3},
      {1, false, 3, -s / 2, 3},
      {2, false, 3, 0.5, s / 2},
      {3, false, 3, s / 2, 3},
      // Any other operation code adds.
      {0, true, 1, 0, s},
      {7, false, 2, -s, 3},
  };
  for (const bool clockwise : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE("op " + std::to_string(row.op) + (row.empty ? " empty" : " body") + " direction " +
                   std::to_string(row.direction) + (clockwise ? " clockwise" : ""));
      BuildBody body;
      if (!row.empty) MakePrismBody(*body.get(), plane, 0.5, 3.0);
      // Building into an empty body needs no boolean.
      if (row.empty) kvs::testing::faults().failAlways("host.solid.boolean", Acad::eInvalidInput);
      const IKv3dExtrudeFeaturePtr result =
          body->AddExtrude(plane, BuildSquare(clockwise), s, 0.0, row.op, row.direction);
      kvs::testing::faults().clear();
      EXPECT_FALSE(result);
      if (row.z0 > row.z1)
        EXPECT_TRUE(body->IsEmpty()) << BodyExtentsText(*body.get());
      else
        ExpectExtents(*body.get(), PrismBox(plane, row.z0, row.z1));
    }
  }
  EXPECT_EQ(MonitorLines().size(), 0u);
}

// With a taper each end narrows by |height|·tan(taper); both ways round the body is two tapered halves
// meeting at the profile.
TEST_F(BodyBuildingTest, TaperedExtrusionsNarrowTowardsTheirEnds) {
  const KvGePlane plane = TiltedPlane();
  const double s = 1.0, taper = 0.2, d = s * std::tan(taper), half = s / 2 * std::tan(taper);
  struct Row {
    std::int32_t direction;
    std::vector<KvGePoint3d> corners;
  };
  std::vector<Row> rows(3);
  rows[0].direction = 1;
  AddSquareCorners(rows[0].corners, 0);
  AddSquareCorners(rows[0].corners, s, d);
  rows[1].direction = 2;
  AddSquareCorners(rows[1].corners, 0);
  AddSquareCorners(rows[1].corners, -s, d);
  rows[2].direction = 3;
  AddSquareCorners(rows[2].corners, 0);
  AddSquareCorners(rows[2].corners, s / 2, half);
  AddSquareCorners(rows[2].corners, -s / 2, half);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.direction);
    BuildBody body;
    body->AddExtrude(plane, BuildSquare(true), s, taper, 1, row.direction);
    ExpectExtents(*body.get(), WorldBoxOf(plane, row.corners));
  }
  // The symmetric tapered body is wider at the profile than at either end: its volume is two frusta.
  BuildBody body;
  body->AddExtrude(plane, BuildSquare(), s, taper, 1, 3);
  const double top = (1 - 2 * half) * (1 - 2 * half);
  const double frustum = s / 2 / 3 * (1 + top + std::sqrt(top));
  EXPECT_NEAR(body->solid()->kvsVolume(), 2 * frustum, 1e-6);
  EXPECT_EQ(MonitorLines().size(), 0u);
}

TEST_F(BodyBuildingTest, UnknownDirectionsAndDegenerateProfilesBuildNothing) {
  const KvGePlane plane = TiltedPlane();
  BuildBody body;
  body->AddExtrude(plane, BuildSquare(), 1.0, 0.0, 1, 4);
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_EQ(MonitorLines(), std::vector<std::string>{"ERROR(80070057) 'LOGERR marco'"});

  // Zero area: rejected without a message, whatever the operation.
  kvsPline3d flat;
  for (double x : {0.0, 1.0, 2.0}) flat.addVertex(KvGePoint3d(x, 0, 0));
  flat.setClosed(true);
  BuildBody built;
  built->AddExtrude(plane, BuildSquare(), 1.0, 0.0, 1, 1);
  const double volume = built->solid()->kvsVolume();
  body->AddExtrude(plane, flat, 1.0, 0.0, 1, 1);
  built->AddExtrude(plane, flat, 1.0, 0.0, 3, 1);
  built->AddRevolve(plane, KvGeLine3d(KvGePoint3d(5, 0, 0), KvGeVector3d(0, 1, 0)), 1.0, flat, 1, 1);
  built->AddExtrudeAlongPath(plane, &flat, nullptr, 0.0, 1, 0);  // the missing path is found first
  EXPECT_TRUE(body->IsEmpty());
  EXPECT_NEAR(built->solid()->kvsVolume(), volume, 1e-9);
  EXPECT_EQ(MonitorLines().size(), 2u);  // the direction above and the missing path
}

// A square from x = 1 to 2 turned about the plane's y axis; the plane is the XY plane moved off the
// origin (its axes the world's), so the extents are the turned square's, moved.
TEST_F(BodyBuildingTest, RevolutionsTurnByTheirAngleAndDirection) {
  const KvGePoint3d origin(5, 6, 7);
  const KvGePlane plane(origin, KvGeVector3d(0, 0, 1));
  const KvGeLine3d axis(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 1, 0));
  const double r = std::sqrt(0.5);
  struct Row {
    double angle;
    std::int32_t direction;
    double x0, z0, x1, z1;  // in the plane's coordinates; y from 0 to 1
  };
  const double full = 2 * M_PI - 5e-7;
  const Row rows[] = {
      // A full turn (within 1e-6) is complete whatever the direction.
      {full, 1, -2, -2, 2, 2},
      {full, 2, -2, -2, 2, 2},
      {full, 3, -2, -2, 2, 2},
      {full, 9, -2, -2, 2, 2},
      // A quarter turn about +y takes +x to -z; backwards to +z; both ways from -45 to +45 degrees.
      {M_PI / 2, 1, 0, -2, 2, 0},
      {M_PI / 2, 2, 0, 0, 2, 2},
      {M_PI / 2, 3, r, -2 * r, 2, 2 * r},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.angle) + " direction " + std::to_string(row.direction));
    BuildBody body;
    body->AddRevolve(plane, axis, row.angle, BuildSquare(true, 1.0), 1, row.direction);
    const KvGeVector3d shift = origin.asVector();
    ExpectExtents(*body.get(), BuildBox{KvGePoint3d(row.x0, 0, row.z0) + shift, KvGePoint3d(row.x1, 1, row.z1) + shift});
  }
  // Subtracting a half turn from the full ring leaves the other half.
  BuildBody ring;
  ring->AddRevolve(plane, axis, 2 * M_PI, BuildSquare(false, 1.0), 1, 1);
  ring->AddRevolve(plane, axis, M_PI, BuildSquare(false, 1.0), 3, 1);
  EXPECT_NEAR(ring->solid()->kvsVolume(), M_PI / 2 * (4 - 1), 1e-6);
  // An intersection with an empty body does nothing; an unknown direction is logged.
  BuildBody empty;
  empty->AddRevolve(plane, axis, M_PI, BuildSquare(false, 1.0), 2, 1);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_EQ(MonitorLines().size(), 0u);
  empty->AddRevolve(plane, axis, M_PI, BuildSquare(false, 1.0), 1, 4);
  EXPECT_TRUE(empty->IsEmpty());
  EXPECT_EQ(MonitorLines(), std::vector<std::string>{"ERROR(80070057) 'LOGERR marco'"});
}

TEST_F(BodyBuildingTest, SweepsCheckTheirArgumentsAndFollowALinePath) {
  const KvGePlane ignored = TiltedPlane();
  const kvsPline3d square = BuildSquare(true);
  const KvsEntityGeometry path(KvGeLineSeg3d(KvGePoint3d(0.5, 0.5, 0), KvGePoint3d(0.5, 0.5, 3)));
  const KvsEntityGeometry point(KvGePoint3d(0.5, 0.5, 0));
  struct Row {
    const char* name;
    const kvsPline3d* profile;
    const KvsEntityGeometry* path;
    double taper;
    std::int32_t orientation;
    std::string line;
  };
  const std::string badPath = "ERROR(80004005) 'RETERRIF3 marco, expr: !pSimpleProfile || !pPath || !pPath->asCurve() '";
  const Row rows[] = {
      {"orientation 1", &square, &path, 0.0, 1,
       "ERROR(80004001) 'LOGERRIF_OPER marco, expr:profileOrientation != kKvNormalToPath '"},
      {"taper at the limit", &square, &path, 1.5707953267948966, 0,
       "ERROR(80070057) 'RETERRIF3 marco, expr: fabs(taperAngle) >= PI / 2 - 1e-6 '"},
      {"negative taper past the limit", &square, &path, -1.6, 0,
       "ERROR(80070057) 'RETERRIF3 marco, expr: fabs(taperAngle) >= PI / 2 - 1e-6 '"},
      {"no profile", nullptr, &path, 0.0, 0, badPath},
      {"no path", &square, nullptr, 0.0, 0, badPath},
      {"a point path", &square, &point, 0.0, 0, badPath},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BuildBody body;
    MakePrismBody(*body.get(), KvGePlane(), 0, 1);
    const std::size_t before = MonitorLines().size();
    EXPECT_FALSE(body->AddExtrudeAlongPath(ignored, row.profile, row.path, row.taper, 1, row.orientation));
    const std::vector<std::string> lines = MonitorLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), row.line);
    EXPECT_NEAR(body->solid()->kvsVolume(), 1.0, 1e-9);
  }

  // A line path sweeps the square where it lies, in world coordinates; the plane is not used.
  BuildBody body;
  body->AddExtrudeAlongPath(ignored, &square, &path, 0.0, 1, 0);
  ExpectExtents(*body.get(), BuildBox{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 3)});
  // Subtracting a shorter sweep leaves the top; intersecting or subtracting on an empty body does nothing.
  const KvsEntityGeometry shortPath(KvGeLineSeg3d(KvGePoint3d(0.5, 0.5, 0), KvGePoint3d(0.5, 0.5, 1)));
  body->AddExtrudeAlongPath(ignored, &square, &shortPath, 0.0, 3, 0);
  ExpectExtents(*body.get(), BuildBox{KvGePoint3d(0, 0, 1), KvGePoint3d(1, 1, 3)});
  BuildBody empty;
  empty->AddExtrudeAlongPath(ignored, &square, &path, 0.0, 2, 0);
  EXPECT_TRUE(empty->IsEmpty());
}

// Each host failure of a building step: its text, and the body as it was (empty, or the unit prism of
// the XY plane from 0 to 1). A failing final boolean is logged and the operation ends normally.
TEST_F(BodyBuildingTest, HostFailuresAreLoggedAndLeaveTheBodyAsItWas) {
  const KvGePlane plane = TiltedPlane();
  const kvsPline3d square = BuildSquare();
  const KvGeLine3d axis(KvGePoint3d(-1, 0, 0), KvGeVector3d(0, 1, 0));
  const KvsEntityGeometry path(KvGeLineSeg3d(KvGePoint3d(0.5, 0.5, 0), KvGePoint3d(0.5, 0.5, 3)));
  using Call = std::function<void(CKv3dAcNativeBodyConstructor&)>;
  const auto extrude = [&](double taper, std::int32_t direction) -> Call {
    return [&, taper, direction](CKv3dAcNativeBodyConstructor& b) {
      b.AddExtrude(plane, square, 2.0, taper, 1, direction);
    };
  };
  const auto revolve = [&](double angle, std::int32_t direction) -> Call {
    return [&, angle, direction](CKv3dAcNativeBodyConstructor& b) {
      b.AddRevolve(plane, axis, angle, square, 1, direction);
    };
  };
  const Call sweep = [&](CKv3dAcNativeBodyConstructor& b) {
    b.AddExtrudeAlongPath(plane, &square, &path, 0.0, 1, 0);
  };
  struct Row {
    const char* point;
    int nth;  // 0: every call
    bool filled;
    Call call;
    std::string text;
  };
  const std::string bi = "BREAKERRIF marco, expr: ";
  const std::vector<Row> rows = {
      {"region", 0, false, extrude(0, 1), bi + "!pR2d "},
      {"extrude", 0, false, extrude(0, 1), bi + "Acad::eOk != pExtrusionResult->extrude(pR2d, distance, dAngle) "},
      {"extrude", 0, true, extrude(0, 2), bi + "Acad::eOk != pExtrusionResult->extrude(pR2d, -distance, dAngle) "},
      {"extrude", 0, false, extrude(0, 3), bi + "eOk != pExtrusionResult->extrude(pR2d, distance, 0) "},
      {"extrude", 1, false, extrude(0.1, 3), bi + "eOk != pExtrusionResult->extrude(pR2d, distance/2, dAngle) "},
      {"extrude", 2, false, extrude(0.1, 3), bi + "eOk != pFeat->extrude(pR2d, -distance/2, dAngle) "},
      {"boolean", 0, false, extrude(0.1, 3),
       bi + "eOk != pExtrusionResult->booleanOper(AcDb::kBoolUnite, pFeat) "},
      {"boolean", 0, true, extrude(0, 1), "LOGERRIF marco, expr:res != Acad::eOk "},
      {"region", 0, true, revolve(1.0, 1), bi + "!pR2d "},
      {"revolve", 0, false, revolve(2 * M_PI, 2),
       bi + "Acad::eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, PI2) "},
      {"revolve", 0, false, revolve(1.0, 1), bi + "eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, angle) "},
      {"revolve", 0, true, revolve(1.0, 3), bi + "eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, angle) "},
      {"revolve", 0, false, revolve(1.0, 2), bi + "eOk != pRevolutionResult->revolve(pR2d, axisPoint, axisDir, -angle) "},
      {"boolean", 0, true, revolve(1.0, 1), "LOGERRIF marco, expr:res != Acad::eOk "},
      {"region", 0, false, sweep, bi + "!pAcProfileRegion "},
      {"sweep", 0, false, sweep, bi + "res != Acad::eOk "},
      {"boolean", 0, true, sweep, bi + "res != Acad::eOk "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.point) + " " + std::to_string(row.nth) + " " + row.text);
    BuildBody body;
    if (row.filled) MakePrismBody(*body.get(), KvGePlane(), 0, 1);
    const std::size_t before = MonitorLines().size();
    if (row.nth)
      kvs::testing::faults().failNth(std::string("host.solid.") + row.point, row.nth, Acad::eInvalidInput);
    else
      kvs::testing::faults().failAlways(std::string("host.solid.") + row.point, Acad::eInvalidInput);
    row.call(*body.get());
    kvs::testing::faults().clear();
    const std::vector<std::string> lines = MonitorLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_NE(lines.back().find("'" + row.text + "'"), std::string::npos) << lines.back();
    if (row.filled)
      ExpectExtents(*body.get(), BuildBox{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1)});
    else
      EXPECT_TRUE(body->IsEmpty());
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
