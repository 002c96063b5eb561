// The entity monitor's input point filter: the direction modes over horizontal, vertical and slanted
// lines, with and without a base point, on raw and object-snapped points, and the host's new-style call.
#include "EntityMonitor/CUniInputPointFilter.h"

#include <Host/AcAp.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <optional>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using Mode = CUniInputPointFilter::Mode;

// The host's proposed point: Z 7 shows that Z stays.
const AcGePoint3d kProposed(-1.0, -1.0, 7.0);

template <class Tol>
Tol Loose() {
  Tol tol;
  tol.setEqualPoint(1e-9);
  return tol;
}

class UniInputPointFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
  }
  void TearDown() override { host::closeDocument(m_document); }

  // One cursor point as the host hands it over.
  AcEdInputPoint Input(const AcGePoint3d& raw, std::optional<AcGePoint3d> snapped = {}, bool withDocument = true,
                       bool computed = true) const {
    AcEdInputPoint::Fields fields;
    fields.document = withDocument ? m_document : nullptr;
    fields.pointComputed = computed;
    fields.rawPoint = raw;
    fields.osnappedPoint = snapped.value_or(raw);
    fields.history = snapped ? Acad::eOsnapped : 0;
    fields.computedPoint = fields.osnappedPoint;
    return AcEdInputPoint(fields);
  }
  static AcEdInputPointFilterResult Proposed() {
    AcEdInputPointFilterResult result;
    result.setNewPoint(kProposed);
    result.setChangedPoint(false);
    return result;
  }

  AcApDocument* m_document = nullptr;
};

