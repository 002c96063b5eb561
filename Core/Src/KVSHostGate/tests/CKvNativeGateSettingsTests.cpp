// Tests of the native gate's host settings (slots 58 and 59), wizard data (slot 55) and toolbar
// buttons (slot 57).
#include <Host/AcDbCurves.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using testing::ElementsAre;

// A variant as "<type>:<value>" (booleans 0/1, reals as %g).
std::string Text(const KVSVariant& value) {
  const std::int32_t type = value.GetType();
  std::string text = std::to_string(type) + ":";
  if (type == KVSVariant::kKvsReal) return text + kvs::testing::num(double(value));
  if (type == KVSVariant::kKvsBool) return text + (bool(value) ? "1" : "0");
  return text + std::to_string(std::int32_t(value));
}

int Short(const char16_t* name) {
  resbuf value{};
  EXPECT_EQ(acedGetVar(name, &value), RTNORM);
  return value.resval.rint;
}

using SettingsTest = NativeGateTest;

// Every code: what slot 58 reads before, what slot 59 answers to a value, and what slot 58 reads
// after (codes slot 58 refuses read nothing).
TEST_F(SettingsTest, EveryCodeReadAndWritten) {
  struct Row {
    std::int32_t code;
    const char* before;  // null: slot 58 refuses the code
    KVSVariant written;
    HRESULT writeAnswer;
    const char* after;
  };
  const Row rows[] = {
      {1, "8:0", KVSVariant(std::int32_t{1}), S_OK, "8:1"},
      {2, "8:0", KVSVariant(true), S_OK, "8:1"},
      {3, "1:3", KVSVariant(std::int32_t{-2}), S_OK, "1:-2"},
      {4, "8:1", KVSVariant(false), S_OK, "8:0"},
      {5, "3:0", KVSVariant(2.5), S_OK, "3:2.5"},
      {6, "8:1", KVSVariant(std::int32_t{0}), S_OK, "8:0"},
      {7, "8:1", KVSVariant(std::int32_t{0}), S_OK, "8:0"},
      {8, "1:0", KVSVariant(std::int32_t{3}), E_INVALIDARG, "1:0"},
      {9, "1:1", KVSVariant(std::int32_t{0}), S_OK, "1:0"},
      {10, "1:2", KVSVariant(std::int32_t{4}), S_OK, "1:4"},
      {11, "1:0", KVSVariant(std::int32_t{3}), S_OK, "1:3"},
      {12, "1:0", KVSVariant(std::int32_t{1}), S_OK, "1:1"},
      {13, "1:1", KVSVariant(std::int32_t{0}), S_OK, "1:0"},
      {14, "1:1", KVSVariant(std::int32_t{0}), S_OK, "1:0"},
      {15, "3:0", KVSVariant(0.5), S_OK, "3:0.5"},
      {16, "1:0", KVSVariant(std::int32_t{7}), S_OK, "1:1"},
      {17, "1:4", KVSVariant(std::int32_t{2}), S_OK, "1:2"},
      {18, "1:0", KVSVariant(std::int32_t{3}), S_OK, "1:3"},
      {19, "1:4", KVSVariant(std::int32_t{6}), S_OK, "1:6"},
      {20, "1:5", KVSVariant(std::int32_t{6}), E_INVALIDARG, "1:5"},
      {21, nullptr, KVSVariant(std::int32_t{1}), E_INVALIDARG, nullptr},
      {24, "3:1", KVSVariant(2.0), E_INVALIDARG, "3:1"},
      {25, "1:100", KVSVariant(std::int32_t{5}), E_INVALIDARG, "1:100"},
      {30, nullptr, KVSVariant(std::int32_t{2}), S_OK, nullptr},
      // A value the host refuses is a failure, not a success.
      {10, "1:4", KVSVariant(std::int32_t{9}), E_FAIL, "1:4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    KVSVariant value;
    EXPECT_EQ(m_gate.GetSetting(row.code, value, nullptr), row.before ? S_OK : E_INVALIDARG);
    if (row.before) {
      EXPECT_EQ(Text(value), row.before);
    }
    EXPECT_EQ(m_gate.SetSetting(row.code, row.written, nullptr), row.writeAnswer);
    if (!row.after) continue;
    EXPECT_EQ(m_gate.GetSetting(row.code, value, nullptr), S_OK);
    EXPECT_EQ(Text(value), row.after);
  }
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !written "));
  EXPECT_EQ(Short(u"DWGCHECK"), 2);
  // Bit 8 of AUTOSNAP alone is cleared and set again.
  EXPECT_EQ(Short(u"AUTOSNAP"), 63 & ~8);
  EXPECT_EQ(m_gate.SetSetting(4, KVSVariant(true), nullptr), S_OK);
  EXPECT_EQ(Short(u"AUTOSNAP"), 63);
  // HPGAPTOL is written only when it differs.
  kvs::testing::journal("host.sysvar").clear();
  EXPECT_EQ(m_gate.SetSetting(5, KVSVariant(2.5), nullptr), S_OK);
  EXPECT_EQ(m_gate.SetSetting(5, KVSVariant(3.0), nullptr), S_OK);
  EXPECT_THAT(kvs::testing::journal("host.sysvar").lines(), ElementsAre("set HPGAPTOL=3"));
}

// The drawing is the given document's, else the current one's, else the working drawing; without
// any, both slots fail.
TEST_F(SettingsTest, DrawingOfTheDocumentOrNone) {
  AcDbDatabase* other = new AcDbDatabase(true, true);
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(other, true);
  ASSERT_TRUE(document);
  EXPECT_EQ(m_gate.SetSetting(10, KVSVariant(std::int32_t{5}), document), S_OK);
  KVSVariant value;
  EXPECT_EQ(m_gate.GetSetting(10, value, document), S_OK);
  EXPECT_EQ(Text(value), "1:5");
  EXPECT_EQ(m_gate.GetSetting(10, value, nullptr), S_OK);
  EXPECT_EQ(Text(value), "1:2") << "the working drawing keeps its own";
  document = nullptr;
  Forget();
  gIdsManager.PurgeDatabase(other);
  delete other;

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_gate.GetSetting(10, value, nullptr), E_FAIL);
  EXPECT_EQ(m_gate.SetSetting(10, value, nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDatabase "));
}

// ---- Slot 55 ------------------------------------------------------------------------------------

class WizardDataTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    m_entity = new kvs::testing::TestPropertyEntity;
    ASSERT_TRUE(gIdsManager.Link(m_entity->m_ID, m_line));
    ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(m_entity))),
              S_OK);
  }
  void TearDown() override {
    const kvsWorkID id = m_entity->m_ID;  // the entity may go with its last reference
    gpKvObjManager->RemoveObject(id);
    NativeGateTest::TearDown();
  }
  void SetXData(resbuf* chain) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, m_line, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->setXData(chain), Acad::eOk);
    object->close();
    acutRelRb(chain);
  }
  // The values set, as "<name> <flags> <type>:<value>" (texts as JSON-like quoted text).
  std::vector<std::string> Calls() const {
    std::vector<std::string> lines;
    for (const auto& call : m_entity->script.callsOf("setProperty")) {
      std::string value = call.value.GetType() == KVSVariant::kKvsString
                              ? "9:" + kvs::testing::text(static_cast<const WCHAR*>(call.value))
                              : Text(call.value);
      lines.push_back(kvs::standin::ToUtf8(call.name) + " " + std::to_string(call.group) + " " + value);
    }
    return lines;
  }

  AcDbObjectId m_line;
  kvs::testing::TestPropertyEntity* m_entity = nullptr;
};

