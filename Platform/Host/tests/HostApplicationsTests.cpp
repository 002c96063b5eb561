// Applications the host loads: the entry driver and its messages, kLoadDwgMsg in the document
// manager's open and new, the options dialog's tabs, the editor service and the reactor registries.
#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbLongTransaction.h>
#include <Host/AcEdReactor.h>
#include <Host/AcRxApp.h>
#include <Host/AcUiTab.h>
#include <Host/AdUiTheme.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/AppTesting.h>
#include <Host/Testing/HostTesting.h>
#include <MFC/AfxResource.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using ::testing::ElementsAre;

// What the linked entry points below saw: one line per message, and the working database's name at
// each kLoadDwgMsg.
struct Seen {
  // Both recording entry points add to this one list, which therefore also shows the order between
  // applications.
  std::vector<std::string> lines;
  std::vector<std::string> loadDwgDatabases;
  // Learned from the argument of kInitAppMsg and compared with the argument of the later messages.
  void* appId = nullptr;
};
Seen& Recorded() {
  // Entry points are plain functions with no place for a test's own state, so they reach it
  // through this one object.
  static Seen seen;
  return seen;
}

class ApplicationTest : public ::testing::Test {
 protected:
  // The record outlives each test; starting from a new one keeps lines and the id of an earlier
  // test out.
  void SetUp() override { Recorded() = Seen(); }
};

std::string Describe(AcRx::AppMsgCode message, void* argument) {
  // Works for kInitAppMsg only because RecordingEntry stores the id before it calls this function.
  const std::string self = argument == Recorded().appId ? "self" : "other";
  switch (message) {
    case AcRx::kInitAppMsg: return "init " + self;
    case AcRx::kUnloadAppMsg: return "unload " + self;
    case AcRx::kLoadDwgMsg: return "loadDwg " + self;
    case AcRx::kInitDialogMsg: return "initDialog";
    // Messages without a name here show their number, so kQuitMsg reads "message 8".
    default: return "message " + std::to_string(static_cast<int>(message));
  }
}

AcRx::AppRetCode RecordingEntry(AcRx::AppMsgCode message, void* argument) {
  if (message == AcRx::kInitAppMsg) Recorded().appId = argument;
  Recorded().lines.push_back("A " + Describe(message, argument));
  // The name is taken during the message, since the working database may be another one by the
  // time the test looks.
  if (message == AcRx::kLoadDwgMsg)
    Recorded().loadDwgDatabases.push_back(host::databaseName(acdbHostApplicationServices()->workingDatabase()));
  return AcRx::kRetOK;
}

AcRx::AppRetCode SecondEntry(AcRx::AppMsgCode message, void*) {
  Recorded().lines.push_back("B " + std::to_string(static_cast<int>(message)));
  // An error for every message, kInitAppMsg included. The application stays loaded all the same,
  // as the tests below count on.
  return AcRx::kRetError;
}

// Lives as long as the program, so the address passed to AddTab stays valid after the dialog is
// done. The tests only compare that address.
CAdUiTabChildDialog gPage;

// Adds its page to the options dialog, with the resource handle switched around the call.
AcRx::AppRetCode TabEntry(AcRx::AppMsgCode message, void* argument) {
  // Other messages leave no line, which is why this application's loading does not show in the
  // recorded order.
  if (message != AcRx::kInitDialogMsg) return AcRx::kRetOK;
  auto* manager = static_cast<CAdUiTabExtensionManager*>(argument);
  Recorded().lines.push_back("dialog " + kvs::testing::text(manager->GetDialogName()));
  // The handle 0x1000 is no loaded module; it only has to come back unchanged in the tab list.
  manager->AddTab(reinterpret_cast<HINSTANCE>(0x1000), 1007, u"Platform", &gPage);
  return AcRx::kRetOK;
}

