// Tests of the native gate's command slots: cancelling the current command, direct deletion, and the
// running command's property page filled from a platform property source (its palette refresh, each
// refusal, the hand-over of slot 50).
#include "Commands/CKvCommandRegistry.h"
#include "GateInspector.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"
#include "PropManager2/CKVSProperty.h"
#include "PropManager2/CommandProperties.h"

#include <KvsIds.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdReactor.h>
#include <Host/AcOpm.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <MFC/Atl.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Variant.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;
using testing::IsEmpty;

std::vector<void*> gEraseCalls;
void EraseHandler(void* argument) {
  gEraseCalls.push_back(argument);
}

// Records the starting host command's name where the registry looks for it (as the command tracking
// does), with the global prefix written "kv".
struct CommandNameRecorder : AcEditorReactor {
  void commandWillStart(const ACHAR* name) override {
    CString recorded(name);
    if (recorded.GetLength() > 2 && _wcsnicmp(name, u"KV", 2) == 0) recorded = u"kv" + recorded.Mid(2);
    gEventsCaller.m_strCommand = recorded;
  }
};

// The gate with a registry of the test's own and a current document.
class GateCommandsTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    gEraseCalls.clear();
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    m_document = kvs::testing::host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::kvtyp::context().setMainWnd(adsw_acadMainWnd());
    kvs::testing::journal("win.msg").clear();
    acedEditor->addReactor(&m_recorder);
  }
  void TearDown() override {
    acedEditor->removeReactor(&m_recorder);
    gEventsCaller.m_strCommand.Empty();
    gpKvCommandRegistry = m_previousRegistry;
    Forget();
    gIdsManager.PurgeDatabase(m_document->database());
    kvs::testing::host::closeDocument(m_document);
    NativeGateTest::TearDown();
  }
  std::vector<std::u16string> Queued() const { return kvs::testing::host::queuedLines(m_document); }

  // A new entity in the document's model space, closed, with its work id.
  kvsWorkID AddEntity() {
    AcAxDocLock lock(m_document);
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_document->database()->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* space = AcDbBlockTableRecord::cast(object);
    auto* entity = new AcDbEntity;
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    return gIdsManager.getKvsIdByAcadId(id, true);
  }
  static bool IsErased(const kvsWorkID& id) { return gIdsManager.getIdByKvsId(id).isErased(); }

  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  AcApDocument* m_document = nullptr;
  CommandNameRecorder m_recorder;
};

TEST_F(GateCommandsTest, CancelDoesNothingWhileThePlatformSaysNo) {
  kvs::testing::kvtyp::objManager().setSlot43(false);
  EXPECT_EQ(m_gate.CancelCurCommand(), S_OK);
  EXPECT_THAT(Queued(), IsEmpty());
  EXPECT_THAT(kvs::testing::journal("win.msg").lines(), IsEmpty());
  EXPECT_FALSE(m_registry.IsCancelSet());
}

TEST_F(GateCommandsTest, CancelQueuesEscapeFocusesTheMainWindowAndSetsTheCancelFlag) {
  kvs::testing::kvtyp::objManager().setSlot43(true);
  EXPECT_EQ(m_gate.CancelCurCommand(), S_OK);
  EXPECT_THAT(Queued(), ElementsAre(u"\x1b"));
  EXPECT_THAT(kvs::testing::journal("win.msg").lines(),
              ElementsAre("SetFocus AcHostMainFrame", "PostMessage AcHostMainFrame 0x0000 0 0",
                          "SetFocus AcHostMainFrame", "PostMessage AcHostMainFrame 0x0000 0 0",
                          "SetFocus AcHostMainFrame"));
  EXPECT_TRUE(m_registry.IsCancelSet());
  kvs::testing::host::drainQueue(m_document);
}

