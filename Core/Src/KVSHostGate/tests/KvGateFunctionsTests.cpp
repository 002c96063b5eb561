// The gate's small helpers: GUID text, plot style names, angles, and the ZEVove vector exports.
#include "KVSHostGate/KvGateFunctions.h"

#include "GateHostFixture.h"

#include <Host/AcDbCurves.h>
#include <Modules/Testing/ModuleAnswers.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using Lines = std::vector<std::string>;

TEST(KvGateFunctions, GuidTextReplacesTheString) {
  const GUID guid{0x2AA298AF, 0x1AB9, 0x41B2, {0x96, 0x47, 0xFE, 0xC3, 0x26, 0x18, 0x89, 0x7F}};
  // Starting from non-empty text shows that the output argument is overwritten; appending would
  // give "left over{2AA298AF-...}" and fail the comparison.
  KvsStringW text = u"left over";
  EXPECT_TRUE(KvGuidToString(guid, text));
  EXPECT_TRUE(text == u"{2AA298AF-1AB9-41B2-9647-FEC32618897F}");
}

TEST(KvGateFunctions, Angles) {
  EXPECT_DOUBLE_EQ(KvDegToRad(180), M_PI);
  EXPECT_DOUBLE_EQ(KvDegToRad(-90), -M_PI / 2);

  // At most one turn is added or subtracted, so the result can stay outside 0..360: -400 + 360 =
  // -40 and 725 - 360 = 365. Values just either side of a full turn both end near 0: 359.999995
  // becomes -0.000005, while -0.000001 is not raised to almost 360.
  const struct {
    double in, out;
  } normalised[] = {
      {-0.000001, -0.000001},  // inside the tolerance: unchanged
      {359.999995, 359.999995 - 360},
      {725, 365},  // one step only
      {-90, 270},
      {-400, -40},
      {360, 0},
      {45, 45},
  };
  for (const auto& row : normalised) {
    SCOPED_TRACE(row.in);
    // The bound must stay well below 1e-6, or a result snapped to 0 would pass for the -0.000001
    // row.
    EXPECT_NEAR(KvNormalizeAngleDeg(row.in), row.out, 1e-9);
  }
  EXPECT_NEAR(KvNormalizeAngleDeg(359.999995), 0.0, 1e-5);

  // The angle is that of the direction from p to q, counter-clockwise from +X and never negative
  // here: (1,1) to (0,1) points along -X, hence 180, and straight down is 270, not -90.
  const struct {
    AcGePoint2d p, q;
    double degrees;
  } directions[] = {
      {{0, 0}, {0, 1}, 90}, {{0, 0}, {0, -1}, 270}, {{1, 1}, {0, 1}, 180}, {{2, 2}, {3, 3}, 45}, {{0, 0}, {1, 0}, 0},
  };
  for (const auto& row : directions) EXPECT_NEAR(KvAngleDeg(row.p, row.q), row.degrees, 1e-9);

  // A start above the end means the range runs through 0, so 350..10 holds 5 but not 180. Both
  // ends are inclusive with a small tolerance: 10 + 0.5e-5 still counts, 10 + 2e-5 does not.
  const struct {
    double a, s, e;
    bool between;
  } ranges[] = {
      {5, 350, 10, true},         {180, 350, 10, false},       {350 - 0.5e-5, 350, 10, true},
      {10 + 0.5e-5, 350, 10, true}, {10 + 2e-5, 350, 10, false}, {349.9, 350, 10, false},
      {15, 10, 20, true},         {25, 10, 20, false},          {10 - 0.5e-5, 10, 20, true},
      {20 + 0.5e-5, 10, 20, true}, {5, 10, 20, false},
  };
  for (const auto& row : ranges) {
    SCOPED_TRACE(std::to_string(row.a) + " in " + std::to_string(row.s) + ".." + std::to_string(row.e));
    EXPECT_EQ(KvIsAngleBetween(row.a, row.s, row.e), row.between);
  }
}

