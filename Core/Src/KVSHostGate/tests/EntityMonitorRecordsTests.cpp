// The entity monitor's records (options, result record, the sink's defaults) and the small functions of
// its unit: angles, points at an angle and the host's integer system variables.
#include "EntityMonitor/KvMonitorFunctions.h"
#include "GateHostFixture.h"
#include "Styles/KvGetSysVarInt.h"

#include <IKvEntityMonitor.h>

#include <Host/AcEd.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
constexpr double kPi = std::numbers::pi;

// Ids made here differ in the first GUID field only: equal numbers give equal ids, different
// numbers different ones.
kvsWorkID Id(std::uint32_t n) { return kvsWorkID(GUID{n, 7, 7, {1, 2, 3, 4, 5, 6, 7, 8}}); }

// The buffer is zeroed first, so it is a single record with no successor. The value is cut to 16
// bits, the size of an RTSHORT variable. A failed assertion returns from this helper only, and the
// calling test goes on.
void SetShort(const WCHAR* name, std::int32_t value) {
  resbuf variable{};
  variable.restype = RTSHORT;
  variable.resval.rint = static_cast<Adesk::Int16>(value);
  ASSERT_EQ(acedSetVar(name, &variable), RTNORM);
}

// A default record is not a zeroed one: highlight and keepGeometry are on, platform7 and platform8
// are 1 and platform12 is 3. Code that clears the memory of a record would change its meaning.
TEST(EntityMonitorRecords, OptionsStartWithTheDefaults) {
  const EM_Options options;
  EXPECT_FALSE(options.excludeDimensions);
  EXPECT_TRUE(options.highlight);
  EXPECT_EQ(options.mode, 0u);
  EXPECT_EQ(options.osmode, 0);
  EXPECT_EQ(options.autosnap, 0);
  EXPECT_EQ(options.platform7, 1);
  EXPECT_EQ(options.platform8, 1);
  EXPECT_TRUE(options.keepGeometry);
  EXPECT_EQ(options.platform10, 0);
  EXPECT_FALSE(options.area);
  EXPECT_EQ(options.platform12, 3);
}

TEST(EntityMonitorRecords, EntityCopiesEveryFieldAndIgnoresSelfAssignment) {
  const EM_Entity empty;
  EXPECT_EQ(empty.kind, 0);
  EXPECT_TRUE(empty.geometry.isNull());
  EXPECT_TRUE(empty.id.isNull());
  EXPECT_TRUE(empty.topId.isNull());
  EXPECT_FALSE(empty.draftingAid);

  // Fields of the same type get different values (id and topId, point and rawPoint, direction and
  // normal), so an assignment that mixes up two of them shows in the comparison below.
  EM_Entity source;
  source.kind = KvsEntityGeometry::kLine;
  ASSERT_TRUE(source.geometry.setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0))));
  source.geometry.setColor(0xFF000000);
  source.id = Id(1);
  source.topId = Id(2);
  source.point = KvGePoint3d(1, 2, 3);
  source.rawPoint = KvGePoint3d(4, 5, 6);
  source.direction = KvGeVector3d(0, 1, 0);
  source.normal = KvGeVector3d(0, 0, 1);
  source.value = 2.5;
  source.plane = KvGePlane(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 0, -1));
  source.reference.m_targetId = Id(3);
  source.reference.m_point = KvGePoint3d(7, 8, 9);
  source.reference.m_parameter = 0.75;
  source.reference.m_kind = 2;
  source.draftingAid = true;

  EM_Entity copy;
  copy = source;
  EXPECT_EQ(copy.kind, source.kind);
  EXPECT_TRUE(copy.geometry == source.geometry);
  EXPECT_EQ(copy.id, source.id);
  EXPECT_EQ(copy.topId, source.topId);
  EXPECT_EQ(copy.point, source.point);
  EXPECT_EQ(copy.rawPoint, source.rawPoint);
  EXPECT_EQ(copy.direction, source.direction);
  EXPECT_EQ(copy.normal, source.normal);
  EXPECT_EQ(copy.value, source.value);
  EXPECT_EQ(copy.plane.pointOnPlane(), source.plane.pointOnPlane());
  EXPECT_EQ(copy.plane.normal(), KvGeVector3d(0, 0, -1));
  EXPECT_TRUE(copy.reference == source.reference);
  EXPECT_TRUE(copy.draftingAid);

  // Through the reference the statement assigns copy to itself. An operator that dropped its own
  // geometry before reading the source would end up empty, so the result is compared with the
  // untouched source.
  EM_Entity& alias = copy;
  copy = alias;
  EXPECT_TRUE(copy.geometry == source.geometry);
  EXPECT_TRUE(copy.reference == source.reference);
  EXPECT_EQ(copy.plane.pointOnPlane(), source.plane.pointOnPlane());
}

// A sink that overrides OnEntity only: every keyword ends the prompt and nothing is hovered.
TEST(EntityMonitorRecords, SinkDefaultsEndThePromptAndShowNoObject) {
  struct OnlyEntities : IUniEntMonitorSink {
    void OnEntity(EM_Entity*, bool*) override { ++entities; }
    int entities = 0;
  } sink;
  // Called through the base, OnEntity has to reach the override, while the other calls fall to the
  // defaults.
  IUniEntMonitorSink& base = sink;
  EM_Entity entity;
  bool flag = true;
  base.OnEntity(&entity, &flag);
  EXPECT_EQ(sink.entities, 1);
  EXPECT_FALSE(base.OnKeyword(1, u"Show"));
  EXPECT_EQ(base.GetHoverObject(), nullptr);
  // The default answers E_NOTIMPL without needing its arguments, so nulls will do.
  EXPECT_EQ(base.OnObjectKey(nullptr, nullptr, 0), E_NOTIMPL);
  EXPECT_TRUE(base._slot6());
  EXPECT_TRUE(base._slot7());
}

