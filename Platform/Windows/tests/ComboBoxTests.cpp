// Tests of the built-in combo box: sorted and positional inserts, item data, font, style changes and
// owner-draw requests.
#include <Windows/Controls.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr DWORD kLinetypeBox = 0x50210313;  // child, visible, scroll, tab stop, list, owner-drawn, sorted

LPARAM Text(const char16_t* text) { return reinterpret_cast<LPARAM>(text); }

class ComboBoxTest : public ::testing::Test {
 protected:
  HWND makeBox(DWORD style, int id = 7) {
    return CreateWindowExW(0, WC_COMBOBOXW, u"", style, 1, 2, 100, 20, m_parent, reinterpret_cast<HMENU>(id),
                           nullptr, nullptr);
  }
  std::vector<std::u16string> texts(HWND box) {
    std::vector<std::u16string> all;
    const auto count = SendMessageW(box, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::u16string text(static_cast<std::size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)), u'\0');
      std::vector<WCHAR> buffer(text.size() + 1);
      EXPECT_EQ(SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer.data())),
                static_cast<LRESULT>(text.size()));
      all.emplace_back(buffer.data());
    }
    return all;
  }

  void SetUp() override {
    WNDCLASSW parentClass{};
    parentClass.lpszClassName = u"ComboParent";
    ASSERT_NE(RegisterClassW(&parentClass), 0);
    m_parent = CreateWindowExW(0, u"ComboParent", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
  }
  HWND m_parent = nullptr;
};

struct InsertCase {
  const char* name;
  DWORD style;
  std::vector<const char16_t*> added;
  std::vector<std::u16string> expected;
};

TEST_F(ComboBoxTest, AddStringSortsOnlyWithCbsSortIgnoringCaseAfterEqualItems) {
  const std::vector<InsertCase> cases = {
      {"sorted", kLinetypeBox, {u"dash", u"Border", u"center", u"Acad"}, {u"Acad", u"Border", u"center", u"dash"}},
      {"equal texts keep their order", kLinetypeBox, {u"b", u"B", u"a", u"b"}, {u"a", u"b", u"B", u"b"}},
      {"unsorted appends", kLinetypeBox & ~CBS_SORT, {u"dash", u"Border"}, {u"dash", u"Border"}},
  };
  for (const InsertCase& c : cases) {
    SCOPED_TRACE(c.name);
    HWND box = makeBox(c.style);
    ASSERT_NE(box, nullptr);
    for (const char16_t* text : c.added) EXPECT_NE(SendMessageW(box, CB_ADDSTRING, 0, Text(text)), CB_ERR);
    EXPECT_EQ(texts(box), c.expected);
  }
}

TEST_F(ComboBoxTest, StyleChangeTakesEffectAtTheNextAddAndInsertNeverSorts) {
  HWND box = makeBox(kLinetypeBox);
  EXPECT_EQ(SendMessageW(box, CB_ADDSTRING, 0, Text(u"b")), 0);
  EXPECT_EQ(SendMessageW(box, CB_ADDSTRING, 0, Text(u"a")), 0);
  SetWindowLongW(box, GWL_STYLE, GetWindowLongW(box, GWL_STYLE) & ~static_cast<LONG>(CBS_SORT));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE)), 0x50210213u);
  EXPECT_EQ(SendMessageW(box, CB_ADDSTRING, 0, Text(u"0")), 2);
  EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, 0, Text(u"z")), 0);
  EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(-1), Text(u"end")), 4);
  EXPECT_EQ(SendMessageW(box, CB_INSERTSTRING, 9, Text(u"beyond")), CB_ERR);
  EXPECT_EQ(texts(box), (std::vector<std::u16string>{u"z", u"a", u"b", u"0", u"end"}));
}