// Inside a running platform command: the next ExecuteCommand queues instead of running nested, and
// the ESC, once the host takes it, cancels the running host command.
TEST_F(GateCommandsTest, CancelInsideARunningCommand) {
  kvs::testing::kvtyp::objManager().setSlot43(true);
  kvsCmd erase(EraseHandler, u"EraseObj", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&erase), S_OK);
  static CKvNativeGate* gate;
  static AcApDocument* document;
  static std::vector<std::vector<std::u16string>> queued;
  gate = &m_gate;
  document = m_document;
  queued.clear();
  kvsCmd work(
      [](void*) {
        gate->CancelCurCommand();
        gate->ExecuteCommand(u"EraseObj", true, nullptr, false);  // queued: the cancel flag was set
        queued.push_back(kvs::testing::host::queuedLines(document));
        gate->ExecuteCommand(u"EraseObj", true, nullptr, false);  // runs nested: the flag is spent
        // The host reads its input while the command waits: the ESC first.
        kvs::testing::host::drainQueue(document);
      },
      u"Work", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&work), S_OK);
  kvs::testing::journal("host.events").clear();

  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"_KVWORK"));
  EXPECT_THAT(queued, ElementsAre(ElementsAre(u"\x1b", u"_KVERASEOBJ ")));
  EXPECT_FALSE(m_registry.IsCancelSet());
  EXPECT_EQ(gEraseCalls.size(), 1u) << "the queued line finds the host busy";
  std::vector<std::string> commands;
  for (const std::string& line : kvs::testing::journal("host.events").lines())
    if (line.rfind("command", 0) == 0) commands.push_back(line);
  EXPECT_THAT(commands, ElementsAre("commandWillStart KVWORK", "commandCancelled KVWORK"));
  EXPECT_THAT(Queued(), IsEmpty());
}

TEST_F(GateCommandsTest, DirectDeleteInsideAHostCommandErasesWhatOpens) {
  const kvsWorkID first = AddEntity(), held = AddEntity(), last = AddEntity();
  const kvsWorkID unknown = kvs::testing::gate::NewWorkId();
  // A running host command holds the document locked. One object is open elsewhere and cannot be
  // opened for write: it is skipped.
  AcAxDocLock lock(m_document);
  AcDbObject* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, gIdsManager.getIdByKvsId(held), AcDb::kForWrite), Acad::eOk);
  gEventsCaller.m_nCommandDepth = 1;
  KvsArray<kvsWorkID> ids;
  for (const kvsWorkID& id : {first, held, unknown}) ids.Add(id);

  EXPECT_EQ(m_gate.DoDirectDelete(last, &ids), S_OK);  // the array is given: the single id is not used
  open->close();
  EXPECT_TRUE(IsErased(first));
  EXPECT_FALSE(IsErased(held));
  EXPECT_FALSE(IsErased(last));
  EXPECT_EQ(gDirectDeleteIds.GetSize(), 0);

  EXPECT_EQ(m_gate.DoDirectDelete(last, nullptr), S_OK);
  EXPECT_TRUE(IsErased(last));
  EXPECT_THAT(Queued(), IsEmpty());
}

TEST_F(GateCommandsTest, DirectDeleteWithoutAHostCommandRunsThePlatformEraseCommand) {
  kvsCmd erase(EraseHandler, u"EraseObj", 0);
  ASSERT_EQ(m_registry.RegisterCommand(&erase), S_OK);
  const kvsWorkID a = AddEntity(), b = AddEntity();

  EXPECT_EQ(m_gate.DoDirectDelete(a, nullptr), S_OK);
  EXPECT_EQ(m_gate.DoDirectDelete(b, nullptr), S_OK);
  EXPECT_THAT(Queued(), ElementsAre(u"_KVERASEOBJ ", u"_KVERASEOBJ "));
  // The objects wait for the command, which works them off.
  EXPECT_EQ(gDirectDeleteIds.GetSize(), 2);
  EXPECT_FALSE(IsErased(a));
  kvs::testing::host::drainQueue(m_document);
  EXPECT_EQ(gEraseCalls.size(), 2u);
}

// ---- The running command's property page (slots 49 and 50) ----------------------------------------
namespace host = kvs::testing::host;

const std::vector<std::string> kPaletteWalk = {"PaletteSet slot12 0", "PaletteSet slot6 0", "Palette slot5",
                                               "PaletteGrid slot7 0 0 0"};

KvPropertyInfo NativeGateInfo(DWORD flags) {
  KvPropertyInfo info;
  info.kind = 1;
  info.flags = flags;
  return info;
}

// A sample source: "Width" and "Height" offered to the native gate, "Hidden" not.
MObjPtr<kvs::testing::TestPropertySource> SampleSource() {
  MObjPtr<kvs::testing::TestPropertySource> source(new kvs::testing::TestPropertySource);
  kvs::testing::PropertyScript& script = source->script;
  script.add(KVS_PROPERTY_GROUP_OWN, u"Width", KVSVariant(std::int32_t{4}), NativeGateInfo(KVS_PROPERTY_NATIVE_GATE));
  script.add(KVS_PROPERTY_GROUP_OWN, u"Hidden", KVSVariant(std::int32_t{5}), NativeGateInfo(0));
  script.add(KVS_PROPERTY_GROUP_OWN, u"Height", KVSVariant(std::int32_t{6}), NativeGateInfo(KVS_PROPERTY_NATIVE_GATE));
  return source;
}

