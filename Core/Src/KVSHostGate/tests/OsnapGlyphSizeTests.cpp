// Tests of the object-snap glyph's world size.
#include "GateUtils/WorldSizes.h"

#include <MonitorWindow.h>

#include <Host/Testing/GiTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

// Each row sets a glyph size in pixels and a viewport area, then checks that the world size is the
// glyph size divided by the area's y. Where y is zero, negative, NaN or too small, the answer must
// be 1.0 and the monitor must gain exactly one line. The last logged text is compared in full
// after the loop.
TEST(OsnapGlyphWorldSize, GlyphPixelsOverThePixelsInYOfAUnitSquareAtOneOneZero) {
  kvs::testing::core::MonitorWindow monitor;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    int glyph;
    double x, y;
    double size;
    bool logged;
  } rows[] = {
      {7, 100.0, 2.0, 3.5, false},   {12, 1.0, 4.0, 3.0, false}, {7, 1.0, 0.5, 14.0, false},
      // A viewport that reports no usable area gives 1.0 instead of an infinite or NaN size.
      {7, 1.0, 0.0, 1.0, true},      {7, 1.0, -2.0, 1.0, true},  {7, 1.0, kNaN, 1.0, true},
      {7, 1.0, 1e-320, 1.0, true},
  };
  // In the last row y is positive, yet 7 / 1e-320 overflows to infinity, so testing y > 0 alone
  // would not catch it.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    kvs::testing::host::setOsnapGlyphSize(row.glyph);
    kvs::testing::host::TestViewportDraw draw;
    draw.testViewport().area = AcGePoint2d(row.x, row.y);
    const std::size_t linesBefore = monitor.texts().size();
    // Exact equality holds because 7/2, 12/4 and 7/0.5 have exact binary results.
    EXPECT_EQ(GetOsnapGlyphWorldSize(draw), row.size);
    ASSERT_EQ(draw.testViewport().asked.size(), 1u);
    EXPECT_EQ(draw.testViewport().asked[0].point, AcGePoint3d(1.0, 1.0, 0.0));
    EXPECT_TRUE(draw.testViewport().asked[0].perspective);
    EXPECT_EQ(monitor.texts().size(), linesBefore + (row.logged ? 1 : 0));
  }
  ASSERT_FALSE(monitor.texts().empty());
  EXPECT_EQ(kvs::standin::ToUtf8(monitor.texts().back()),
            "ERROR(80004005) 'RETERRIF3 marco, expr: !(pixelArea.y > 0.0) || !std::isfinite(glyphPixels / "
            "pixelArea.y) '");
}

}  // namespace KVS_UNITY_ID
}  // namespace
