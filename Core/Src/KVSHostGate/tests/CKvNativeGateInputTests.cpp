// Tests of the native gate's slots on platform services and the user: the unit factor, the host
// release, the 3D site, measuring and selecting through the input service, command-line messages,
// the window-message filter and the host theme.
#include "NativeGateFixture.h"

#include <Host/AcEdInput.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/AfxToolBar.h>
#include <Windows/Gdi.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace kvtyp = kvs::testing::kvtyp;
using kvs::testing::MonitorAnswer;
using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;

constexpr double kPi = 3.141592653589793;

using GateInputTest = NativeGateTest;

TEST_F(GateInputTest, PlatformServicesAndHostRelease) {
  // Slot 0: the format manager's factor for (code, 0), written out.
  kvtyp::formatManager().setUnitFactor(7, 25.4);
  double factor = 0.0;
  EXPECT_EQ(m_gate.GetUnitFactor(factor, 7), S_OK);
  EXPECT_EQ(factor, 25.4);
  EXPECT_THAT(kvs::testing::journal("kvtyp.format").lines(), ElementsAre("GetUnitFactor 7 0"));
  // Slot 7: the host release as major << 24 | minor << 16.
  EXPECT_EQ(m_gate.getPlatformVersion(), 0x18000000u);
  kvs::testing::host::setReleaseVersion(25, 1);
  EXPECT_EQ(m_gate.getPlatformVersion(), 0x19010000u);
  // Slot 12: the 3D site's slot 63 with the scope, and its answer.
  auto* manager = reinterpret_cast<IKv3dConstraintsManager*>(&factor);
  kvtyp::site3d().setConstraintsManager(manager);
  const kvsWorkID scope = NewWorkId();
  EXPECT_EQ(m_gate.Get3dConstraintsManager(scope), manager);
  EXPECT_THAT(kvtyp::site3d().asked(), ElementsAre(scope));
}

TEST_F(GateInputTest, WithoutAnInputServiceMeasureAndSelectFail) {
  // An installed native gate would be the context's input service through its own monitor.
  IKvNativeGate* const installed = gpKvNativeGate;
  gpKvNativeGate = nullptr;
  double value = 3.0;
  EXPECT_EQ(m_gate.Measure(value, u"Distance", 1), E_FAIL);
  KvsArray<kvsWorkID> ids;
  ids.Add(NewWorkId());
  EXPECT_EQ(m_gate.SelectObjects(ids, true, u"Pick", nullptr, nullptr), E_UNEXPECTED);
  gpKvNativeGate = installed;
  EXPECT_EQ(value, 3.0);
  EXPECT_EQ(ids.GetSize(), 1);
  EXPECT_THAT(MonitorLines(), ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: !pM.p '",
                                          "ERROR(8000FFFF) 'RETERRIF marco, expr: !pM.p '"));
}

