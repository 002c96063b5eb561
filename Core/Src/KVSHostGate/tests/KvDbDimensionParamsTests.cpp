// The adapter's geometry parameters: a point on an arrowhead tip or on a piece of the dimension as a
// piece number and a length along the piece, the point back from them, and the refusals.
#include "Dimensions/KvDimensionPieces.h"
#include "KvDbDimensionTestFixture.h"

#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IsClosed;

// The classes the cases run on, each with its host definition.
enum class Shape { kRotated, kAngular, kRadial, kOrdinate };

// A platform entity without the dimension interface.
class PlainEntity final : public IKvEntity {
 public:
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

class DimensionParamsTest : public kvs::testing::gate::DbDimensionTest {
 public:
  // The case tables arrange through a reference to this class.
  using DbDimensionTest::m_adapter;
  using DbDimensionTest::m_dimId;
  using DbDimensionTest::m_sink;

 protected:
  void SetUp() override {
    DbDimensionTest::SetUp();
    if (HasFatalFailure()) return;
    // The fixture's rotated dimension: extension points (0,0,0) and (10,0,0), its line at y = 4. The
    // arrowhead tips sit where the line meets the extension lines.
    m_sink->arrows[0].position = {0, 4, 0};
    m_sink->arrows[1].position = {10, 4, 0};
  }

 public:
  // Binds the adapter to a new host dimension of the shape (the fixture's own for kRotated).
  void Use(Shape shape) {
    switch (shape) {
      case Shape::kRotated:
        Bind(m_dimId);
        return;
      case Shape::kAngular:
        // Centre at the origin, radius 10 through the arc point at 45 degrees; the extension points
        // inside the arc at (5,0,0) and (0,5,0).
        Bind(AppendDimension<AcDb3PointAngularDimension>([](AcDb3PointAngularDimension& d) {
          d.setCenterPoint({0, 0, 0});
          d.setXLine1Point({5, 0, 0});
          d.setXLine2Point({0, 5, 0});
          d.setArcPoint({10 / std::numbers::sqrt2, 10 / std::numbers::sqrt2, 0});
        }));
        return;
      case Shape::kRadial:
        Bind(AppendDimension<AcDbRadialDimension>([](AcDbRadialDimension& d) {
          d.setCenter({0, 0, 0});
          d.setChordPoint({10, 0, 0});
        }));
        return;
      case Shape::kOrdinate:
        Bind(AppendDimension<AcDbOrdinateDimension>([](AcDbOrdinateDimension& d) {
          d.setDefiningPoint({5, 3, 0});
          d.setLeaderEndPoint({5, 8, 0});
        }));
        return;
    }
  }

 protected:
  // The piece of the bound host dimension as KvGetDimensionPiece builds it.
  KvsEntityGeometry Piece(std::int32_t piece) {
    KvsEntityGeometry geometry;
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_adapter->m_acadId, AcDb::kForRead), Acad::eOk);
    if (!object) return geometry;
    EXPECT_TRUE(KvGetDimensionPiece(piece, AcDbDimension::cast(object), geometry));
    object->close();
    return geometry;
  }
  static KvGeometryParam Param(std::int32_t piece, double length) {
    KvGeometryParam param;
    param.m_kind = piece;
    param.m_parameter = length;
    return param;
  }
  // A geometry that is not null, to see the calls make it null.
  static KvsEntityGeometry Filled() {
    KvsEntityGeometry geometry;
    geometry.setPoint({1, 2, 3});
    return geometry;
  }
  bool HostClosed() const { return IsClosed(m_adapter->m_acadId); }
};