TEST_F(ApplicationTest, LinkedEntryPointGetsItsMessagesWithItsId) {
  void* appId = host::loadApplication(u"First", &RecordingEntry);
  ASSERT_NE(appId, nullptr);
  // The id that loadApplication returns is the very argument the entry point got with kInitAppMsg.
  EXPECT_EQ(Recorded().appId, appId);
  void* second = host::loadApplication(u"Second", &SecondEntry);
  EXPECT_NE(second, appId);
  // Expected refusals go to the function in kvs::standin::host, which answers null. The one in the
  // testing namespace treats a failed load as misuse and throws.
  EXPECT_EQ(kvs::standin::host::loadApplication(u"First", &SecondEntry), nullptr) << "a name loaded once";
  EXPECT_EQ(kvs::standin::host::loadApplication(u"Third", nullptr), nullptr);

  EXPECT_EQ(kvs::standin::host::sendApplicationMessage(appId, AcRx::kQuitMsg, nullptr), AcRx::kRetOK);
  EXPECT_EQ(kvs::standin::host::sendApplicationMessage(second, AcRx::kQuitMsg, nullptr), AcRx::kRetError)
      << "the entry point's answer comes back";
  // Goes to both applications in the order they were loaded.
  kvs::standin::host::sendLoadDwgMessage();
  host::unloadApplication(appId);
  EXPECT_FALSE(kvs::standin::host::unloadApplication(appId)) << "unloaded once";
  // An id no longer loaded gives the same value that SecondEntry returns. That nothing was
  // delivered shows in the recorded lines, which end for A with its unload.
  EXPECT_EQ(kvs::standin::host::sendApplicationMessage(appId, AcRx::kQuitMsg, nullptr), AcRx::kRetError);
  ASSERT_EQ(kvs::standin::host::loadedApplications().size(), 1u);
  EXPECT_EQ(kvs::standin::host::loadedApplications()[0].name, u"Second");
  host::unloadApplication(second);

  // A receives init, quit (8), loadDwg and unload; B the same as 1, 8, 3 and 2. The refused loads,
  // the second unload and the message to the unloaded id add nothing.
  EXPECT_THAT(Recorded().lines, ElementsAre("A init self", "B 1", "A message 8", "B 8", "A loadDwg self", "B 3",
                                            "A unload self", "B 2"));
  EXPECT_THAT(kvs::testing::journal("host.apps").lines(),
              ElementsAre("kInitAppMsg First", "kInitAppMsg Second", "message 8 First", "message 8 Second",
                          "kLoadDwgMsg First", "kLoadDwgMsg Second", "kUnloadAppMsg First", "kUnloadAppMsg Second"));
}

TEST_F(ApplicationTest, ModuleLoadsThroughTheModuleTableAndIsFreedAfterUnload) {
  void* appId = host::loadApplication(u"kvshosttestapp.dll");
  ASSERT_NE(appId, nullptr);
  // Asked without the extension: GetModuleHandleW adds .dll to a name that has none.
  EXPECT_NE(GetModuleHandleW(u"kvshosttestapp"), nullptr);
  // A module already loaded gives its id again, unlike a linked entry point, whose name is refused
  // the second time.
  EXPECT_EQ(kvs::standin::host::loadApplication(u"kvshosttestapp.dll"), appId) << "loaded once";
  kvs::standin::host::sendLoadDwgMessage();
  host::unloadApplication(appId);
  EXPECT_EQ(GetModuleHandleW(u"kvshosttestapp"), nullptr);
  // Written by the module's own entry point. There is a single 1, so the second load sent no
  // further kInitAppMsg.
  EXPECT_THAT(kvs::testing::journal("hostapp.entry").lines(), ElementsAre("1 self", "3 self", "2 self"));
}

TEST_F(ApplicationTest, ModuleThatDoesNotLoadOrHasNoEntryPointIsNoApplication) {
  kvs::testing::makeModuleMissing(u"kvshosttestapp.dll");
  EXPECT_EQ(kvs::standin::host::loadApplication(u"kvshosttestapp.dll"), nullptr);
  // Takes back the missing module, so that the next failure can only come from the missing export.
  kvs::testing::faults().clear();
  kvs::testing::makeExportMissing(u"kvshosttestapp.dll", "acrxEntryPoint");
  EXPECT_EQ(kvs::standin::host::loadApplication(u"kvshosttestapp.dll"), nullptr);
  // This module did load and was found to have no entry point, so it had to be released before the
  // null was returned.
  EXPECT_EQ(GetModuleHandleW(u"kvshosttestapp"), nullptr) << "freed again";
  EXPECT_TRUE(kvs::standin::host::loadedApplications().empty());
  // A failed load sends no message and journals none.
  EXPECT_TRUE(kvs::testing::journal("host.apps").empty());
  EXPECT_THROW(host::loadApplication(u"kvshosttestapp.dll"), kvs::testing::StandInMisuse);
  // The throw was provoked on purpose, so the recorded misuse is acknowledged here.
  kvs::testing::acknowledgeMisuse();
}

