// Tests of CComboBox over the built-in control, the permanent window map and the owner-draw path.
#include <MFC/AfxWin.h>

#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Exercises the combo box object against the headless control: creation, items, ownership of the
// window and owner drawing. The fixture makes a parent window for each test, and the boxes are
// created as its children with the style below. Drawing is called directly through
// AfxDrawComboItem, and a derived box stores the request it receives for the checks.
constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                         CBS_SORT | CBS_HASSTRINGS;

// Records what DrawItem received and fills the item through a CDC over the lent DC.
class DrawingBox : public CComboBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT drawItem) override {
    // Copies the structure because the caller's one lives only for the duration of the call.
    received = *drawItem;
    CDC dc;
    dc.Attach(drawItem->hDC);
    dc.FillSolidRect(&drawItem->rcItem, 0x00FF00);
    // The device context is lent, so it must be detached before the CDC dies, or the CDC would
    // delete it.
    dc.Detach();
  }
  DRAWITEMSTRUCT received{};
};

class CComboBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW parentClass{};
    parentClass.lpszClassName = u"Dialog";
    // Registering a name twice returns 0, so this needs the class to be gone again before each
    // test starts.
    ASSERT_NE(RegisterClassW(&parentClass), 0);
    ASSERT_TRUE(m_parent.Attach(
        CreateWindowExW(0, u"Dialog", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr)));
  }
  // Outlives the boxes local to a test body, so they destroy their own windows before the parent
  // goes.
  CWnd m_parent;
};

TEST_F(CComboBoxTest, CreateAttachesAChildWithStylesIdAndThePermanentMapEntry) {
  CComboBox box;
  ASSERT_TRUE(box.Create(kStyle, CRect(CPoint(10, 20), CSize(120, 200)), &m_parent, 7));
  // The sum of kStyle: 0x50000000 for child and visible, 0x210000 for scroll bar and tab stop, and
  // 0x0313 for the four combo box styles.
  EXPECT_EQ(box.GetStyle(), 0x50210313u);
  EXPECT_EQ(box.GetDlgCtrlID(), 7);
  EXPECT_EQ(GetParent(box), m_parent.GetSafeHwnd());
  EXPECT_EQ(CWnd::FromHandlePermanent(box), &box);
  EXPECT_EQ(CWnd::FromHandlePermanent(nullptr), nullptr);
  EXPECT_FALSE(box.Create(kStyle, CRect(0, 0, 1, 1), &m_parent, 8));  // already has a window
  CComboBox orphan;
  EXPECT_FALSE(orphan.Create(kStyle, CRect(0, 0, 1, 1), nullptr, 8));  // a child needs a parent
  EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
}

TEST_F(CComboBoxTest, ItemsDataTextStyleAndFontGoThroughTheControl) {
  CComboBox box;
  ASSERT_TRUE(box.Create(kStyle, CRect(0, 0, 100, 100), &m_parent, 7));
  box.AddString(u"dashed");
  // Sorting ignores case, so this lands before "dashed" although it is added later.
  box.AddString(u"Border");
  EXPECT_TRUE(box.ModifyStyle(CBS_SORT, 0));
  EXPECT_FALSE(box.ModifyStyle(CBS_SORT, 0));  // nothing changes
  // The earlier value 0x50210313 without the sort bit 0x0100.
  EXPECT_EQ(box.GetStyle(), 0x50210213u);
  // InsertString uses the given index, moving "Border" to 1 and "dashed" to 2.
  EXPECT_EQ(box.InsertString(0, u""), 0);
  EXPECT_EQ(box.AddString(u"Acad"), 3);  // no longer sorted
  EXPECT_EQ(box.SetItemData(1, 0xABCD), TRUE);
  EXPECT_EQ(box.GetItemData(1), 0xABCDu);
  // The error value -1 comes back as an unsigned number, hence the cast.
  EXPECT_EQ(box.GetItemData(9), static_cast<DWORD_PTR>(CB_ERR));

  std::vector<std::u16string> texts;
  CString text;
  for (int i = 0; i < box.GetCount(); ++i) {
    EXPECT_EQ(box.GetLBText(i, text), box.GetLBTextLen(i));
    texts.emplace_back(text.GetString());
  }
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"", u"Border", u"dashed", u"Acad"}));
  // The string still holds "Acad" from the loop, so the next check shows that a failed read
  // empties it.
  EXPECT_EQ(box.GetLBText(9, text), CB_ERR);
  EXPECT_TRUE(text.IsEmpty());

  EXPECT_EQ(box.GetFont(), nullptr);
  CFont* font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  box.SetFont(font);
  EXPECT_EQ(box.GetFont(), font);
  box.ResetContent();
  EXPECT_EQ(box.GetCount(), 0);
}

TEST_F(CComboBoxTest, TheObjectOwnsAnAttachedWindowOnlyWhileAttached) {
  HWND window = nullptr;
  {
    CComboBox box;
    ASSERT_TRUE(box.Create(kStyle, CRect(0, 0, 1, 1), &m_parent, 7));
    // The handle is copied out because the box and its window are gone after the block.
    window = box;
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);

  auto box = std::make_unique<CComboBox>();
  ASSERT_TRUE(box->Create(kStyle, CRect(0, 0, 1, 1), &m_parent, 7));
  // Once detached, the window must survive the deletion of its former object and be free for
  // another to attach.
  window = box->Detach();
  box.reset();
  EXPECT_TRUE(IsWindow(window));
  CComboBox second;
  EXPECT_TRUE(second.Attach(window));
  CComboBox third;
  EXPECT_FALSE(third.Attach(window));  // another object holds it
  EXPECT_TRUE(second.DestroyWindow());
  EXPECT_FALSE(IsWindow(window));
  // The first call already detached the object, so there is no handle left to destroy.
  EXPECT_FALSE(second.DestroyWindow());
}

TEST_F(CComboBoxTest, OwnerDrawReachesTheAttachedObjectWithTheItemAndADc) {
  DrawingBox box;
  ASSERT_TRUE(box.Create(kStyle, CRect(0, 0, 100, 100), &m_parent, 31787));
  box.AddString(u"dashed");
  box.SetItemData(0, 5);
  const HDC dc = CreateCompatibleDC(nullptr);
  // Cleared so that entries found afterwards can only come from the drawing.
  kvs::testing::journal("win.gdi").clear();
  ASSERT_TRUE(AfxDrawComboItem(box, 0, ODS_SELECTED | ODS_FOCUS, CRect(0, 18, 100, 36), dc));
  EXPECT_EQ(box.received.CtlID, 31787u);
  EXPECT_EQ(box.received.itemData, 5u);
  EXPECT_EQ(box.received.itemState, ODS_SELECTED | ODS_FOCUS);
  EXPECT_EQ(box.received.hDC, dc);
  EXPECT_FALSE(kvs::testing::journal("win.gdi").empty());

  // The parent does have a permanent object, but it is a plain CWnd and the cast to CComboBox
  // fails.
  EXPECT_FALSE(AfxDrawComboItem(m_parent, 0, 0, CRect(0, 0, 1, 1), dc));  // not a combo box
  HWND unowned = CreateWindowExW(0, WC_COMBOBOXW, u"", kStyle, 0, 0, 1, 1, m_parent, nullptr, nullptr, nullptr);
  EXPECT_FALSE(AfxDrawComboItem(unowned, 0, 0, CRect(0, 0, 1, 1), dc));  // no permanent object
  DeleteDC(dc);
}

}  // namespace KVS_UNITY_ID
}  // namespace
