// The event bridge's editor handlers through the host: saving, quitting, the command trace lines and
// the selection filter's notices.
#include "BridgeHostFixture.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <Host/AcAp.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/EventTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Script.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::BridgeTest;
using kvs::testing::gate::EditorReactorScope;
using Lines = std::vector<std::string>;

// What the bridge's state was while the platform heard of the save's start.
struct SaveProbe final : NativeEventsSink {
  HRESULT OnBeginSave(IKvDocument*, const WCHAR*) override {
    saving = gbSaving;
    inSet = gEventsCaller.isSaving(database);
    return S_OK;
  }
  AcDbDatabase* database = nullptr;
  bool saving = false;
  bool inSet = false;
};

class EditorEventsTest : public BridgeTest {};

// A save through the host: the platform hears of its start and end around the write, the document
// data goes into the drawing, the flush runs, and the saving state is cleared whether or not it worked.
TEST_F(EditorEventsTest, SaveFramesTheWriteAndClearsItsStateAlsoWhenItFails) {
  struct Case {
    bool proxyParam;
    bool fails;
  };
  const Case cases[] = {{false, false}, {true, false}, {true, true}};
  EditorReactorScope editor;
  SaveProbe probe;
  probe.database = m_db;
  ASSERT_EQ(GetNativeEventsDispatcher()->Advise(&probe), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.proxyParam << " " << c.fails);
    const std::u16string path = Path("saved.dwg");
    const std::string pathText = kvs::standin::ToUtf8(path);
    kvs::testing::kvtyp::defParams().setParam(1055, c.proxyParam ? 1 : 0);
    ASSERT_EQ(m_db->setSaveproxygraphics(0), Acad::eOk);
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(document);
    Impl(document)->markDataChanged();
    if (c.fails) kvs::testing::faults().failAlways("host.saveAs");
    Clear();

    const Acad::ErrorStatus status = m_db->saveAs(path.c_str());
    kvs::testing::faults().clear();
    EXPECT_EQ(status == Acad::eOk, !c.fails);
    EXPECT_TRUE(probe.saving);
    EXPECT_TRUE(probe.inSet);
    Lines expected{"OnBeginSave " + IdText(document) + " \"" + pathText + "\""};
    if (!c.fails) expected.push_back("OnSaveComplete " + IdText(document) + " \"" + pathText + "\"");
    EXPECT_EQ(Dispatched(), expected);
    EXPECT_EQ(m_db->saveproxygraphics(), c.proxyParam ? 1 : 0);
    EXPECT_FALSE(Impl(document)->m_bDataChanged) << "the document data was written";
    EXPECT_EQ(Calls("kvtyp.objmgr", "Flush").size(), 1u);
    EXPECT_EQ(Calls("kvtyp.objmgr", "CreateObject").size(), 1u) << "the parameter set was asked for";
    EXPECT_FALSE(gbSaving);
    EXPECT_FALSE(gEventsCaller.isSaving(m_db));
  }
  GetNativeEventsDispatcher()->Unadvise(&probe);
}

// Without a dispatcher the save's bookkeeping still runs and nothing is sent.
TEST_F(EditorEventsTest, MissingDispatcherIsSkipped) {
  EditorReactorScope editor;
  NativeEventsDispatcher* const dispatcher = gEventsCaller.m_pDispatcher;
  gEventsCaller.m_pDispatcher = nullptr;
  EXPECT_EQ(m_db->saveAs(Path("quiet.dwg").c_str()), Acad::eOk);
  gEventsCaller.beginQuit();
  gEventsCaller.ThemeModified(nullptr, 0);
  gEventsCaller.m_pDispatcher = dispatcher;
  EXPECT_TRUE(Dispatched().empty());
  EXPECT_FALSE(gbSaving);
  EXPECT_FALSE(gEventsCaller.isSaving(m_db));
}

// QUIT, let go on and refused: method 18 with 0 then 2, or 0 then 1.
TEST_F(EditorEventsTest, QuitSequencesReachThePlatform) {
  EditorReactorScope editor;
  kvs::standin::host::addFileCommands();
  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"QUIT"));
  EXPECT_EQ(Calls("kvxctl.dispatcher", "OnQuit"), (Lines{"OnQuit 0", "OnQuit 2"}));
  Clear();
  kvs::testing::script().add(kvs::testing::host::QuitAnswer(true));
  ASSERT_TRUE(kvs::testing::host::runCommandLine(u"QUIT"));
  EXPECT_EQ(Calls("kvxctl.dispatcher", "OnQuit"), (Lines{"OnQuit 0", "OnQuit 1"}));
}

// The trace lines of ended, cancelled and failed commands and of modeless operations go out only
// while Verbose is on; every end closes its command.
TEST_F(EditorEventsTest, CommandEndsAreTracedWhileVerbose) {
  EditorReactorScope editor;
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    gbVerbose = verbose;
    const std::size_t before = m_monitor.records().size();
    kvs::testing::host::runModelessOperation(u"PROPERTIES", [] {
      EXPECT_EQ(gEventsCaller.m_nCommandDepth, 1);
    });
    gEventsCaller.commandWillStart(u"MOVE");
    gEventsCaller.commandCancelled(u"MOVE");
    gEventsCaller.commandWillStart(u"COPY");
    gEventsCaller.commandFailed(u"COPY");
    EXPECT_EQ(gEventsCaller.m_nCommandDepth, 0);
    const Lines expected = verbose ? Lines{"commandEnded \"PROPERTIES\" KVSHostGate:2352",
                                           "commandCancelled \"MOVE\" KVSHostGate:2361",
                                           "commandFailed \"COPY\" KVSHostGate:2370"}
                                   : Lines{};
    Lines traced;
    const auto records = m_monitor.records();
    for (std::size_t i = before; i < records.size(); ++i)
      if (records[i].text.rfind(u"commandWillStart", 0) != 0)  // the starts' own lines
          traced.push_back(kvs::standin::ToUtf8(records[i].text) + " " + records[i].file + ":" +
                         std::to_string(records[i].record.line));
    EXPECT_EQ(traced, expected);
  }
}

// A selection tells the platform only while the object manager's mode has bit 0x200; a pick keeps its
// point.
TEST_F(EditorEventsTest, SelectionNoticeFollowsTheModeAndAPickKeepsItsPoint) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  ASSERT_EQ(addSSgetFilterInputContextReactor(document, &gEventsCaller, 15), Acad::eOk);
  for (const DWORD mode : {0x0u, 0x200u, 0x1FFu}) {
    SCOPED_TRACE(mode);
    kvs::testing::kvtyp::objManager().setModeWord(mode);
    Clear();
    kvs::testing::host::runSelection({});
    EXPECT_EQ(Dispatched(), (mode & 0x200) ? Lines{"OnEvent 9 null null"} : Lines{});
  }
  kvs::testing::host::firePick(Acad::eNormal, AcDbObjectId(), AcGePoint3d(1.5, -2.0, 3.0));
  EXPECT_EQ(gEventsCaller.m_pickPoint, AcGePoint3d(1.5, -2.0, 3.0));
  removeSSgetFilterInputContextReactor(document, &gEventsCaller);
  kvs::testing::host::closeDocument(document);
}

}  // namespace KVS_UNITY_ID
}  // namespace