// kLoadDwgMsg comes after documentCreated and before activation, with the new drawing working.
TEST_F(ApplicationTest, OpenAndNewSendLoadDwgWithTheNewDrawingWorking) {
  AcApDocument* first = host::openDocument();
  // Loaded after the first document is opened, so that opening sends it no kLoadDwgMsg and the
  // count of 1 below belongs to the new document alone.
  void* appId = host::loadApplication(u"First", &RecordingEntry);
  // Drops the events of the first document, which would otherwise appear in the order checked
  // below.
  kvs::testing::journal("host.events").clear();
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  AcApDocument* made = acDocManager->curDocument();
  ASSERT_NE(made, first);
  ASSERT_EQ(Recorded().loadDwgDatabases.size(), 1u);
  EXPECT_EQ(Recorded().loadDwgDatabases[0], host::databaseName(made->database()));

  std::vector<std::string> order;
  // Neither journal shows the order by itself: the document events are in one and the message in
  // the other. Entries of other kinds are passed over.
  for (const auto& entry : kvs::testing::merged({"host.events", "host.apps"}))
    if (entry.kind == "documentCreated" || entry.kind == "kLoadDwgMsg" || entry.kind == "documentActivated")
      order.push_back(entry.kind);
  EXPECT_THAT(order, ElementsAre("documentCreated", "kLoadDwgMsg", "documentActivated"));

  // With activation disabled the new drawing is not made current: the working one is put back.
  ASSERT_EQ(acDocManager->disableDocumentActivation(), Acad::eOk);
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  ASSERT_EQ(Recorded().loadDwgDatabases.size(), 2u);
  // During the message the new drawing was working, although it is never activated; the next line
  // shows the earlier one back in place afterwards.
  EXPECT_NE(Recorded().loadDwgDatabases[1], host::databaseName(made->database()));
  EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), made->database());
  // Pairs with the disabling call above.
  ASSERT_EQ(acDocManager->enableDocumentActivation(), Acad::eOk);
  host::unloadApplication(appId);
}

TEST_F(ApplicationTest, OptionsDialogSendsItsManagerToEveryApplication) {
  void* first = host::loadApplication(u"Tabs", &TabEntry);
  void* second = host::loadApplication(u"Second", &SecondEntry);
  EXPECT_TRUE(acedRegisterExtendedTab(u"kvsHostGate2022.dll", u"OptionsDialog"));
  // An empty application name is refused and not stored, so a single registration is found further
  // down.
  EXPECT_FALSE(acedRegisterExtendedTab(u"", u"OptionsDialog"));
  InitAcUiDLL();

  const std::vector<kvsExtendedTab> tabs = host::openOptionsDialog();
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].instance, reinterpret_cast<HINSTANCE>(0x1000));
  EXPECT_EQ(tabs[0].dialogId, 1007u);
  EXPECT_EQ(tabs[0].name, u"Platform");
  EXPECT_EQ(tabs[0].dialog, &gPage);
  // The dialog's message reaches the applications in load order: Tabs first, then Second, for
  // which kInitDialogMsg is 14. "B 1" is from loading Second.
  EXPECT_THAT(Recorded().lines, ElementsAre("B 1", "dialog OptionsDialog", "B 14"));
  ASSERT_EQ(host::extendedTabRegistrations().size(), 1u);
  EXPECT_EQ(host::extendedTabRegistrations()[0].application, u"kvsHostGate2022.dll");
  EXPECT_EQ(host::uiLibraryStarts(), 1);
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              ElementsAre("registerExtendedTab kvsHostGate2022.dll|OptionsDialog", "InitAcUiDLL",
                          "addTab OptionsDialog|1007|Platform"));

  // A manager used directly shows the two refusals, a missing page and an empty name, and that
  // neither leaves a tab.
  CAdUiTabExtensionManager manager(u"OptionsDialog");
  EXPECT_FALSE(manager.AddTab(nullptr, 1, u"Page", nullptr));
  EXPECT_FALSE(manager.AddTab(nullptr, 1, u"", &gPage));
  EXPECT_TRUE(manager.kvsTabs().empty());
  host::unloadApplication(first);
  host::unloadApplication(second);
}