TEST_F(GateInputTest, MeasureDistanceAndAngleInDegrees) {
  kvtyp::setEntityMonitorAvailable(true);
  auto& script = kvs::testing::script();
  const struct {
    const char* name;
    std::int32_t mode;
    double in;
    MonitorAnswer answer;  // unused for a mode that asks nothing
    bool asks;
    HRESULT expected;
    double out;
    const char* call;     // the service's input and the value it was given
    double passed;
  } cases[] = {
      {"distance", 1, 2.0, {S_OK, 7.5}, true, S_OK, 7.5, "GetDistance", 2.0},
      {"angle of 90 degrees", 4, 90.0, {S_OK, kPi}, true, S_OK, 180.0, "GetAngle", kPi / 2},
      {"cancelled angle", 4, 90.0, {E_ABORT, 1.0}, true, E_ABORT, 90.0, "GetAngle", kPi / 2},
      {"other mode", 2, 5.0, {}, false, E_INVALIDARG, 5.0, nullptr, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t calls = kvtyp::monitorCalls().size();
    if (c.asks) script.add(c.answer);
    double value = c.in;
    EXPECT_EQ(m_gate.Measure(value, u"Prompt", c.mode), c.expected);
    EXPECT_DOUBLE_EQ(value, c.out);
    ASSERT_EQ(kvtyp::monitorCalls().size(), calls + (c.call ? 1 : 0));
    if (c.call) {
      EXPECT_EQ(kvtyp::monitorCalls().back().operation, c.call);
      EXPECT_EQ(kvtyp::monitorCalls().back().prompt, u"Prompt");
      EXPECT_DOUBLE_EQ(kvtyp::monitorCalls().back().value, c.passed);
    }
  }
  EXPECT_EQ(kvtyp::liveEntityMonitors(), 0);
}

TEST_F(GateInputTest, SelectionEmptiesTheOutputAndAppendsAPickOnlyOnSuccess) {
  kvtyp::setEntityMonitorAvailable(true);
  auto& script = kvs::testing::script();
  const kvsWorkID a = NewWorkId(), b = NewWorkId();
  KvGePoint3d point;
  KvsEntityGeometry geometry;
  const struct {
    const char* name;
    bool single;
    MonitorAnswer answer;
    HRESULT expected;
    std::vector<kvsWorkID> ids;
  } cases[] = {
      {"pick", true, {S_OK, std::vector<kvsWorkID>{a}}, S_OK, {a}},
      {"failed pick", true, {E_ABORT, std::vector<kvsWorkID>{a}}, E_ABORT, {}},
      {"selection", false, {S_OK, std::vector<kvsWorkID>{a, b}}, S_OK, {a, b}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    script.add(c.answer);
    KvsArray<kvsWorkID> ids;
    ids.Add(NewWorkId());
    EXPECT_EQ(m_gate.SelectObjects(ids, c.single, u"Select", &point, &geometry), c.expected);
    ASSERT_EQ(ids.GetSize(), static_cast<int>(c.ids.size()));
    for (int i = 0; i < ids.GetSize(); ++i) EXPECT_EQ(ids[i], c.ids[i]);
    if (c.single) {
      EXPECT_EQ(kvtyp::monitorCalls().back().pickPoint, &point);
      EXPECT_EQ(kvtyp::monitorCalls().back().geometry, &geometry);
    }
  }
  EXPECT_EQ(kvtyp::liveEntityMonitors(), 0);
}

TEST_F(GateInputTest, MessagePrintsALineBreakThenTheTextLiterally) {
  kvs::testing::journal("host.prompt").clear();
  EXPECT_EQ(m_gate.Message(u"100%s done %d"), S_OK);
  EXPECT_THAT(kvs::testing::journal("host.prompt").lines(), ElementsAre("print \n", "print 100%s done %d"));
}

// ---- The window-message filter -----------------------------------------------------------------

struct FilterCall {
  UINT message;
  void* context;
};
std::vector<FilterCall> gFilterCalls;
BOOL gFilterAnswer = 0;
BOOL RecordingFilter(MSG* message, void* context) {
  gFilterCalls.push_back({message->message, context});
  return gFilterAnswer;
}
BOOL OtherFilter(MSG*, void*) { return 1; }

bool Deliver(UINT message) {
  MSG msg{};
  msg.message = message;
  return kvs::testing::host::deliverWinMsg(msg);
}

TEST_F(GateInputTest, MessageFilterCallsThePlatformsCallbackUntilRemoved) {
  gFilterCalls.clear();
  int context = 0;
  BOOL installed = 0;
  EXPECT_EQ(m_gate.SetMessageFilter(&installed, &RecordingFilter, &context), S_OK);
  EXPECT_EQ(installed, 1);
  // A second filter is refused and the first one kept.
  BOOL again = 0;
  EXPECT_EQ(m_gate.SetMessageFilter(&again, &OtherFilter, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(again, 0);
  EXPECT_TRUE(Logged("ERROR(80070005) 'RETERRIF marco, expr: m_pMsgFilter '"));

  gFilterAnswer = 0;
  EXPECT_FALSE(Deliver(0x100));
  gFilterAnswer = 1;
  EXPECT_TRUE(Deliver(0x101));
  ASSERT_EQ(gFilterCalls.size(), 2u);
  EXPECT_EQ(gFilterCalls[1].message, 0x101u);
  EXPECT_EQ(gFilterCalls[1].context, &context);

  EXPECT_EQ(m_gate.RemoveMessageFilter(), S_OK);
  EXPECT_FALSE(Deliver(0x102));
  EXPECT_EQ(gFilterCalls.size(), 2u);
  EXPECT_EQ(kvs::testing::host::filterWinMsgCount(), 0u);
  // Removed, a filter can be set again.
  EXPECT_EQ(m_gate.SetMessageFilter(&installed, &RecordingFilter, &context), S_OK);
  EXPECT_EQ(m_gate.RemoveMessageFilter(), S_OK);
}

TEST_F(GateInputTest, MessageFilterRefusedByTheHost) {
  kvs::testing::faults().failAlways("host.filterWinMsg");
  BOOL installed = 0;
  EXPECT_EQ(m_gate.SetMessageFilter(&installed, &RecordingFilter, nullptr), E_FAIL);
  EXPECT_EQ(installed, 0);
  EXPECT_TRUE(Logged("ERROR(80004005) 'RETERRIF marco, expr: !acedRegisterFilterWinMsg(AcedFilterWinMsgFunc) '"));
  EXPECT_EQ(m_gate.messageFilter(), nullptr);
}

TEST(CKvNativeGate, AGateGoneLeavesNoFilterBehind) {
  {
    CKvNativeGate gate;
    BOOL installed = 0;
    ASSERT_EQ(gate.SetMessageFilter(&installed, &RecordingFilter, nullptr), S_OK);
  }
  EXPECT_EQ(kvs::testing::host::filterWinMsgCount(), 0u);
}

// ---- The host theme -----------------------------------------------------------------------------

class GateThemeTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvs::testing::host::checkThemeBalanceAtEnd();
  }
};

TEST_F(GateThemeTest, ThemePresentOrAbsent) {
  EXPECT_EQ(m_gate.GetTheme(), static_cast<IKvTheme*>(&m_gate));
  kvs::testing::host::setThemePresent(u"PropertyPalette", false);
  EXPECT_EQ(m_gate.GetTheme(), nullptr);
  EXPECT_FALSE(m_gate.IsDark());
  EXPECT_EQ(m_gate.GetColor(4), 0x808080u) << "a fixed colour, no theme needed";
  EXPECT_EQ(m_gate.GetColor(1), 0u);
  EXPECT_EQ(kvs::testing::host::openThemeTakes(), 0);
}

TEST_F(GateThemeTest, ColoursByCode) {
  const std::u16string name = u"PropertyPalette";
  const struct {
    int element;
    COLORREF colour;
  } elements[] = {{8, 0x000008}, {15, 0x000015}, {22, 0x000022}, {25, 0x000025},
                  {67, 0x000067}, {69, 0x000069}, {72, 0x000072}};
  for (const auto& e : elements) kvs::testing::host::setThemeColor(name, e.element, e.colour);
  const struct {
    std::int32_t code;
    COLORREF colour;
  } cases[] = {
      {1, 0x000008},  {43, 0x000008}, {7, 0x000067},  {44, 0x000067}, {2, 0x000022}, {14, 0x000022},
      {8, 0x000069},  {9, 0x000072},  {11, 0x000025}, {37, 0x000015}, {39, 0x000015}, {4, 0x808080},
      {0, 0},         {45, 0},        {-1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(m_gate.GetColor(c.code), c.colour);
  }
  EXPECT_FALSE(m_gate.IsDark());
  kvs::testing::host::setThemeDark(name, true);
  EXPECT_TRUE(m_gate.IsDark());
  EXPECT_EQ(kvs::testing::host::openThemeTakes(), 0);
}

TEST_F(GateThemeTest, BackgroundsAreDrawnWithTheThemeAndTheVisualManager) {
  kvs::testing::host::setThemeColor(u"PropertyPalette", 8, 0x123456);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const RECT rect{1, 2, 30, 40};
  kvs::testing::gdi::checkHandlesAtEnd();
  kvs::testing::journal("win.gdi").clear();
  m_gate.FillBackground(dc, rect);
  const std::vector<std::string> gdi = kvs::testing::journal("win.gdi").lines();
  ASSERT_EQ(gdi.size(), 1u);
  EXPECT_EQ(gdi[0].rfind("FillRect 1,2,30,40 brush(#563412)", 0), 0u) << gdi[0];
  EXPECT_EQ(kvs::testing::gdi::liveObjects().brushes, 0) << "the brush is deleted";

  kvs::testing::journal("mfc.visual").clear();
  m_gate.DrawMenuButtonBackground(dc, rect);
  EXPECT_THAT(kvs::testing::journal("mfc.visual").lines(), ElementsAre("OnFillButtonInterior menu 1,2,30,40 0"));
  DeleteDC(dc);
  EXPECT_EQ(kvs::testing::host::openThemeTakes(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