// The display names of the properties the command's manager holds, in order ("?" for an unreadable one).
std::vector<std::string> HeldNames(const std::u16string& command) {
  std::vector<std::string> names;
  for (IDynamicProperty* property : host::commandProperties(command)) {
    BSTR name = nullptr;
    if (!property || FAILED(property->GetDisplayName(&name)) || !name) {
      names.push_back("?");
      continue;
    }
    names.push_back(kvs::standin::ToUtf8(name));
    SysFreeString(name);
  }
  return names;
}

// A property object as the palette bridge makes it, with one reference for the test.
IDynamicProperty* LeftOverProperty() {
  CComObject<CKVSProperty>* property = nullptr;
  EXPECT_EQ(CComObject<CKVSProperty>::CreateInstance(&property), S_OK);
  property->AddRef();
  KvPropertyInfo info;
  info.displayName = u"Old";
  property->Init(u"Old", info, 0);
  property->m_Type = KVS_PROPERTY_GROUP_OWN;
  return static_cast<IDynamicProperty*>(property);
}

class CommandPropertiesTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_document = host::openDocument(u"Plan.dwg");
    ASSERT_NE(m_document, nullptr);
    m_gate.m_strCommand = u"KVWALL";
    host::setCurrentPaletteIndex(0);
  }
  void TearDown() override {
    host::setCommandProperties(u"KVWALL", {});
    m_gate.m_strCommand.Empty();
    host::closeDocument(m_document);
    NativeGateTest::TearDown();
  }
  std::vector<std::string> Opm() const { return kvs::testing::journal("host.opm").lines(); }

  AcApDocument* m_document = nullptr;
};

TEST_F(CommandPropertiesTest, SourceFillsTheRunningCommandsPageAndNullEmptiesIt) {
  kvs::testing::gate::GateInspector inspector;
  IDynamicProperty* old = LeftOverProperty();
  host::setCommandProperties(u"KvWall", {old, nullptr});
  old->Release();
  MObjPtr<kvs::testing::TestPropertySource> source = SampleSource();
  kvs::testing::journal("host.opm").clear();

  EXPECT_EQ(m_gate.FillCommandProperties(source.p), S_OK);
  std::vector<std::string> expected = {"SetPropertyDocument Plan.dwg", "RemoveProperty KVWALL Old"};
  expected.insert(expected.end(), kPaletteWalk.begin(), kPaletteWalk.end());
  expected.insert(expected.end(), {"AddProperty KVWALL Width", "AddProperty KVWALL Height"});
  EXPECT_EQ(Opm(), expected);
  EXPECT_EQ(HeldNames(u"KVWALL"), (std::vector<std::string>{"?", "Width", "Height"}));
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !pProp.p ")) << "the unreadable entry is passed over";
  EXPECT_EQ(m_monitor.records().back().file.find("IGate") != std::string::npos, true);
  EXPECT_EQ(host::livePaletteObjects(), 0);

  // A null source empties the page without the palette.
  kvs::testing::journal("host.opm").clear();
  EXPECT_EQ(m_gate.FillCommandProperties(nullptr), S_OK);
  EXPECT_EQ(Opm(), (std::vector<std::string>{"SetPropertyDocument Plan.dwg", "RemoveProperty KVWALL Height",
                                             "RemoveProperty KVWALL Width"}));
  EXPECT_EQ(HeldNames(u"KVWALL"), std::vector<std::string>{"?"});

  host::setCommandProperties(u"KVWALL", {});
  EXPECT_EQ(source->refCount(), 1) << "the properties gave their references back";
  inspector.clear();  // the ATL lock is back where it was
}

