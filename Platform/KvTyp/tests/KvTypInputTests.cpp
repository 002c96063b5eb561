// The context's entity monitor answered from the script, the format manager, the 3D site and the
// handle <-> GUID conversion.
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace kvtyp = kvs::testing::kvtyp;
using kvs::testing::MonitorAnswer;

// The ids differ only in Data1, so Id(n) with another n compares unequal and an expectation can
// rebuild the same id from its number. The remaining fields are not zero, so even Id(0) is not a
// null id.
kvsWorkID Id(std::uint32_t n) { return kvsWorkID(GUID{n, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}); }

TEST(KvTypEntityMonitor, NoneUntilAvailableThenANewOneEachTime) {
  EXPECT_EQ(gpKvContext->GetEntityMonitor(), nullptr);
  kvtyp::setEntityMonitorAvailable(true);
  IEntityMonitor* first = gpKvContext->GetEntityMonitor();
  IEntityMonitor* second = gpKvContext->GetEntityMonitor();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(kvtyp::liveEntityMonitors(), 2);
  // Both monitors come back with one reference for the caller, so a single Release each takes the
  // live count from 2 to 0.
  first->Release();
  second->Release();
  EXPECT_EQ(kvtyp::liveEntityMonitors(), 0);
}

TEST(KvTypEntityMonitor, InputsTakeTheirAnswerFromTheScript) {
  kvtyp::setEntityMonitorAvailable(true);
  IEntityMonitor* monitor = gpKvContext->GetEntityMonitor();
  ASSERT_NE(monitor, nullptr);
  auto& script = kvs::testing::script();
  // Answers are consumed in the order they are added, one per input call, so the kind of value has
  // to match the call that takes it: numbers for the angle and the distance, id lists for the
  // selections.
  script.add(MonitorAnswer(S_OK, 0.25));
  // The 9.0 beside the failure code must not reach the caller: distance is still 2.0 after the
  // call.
  script.add(MonitorAnswer(E_ABORT, 9.0));
  script.add(MonitorAnswer(S_OK, std::vector<kvsWorkID>{Id(1)}));
  script.add(MonitorAnswer(E_FAIL, std::vector<kvsWorkID>{Id(2)}));
  script.add(MonitorAnswer(S_OK, std::vector<kvsWorkID>{Id(3), Id(4)}));

  double angle = 1.5;
  EXPECT_EQ(monitor->GetAngle(u"Angle", angle), S_OK);
  EXPECT_EQ(angle, 0.25);
  double distance = 2.0;
  EXPECT_EQ(monitor->GetDistance(nullptr, distance), E_ABORT);
  EXPECT_EQ(distance, 2.0) << "a failed input changes nothing";

  kvsWorkID picked = Id(9);
  KvGePoint3d point;
  EXPECT_EQ(monitor->SelectEntity(u"Pick", picked, &point, nullptr), S_OK);
  EXPECT_EQ(picked, Id(1));
  // picked still holds Id(1) from the call before, so a null id here shows that a failed
  // SelectEntity clears its output. GetDistance differs: on failure it leaves the caller's value
  // alone.
  EXPECT_EQ(monitor->SelectEntity(u"Pick", picked, nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(picked.isNull());

  KvsArray<kvsWorkID> ids;
  // The id already in the array survives: one id plus the two scripted ones gives a size of 3,
  // with Id(4) last.
  ids.Add(Id(7));
  EXPECT_EQ(monitor->SelectEntities(u"Select", ids), S_OK);
  ASSERT_EQ(ids.GetSize(), 3);
  EXPECT_EQ(ids[2], Id(4));
  monitor->Release();

  // The journal shows what the caller passed in, not what was answered: the angle line has 1.5
  // although the call returned 0.25. A null prompt or pick point is written as null.
  EXPECT_EQ(
      kvs::testing::journal("kvtyp.input").lines(),
      (std::vector<std::string>{"GetAngle Angle 1.5", "GetDistance null 2", "SelectEntity Pick point null",
                                "SelectEntity Pick null null", "SelectEntities Select"}));
  const auto& calls = kvtyp::monitorCalls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].value, 1.5);
  // The record keeps the address of the caller's point, so it can be compared only while that
  // point is in scope.
  EXPECT_EQ(calls[2].pickPoint, &point);
}

TEST(KvTypSite, FormatManagerAndSiteRecordAndAnswerWhatWasSet) {
  EXPECT_EQ(gpKvFormatManager->GetUnitFactor(3, 0), 1.0);
  kvtyp::formatManager().setUnitFactor(3, 0.001);
  EXPECT_EQ(gpKvFormatManager->GetUnitFactor(3, 0), 0.001);
  EXPECT_EQ(gp3dSite->Get3dConstraintsManager(Id(1)), nullptr);
  // This pointer serves only as a recognisable non-null value. The site hands it back unchanged
  // and nothing may be called through it.
  auto* manager = reinterpret_cast<IKv3dConstraintsManager*>(&kvtyp::site3d());
  kvtyp::site3d().setConstraintsManager(manager);
  EXPECT_EQ(gp3dSite->Get3dConstraintsManager(Id(2)), manager);
  EXPECT_EQ(kvtyp::site3d().asked(), (std::vector<kvsWorkID>{Id(1), Id(2)}));
  EXPECT_EQ(gp3dSite->GetTolerance().equalPoint(), DEF_TOL);
  KvGeTol tolerance;
  tolerance.setEqualPoint(0.5);
  kvtyp::site3d().setTolerance(tolerance);
  EXPECT_EQ(gp3dSite->GetTolerance().equalPoint(), 0.5);
  kvtyp::site3d().reset();
  EXPECT_EQ(gp3dSite->GetTolerance().equalVector(), DEF_TOL);
  EXPECT_EQ(kvs::testing::journal("kvtyp.format").lines(),
            (std::vector<std::string>{"GetUnitFactor 3 0", "GetUnitFactor 3 0"}));
}

TEST(KvTypHandleGuid, RoundTripsEveryHandleAndRefusesForeignGuids) {
  // Zero, a low byte, eight different bytes and all bits set: the third would expose a swapped
  // byte order, which the other values could partly hide.
  for (std::uint64_t handle : {std::uint64_t{0}, std::uint64_t{0x1F}, std::uint64_t{0x0123456789ABCDEF},
                               ~std::uint64_t{0}}) {
    const GUID guid = KvHandleToGuid(handle);
    EXPECT_EQ(guid.Data1, 0u);
    EXPECT_EQ(KvGuidToHandle(guid), handle);
  }
  // The lowest byte of the handle lands in the last byte of Data4.
  EXPECT_EQ(KvHandleToGuid(0x1F).Data4[7], 0x1F);
  // A nonzero Data1 or Data3 makes the GUID foreign, and the answer is 0 although Data4 alone
  // would read as 0x1F. Handle 0 also converts back to 0, so the result by itself does not tell
  // the two apart.
  EXPECT_EQ(KvGuidToHandle(GUID{1, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0x1F}}), 0u);
  EXPECT_EQ(KvGuidToHandle(GUID{0, 0, 2, {0, 0, 0, 0, 0, 0, 0, 0x1F}}), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