TEST_F(UniInputPointFilterTest, DirectionModesMoveThePointInTheXYPlane) {
  const struct Row {
    const char* name;
    std::int32_t mode;
    KvGePoint3d line1, line2;
    std::optional<KvGePoint3d> base;
    AcGePoint3d raw;
    std::optional<AcGePoint3d> snapped;
    std::optional<AcGePoint3d> expected;  // X and Y; none: the point is left alone
  } rows[] = {
      {"free", Mode::kFree, {0, 2, 0}, {10, 2, 0}, {}, {3, 5, 0}, {}, {}},
      {"along horizontal", Mode::kAlong, {0, 2, 0}, {10, 2, 0}, {}, {3, 5, 0}, {}, AcGePoint3d(3, 2, 0)},
      {"along vertical", Mode::kAlong, {4, 0, 0}, {4, 10, 0}, {}, {1, 7, 0}, {}, AcGePoint3d(4, 7, 0)},
      {"along slanted", Mode::kAlong, {0, 0, 0}, {10, 10, 0}, {}, {0, 2, 0}, {}, AcGePoint3d(1, 1, 0)},
      {"along with a base point", Mode::kAlong, {0, 2, 0}, {10, 2, 0}, KvGePoint3d(50, 50, 0), {3, 5, 0}, {},
       AcGePoint3d(3, 2, 0)},
      {"along a snapped end point", Mode::kAlong, {0, 2, 0}, {10, 2, 0}, {}, {3, 5, 0}, AcGePoint3d(6, 0, 0),
       AcGePoint3d(6, 2, 0)},
      {"parallel", Mode::kParallel, {0, 0, 0}, {10, 0, 0}, KvGePoint3d(1, 1, 0), {5, 4, 0}, {}, AcGePoint3d(5, 1, 0)},
      {"parallel slanted", Mode::kParallel, {0, 0, 0}, {3, 3, 0}, KvGePoint3d(0, 0, 0), {2, 0, 0}, {},
       AcGePoint3d(1, 1, 0)},
      {"parallel snapped", Mode::kParallel, {0, 0, 0}, {10, 0, 0}, KvGePoint3d(1, 1, 0), {5, 4, 0},
       AcGePoint3d(8, 9, 0), AcGePoint3d(8, 1, 0)},
      {"parallel without a base point", Mode::kParallel, {0, 0, 0}, {10, 0, 0}, {}, {5, 4, 0}, {}, {}},
      // One unit from the base point (whose Z the point then takes: 7, as the proposed one).
      {"parallel on the base point", Mode::kParallel, {10, 0, 0}, {0, 0, 0}, KvGePoint3d(1, 1, 7), {1, 1, 0}, {},
       AcGePoint3d(2, 1, 0)},
      {"perpendicular", Mode::kPerpendicular, {0, 0, 0}, {10, 0, 0}, KvGePoint3d(1, 1, 0), {5, 4, 0}, {},
       AcGePoint3d(1, 4, 0)},
      {"perpendicular to a vertical line", Mode::kPerpendicular, {2, 0, 0}, {2, 10, 0}, KvGePoint3d(0, 3, 0),
       {5, 8, 0}, {}, AcGePoint3d(5, 3, 0)},
      {"perpendicular without a base point", Mode::kPerpendicular, {0, 0, 0}, {10, 0, 0}, {}, {5, 4, 0}, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CUniInputPointFilter filter;
    if (row.base) filter.SetBasePoint(*row.base);
    filter.SetMode(row.mode, &row.line1, &row.line2);
    AcEdInputPointFilterResult result = Proposed();
    EXPECT_EQ(filter.processInputPoint(Input(row.raw, row.snapped), result), Acad::eOk);
    EXPECT_TRUE(result.displayOsnapGlyph()) << "the glyph is asked for whenever there is a point";
    EXPECT_EQ(result.newTooltipString(), nullptr);
    EXPECT_FALSE(result.retry());
    EXPECT_EQ(filter.PointChanged(), row.expected.has_value());
    EXPECT_EQ(result.changedPoint(), row.expected.has_value());
    if (!row.expected) {
      EXPECT_EQ(result.newPoint(), kProposed) << "the host's point stays";
      continue;
    }
    const AcGePoint3d expected(row.expected->x, row.expected->y, kProposed.z);
    EXPECT_TRUE(result.newPoint().isEqualTo(expected, Loose<AcGeTol>()))
        << result.newPoint().x << "," << result.newPoint().y << "," << result.newPoint().z;
    EXPECT_TRUE(filter.LastPoint().isEqualTo(KvGePoint3d(expected.x, expected.y, expected.z), Loose<KvGeTol>()));
  }
}

TEST_F(UniInputPointFilterTest, PerpendicularOnTheBasePointStaysOneUnitAway) {
  CUniInputPointFilter filter;
  const KvGePoint3d a(0, 0, 0), b(3, 4, 0), base(2, 2, 0);
  filter.SetBasePoint(base);
  filter.SetMode(Mode::kPerpendicular, &a, &b);
  AcEdInputPointFilterResult result = Proposed();
  filter.processInputPoint(Input(AcGePoint3d(2, 2, 0)), result);
  ASSERT_TRUE(result.changedPoint());
  const KvGeVector3d offset = KvGePoint3d(result.newPoint().x, result.newPoint().y, 0) - base;
  EXPECT_NEAR(offset.length(), 1.0, 1e-9);
  EXPECT_NEAR(offset.dotProduct(b - a), 0.0, 1e-9) << "across the line";
}

TEST_F(UniInputPointFilterTest, WithoutAComputedPointOrADocumentNothingIsAsked) {
  CUniInputPointFilter filter;
  const KvGePoint3d a(0, 2, 0), b(10, 2, 0);
  filter.SetMode(Mode::kAlong, &a, &b);
  for (const bool withDocument : {false, true}) {
    AcEdInputPointFilterResult result = Proposed();
    EXPECT_EQ(filter.processInputPoint(Input(AcGePoint3d(3, 5, 0), {}, withDocument, !withDocument), result),
              Acad::eOk);
    EXPECT_FALSE(result.changedPoint());
    EXPECT_FALSE(result.displayOsnapGlyph());
    EXPECT_FALSE(filter.PointChanged());
  }
}

TEST_F(UniInputPointFilterTest, StateAcrossCallsAndModeChanges) {
  CUniInputPointFilter filter;
  const KvGePoint3d a(0, 2, 0), b(10, 2, 0);
  filter.SetMode(Mode::kAlong, &a, &b);
  AcEdInputPointFilterResult result = Proposed();
  filter.processInputPoint(Input(AcGePoint3d(3, 5, 0)), result);
  ASSERT_TRUE(filter.PointChanged());

  // A mode without points keeps the line; without a base point parallel changes nothing, and the last
  // point stays what the filter last produced.
  filter.SetMode(Mode::kParallel);
  result = Proposed();
  filter.processInputPoint(Input(AcGePoint3d(8, 8, 0)), result);
  EXPECT_FALSE(filter.PointChanged()) << "reset by every call";
  EXPECT_TRUE(filter.LastPoint().isEqualTo(KvGePoint3d(3, 2, 7)));
  filter.SetBasePoint(KvGePoint3d(0, 5, 0));
  filter.processInputPoint(Input(AcGePoint3d(8, 8, 0)), result);
  EXPECT_TRUE(filter.LastPoint().isEqualTo(KvGePoint3d(8, 5, 7))) << "along the kept line through the base point";

  filter.ClearBasePoint();
  EXPECT_EQ(filter.GetMode(), Mode::kFree);
  EXPECT_FALSE(filter.HasBasePoint());
  result = Proposed();
  filter.processInputPoint(Input(AcGePoint3d(8, 8, 0)), result);
  EXPECT_FALSE(result.changedPoint());
}

}  // namespace KVS_UNITY_ID
}  // namespace