class KvGateFunctionsTest : public GateHostTest {};

TEST_F(KvGateFunctionsTest, PlotStyleName) {
  AcDbLine line;
  EXPECT_TRUE(KvGetPlotStyleName(&line) == u"ByLayer");
  ASSERT_EQ(line.setPlotStyleName(u"Heavy"), Acad::eOk);
  EXPECT_TRUE(KvGetPlotStyleName(&line) == u"Heavy");
  // Null gives an empty string, distinct from the "ByLayer" of a line with no style set.
  EXPECT_TRUE(KvGetPlotStyleName(nullptr).IsEmpty());
}

// The exports answer the module's values while it is loaded; without the module or an export the
// fixed answers come back. The lookup runs at every call, so a module loaded later is found.
TEST_F(KvGateFunctionsTest, ZEVoveExportsAreLookedUpAtEveryCall) {
  kvsWorkID id = kvs::testing::gate::NewWorkId();
  CVector* vector = reinterpret_cast<CVector*>(&id);  // must be replaced or nulled
  // These first calls rely on the module not being loaded yet.
  EXPECT_EQ(KvMvCreateVector(&vector), -1);
  EXPECT_EQ(vector, nullptr);
  EXPECT_EQ(KvMvGetHandleByID(id), 0);
  EXPECT_EQ(KvMvSetVectorText(nullptr, u"x"), -1);

  HMODULE module = LoadLibraryW(KVS_MV_MODULE);
  ASSERT_NE(module, nullptr);
  kvs::testing::journal("modules.zevove").clear();
  kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!CreateVector", 3));
  // The value needs more than 32 bits; a handle narrowed on the way would come back as 0x3456789A.
  kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!GetHandleByID", 0x123456789A));
  kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!SetVectorText", 7));
  EXPECT_EQ(KvMvCreateVector(&vector), 3);
  ASSERT_NE(vector, nullptr);
  // The failing create call further down nulls vector, so this copy keeps the object reachable for
  // its release.
  CVector* made = vector;
  EXPECT_EQ(KvMvGetHandleByID(id), 0x123456789A);
  EXPECT_EQ(KvMvSetVectorText(vector, u"Болт M12"), 7);
  KvsStringW guidText;
  ASSERT_TRUE(KvGuidToString(id.guid, guidText));
  EXPECT_EQ(kvs::testing::journal("modules.zevove").lines(),
            (Lines{"CreateVector", "GetHandleByID " + kvs::standin::ToUtf8(static_cast<const WCHAR*>(guidText)),
                   "SetVectorText Болт M12"}));

  // One export missing: only that call gives its fixed answer; then all three.
  kvs::testing::makeExportMissing(KVS_MV_MODULE, KVS_MV_GET_HANDLE_BY_ID_EXPORT);
  // Scripting 0 rather than -1 tells an answer from the module apart from the fixed one.
  kvs::testing::script().add(kvs::testing::ModuleAnswer("zevove!SetVectorText", 0));
  EXPECT_EQ(KvMvGetHandleByID(id), 0);
  EXPECT_EQ(KvMvSetVectorText(vector, u""), 0);
  kvs::testing::makeExportMissing(KVS_MV_MODULE, KVS_MV_CREATE_VECTOR_EXPORT);
  kvs::testing::makeExportMissing(KVS_MV_MODULE, KVS_MV_SET_VECTOR_TEXT_EXPORT);
  EXPECT_EQ(KvMvCreateVector(&vector), -1);
  EXPECT_EQ(vector, nullptr);
  EXPECT_EQ(KvMvSetVectorText(nullptr, u"x"), -1);
  EXPECT_EQ(kvs::testing::journal("modules.zevove").lines().back(), "SetVectorText");  // the last call that reached it
  // A count of 0 shows that no extra reference was left behind; the release comes before the
  // unload because the object came from the module.
  EXPECT_EQ(made->Release(), 0u);
  FreeLibrary(module);
}

}  // namespace KVS_UNITY_ID
}  // namespace
