// Tests of the native gate's selection slots: objects put into the host's pick-first selection.
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/Testing/SelectionTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;

class GateSelectionTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    for (AcDbObjectId& id : m_hostIds) {
      id = Add<AcDbLine>();
      m_ids.push_back(gIdsManager.getKvsIdByAcadId(id, true));
    }
  }
  static KvsArray<kvsComplexWorkID> Complex(const std::vector<kvsWorkID>& ids) {
    KvsArray<kvsComplexWorkID> complexIds;
    for (const kvsWorkID& id : ids) complexIds.Add(kvsComplexWorkID(id));
    return complexIds;
  }
  static KvsArray<kvsWorkID> Plain(const std::vector<kvsWorkID>& ids) {
    KvsArray<kvsWorkID> plain;
    for (const kvsWorkID& id : ids) plain.Add(id);
    return plain;
  }

  AcDbObjectId m_hostIds[3];
  std::vector<kvsWorkID> m_ids;
};

TEST_F(GateSelectionTest, PickFirstSelectionReplacedOrAddedTo) {
  const kvsWorkID a = m_ids[0], c = m_ids[2];
  const AcDbObjectId ha = m_hostIds[0], hb = m_hostIds[1], hc = m_hostIds[2];
  const kvsWorkID unknown = NewWorkId();
  const struct {
    const char* name;
    DWORD mode;
    const char* fault;  // armed for the call
    std::vector<kvsWorkID> ids;
    bool replace;
    HRESULT expected;
    std::vector<AcDbObjectId> pickFirst;  // before is {b}
  } cases[] = {
      {"mode 2", 2, nullptr, {a}, true, E_UNEXPECTED, {hb}},
      {"empty, not replacing, clears", 0, nullptr, {}, false, S_OK, {}},
      {"replace", 0, nullptr, {a, c}, true, S_OK, {hc, ha}},
      {"add, last to first", 0, nullptr, {a, c}, false, S_OK, {hb, hc, ha}},
      {"an id without host id is skipped", 0, nullptr, {unknown, a}, true, S_OK, {ha}},
      {"no implied selection: a new set", 0, "host.ssget.implied", {a}, false, S_OK, {ha}},
      {"neither selection", 0, "host.ssadd", {a}, true, E_FAIL, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::testing::host::setPickFirst({hb});
    kvs::testing::kvtyp::objManager().setModeWord(c.mode);
    if (c.fault) kvs::testing::faults().failAlways(c.fault);
    EXPECT_EQ(m_gate.AddToSelectionSet(Complex(c.ids), c.replace), c.expected);
    kvs::testing::faults().clear();
    EXPECT_EQ(kvs::testing::host::pickFirst(), c.pickFirst);
    if (c.expected == S_OK && !c.ids.empty()) {
      EXPECT_EQ(kvs::testing::host::gripSet(), c.pickFirst);
    }
    EXPECT_EQ(kvs::testing::host::liveSelectionSets(), 0u);

    // The slot over plain ids does the same.
    kvs::testing::host::setPickFirst({hb});
    if (c.fault) kvs::testing::faults().failAlways(c.fault);
    EXPECT_EQ(m_gate.AddToSelectionSet(Plain(c.ids), c.replace), c.expected);
    kvs::testing::faults().clear();
    EXPECT_EQ(kvs::testing::host::pickFirst(), c.pickFirst);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