TEST_F(WizardDataTest, BothRecordsBecomeNamedValues) {
  ASSERT_TRUE(kvsAddRegApp(m_db, u"KVS_MWIZ_OBJPROP_XDATA"));
  ASSERT_TRUE(kvsAddRegApp(m_db, u"KVS_MWIZ_ARRPROP_XDATA"));
  SetXData(acutBuildList(kXdRegAppName, u"KVS_MWIZ_OBJPROP_XDATA", kXdAsciiString, u"unused", kXdAsciiString,
                         u"cond", kXdAsciiString, u"dashed", kXdAsciiString, u"four", kXdAsciiString, u"five",
                         kXdAsciiString, u"six", kXdAsciiString, u"unused", kXdInteger16, 12, 0));
  SetXData(acutBuildList(kXdRegAppName, u"KVS_MWIZ_ARRPROP_XDATA", kXdInteger16, 1, kXdInteger16, 0,
                         kXdAsciiString, u"3", kXdAsciiString, u"10.5", kXdAsciiString, u"4", kXdAsciiString,
                         u"20", kXdInteger16, 2, kXdAsciiString, u"6", kXdAsciiString, u"45", kXdInteger16, 1,
                         kXdReal, 1.5, kXdReal, -2.0, 0));
  EXPECT_EQ(m_gate.WizardDataToProperties(m_entity->m_ID), S_OK);
  EXPECT_THAT(
      Calls(),
      ElementsAre("mw_drawCondition 16384 9:cond", "mw_linetype 16384 9:dashed",
                  "mw_description 16384 9:six\nfive\nfour", "mw_labelWork 16384 1:12",
                  "mw_rectIsSeted 16384 1:1", "mw_polarIsSeted 16384 1:0", "mw_rectNRow 16384 9:3",
                  "mw_rectDRow 16384 9:10.5", "mw_rectNColl 16384 9:4", "mw_rectDColl 16384 9:20",
                  "mw_rectInsIdx 16384 1:2", "mw_polarNum 16384 9:6", "mw_polarSAng 16384 9:45",
                  "mw_polarTurn 16384 1:1", "mw_polarOffsetX 16384 3:1.5", "mw_polarOffsetY 16384 3:-2"));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(m_line));
}

