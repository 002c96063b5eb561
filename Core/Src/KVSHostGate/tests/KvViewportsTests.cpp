// The model-to-paper matrix of a paper-space viewport.
#include "KVSHostGate/KvViewports.h"

#include "GateHostFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbViewport.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

class KvViewportsTest : public GateHostTest {
 protected:
  // A viewport of the working database set up by edit; closed.
  AcDbObjectId AddViewport(const std::function<void(AcDbViewport&)>& edit) {
    const AcDbObjectId id = Add<AcDbViewport>();
    AcDbViewport* viewport = nullptr;
    EXPECT_EQ(acdbOpenObject(viewport, id, AcDb::kForWrite), Acad::eOk);
    edit(*viewport);
    viewport->close();
    return id;
  }
  static AcGeMatrix3d Matrix(const AcDbObjectId& id) {
    AcGeMatrix3d matrix;
    KvGetViewportMatrix(id, matrix);
    return matrix;
  }
};

void ExpectNear(const AcGePoint3d& actual, const AcGePoint3d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9);
  EXPECT_NEAR(actual.y, expected.y, 1e-9);
  EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

// A quarter-turned view at half scale: model points land where the sheet shows them, and come back
// through the inverse.
TEST_F(KvViewportsTest, TwistedAndScaledViewMapsModelToSheetAndBack) {
  const AcDbObjectId id = AddViewport([](AcDbViewport& v) {
    v.setCenterPoint(AcGePoint3d(100, 50, 0));
    v.setViewHeight(18);  // sheet height 9: half scale
    v.setViewCenter(AcGePoint2d(10, 20));
    v.setTwistAngle(M_PI / 2);
  });
  const AcGeMatrix3d toPaper = Matrix(id);
  // Turned a quarter about the target (the origin): model (x, y) shows at view (-y, x).
  const struct {
    AcGePoint3d model, sheet;
  } rows[] = {
      {{20, -10, 0}, {100, 50, 0}},  // the view centre: the viewport's centre
      {{20, -14, 0}, {102, 50, 0}},  // 4 along model -y: 2 to the right
      {{26, -10, 0}, {100, 53, 0}},  // 6 along model x: 3 up
      {{20, -10, 8}, {100, 50, 4}},  // depth scales too
  };
  for (const auto& row : rows) {
    ExpectNear(toPaper * row.model, row.sheet);
    ExpectNear(toPaper.inverse() * row.sheet, row.model);
  }
}

// The view's axes: from world z × direction, the world axes looking straight down or up (mirrored in
// x and z looking down), the target the view's origin.
TEST_F(KvViewportsTest, ViewDirectionsIncludingStraightUpAndDown) {
  const struct {
    const char* name;
    AcGeVector3d direction;
    AcGePoint3d model, sheet;
  } rows[] = {
      {"from +x", {1, 0, 0}, {4, 3, 5}, {2, 5, 3}},  // x = world y, y = world z
      {"from -y", {0, -1, 0}, {4, 3, 5}, {3, 5, -2}},
      {"up", {0, 0, 5}, {4, 3, 5}, {3, 2, 5}},
      {"down", {0, 0, -1}, {4, 3, 5}, {-3, 2, -5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId id = AddViewport([&](AcDbViewport& v) {
      v.setViewDirection(row.direction);
      v.setViewTarget(AcGePoint3d(1, 1, 0));
      v.setViewCenter(AcGePoint2d(0, 0));
    });
    ExpectNear(Matrix(id) * row.model, row.sheet);
  }
}

// Perspective on: the lens projection sits between the view and the sheet, with L = lens × view
// height × sqrt((width / height)² + 1) / 42 and the camera at the view direction's length (1 here).
TEST_F(KvViewportsTest, PerspectiveFollowsTheLens) {
  const AcDbObjectId id = AddViewport([](AcDbViewport& v) {
    v.setViewCenter(AcGePoint2d(0, 0));
    v.setLensLength(42);
    v.setPerspectiveOn();
  });
  const double L = 42 * 9 * std::sqrt((12.0 / 9) * (12.0 / 9) + 1) / 42;  // 15
  ASSERT_NEAR(L, 15.0, 1e-12);
  const AcGeMatrix3d toPaper = Matrix(id);
  // A view point (x, y, z) goes to (x, y, z'') / w with w = (1 - z) / L, z'' = (2L - 1) / L z + (1 - L)² / L.
  for (const double z : {0.0, -1.0, -4.0}) {
    SCOPED_TRACE(z);
    const double w = (1 - z) / L;
    const double depth = ((2 * L - 1) / L * z + (1 - L) * (1 - L) / L) / w;
    ExpectNear(toPaper * AcGePoint3d(2, 3, z), AcGePoint3d(2 / w, 3 / w, depth));
  }
}

// An id that opens no viewport, and a viewport whose sizes give no finite matrix (a height or lens too
// small to divide by), leave the matrix as it was.
TEST_F(KvViewportsTest, NoViewportLeavesTheMatrix) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const AcDbObjectId line = Add<AcDbLine>();
  const AcDbObjectId flat = AddViewport([tiny](AcDbViewport& v) { v.setHeight(tiny); });
  const AcDbObjectId noLens = AddViewport([tiny](AcDbViewport& v) {
    v.setLensLength(tiny);
    v.setPerspectiveOn();
  });
  for (const AcDbObjectId& id : {line, AcDbObjectId(), flat, noLens}) {
    AcGeMatrix3d matrix = AcGeMatrix3d::scaling(7.0);
    KvGetViewportMatrix(id, matrix);
    EXPECT_EQ(matrix, AcGeMatrix3d::scaling(7.0));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
