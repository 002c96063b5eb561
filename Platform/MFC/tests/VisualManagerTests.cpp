// The visual manager's button background: recorded and filled on the given device context.
#include <MFC/AfxToolBar.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Button interiors are filled through the visual manager, with the result read back from two
// journals: "mfc.visual" for the call and "win.gdi" for the drawing. The second test swaps the
// manager that GetInstance hands out, which is state shared by the whole program.
TEST(CMFCVisualManager, FillsAButtonsInteriorOnTheDeviceContextAndRecordsIt) {
  HDC dc = GetDC(nullptr);
  CMFCToolBarMenuButton menuButton;
  CMFCToolBarButton plainButton(7, 0, u"Plain");
  const CRect rect(2, 3, 40, 20);
  menuButton.SetRect(rect);
  CMFCVisualManager* manager = CMFCVisualManager::GetInstance();
  // SetRect gave this button the same rectangle the plain one is passed, so both fills can be
  // counted with one prefix.
  manager->OnFillButtonInterior(CDC::FromHandle(dc), &menuButton, menuButton.Rect(), CMFCVisualManager::ButtonsIsRegular);
  manager->OnFillButtonInterior(CDC::FromHandle(dc), &plainButton, rect, CMFCVisualManager::ButtonsIsPressed);
  ReleaseDC(nullptr, dc);

  EXPECT_EQ(kvs::testing::journal("mfc.visual").lines(),
            (std::vector<std::string>{"OnFillButtonInterior menu 2,3,40,20 0",
                                      "OnFillButtonInterior button 2,3,40,20 1"}));
  int fills = 0;
  for (const std::string& line : kvs::testing::journal("win.gdi").lines())
    fills += line.rfind("FillRect 2,3,40,20 brush(COLOR_BTNFACE", 0) == 0;
  EXPECT_EQ(fills, 2);
}

TEST(CMFCVisualManager, AnInstalledManagerReplacesTheDefaultUntilRemoved) {
  CMFCVisualManager* standard = CMFCVisualManager::GetInstance();
  {
    // The inner block ends its life while it is still installed, so its destruction alone must
    // bring the standard manager back.
    CMFCVisualManager own;
    CMFCVisualManager::SetInstance(&own);
    EXPECT_EQ(CMFCVisualManager::GetInstance(), &own);
  }
  EXPECT_EQ(CMFCVisualManager::GetInstance(), standard) << "a destroyed manager is no longer installed";
}

}  // namespace KVS_UNITY_ID
}  // namespace
