// The options page: the current document's options window embedded for the page's life, fitted to it,
// told of the host dialog's buttons, marking the page dirty; an empty page without one; and the page
// the module entry adds to the host's options dialog.
#include "DocumentTestFixture.h"
#include "EventsCaller/CExTabOptionsDialog.h"
#include "EventsCaller/OptionsPage.h"
#include "KVSHostGate/ModuleEntry.h"

#include <Host/AcUiTab.h>
#include <Host/Testing/AppTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::OptionsPageSession;
using Lines = std::vector<std::string>;

Lines OptionsWindowCalls() { return kvs::testing::journal("kvxctl.options").lines(); }

RECT WindowRectOf(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The drawing's platform document is current and its parameters are the samples' object.
class OptionsPageTest : public kvs::testing::gate::TopDocumentTest {
 protected:
  void SetUp() override {
    kvs::testing::registerSamples();
    TopDocumentTest::SetUp();
    gKvDocManager.SetCurrentDocument(m_top);
    m_params = kvs::testing::testDocumentParams(m_top);
    ASSERT_NE(m_params, nullptr);
    kvs::testing::journal("kvxctl.options").clear();
  }
  kvsExtendedTab Tab() const { return {kModule, CExTabOptionsDialog::IDD, u"Kavrix", ModuleOptionsPage()}; }
  // The options window fills the page's client area.
  static void ExpectFitted(CExTabOptionsDialog& page, int width, int height) {
    RECT client{};
    page.GetClientRect(&client);
    EXPECT_EQ(client.right - client.left, width);
    EXPECT_EQ(client.bottom - client.top, height);
    POINT origin{0, 0};
    page.ClientToScreen(&origin);
    EXPECT_TRUE(SameRect(WindowRectOf(page.OptionsWindow()), RECT{origin.x, origin.y, origin.x + width, origin.y + height}));
    EXPECT_EQ(OptionsWindowCalls().back(), "WM_SIZE " + std::to_string(width) + " " + std::to_string(height));
  }

  kvs::testing::TestDocumentParams* m_params = nullptr;
};

TEST_F(OptionsPageTest, EmbedsTheDocumentsOptionsWindowForThePagesLife) {
  CExTabOptionsDialog* page = ModuleOptionsPage();
  ASSERT_NE(page, nullptr);
  HWND options = nullptr;
  {
    OptionsPageSession session(Tab(), 400, 300);
    ASSERT_TRUE(session.shown());
    options = m_params->optionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(page->OptionsWindow(), options);
    EXPECT_EQ(::GetParent(options), page->GetSafeHwnd());
    EXPECT_TRUE(::IsWindowVisible(options));
    ExpectFitted(*page, 400, 300);

    session.resize(500, 200);
    ExpectFitted(*page, 500, 200);

    // The host dialog's buttons in the page's callback order, through the host's base.
    kvs::testing::journal("kvxctl.options").clear();
    session.pressCancel();
    session.pressOK();
    EXPECT_EQ(session.pressHelp(), TRUE);
    session.pressApply();
    EXPECT_EQ(OptionsWindowCalls(), (Lines{"WM_COMMAND 2", "WM_COMMAND 1",
                                           "WM_HELP " + std::to_string(sizeof(HELPINFO)), "Apply"}));

    EXPECT_FALSE(page->IsDirty());
    m_params->notifyOptionsChanged();
    EXPECT_TRUE(page->IsDirty());
    EXPECT_TRUE(session.switchAway());
    EXPECT_EQ(page->OptionsWindow(), options);

    kvs::testing::journal("kvxctl.options").clear();
    session.destroy();
    EXPECT_EQ(OptionsWindowCalls(), Lines{"Close"});
    EXPECT_FALSE(::IsWindow(options));
    EXPECT_EQ(page->OptionsWindow(), nullptr);
    EXPECT_EQ(m_params->optionsWindow(), nullptr);
  }

  // Shown again, the page makes a new window.
  OptionsPageSession again(Tab());
  ASSERT_TRUE(again.shown());
  EXPECT_NE(page->OptionsWindow(), nullptr);
  EXPECT_NE(page->OptionsWindow(), options);
}

// The page is destroyed after the current document changed: the parameter object that made the window
// closes it, and no other is asked.
TEST_F(OptionsPageTest, TheParametersThatMadeTheWindowCloseIt) {
  auto* otherDatabase = new AcDbDatabase(true, true);
  IKvDocumentPtr other = gKvDocManager.GetOrCreateDocument(otherDatabase, true);
  kvs::testing::TestDocumentParams* otherParams = kvs::testing::testDocumentParams(other);
  ASSERT_TRUE(otherParams && otherParams != m_params);
  CExTabOptionsDialog* page = ModuleOptionsPage();
  HWND options = nullptr;
  {
    OptionsPageSession session(Tab());
    ASSERT_TRUE(session.shown());
    options = m_params->optionsWindow();
    ASSERT_NE(options, nullptr);
    // Another drawing became current while the options dialog was open.
    gKvDocManager.SetCurrentDocument(other);
    kvs::testing::journal("kvxctl.options").clear();
    session.destroy();
    EXPECT_EQ(OptionsWindowCalls(), Lines{"Close"});
  }
  EXPECT_EQ(m_params->optionsWindow(), nullptr);
  EXPECT_FALSE(::IsWindow(options));
  EXPECT_EQ(page->OptionsWindow(), nullptr);
  gKvDocManager.SetCurrentDocument(m_top);
  other.Release();
  gIdsManager.PurgeDatabase(otherDatabase);
  gKvDocManager.DropDocument(otherDatabase);
  delete otherDatabase;
}

// No documents manager, no window from the parameters: the page stays empty and its buttons do nothing.
TEST_F(OptionsPageTest, WithoutAnOptionsWindowThePageStaysEmpty) {
  CExTabOptionsDialog* page = ModuleOptionsPage();
  for (const bool noManager : {true, false}) {
    SCOPED_TRACE(noManager ? "no documents manager" : "window refused");
    IKvDocumentsManager* manager = gpKvDocManager;
    if (noManager) gpKvDocManager = nullptr;
    m_params->setOptionsWindowRefused(!noManager);
    {
      OptionsPageSession session(Tab());
      ASSERT_TRUE(session.shown());
      EXPECT_EQ(page->OptionsWindow(), nullptr);
      session.resize(300, 100);
      session.pressCancel();
      session.pressOK();
      EXPECT_EQ(session.pressHelp(), TRUE);
      session.pressApply();
    }
    gpKvDocManager = manager;
    m_params->setOptionsWindowRefused(false);
    EXPECT_EQ(m_params->optionsWindow(), nullptr);
    const Lines expected = noManager ? Lines{} : Lines{"Close"};
    EXPECT_EQ(OptionsWindowCalls(), expected);
    kvs::testing::journal("kvxctl.options").clear();
  }
}

// The module entry adds the module's page at kInitDialogMsg, and the host shows it with its window.
TEST_F(OptionsPageTest, TheEntryAddsTheModulesPage) {
  kvs::testing::kvtyp::context().setProductCode(1);
  kvs::testing::kvtyp::context().setFlags(0);
  kvs::testing::kvtyp::context().setName(0, u"Kavrix");
  CAdUiTabExtensionManager manager(u"OptionsDialog");
  EXPECT_EQ(acrxEntryPoint(AcRx::kInitDialogMsg, &manager), AcRx::kRetOK);
  ASSERT_EQ(manager.kvsTabs().size(), 1u);
  const kvsExtendedTab& tab = manager.kvsTabs()[0];
  EXPECT_EQ(tab.dialog, static_cast<CAdUiTabChildDialog*>(ModuleOptionsPage()));
  EXPECT_EQ(tab.dialogId, 1007u);
  OptionsPageSession session(tab);
  ASSERT_TRUE(session.shown());
  EXPECT_EQ(ModuleOptionsPage()->OptionsWindow(), m_params->optionsWindow());
  EXPECT_NE(m_params->optionsWindow(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