TEST(EntityMonitorFunctions, AnglesAndPointsAtAnAngle) {
  // Both ends of the range from 0 to a full turn are kept: 0 and -4 pi give 0, but 2 pi stays and
  // 4 pi comes down to 2 pi, not to 0. In between whole turns are removed, so 5 pi gives pi and
  // -pi/2 gives 3 pi/2.
  const struct {
    double angle, normalized;
  } angles[] = {
      {-kPi / 2, 3 * kPi / 2}, {5 * kPi, kPi}, {2 * kPi, 2 * kPi}, {7 * kPi, kPi},
      {-4 * kPi, 0.0},         {kPi / 3, kPi / 3}, {0.0, 0.0},     {4 * kPi, 2 * kPi},
  };
  for (const auto& row : angles) EXPECT_NEAR(KvNormalizeAngle(row.angle), row.normalized, 1e-12) << row.angle;
  // At this size taking away 2 pi does not change a double, so repeated subtraction would never
  // finish; the answer has to be the remainder.
  EXPECT_NEAR(KvNormalizeAngle(1e300), std::fmod(1e300, 2 * kPi), 1e-9) << "a huge angle ends";

  // The angle lies between -pi and pi: (-1, -1) gives -3 pi/4, not the 5 pi/4 that normalizing
  // would give. Z plays no part, as the first row rises by 5 and still has angle 0.
  const struct {
    KvGePoint3d from, to;
    double angle;
  } directions[] = {
      {{1, 1, 0}, {3, 1, 5}, 0.0},
      {{1, 1, 0}, {1, 3, 0}, kPi / 2},
      {{0, 0, 0}, {-1, 0, 0}, kPi},
      {{0, 0, 0}, {-1, -1, 0}, -3 * kPi / 4},
  };
  for (const auto& row : directions) {
    EXPECT_NEAR(KvAngleOfPoints(row.from, row.to), row.angle, 1e-12);
    // The distance is measured in the plane by giving the target the start's Z. In the first row
    // it is 2; with the real Z it would be the root of 29 and the point would miss its target.
    const double distance = row.from.distanceTo(KvGePoint3d(row.to.x, row.to.y, row.from.z));
    const KvGePoint3d at = KvPointAtAngle(row.from, row.angle, distance);
    EXPECT_NEAR(at.x, row.to.x, 1e-12);
    EXPECT_NEAR(at.y, row.to.y, 1e-12);
    EXPECT_EQ(at.z, 0.0) << "Z is always 0";
  }
  const KvGePoint3d at = KvPointAtAngle(KvGePoint3d(2, 3, 9), kPi / 2, 1000);
  EXPECT_NEAR(at.x, 2.0, 1e-9);
  EXPECT_NEAR(at.y, 1003.0, 1e-9);
}

class SysVarTest : public GateHostTest {
 protected:
  // The journal holds other host events too. rfind with start 0 tests only whether a line begins
  // with the word.
  static std::vector<std::string> SysVarEvents() {
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal("host.events").lines())
      if (line.rfind("sysVarChanged", 0) == 0) lines.push_back(line);
    return lines;
  }
};

TEST_F(SysVarTest, SetWritesOnlyAChangeAndAnswersTheOldValue) {
  SetShort(u"OSMODE", 37);
  // SetShort itself goes through acedSetVar, so the journals are cleared after it and hold only
  // what KvSetSysVarInt causes.
  kvs::testing::journal("host.sysvar").clear();
  kvs::testing::journal("host.events").clear();

  EXPECT_EQ(KvSetSysVarInt(u"OSMODE", 37), 37);
  EXPECT_TRUE(kvs::testing::journal("host.sysvar").lines().empty()) << "the same value is not written";
  EXPECT_TRUE(SysVarEvents().empty());

  // The answer is the value from before the write, which a caller can keep and set back later.
  EXPECT_EQ(KvSetSysVarInt(u"OSMODE", 512), 37);
  EXPECT_EQ(kvs::testing::journal("host.sysvar").lines(), std::vector<std::string>{"set OSMODE=512"});
  EXPECT_EQ(SysVarEvents(), std::vector<std::string>{"sysVarChanged OSMODE 1"});
  EXPECT_EQ(KvGetSysVarInt(u"OSMODE"), 512);
}

TEST_F(SysVarTest, GetWidensWithTheSignAndAnswersZeroForWhatIsNoInteger) {
  // As 16 bits -5 is 0xFFFB; widened without its sign it would read 65531.
  SetShort(u"ERRNO", -5);
  EXPECT_EQ(KvGetSysVarInt(u"ERRNO"), -5);
  EXPECT_EQ(KvGetSysVarInt(u"ERRNO", 99), -5) << "the second argument is not read";
  // 0 is also a valid value, so a caller cannot tell an unknown name, a text variable or a null
  // name from a variable that is 0.
  EXPECT_EQ(KvGetSysVarInt(u"NOSUCHVARIABLE"), 0);
  EXPECT_EQ(KvGetSysVarInt(u"CLAYER"), 0) << "a text variable";
  EXPECT_EQ(KvGetSysVarInt(nullptr), 0);
  EXPECT_EQ(KvSetSysVarInt(u"NOSUCHVARIABLE", 3), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
