// The tab manager with the gate brought up as the host does: native gate slot 15, the shutdown at the
// platform's stop, the grouping restored by a second bring-up, the tab left at unload, and the document
// notices from the host's document manager.
#include "Commands/CKvCommandRegistry.h"
#include "Documents/CKvDocumentManager.h"
#include "Managers/IdLinkMap.h"
#include "Palette/AcApTabManagerReactor.h"
#include "Palette/CAcadTabManager.h"
#include "Palette/KvPaletteSet.h"
#include "Palette/StartupPaletteRows.h"
#include "ToolWindowSample.h"
#include "WiringRowScope.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <MonitorWindow.h>

#include <Host/AcAp.h>
#include <KvTyp/KvTyp.h>
#include <MFC/Testing/DragTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;
using Notice = SampleToolWindow::Notice;

int Count(const char* channel, const std::string& line) {
  int count = 0;
  for (const std::string& entry : kvs::testing::journal(channel).lines()) count += entry == line;
  return count;
}

bool LoggedText(const kvs::testing::core::MonitorWindow& monitor, const std::string& text) {
  for (const std::u16string& line : monitor.texts())
    if (kvs::standin::ToUtf8(line).find(text) != std::string::npos) return true;
  return false;
}

TEST(TabManagerSession, TheStopRemovesEveryTabAndTheNextRunRegroupsThem) {
  kvs::testing::core::MonitorWindow monitor;
  SampleToolWindow a(u"a"), b(u"b"), c(u"c");
  {
    AttachedGate gate;
    ScenarioSetup scenario(gate);
    EXPECT_EQ(gpKvNativeGate->GetTabManager(), static_cast<IKvTabManager*>(&gAcadTabManager));
    gAcadTabManager.LoadTabLayout();
    ASSERT_EQ(gAcadTabManager.AddTab(&a, u"A", 0, nullptr), S_OK);
    ASSERT_EQ(gAcadTabManager.AddTab(&b, u"B", 0, nullptr), S_OK);
    ASSERT_EQ(gAcadTabManager.SeparatePalette(gAcadTabManager.GetPaletteOfWindow(&b)), S_OK);
  }
  EXPECT_EQ(a.refs(), 1);
  EXPECT_EQ(b.refs(), 1);
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 0);
  EXPECT_EQ(Count("host.reactors", "add documentManager"), Count("host.reactors", "remove documentManager"));
  EXPECT_FALSE(LoggedText(monitor, "isn't removed"));

  // The tool windows went with their palettes; the platform hands new ones over in the next run.
  SampleToolWindow again(u"a"), other(u"b");
  {
    AttachedGate gate;
    ScenarioSetup scenario(gate);
    gAcadTabManager.LoadTabLayout();
    ASSERT_EQ(gAcadTabManager.AddTab(&again, u"A", 0, nullptr), S_OK);
    ASSERT_EQ(gAcadTabManager.AddTab(&other, u"B", 0, nullptr), S_OK);
    ASSERT_EQ(gAcadTabManager.AddTab(&c, u"C", 0, nullptr), S_OK);
    KvPaletteSet* first = gAcadTabManager.GetPaletteSetOfWindow(&again);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(gAcadTabManager.GetPaletteSetOfWindow(&other), first);
    EXPECT_EQ(gAcadTabManager.GetPaletteSetOfWindow(&c), first);  // a new name joins the first tab's set
  }
  EXPECT_EQ(c.refs(), 1);
}

std::vector<std::vector<std::u16string>> Layout() {
  std::vector<std::vector<std::u16string>> groups;
  const CAcadTabManager::Layout& layout = gAcadTabManager.GetLayout();
  for (int g = 0; g < layout.GetSize(); ++g) {
    groups.emplace_back();
    for (int i = 0; i < layout[g].GetSize(); ++i) groups.back().emplace_back(layout[g][i].GetString());
  }
  return groups;
}