// Each missing step answers its failure after the page was emptied, with its report from the native
// gate's folder; nothing is added and every COM object is released.
TEST_F(CommandPropertiesTest, RefusalsByStep) {
  enum Setup { kNoManager, kNoSet, kIndexMinusOne, kNoPalette, kNoInspector, kListingFails };
  const struct Row {
    const char* name;
    Setup setup;
    HRESULT answer;
    const char* report;
    std::vector<std::string> palette;  // the palette set's calls
  } rows[] = {
      {"no manager", kNoManager, E_FAIL, "ERROR(80004005) 'RETERRIF marco, expr: !pPM.p '", {}},
      {"no palette set", kNoSet, E_FAIL, "ERROR(80004005) 'RETERRIF marco, expr: !pPPS '", {}},
      {"index -1", kIndexMinusOne, E_FAIL, "ERROR(80004005) 'RETERRIF marco, expr: iCurrent < 0 '",
       {"PaletteSet slot12 -1"}},
      {"no palette", kNoPalette, E_FAIL, "ERROR(80004005) 'RETERRIF marco, expr: !pPP '",
       {"PaletteSet slot12 0", "PaletteSet slot6 0"}},
      {"no inspector", kNoInspector, E_FAIL, "ERROR(80004005) 'RETERRIF marco, expr: !pPI '",
       {"PaletteSet slot12 0", "PaletteSet slot6 0", "Palette slot5"}},
      {"listing fails", kListingFails, E_ACCESSDENIED,
       "ERROR(80070005) 'ERRRET2 marco, expr:GetAcadProps(pPS, props, true) '", kPaletteWalk},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::gate::GateInspector inspector;
    MObjPtr<kvs::testing::TestPropertySource> source = SampleSource();
    if (row.setup == kListingFails) source->script.groups[KVS_PROPERTY_GROUP_OWN].listAnswer = E_ACCESSDENIED;
    IDynamicProperty* old = LeftOverProperty();
    if (row.setup == kNoManager)
      host::setCommandProperties(u"KVWALL", {});
    else
      host::setCommandProperties(u"KVWALL", {old});
    old->Release();
    host::setCurrentPaletteIndex(row.setup == kIndexMinusOne ? -1 : 0);
    host::setPalettePresent(row.setup != kNoPalette);
    host::setPaletteGridPresent(row.setup != kNoInspector);
    if (row.setup == kNoSet)
      kvs::testing::faults().failAlways("win.com.create", E_OUTOFMEMORY,
                                        "{2FAA8BEA-AB1B-479A-97B2-6E7AAB38750E}");
    kvs::testing::journal("host.opm").clear();
    const std::size_t before = MonitorLines().size();

    EXPECT_EQ(m_gate.FillCommandProperties(source.p), row.answer);

    kvs::testing::faults().clear();
    std::vector<std::string> expected = {"SetPropertyDocument Plan.dwg"};
    if (row.setup != kNoManager) expected.push_back("RemoveProperty KVWALL Old");
    expected.insert(expected.end(), row.palette.begin(), row.palette.end());
    EXPECT_EQ(Opm(), expected);
    EXPECT_TRUE(HeldNames(u"KVWALL").empty());
    // (A failed listing is reported where it fails too.)
    const std::vector<std::string> lines = MonitorLines();
    ASSERT_EQ(lines.size(), before + (row.setup == kListingFails ? 2 : 1));
    EXPECT_EQ(lines.back(), row.report);
    EXPECT_NE(m_monitor.records().back().file.find("IGate"), std::string::npos);
    EXPECT_EQ(host::livePaletteObjects(), 0);
    host::setCommandProperties(u"KVWALL", {});
    EXPECT_EQ(source->refCount(), 1);
    inspector.clear();
  }
  host::setPalettePresent(true);
  host::setPaletteGridPresent(true);
}

// Slot 50 hands the page's properties back to their sources: a source that can take no updates is
// reported and passed over, also once slot 49 filled the page from a platform library's source.
TEST_F(CommandPropertiesTest, UpdatesPassOverASourceWithoutTheUpdateOperation) {
  host::giveCommandPropertyManager(u"KVWALL");
  MObjPtr<kvs::testing::TestPropertySource> source = SampleSource();
  ASSERT_EQ(m_gate.FillCommandProperties(source.p), S_OK);
  ASSERT_EQ(HeldNames(u"KVWALL"), (std::vector<std::string>{"Width", "Height"}));
  const std::size_t before = MonitorLines().size();

  EXPECT_EQ(m_gate.UpdateCommandProperties(nullptr), S_OK);
  const std::vector<std::string> lines = MonitorLines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
            (std::vector<std::string>(2, "ERROR(80004002) 'CONTINUEERRIF marco, expr: !source '")));
  EXPECT_EQ(source->script.callsOf("setProperty").size(), 0u);

  EXPECT_EQ(m_gate.FillCommandProperties(nullptr), S_OK);
  EXPECT_EQ(source->refCount(), 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
