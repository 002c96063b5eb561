// The parser functions: the argument count, the value at the parser's offset, the working database, and
// the remembered ORTHOMODE.
#include "GateHostFixture.h"
#include "KVSHostGate/PlatformStartup.h"

#include <Host/AcEd.h>

#include <cmath>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// Startup state is reset on both sides of a test, so a mode saved by one test is not there for the
// next; the restore test depends on starting with nothing saved.
class ParserFunctionsTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    ResetPlatformStartup();
  }
  void TearDown() override {
    ResetPlatformStartup();
    GateHostTest::TearDown();
  }
  static bool OrthoMode() {
    resbuf value{};
    EXPECT_EQ(acedGetVar(u"ORTHOMODE", &value), RTNORM);
    return value.resval.rint != 0;
  }
  static void SetOrthoMode(bool mode) {
    resbuf value{};
    // ORTHOMODE is a short integer variable, so the type must be RTSHORT for rint to be the member
    // that is read.
    value.restype = RTSHORT;
    value.resval.rint = mode ? 1 : 0;
    EXPECT_EQ(acedSetVar(u"ORTHOMODE", &value), RTNORM);
  }
  // Calls EnableORTOMode with count records, each holding value.
  static std::int32_t Enable(std::int32_t count, double value) {
    // Two records, so that a count of 2 still describes real storage.
    KvsParserArg records[2] = {};
    records[0].m_dValue = records[1].m_dValue = value;
    return EnableORTOMode(&count, records);
  }
};

TEST_F(ParserFunctionsTest, EnableTakesExactlyOneArgumentAndReadsItsValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the rows with a wrong count the value would flip the mode if it were used, so an unchanged
  // mode shows it was ignored. NaN and -0.5 both switch it on: the test is for not being zero,
  // without rounding -0.5 to 0 first.
  const struct {
    bool before;
    std::int32_t count;
    double value;
    std::int32_t answer;
    bool after;
  } cases[] = {
      {true, 0, 0.0, 0, true},  {false, 2, 1.0, 0, false}, {true, 1, 0.0, 1, false},
      {false, 1, 1.0, 1, true}, {false, 1, nan, 1, true},  {false, 1, -0.5, 1, true},
  };
  for (const auto& c : cases) {
    SetOrthoMode(c.before);
    EXPECT_EQ(Enable(c.count, c.value), c.answer) << c.count << " " << c.value;
    EXPECT_EQ(OrthoMode(), c.after) << c.count << " " << c.value;
  }
  EXPECT_EQ(EnableORTOMode(nullptr, nullptr), 0) << "no count";
}

TEST_F(ParserFunctionsTest, WithoutWorkingDatabaseEachAnswersOneAndChangesNothing) {
  SetOrthoMode(true);
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  std::int32_t count = 0;
  // With a database this call would switch the mode off, so the final check shows that nothing was
  // written.
  EXPECT_EQ(Enable(1, 0.0), 1);
  EXPECT_EQ(SaveORTOMode(&count, nullptr), 1);
  EXPECT_EQ(RestoreORTOMode(&count, nullptr), 1);
  // Put back before the mode is read again.
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_TRUE(OrthoMode());
}

TEST_F(ParserFunctionsTest, RestoreGivesBackWhatSaveRemembered) {
  std::int32_t count = 0;
  SetOrthoMode(true);
  EXPECT_EQ(RestoreORTOMode(&count, nullptr), 1);
  EXPECT_FALSE(OrthoMode()) << "nothing saved yet: off";

  SetOrthoMode(true);
  EXPECT_EQ(SaveORTOMode(&count, nullptr), 1);
  // Switches the mode off between save and restore, so the restore has something to change.
  Enable(1, 0.0);
  EXPECT_FALSE(OrthoMode());
  EXPECT_EQ(RestoreORTOMode(&count, nullptr), 1);
  EXPECT_TRUE(OrthoMode());
}

}  // namespace KVS_UNITY_ID
}  // namespace