// Without a platform entity, or without the records, nothing is set and the slot still succeeds.
TEST_F(WizardDataTest, NothingWithoutEntityOrData) {
  EXPECT_EQ(m_gate.WizardDataToProperties(m_entity->m_ID), S_OK);
  const kvsWorkID plain = gIdsManager.getKvsIdByAcadId(Append(new AcDbLine), true);
  EXPECT_EQ(m_gate.WizardDataToProperties(plain), S_OK);
  EXPECT_TRUE(Calls().empty());
}

// ---- Slot 57 ------------------------------------------------------------------------------------

// A gate installed over the test's that records the command lines slot 18 is given.
class CommandRecorder : public IKvNativeGate {
 public:
  HRESULT ExecuteCommand(const WCHAR* commandLine, bool addPrefix, void*, bool noUnderscore) override {
    lines.push_back(kvs::standin::ToUtf8(commandLine) + (addPrefix ? " [echo]" : "") +
                    (noUnderscore ? " [plain]" : ""));
    return S_OK;
  }
  std::vector<std::string> lines;
};

class ToolbarButtonTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    GateProcessAttach(GetModuleHandleW(nullptr));
    gpKvNativeGate = &m_recorder;
  }
  void TearDown() override {
    gpKvNativeGate = &m_gate;
    GateProcessDetach();
    NativeGateTest::TearDown();
  }
  CommandRecorder m_recorder;
};

TEST_F(ToolbarButtonTest, CommandLineFromItsPieces) {
  struct Case {
    const char* what;
    std::int32_t product;
    const WCHAR* button;
    const WCHAR* command;
    bool prefix;
    const WCHAR* toolbar;
    HRESULT result;
    const char* line;  // null: nothing run
  };
  const Case cases[] = {
      {"product 2, prefix, default toolbar", 2, u"Bolt", u"KVBOLT", true, nullptr, S_OK,
       "qxAddToolbarButton \"Custom toolbar\" \"Bolt\" \"^C^C_.KVKVBOLT\" tkvl_menu "},
      {"other product, no prefix, named toolbar", 1, u"Nut", u"NUT 2", false, u"Parts", S_OK,
       "qxAddToolbarButton \"Parts\" \"Nut\" \"^C^CNUT 2\" kavrix_menu "},
      {"quotes in the names become apostrophes", 8, u"A \"big\" one", u"X", false, u"My \"bar\"", S_OK,
       "qxAddToolbarButton \"My 'bar'\" \"A 'big' one\" \"^C^CX\" kavrix_menu "},
      {"a quote in the command", 2, u"B", u"X \"Y\"", false, nullptr, E_INVALIDARG, nullptr},
      {"a line feed in the command", 2, u"B", u"X\nERASE ALL", false, nullptr, E_INVALIDARG, nullptr},
      {"a carriage return in the button", 2, u"B\r", u"X", false, nullptr, E_INVALIDARG, nullptr},
      {"a line feed in the toolbar", 2, u"B", u"X", false, u"T\n", E_INVALIDARG, nullptr},
      {"no button", 2, nullptr, u"X", false, nullptr, E_INVALIDARG, nullptr},
      {"no command", 2, u"B", nullptr, false, nullptr, E_INVALIDARG, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_recorder.lines.clear();
    kvs::testing::kvtyp::context().setProductCode(c.product);
    EXPECT_EQ(m_gate.AddToolbarButton(c.button, c.command, c.prefix, c.toolbar), c.result);
    if (c.line)
      EXPECT_THAT(m_recorder.lines, ElementsAre(c.line));
    else
      EXPECT_TRUE(m_recorder.lines.empty());
  }
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !stButtonName || !_stCommand "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
