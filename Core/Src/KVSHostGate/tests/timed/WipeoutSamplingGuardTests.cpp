// Wipeout conversions whose sampling would never end without its guards: a contour of no size asks for
// a deviation of 0, and a deviation not above 0 is refused by the sampler.
#include "EntCvt/ConvertWipeout.h"

#include "GateHostFixture.h"
#include "HatchTestShapes.h"

#include <Host/AcDbWipeout.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

class WipeoutSamplingGuardTest : public GateHostTest {
 protected:
  bool Logged(const std::string& expression) const {
    for (const std::u16string& text : m_monitor.texts())
      if (kvs::standin::ToUtf8(text).find(expression) != std::string::npos) return true;
    return false;
  }
};

TEST_F(WipeoutSamplingGuardTest, ZeroSizeCurvedContourFails) {
  const kvsPline3d point = Contour({KvGePoint3d(5, 5, 0), KvGePoint3d(5, 5, 0)}, {1, 1}, true);
  AcDbWipeout wipeout;
  EXPECT_EQ(ConvertWipeout(&wipeout, point, 0.0), E_FAIL);
  EXPECT_TRUE(Logged("acpoints.length() < 3"));
  EXPECT_EQ(wipeout.clipBoundaryType(), AcDbRasterImage::kInvalid);
}

TEST_F(WipeoutSamplingGuardTest, DeviationNotAboveZeroIsRefused) {
  const kvsPline3d circle = Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0)}, {1, 1}, true);
  for (double deviation : {-0.5, -1e-300, std::nan("")}) {
    SCOPED_TRACE(deviation);
    AcDbWipeout wipeout;
    EXPECT_EQ(ConvertWipeout(&wipeout, circle, deviation), E_FAIL);
    EXPECT_EQ(wipeout.clipBoundaryType(), AcDbRasterImage::kInvalid);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
