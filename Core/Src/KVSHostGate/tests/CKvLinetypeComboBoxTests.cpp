// Tests of the linetype combo box: making it beside its hidden host box, filling and refilling it, and
// drawing its items (asserted on the GDI and host UI journals).
#include "GateHostFixture.h"

#include "EntCvt/EntCvtStyleNames.h"
#include "Styles/CKvLinetypeComboBox.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Controls.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// A theme that journals its fills to "test.theme".
struct RecordingTheme : IKvTheme {
  void FillBackground(HDC, const RECT& r) override {
    kvs::testing::journal("test.theme").add("fill", std::to_string(r.left) + "," + std::to_string(r.right));
  }
  void DrawMenuButtonBackground(HDC, const RECT&) override {}
  COLORREF GetColor(std::int32_t) override { return 0; }
  bool IsDark() override { return false; }
};

// A native gate whose slot 85 answers the theme given (null: none).
struct ThemeGate : IKvNativeGate {
  IKvTheme* GetTheme() override { return theme; }
  IKvTheme* theme = nullptr;
};

class LinetypeComboBoxTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    WNDCLASSW parentClass{};
    parentClass.lpszClassName = u"Dialog";
    RegisterClassW(&parentClass);
    m_parent = CreateWindowExW(0, u"Dialog", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    kvs::gate::StandardNames names = kvs::gate::GetStandardNames();
    names[kvs::gate::kStdLocalByObject] = u"ПоОбъекту";
    names[kvs::gate::kStdLocalByLayer] = u"ПоСлою";
    kvs::gate::LoadStandardNames(names);
    for (const char16_t* name : {u"Zigzag", u"Dashed", u"Ref|Hidden", u"center"}) AddLinetype(name);
    m_previousGate = gpKvNativeGate;
    gpKvNativeGate = &m_gate;
  }
  void TearDown() override {
    gpKvNativeGate = m_previousGate;
    kvs::gate::ResetStandardNames();
    DestroyWindow(m_parent);
    GateHostTest::TearDown();
  }
  AcDbObjectId AddLinetype(const char16_t* name) {
    return AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, name);
  }
  CKvLinetypeComboBox* Make(bool byObject, bool themed = false) {
    HWND box = CKvLinetypeComboBox::CreateBox(5, 6, 100, 200, m_parent, 12, nullptr, byObject, themed);
    return kvs::gate::LinetypeComboBoxOf(box);
  }
  static std::vector<std::u16string> Items(CComboBox& box) {
    std::vector<std::u16string> items;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString text;
      box.GetLBText(i, text);
      items.emplace_back(text.GetString());
    }
    return items;
  }
  // Draws item of the box into a fresh DC; the GDI journal's lines.
  std::vector<std::string> Draw(CKvLinetypeComboBox& box, UINT item, UINT state, RECT rect = {0, 0, 200, 20}) {
    HDC dc = CreateCompatibleDC(nullptr);
    kvs::testing::journal("win.gdi").clear();
    kvs::testing::journal("host.ui").clear();
    EXPECT_TRUE(AfxDrawComboItem(box, item, state, rect, dc));
    auto lines = kvs::testing::journal("win.gdi").lines();
    EXPECT_EQ(SaveDC(dc), 1);  // the item's drawing left no saved state behind
    DeleteDC(dc);
    return lines;
  }

  // Whether a monitor line holds the text.
  bool Logged(const std::u16string& text) const {
    for (const std::u16string& line : m_monitor.texts())
      if (line.find(text) != std::u16string::npos) return true;
    return false;
  }

  HWND m_parent = nullptr;
  ThemeGate m_gate;
  IKvNativeGate* m_previousGate = nullptr;
};

TEST_F(LinetypeComboBoxTest, CreateMakesBothBoxesAndFillsSortedWithoutDependentOrStandardRecords) {
  struct Case {
    bool byObject;
    std::vector<std::u16string> items;
  };
  const Case cases[] = {
      {false, {u"ByLayer", u"ByBlock", u"Continuous", u"center", u"Dashed", u"Zigzag"}},
      {true, {u"", u"ByLayer", u"ByBlock", u"Continuous", u"center", u"Dashed", u"Zigzag"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byObject);
    CKvLinetypeComboBox* box = Make(c.byObject);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetStyle(), 0x50210313u & ~CBS_SORT);  // sorting is taken off after the fill
    EXPECT_EQ(box->GetDlgCtrlID(), 12);
    CKvDumbLinetypeComboBox* host = box->GetHostBox();
    EXPECT_EQ(host->GetStyle(), 0x50210213u & ~WS_VISIBLE);
    EXPECT_EQ(host->GetDlgCtrlID(), 31787);
    EXPECT_EQ(Items(*box), c.items);
    for (int i = c.byObject ? 1 : 0; i < box->GetCount(); ++i) {
      CString name;
      box->GetLBText(i, name);
      const AcDbObjectId id = host->LineTypeOfCargo(box->GetItemData(i));
      AcDbObject* object = nullptr;
      ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
      auto* record = AcDbLinetypeTableRecord::cast(object);
      ASSERT_NE(record, nullptr);
      const ACHAR* recordName = nullptr;
      record->getName(recordName);
      EXPECT_EQ(std::u16string(recordName), std::u16string(name.GetString()));
      record->close();
    }
    EXPECT_TRUE(kvs::gate::DestroyLinetypeComboBox(*box));
  }
}