struct CountingEditorReactor : AcEditorReactor {
  int commands = 0;
  void commandWillStart(const ACHAR*) override { ++commands; }
};

TEST(EditorServiceTest, EditorIsTheServiceAcEditorAndSurvivesTheReset) {
  AcEditor* editor = AcEditor::cast(acrxServiceDictionary->at(ACED_EDITOR_OBJ));
  ASSERT_NE(editor, nullptr);
  // The global pointer and the dictionary entry are one object, so a reactor added through either
  // is known to both.
  EXPECT_EQ(editor, acedEditor);
  CountingEditorReactor reactor;
  editor->addReactor(&reactor);
  host::openDocument();
  ASSERT_EQ(acDocManager->appContextNewDocument(nullptr), Acad::eOk);
  // Opening a document and making a new one start one command between them.
  EXPECT_EQ(reactor.commands, 1);
  // Removed before the reset and before the reactor goes out of scope, so the editor keeps no
  // pointer to a dead object.
  editor->removeReactor(&reactor);
  kvs::testing::resetAll();
  EXPECT_EQ(AcEditor::cast(acrxServiceDictionary->at(ACED_EDITOR_OBJ)), acedEditor);
}

// One object with five bases: each registration below converts the same address to the base its
// registry expects.
struct AllReactors : AcEditorReactor, AcApDocManagerReactor, AcApLongTransactionReactor, AcDbLayoutManagerReactor,
                     CAdUiThemeModifiedReactor {};

// Every registry journals each call; the theme keeps its reactors until removed or the reset.
TEST(ReactorRegistryTest, AddingAndRemovingIsJournaledForAllFive) {
  AllReactors reactors;
  CAdUiTheme* theme = GetAdUiThemeManager()->GetTheme(u"PropertyPalette");
  ASSERT_NE(theme, nullptr);
  acedEditor->addReactor(&reactors);
  acDocManager->addReactor(&reactors);
  acapLongTransactionManager->addReactor(&reactors);
  // Added a second time on purpose: the journal notes each call, not each change, so the line
  // appears twice while the single removal appears once.
  acapLongTransactionManager->addReactor(&reactors);
  theme->RegisterReactor(&reactors);
  acdbHostApplicationServices()->layoutManager()->addReactor(&reactors);
  EXPECT_TRUE(theme->kvsHasReactor(&reactors));
  theme->UnregisterReactor(&reactors);
  EXPECT_FALSE(theme->kvsHasReactor(&reactors));
  acdbHostApplicationServices()->layoutManager()->removeReactor(&reactors);
  acapLongTransactionManager->removeReactor(&reactors);
  acDocManager->removeReactor(&reactors);
  acedEditor->removeReactor(&reactors);
  // Gives back what GetTheme handed out; the second half of the test takes the theme again.
  GetAdUiThemeManager()->ReleaseTheme(theme);
  EXPECT_THAT(kvs::testing::journal("host.reactors").lines(),
              ElementsAre("add editor", "add documentManager", "add longTransaction", "add longTransaction",
                          "add theme PropertyPalette", "add layoutManager", "remove theme PropertyPalette",
                          "remove layoutManager", "remove longTransaction", "remove documentManager",
                          "remove editor"));

  theme = GetAdUiThemeManager()->GetTheme(u"PropertyPalette");
  theme->RegisterReactor(&reactors);
  // Releasing the theme does not unregister the reactor; the registration lasts until the reset.
  // The pointer is used once more after both, so the theme object itself must outlive them.
  GetAdUiThemeManager()->ReleaseTheme(theme);
  kvs::testing::resetAll();
  EXPECT_FALSE(theme->kvsHasReactor(&reactors)) << "the reset drops registrations";
}

}  // namespace KVS_UNITY_ID
}  // namespace
