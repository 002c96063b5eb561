// CDC and the GDI object wrappers: the same journal as the plain calls, ownership and quiet misuse.
#include <MFC/AfxWin.h>

#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gdi::Counts;
using kvs::testing::gdi::liveObjects;

std::vector<std::string> TakeJournal() {
  std::vector<std::string> lines = kvs::testing::journal("win.gdi").lines();
  kvs::testing::journal("win.gdi").clear();
  return lines;
}

// An owner-drawn item as a list box would draw it: fill, colours, font, text, frame.
const RECT kItem{0, 0, 120, 18};

TEST(CDC, DrawingThroughTheWrapperJournalsAsThePlainCalls) {
  kvs::testing::gdi::checkHandlesAtEnd();
  HDC lent = GetDC(nullptr);
  SIZE plainExtent{};
  {
    HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    const int saved = SaveDC(lent);
    FillRect(lent, &kItem, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkColor(lent, RGB(10, 20, 30));
    ExtTextOutW(lent, 0, 0, ETO_OPAQUE, &kItem, nullptr, 0, nullptr);
    SetTextColor(lent, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkMode(lent, TRANSPARENT);
    SelectObject(lent, font);
    GetTextExtentPoint32W(lent, u"Dashed", 6, &plainExtent);
    RECT text = kItem;
    DrawTextW(lent, u"Dashed", 6, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    HBRUSH frame = CreateSolidBrush(RGB(1, 2, 3));
    SelectObject(lent, frame);
    Rectangle(lent, 1, 1, 10, 10);
    RestoreDC(lent, saved);
    DeleteObject(frame);
    DeleteObject(font);
  }
  const std::vector<std::string> plain = TakeJournal();

  CSize wrappedExtent;
  {
    CDC* dc = CDC::FromHandle(lent);
    CFont font;
    LOGFONTW logFont{-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, {}};
    std::u16string(u"Tahoma").copy(logFont.lfFaceName, 6);
    ASSERT_TRUE(font.CreateFontIndirect(&logFont));
    const int saved = dc->SaveDC();
    dc->FillRect(&kItem, CBrush::FromHandle(GetSysColorBrush(COLOR_HIGHLIGHT)));
    dc->FillSolidRect(kItem.left, kItem.top, 120, 18, RGB(10, 20, 30));
    dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->SelectObject(&font);
    wrappedExtent = dc->GetTextExtent(CString(u"Dashed"));
    RECT text = kItem;
    dc->DrawText(CString(u"Dashed"), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    CBrush frame(RGB(1, 2, 3));
    EXPECT_EQ(dc->SelectObject(&frame)->GetSafeHandle(), GetStockObject(WHITE_BRUSH)) << "the previous brush";
    dc->Rectangle(1, 1, 10, 10);
    dc->RestoreDC(saved);
    EXPECT_EQ(oldFont->GetSafeHandle(), GetStockObject(SYSTEM_FONT));
  }  // the wrappers free the font and the brush
  EXPECT_EQ(TakeJournal(), plain);
  EXPECT_EQ(plain.size(), 4u);
  EXPECT_TRUE(wrappedExtent == plainExtent);

  EXPECT_EQ(liveObjects(), (Counts{0, 0, 0, 1})) << "FromHandle lends: the DC stays";
  ReleaseDC(nullptr, lent);
  EXPECT_THAT(kvs::testing::runEndChecks(), testing::IsEmpty());
}

TEST(CDC, WrappersOwnWhatTheyCreate) {
  {
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush system;
    EXPECT_TRUE(system.CreateSysColorBrush(COLOR_BTNFACE));
    EXPECT_FALSE(system.CreateSysColorBrush(COLOR_WINDOW)) << "already holds a brush";
    EXPECT_EQ(liveObjects(), (Counts{1, 0, 0, 1})) << "a system brush is not counted";
  }
  EXPECT_EQ(liveObjects(), Counts{});
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240)) << "the system brush survived its wrapper";
}

TEST(CDC, MisuseInADestructorIsLoggedNotThrown) {
  HBRUSH brush = CreateSolidBrush(RGB(5, 5, 5));
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, brush);
  {
    CBrush wrapper;
    wrapper.Attach(brush);
  }  // deleting a selected brush: logged
  {
    CDC lent;
    lent.Attach(GetDC(nullptr));
  }  // the wrapper deletes a DC GetDC gave: logged
  EXPECT_THAT(kvs::testing::misuseLog(),
              testing::ElementsAre("GDI: DeleteObject of a brush still selected into a DC",
                                   "GDI: DeleteDC of a DC that GetDC gave"));
  kvs::testing::acknowledgeMisuse();
  kvs::testing::resetAll();
}

}  // namespace KVS_UNITY_ID
}  // namespace