TEST_F(LinetypeComboBoxTest, ASecondFillChangesNothingAndARebuildListsNoItemTwice) {
  CKvLinetypeComboBox* box = Make(true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(kvs::gate::FillLinetypeComboBox(*box, m_db, true, false), 1);
  EXPECT_EQ(box->GetCount(), 7);
  AddLinetype(u"Border");
  EXPECT_EQ(kvs::gate::FillLinetypeComboBox(*box, m_db, false, false), S_OK);  // another flag rebuilds
  EXPECT_EQ(Items(*box), (std::vector<std::u16string>{u"ByLayer", u"ByBlock", u"Continuous", u"Border", u"center",
                                                      u"Dashed", u"Zigzag"}));
  EXPECT_EQ(box->GetHostBox()->LineTypeOfCargo(box->GetItemData(3)).isNull(), false);
  EXPECT_EQ(kvs::gate::FillLinetypeComboBox(m_parent, m_db, false, false), E_INVALIDARG);
  EXPECT_FALSE(kvs::gate::DestroyLinetypeComboBox(m_parent));
  EXPECT_TRUE(kvs::gate::DestroyLinetypeComboBox(*box));
}

TEST_F(LinetypeComboBoxTest, DrawItemFillsColoursSampleAndText) {
  CKvLinetypeComboBox* box = Make(true);
  ASSERT_NE(box, nullptr);
  struct Case {
    UINT item;
    UINT state;
    std::vector<std::string> gdi;
  };
  const std::string normal = " | pen(solid 1 #000000) brush(#FFFFFF) font(\"System\" 16) text=#000000 bk=#FFFFFF opaque";
  const Case cases[] = {
      {1, 0,
       {"FillRect 0,0,200,20 brush(COLOR_WINDOW #FFFFFF)" + normal,
        "DrawTextW 64,0,200,20 0x800 \"ПоСлою\" at 64,0" + normal}},
      {0, ODS_DISABLED,
       {"FillRect 0,0,200,20 brush(COLOR_BTNFACE #F0F0F0)" + normal,
        "DrawTextW 64,0,200,20 0x800 \"ПоОбъекту\" at 64,0 | pen(solid 1 #000000) brush(#FFFFFF) "
        "font(\"System\" 16) text=#6D6D6D bk=#FFFFFF opaque"}},
      {2, ODS_SELECTED,
       {"FillRect 0,0,200,20 brush(COLOR_WINDOW #FFFFFF)" + normal,
        "FillRect 0,0,200,20 brush(COLOR_HIGHLIGHT #0078D7)" + normal,
        "DrawTextW 64,0,200,20 0x800 \"ByBlock\" at 64,0 | pen(solid 1 #000000) brush(#FFFFFF) "
        "font(\"System\" 16) text=#FFFFFF bk=#0078D7 opaque"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(Draw(*box, c.item, c.state), c.gdi);
  }
  // The sample: the item rectangle shrunk by 2 and 60 wide, with the item's linetype.
  Draw(*box, 4, 0, {10, 30, 200, 50});
  const AcDbObjectId center = box->GetHostBox()->LineTypeOfCargo(box->GetItemData(4));
  EXPECT_THAT(kvs::testing::journal("host.ui").lines(),
              testing::Contains("linetypeSample 12,32,72,48|" + kvs::testing::host::idName(center)));
  // Beyond the count, or without a database: nothing drawn.
  EXPECT_TRUE(Draw(*box, 7, 0).empty());
  EXPECT_TRUE(kvs::testing::journal("host.ui").lines().empty());
  CKvLinetypeComboBox bare;
  ASSERT_TRUE(bare.Create(0x50210313, CRect(0, 0, 100, 100), CWnd::FromHandlePermanent(*box) , 13));
  bare.AddString(u"x");
  EXPECT_TRUE(Draw(bare, 0, 0).empty());
  kvs::gate::DestroyLinetypeComboBox(*box);
}

TEST_F(LinetypeComboBoxTest, ThemedItemsFillThroughTheThemeWhenSlot85AnswersOne) {
  RecordingTheme theme;
  CKvLinetypeComboBox* box = Make(false, true);
  ASSERT_NE(box, nullptr);
  for (IKvTheme* answer : {static_cast<IKvTheme*>(&theme), static_cast<IKvTheme*>(nullptr)}) {
    m_gate.theme = answer;
    kvs::testing::journal("test.theme").clear();
    const auto gdi = Draw(*box, 0, 0);
    EXPECT_EQ(kvs::testing::journal("test.theme").lines().size(), answer ? 1u : 0u);
    EXPECT_EQ(gdi.size(), answer ? 1u : 2u);  // the text alone, or the window fill and the text
  }
  kvs::gate::DestroyLinetypeComboBox(*box);
}

TEST_F(LinetypeComboBoxTest, TheListShowsLocalTextsOnTopAndLeavesOutDependentRecords) {
  CKvLinetypeList list;
  EXPECT_EQ(list.Init(nullptr, true), E_FAIL);
  ASSERT_EQ(list.Init(m_db, true), S_OK);
  const KvsArray<KvsStringW>& names = list.GetNames();
  ASSERT_EQ(names.GetSize(), 4 + 3 + 3);  // the top texts, then the three standard and three other records
  EXPECT_EQ(std::u16string(names[0]), u"ПоОбъекту");
  EXPECT_EQ(std::u16string(names[1]), u"ПоСлою");
  EXPECT_EQ(std::u16string(names[2]), u"ByBlock");
  EXPECT_EQ(std::u16string(names[3]), u"Continuous");
  for (int i = 0; i < names.GetSize(); ++i) EXPECT_NE(std::u16string(names[i]), u"Ref|Hidden");
  for (int i = 5; i < names.GetSize(); ++i) EXPECT_FALSE(names[i] < names[i - 1]);
  EXPECT_EQ(list.Init(m_db, true), 1);
  EXPECT_EQ(list.Init(m_db, false), S_OK);
  EXPECT_EQ(list.GetNames().GetSize(), 3 + 6);
}

// Each failure of the making answers null and logs its text: no database, a box that cannot be made (its
// parent is no window), a list that cannot be built (the fill's and the making's texts).
TEST_F(LinetypeComboBoxTest, CreateFailuresAnswerNullWithTheirTexts) {
  const std::u16string notMade =
      u"RETERRIF3 marco, expr: !pLTCB->Create(WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | "
      u"CBS_SORT | "
      u"WS_VISIBLE | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(CPoint(x, y), CSize(width, height)), "
      u"pParent, iID) ";
  struct Row {
    const char* name;
    std::function<void()> arrange;
    HWND parent;
    std::vector<std::u16string> logged;
  } rows[] = {
      {"no database",
       [] { acdbHostApplicationServices()->setWorkingDatabase(nullptr); },
       m_parent,
       {u"RETERRIF3 marco, expr: !pDb "}},
      {"parent that is no window", [] {}, reinterpret_cast<HWND>(std::uintptr_t{0x7FFF0}), {notMade}},
      {"unreadable linetype table",
       [] { kvs::testing::faults().failAlways("host.table.iterator", 0, "AcDbLinetypeTable"); },
       m_parent,
       {u"ERRRET2 marco, expr:CKvLinetypeList::Init(pDb, useByObject) ", u"LOGERR marco"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    EXPECT_EQ(CKvLinetypeComboBox::CreateBox(0, 0, 100, 200, row.parent, 12, nullptr, false, false), nullptr);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    kvs::testing::faults().clear();
    for (const std::u16string& text : row.logged) EXPECT_TRUE(Logged(text)) << kvs::standin::ToUtf8(text);
  }
}

TEST_F(LinetypeComboBoxTest, TextIsCutToFitWithDots) {
  HDC dc = CreateCompatibleDC(nullptr);  // the fixed metric: the same pitch for every character
  struct Case {
    const char16_t* text;
    int width;
    std::vector<std::string> texts;
  };
  SIZE whole{}, dots{};
  GetTextExtentPoint32W(dc, u"abcdefgh", 8, &whole);
  GetTextExtentPoint32W(dc, u"...", 3, &dots);
  const Case cases[] = {
      {u"abcdefgh", whole.cx, {"\"abcdefgh\""}},                 // fits exactly
      {u"abcdefgh", whole.cx - 1, {"\"abcd\"", "\"...\""}},      // one pixel short: room for the dots
      {u"abcdefgh", dots.cx - 1, {"\"\"", "\"...\""}},             // cut to nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    kvs::testing::journal("win.gdi").clear();
    kvs::gate::DrawFittedText(dc, c.text, {0, 0, c.width, 20}, 0x824);
    const auto lines = kvs::testing::journal("win.gdi").lines();
    ASSERT_EQ(lines.size(), c.texts.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_THAT(lines[i], testing::HasSubstr(c.texts[i]));
  }
  DeleteDC(dc);
}

}  // namespace KVS_UNITY_ID
}  // namespace