// The platform stops and starts again while the module stays loaded: between the two no tab is
// accepted; the second start finds the module's own "Tabs" record still in the registry, reads the saved
// groups in place of what the first start read, and takes tabs again.
TEST(TabManagerSession, AStopAndStartInOneModuleLifeReadsTheLayoutAfresh) {
  kvs::testing::core::MonitorWindow monitor;
  SampleToolWindow a(u"a"), b(u"b"), again(u"a"), other(u"b");
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  CKvCommandRegistry* const registry = gpKvCommandRegistry;
  ASSERT_NE(registry, nullptr);
  ASSERT_EQ(gAcadTabManager.AddTab(&a, u"A", 0, nullptr), S_OK);
  ASSERT_EQ(gAcadTabManager.AddTab(&b, u"B", 0, nullptr), S_OK);
  ASSERT_EQ(gAcadTabManager.SeparatePalette(gAcadTabManager.GetPaletteOfWindow(&b)), S_OK);
  const std::vector<std::vector<std::u16string>> groups{{u"A"}, {u"B"}};
  ASSERT_EQ(Layout(), groups);

  KVSUnInit();
  EXPECT_EQ(gAcadTabManager.GetTabCount(), 0);
  EXPECT_EQ(gAcadTabManager.AddTab(&again, u"A", 0, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(gAcadTabManager.GetTabCount(), 0);

  const int reactorsAdded = Count("host.reactors", "add documentManager");
  KVSInit();
  KVSReInit();
  EXPECT_EQ(gpKvCommandRegistry, registry);
  EXPECT_TRUE(gTabsEnabled);
  EXPECT_EQ(Count("host.reactors", "add documentManager"), reactorsAdded + 1) << "the tab reactor is back";
  EXPECT_EQ(Layout(), groups);
  ASSERT_EQ(gAcadTabManager.AddTab(&again, u"A", 0, nullptr), S_OK);
  ASSERT_EQ(gAcadTabManager.AddTab(&other, u"B", 0, nullptr), S_OK);
  EXPECT_NE(gAcadTabManager.GetPaletteSetOfWindow(&again), gAcadTabManager.GetPaletteSetOfWindow(&other));
  EXPECT_EQ(Layout(), groups);
}

TEST(TabManagerSession, ATabLeftAtUnloadIsLogged) {
  kvs::testing::core::MonitorWindow monitor;
  SampleToolWindow a(u"a");
  HWND set = nullptr;
  {
    AttachedGate gate;
    RowScope<void()> keep(ShutdownTabManager, +[] {});
    ScenarioSetup scenario(gate);
    gAcadTabManager.LoadTabLayout();
    ASSERT_EQ(gAcadTabManager.AddTab(&a, u"Browser", 0, nullptr), S_OK);
    set = gAcadTabManager.GetPaletteSetOfWindow(&a)->GetSafeHwnd();
  }
  bool logged = false;
  for (const kvs::testing::core::CapturedRecord& record : monitor.records())
    if (record.text == u"Tab Browser isn't removed.") {
      logged = true;
      EXPECT_EQ(record.record.colour, 190u);
      EXPECT_EQ(record.record.category & 0xFFFFFEFFu, KVS_CATEGORY_TRACE);
    }
  EXPECT_TRUE(logged);
  // What the module left behind is the host's to clean up.
  delete CWnd::FromHandlePermanent(set);
  EXPECT_EQ(a.refs(), 1);
}

TEST(TabManagerSession, ToolWindowsFollowTheActiveDocument) {
  kvs::testing::core::MonitorWindow monitor;  // the gate's log channels stay open for later tests
  SampleToolWindow a(u"a");
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  gAcadTabManager.LoadTabLayout();
  ASSERT_EQ(gAcadTabManager.AddTab(&a, u"A", 0, nullptr), S_OK);
  ::EnableWindow(a.hwnd(), FALSE);

  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  AcApDocument* made = acDocManager->curDocument();
  ASSERT_NE(made, scenario.document());
  EXPECT_TRUE(::IsWindowEnabled(a.hwnd()));
  IKvDocumentPtr madeDocument = gKvDocManager.GetOrCreateDocument(made->database(), false);
  IKvDocumentPtr firstDocument = gKvDocManager.GetOrCreateDocument(scenario.database(), false);
  ASSERT_TRUE(!!madeDocument && !!firstDocument);
  void* const madeObject = static_cast<IKvObject*>(madeDocument.p);
  void* const firstObject = static_cast<IKvObject*>(firstDocument.p);
  madeDocument.Release();
  firstDocument.Release();

  ASSERT_EQ(acDocManager->activateDocument(scenario.document()), Acad::eOk);
  gTabReactor.documentActivated(scenario.document());  // the same document again: nothing
  gIdsManager.PurgeDatabase(made->database());
  acDocManager->appContextCloseDocument(made);  // one drawing is left
  EXPECT_TRUE(::IsWindowEnabled(a.hwnd()));
  scenario.closeDocument();
  EXPECT_FALSE(::IsWindowEnabled(a.hwnd()));
  EXPECT_EQ(a.notices, (std::vector<Notice>{{2, nullptr, 0},
                                            {1, madeObject, 0},
                                            {2, madeObject, 0},
                                            {1, firstObject, 0},
                                            {2, nullptr, 0}}));
  gAcadTabManager.ShutdownTabManager();
  EXPECT_EQ(a.refs(), 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