TEST_F(ComboBoxTest, ItemDataTextErrorsResetAndFont) {
  HWND box = makeBox(kLinetypeBox);
  SendMessageW(box, CB_ADDSTRING, 0, Text(u"b"));
  const LRESULT first = SendMessageW(box, CB_ADDSTRING, 0, Text(u"a"));
  EXPECT_EQ(SendMessageW(box, CB_SETITEMDATA, first, 0x1234), TRUE);
  EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 0, 0), 0x1234);
  EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 1, 0), 0);
  // Indices at or beyond the count are refused.
  WCHAR buffer[8] = {};
  EXPECT_EQ(SendMessageW(box, CB_SETITEMDATA, 2, 1), CB_ERR);
  EXPECT_EQ(SendMessageW(box, CB_GETITEMDATA, 2, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(box, CB_GETLBTEXTLEN, 2, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buffer)), CB_ERR);

  const HFONT font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)), font);

  EXPECT_EQ(SendMessageW(box, CB_RESETCONTENT, 0, 0), CB_OKAY);
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 0);
  // An owner-drawn box without strings keeps lParam as data.
  HWND plain = makeBox(kLinetypeBox & ~CBS_HASSTRINGS);
  EXPECT_EQ(SendMessageW(plain, CB_ADDSTRING, 0, 77), 0);
  EXPECT_EQ(SendMessageW(plain, CB_GETITEMDATA, 0, 0), 77);
  EXPECT_EQ(SendMessageW(plain, CB_GETLBTEXTLEN, 0, 0), 0);
}

TEST_F(ComboBoxTest, UnhandledMessagesAnswerZeroAndAreJournaled) {
  HWND box = makeBox(kLinetypeBox);
  kvs::testing::journal("win.unhandled").clear();
  EXPECT_EQ(SendMessageW(box, 0x0140, 0, 0), 0);  // CB_GETEDITSEL: not built
  EXPECT_EQ(kvs::testing::journal("win.unhandled").lines(), (std::vector<std::string>{"message ComboBox 0x0140"}));
}

TEST_F(ComboBoxTest, DrawItemStructureCarriesTheItemAndItsData) {
  HWND box = makeBox(kLinetypeBox, 31787);
  SendMessageW(box, CB_ADDSTRING, 0, Text(u"a"));
  SendMessageW(box, CB_SETITEMDATA, 0, 99);
  const HDC dc = CreateCompatibleDC(nullptr);
  const RECT rect{0, 20, 100, 40};
  DRAWITEMSTRUCT drawItem{};
  ASSERT_TRUE(kvs::standin::MakeComboDrawItem(box, 0, ODS_SELECTED, rect, dc, drawItem));
  EXPECT_EQ(drawItem.CtlType, ODT_COMBOBOX);
  EXPECT_EQ(drawItem.CtlID, 31787u);
  EXPECT_EQ(drawItem.itemID, 0u);
  EXPECT_EQ(drawItem.itemState, ODS_SELECTED);
  EXPECT_EQ(drawItem.hwndItem, box);
  EXPECT_EQ(drawItem.hDC, dc);
  EXPECT_EQ(drawItem.rcItem.bottom, 40);
  EXPECT_EQ(drawItem.itemData, 99u);
  ASSERT_TRUE(kvs::standin::MakeComboDrawItem(box, 1, 0, rect, dc, drawItem));
  EXPECT_EQ(drawItem.itemID, 1u);
  EXPECT_EQ(drawItem.itemData, 0u);
  EXPECT_FALSE(kvs::standin::MakeComboDrawItem(m_parent, 0, 0, rect, dc, drawItem));
  DeleteDC(dc);
}

TEST_F(ComboBoxTest, StylesVisibilityParentAndIdAndTheClassSurvivesTheReset) {
  HWND box = makeBox(kLinetypeBox, 42);
  EXPECT_EQ(GetParent(box), m_parent);
  EXPECT_EQ(GetDlgCtrlID(box), 42);
  EXPECT_EQ(GetWindowLongW(box, GWL_ID), 42);
  EXPECT_TRUE(ShowWindow(box, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(box));
  EXPECT_FALSE(ShowWindow(box, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(box));
  EXPECT_EQ(GetParent(m_parent), nullptr);
  EXPECT_EQ(GetWindowLongW(nullptr, GWL_STYLE), 0);
  EXPECT_TRUE(DestroyWindow(box));
  EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), 0);
  kvs::testing::resetAll();
  EXPECT_NE(CreateWindowExW(0, u"combobox", u"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