// A point on an arrowhead tip is that arrowhead, the first one even on an extension line; a point on a
// piece gives the piece and its length from the start; the point comes back from the parameter with
// the piece (or the arrowhead) as geometry; a point on no piece fails.
TEST_F(DimensionParamsTest, PointsAndParametersGoBothWays) {
  const double e = 1.25;  // DIMEXE at a dimension scale of 1
  struct Case {
    const char* name;
    Shape shape;
    KvGePoint3d point;
    HRESULT result;
    std::int32_t piece;
    double length;
  } cases[] = {
      {"first arrowhead tip, on the first extension line too", Shape::kRotated, {0, 4, 0}, S_OK, 3, 0},
      {"second arrowhead tip", Shape::kRotated, {10, 4, 0}, S_OK, 4, 0},
      {"piece 0 from the second extension point", Shape::kRotated, {10, 1.5, 0}, S_OK, 0, 1.5},
      {"piece 0 prolonged past the line", Shape::kRotated, {10, 4 + e, 0}, S_OK, 0, 4 + e},
      {"piece 1 from the first extension point", Shape::kRotated, {0, 3, 0}, S_OK, 1, 3},
      {"dimension line", Shape::kRotated, {2.5, 4, 0}, S_OK, 2, std::nan("")},
      {"on no piece", Shape::kRotated, {5, 2, 0}, E_FAIL, 0, 0},
      {"beyond the prolonged extension line", Shape::kRotated, {10, 4 + e + 0.1, 0}, E_FAIL, 0, 0},
      {"angular piece 0 from the second extension point", Shape::kAngular, {0, 7, 0}, S_OK, 0, 2},
      {"angular piece 1", Shape::kAngular, {8, 0, 0}, S_OK, 1, 3},
      {"angular arc at its middle", Shape::kAngular, {10 / std::numbers::sqrt2, 10 / std::numbers::sqrt2, 0},
       S_OK, 2, 10 * std::numbers::pi / 4},
      {"radial piece 0 from the centre", Shape::kRadial, {4, 0, 0}, S_OK, 0, 4},
      {"ordinate: no pieces", Shape::kOrdinate, {5, 5, 0}, E_FAIL, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Use(c.shape);
    // Arrowhead tips are only where the rotated rows expect them.
    m_sink->arrowAnswer = c.shape == Shape::kRotated ? std::nullopt : std::optional<HRESULT>(E_FAIL);
    KvGeometryParam param;
    param.m_parameter = 99;
    ASSERT_EQ(m_adapter->getParamAtPoint(c.point, param), c.result);
    EXPECT_TRUE(HostClosed());
    if (c.result != S_OK) {
      EXPECT_EQ(param, KvGeometryParam()) << "the parameter is cleared";
      continue;
    }
    EXPECT_EQ(param.m_kind, c.piece);
    EXPECT_EQ(param.m_targetId, m_adapter->m_ID);
    const bool arrow = c.piece >= KVS_DIMPIECE_ARROW_0;
    KvsEntityGeometry expected;
    if (arrow) {
      expected.setArrow(m_sink->arrows[c.piece - KVS_DIMPIECE_ARROW_0]);
    } else {
      expected = Piece(c.piece);
    }
    // The dimension line's length runs from whichever end the piece starts at.
    const double length =
        std::isnan(c.length) ? expected.line().startPoint().distanceTo(c.point) : c.length;
    EXPECT_NEAR(param.m_parameter, length, 1e-9);

    KvGePoint3d back;
    KvsEntityGeometry geometry = Filled();
    m_sink->arrowAnswer.reset();
    ASSERT_EQ(m_adapter->getPointAtParam(param, back, &geometry), S_OK);
    EXPECT_LE(back.distanceTo(c.point), 1e-9);
    EXPECT_EQ(geometry, expected);
    EXPECT_EQ(m_adapter->getPointAtParam(param, back), S_OK) << "the geometry is optional";
    EXPECT_TRUE(HostClosed());
  }
}

// What each call answers when the platform dimension, its interface, the host dimension or the piece
// is missing; the out geometry is null after each failure and no host object stays open.
TEST_F(DimensionParamsTest, Refusals) {
  const KvGePoint3d off{5, 2, 0};
  struct Case {
    const char* name;
    std::function<void(DimensionParamsTest&)> arrange;
    KvGePoint3d point;
    HRESULT atPoint;
    KvGeometryParam param;
    HRESULT atParam;
  } cases[] = {
      {"no platform dimension", [](DimensionParamsTest& t) { t.m_adapter->m_pSink = nullptr; }, off, E_POINTER,
       Param(3, 0), E_POINTER},
      {"a platform entity without the dimension interface",
       [](DimensionParamsTest& t) { t.m_adapter->m_pSink = new PlainEntity; }, off, E_POINTER, Param(4, 0),
       E_POINTER},
      {"a host dimension that does not open: a point off the tips",
       [](DimensionParamsTest& t) { kvs::testing::host::failOpen(t.m_dimId, Acad::eWasOpenForWrite); }, off,
       E_ACCESSDENIED, Param(0, 1), E_ACCESSDENIED},
      {"a host dimension that does not open: the tips need none",
       [](DimensionParamsTest& t) { kvs::testing::host::failOpen(t.m_dimId, Acad::eWasOpenForWrite); },
       {10, 4, 0}, S_OK, Param(3, 0), S_OK},
      {"a piece the dimension lacks", [](DimensionParamsTest& t) { t.Use(Shape::kRadial); }, off, E_FAIL,
       Param(1, 1), E_INVALIDARG},
      {"no such piece number", nullptr, off, E_FAIL, Param(5, 0), E_INVALIDARG},
      {"a length that is no number", nullptr, off, E_FAIL,
       Param(0, std::numeric_limits<double>::quiet_NaN()), E_INVALIDARG},
      {"ordinate piece 0", [](DimensionParamsTest& t) { t.Use(Shape::kOrdinate); }, off, E_FAIL, Param(0, 1),
       E_INVALIDARG},
      {"ordinate piece 2", [](DimensionParamsTest& t) { t.Use(Shape::kOrdinate); }, off, E_FAIL, Param(2, 1),
       E_INVALIDARG},
      // A failing arrowhead read fails the point of the arrowhead; for a point it only skips the tip, so
      // the first tip is found on the first extension line.
      {"an arrowhead that cannot be read", [](DimensionParamsTest& t) { t.m_sink->arrowAnswer = E_FAIL; },
       {0, 4, 0}, S_OK, Param(3, 0), E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeAdapter();
    ASSERT_FALSE(HasFatalFailure());
    Bind(m_dimId);
    m_sink->arrows[1].position = {10, 4, 0};
    if (c.arrange) c.arrange(*this);

    KvGeometryParam param;
    EXPECT_EQ(m_adapter->getParamAtPoint(c.point, param), c.atPoint);
    KvGePoint3d point;
    KvsEntityGeometry geometry = Filled();
    EXPECT_EQ(m_adapter->getPointAtParam(c.param, point, &geometry), c.atParam);
    if (FAILED(c.atParam)) {
      EXPECT_TRUE(geometry.isNull());
    }
    kvs::testing::faults().clear();
    EXPECT_TRUE(HostClosed());
  }
}

// The skipped tip: the first extension line answers for the point with its length.
TEST_F(DimensionParamsTest, UnreadableTipFallsToTheExtensionLine) {
  m_sink->arrowAnswer = E_FAIL;
  KvGeometryParam param;
  ASSERT_EQ(m_adapter->getParamAtPoint({0, 4, 0}, param), S_OK);
  EXPECT_EQ(param.m_kind, KVS_DIMPIECE_EXTENSION_1);
  EXPECT_NEAR(param.m_parameter, 4, 1e-9);
}

}  // namespace KVS_UNITY_ID
}  // namespace
