// The host's linetype combo box: one item and cargo per linetype record, and the journaled sample.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcUi.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::idName;

// Without sorting the items stay in the order they were added, which the checks by item index and
// the expected lists of Texts() rely on.
constexpr DWORD kHiddenBoxStyle = 0x50210213;  // as the linetype box, without CBS_SORT

// A database without a document holding "Zigzag" and the dependent "Site|DASHED" after the three
// standard linetypes, and a box on a parent window.
class LineTypeComboBox : public testing::Test {
 public:
  void SetUp() override {
    m_db = new AcDbDatabase;
    AcDbLinetypeTable* table = nullptr;
    ASSERT_EQ(m_db->getLinetypeTable(table, AcDb::kForWrite), Acad::eOk);
    for (const char16_t* name : {u"Zigzag", u"Site|DASHED"}) {
      auto* record = new AcDbLinetypeTableRecord;
      record->setName(name);
      AcDbObjectId id;
      ASSERT_EQ(table->add(id, record), Acad::eOk);
      record->close();
    }
    // Read after both records are added, so it holds all five; on a first complete fill item i
    // stands for m_ids[i].
    m_ids = table->kvsRecordIds();
    table->close();

    WNDCLASSW parentClass{};
    parentClass.lpszClassName = u"Palette";
    ASSERT_NE(RegisterClassW(&parentClass), 0);
    // The box is created as a child of this window, so the parent has to exist first.
    ASSERT_TRUE(m_parent.Attach(
        CreateWindowExW(0, u"Palette", u"", WS_OVERLAPPED, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr)));
    ASSERT_TRUE(m_box.Create(kHiddenBoxStyle, CRect(0, 0, 100, 200), &m_parent, 31787));
  }
  void TearDown() override {
    // The box's window goes first, while the database it lists still exists.
    m_box.DestroyWindow();
    delete m_db;
  }

  std::vector<std::u16string> Texts() {
    std::vector<std::u16string> texts;
    CString text;
    for (int i = 0; i < m_box.GetCount(); ++i) {
      m_box.GetLBText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }

  AcDbDatabase* m_db = nullptr;
  std::vector<AcDbObjectId> m_ids;  // the table's records in order
  CWnd m_parent;
  CAcUiLineTypeComboBox m_box;
};

TEST_F(LineTypeComboBox, AddsEveryRecordInTableOrderWithItsOwnCargo) {
  ASSERT_EQ(m_ids.size(), 5u);
  EXPECT_EQ(m_box.AddItems(m_db), 5);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ByBlock", u"ByLayer", u"Continuous", u"Zigzag", u"Site|DASHED"}));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    // Cargo counts from 1, so item 0 carries 1 and item 4 carries 5.
    EXPECT_EQ(m_box.GetItemData(i), static_cast<DWORD_PTR>(i + 1));
    EXPECT_EQ(m_box.GetItemLineType(i), m_ids[static_cast<std::size_t>(i)]);
  }
  // Index 5 is one past the last item and cargo 0 one below the first; both answer with a null id.
  EXPECT_TRUE(m_box.GetItemLineType(5).isNull());
  EXPECT_TRUE(m_box.LineTypeOfCargo(0).isNull());
  // A second fill appends with new cargo.
  EXPECT_EQ(m_box.AddItems(m_db), 5);
  EXPECT_EQ(m_box.GetCount(), 10);
  // Cargo goes on from 5 instead of starting again: item 9 carries 10, which leads to the fifth
  // record once more.
  EXPECT_EQ(m_box.GetItemData(9), 10u);
  EXPECT_EQ(m_box.GetItemLineType(9), m_ids[4]);
}

TEST_F(LineTypeComboBox, DrawsTheSampleOfACargoIntoTheRectangle) {
  ASSERT_EQ(m_box.AddItems(m_db), 5);
  // Emptied so that the comparison below sees only the lines of these three draws.
  kvs::testing::journal("host.ui").clear();
  // Item 3 carries cargo 4, which is "Zigzag". Cargo 6 and 0 lie outside 1 to 5, and the single
  // journal line shows that they drew nothing.
  EXPECT_TRUE(m_box.DrawLineTypeSample(nullptr, CRect(2, 20, 62, 36), m_box.GetItemData(3)));
  EXPECT_FALSE(m_box.DrawLineTypeSample(nullptr, CRect(2, 20, 62, 36), 6));
  EXPECT_FALSE(m_box.DrawLineTypeSample(nullptr, CRect(2, 20, 62, 36), 0));
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (std::vector<std::string>{"linetypeSample 2,20,62,36|" + idName(m_ids[3])}));
}

TEST_F(LineTypeComboBox, RefusalsAndUnreadableRecords) {
  CAcUiLineTypeComboBox windowless;
  EXPECT_EQ(windowless.AddItems(m_db), -1);

  // Without an iterator the whole fill is refused with -1. The fault is cleared so that the next
  // fill can walk the table.
  kvs::testing::faults().failAlways("host.table.iterator", Acad::eOutOfMemory, "AcDbLinetypeTable");
  EXPECT_EQ(m_box.AddItems(m_db), -1);
  kvs::testing::faults().clear();

  // A record that does not open is skipped and the fill goes on, so item 3 is now the fifth record
  // and item index and table index part ways. The exact list also shows that the refused fill
  // above added nothing.
  kvs::testing::host::failOpen(m_ids[3], Acad::eWasErased);
  EXPECT_EQ(m_box.AddItems(m_db), 4);
  EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"ByBlock", u"ByLayer", u"Continuous", u"Site|DASHED"}));
  EXPECT_EQ(m_box.GetItemLineType(3), m_ids[4]);
}

TEST_F(LineTypeComboBox, WithoutADatabaseTheWorkingOneIsListed) {
  AcDbHostApplicationServices* services = acdbHostApplicationServices();
  // The working database is shared by the whole process, so it is put back before TearDown deletes
  // m_db.
  AcDbDatabase* previous = services->workingDatabase();
  services->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_box.AddItems(), -1);
  services->setWorkingDatabase(m_db);
  EXPECT_EQ(m_box.AddItems(), 5);
  services->setWorkingDatabase(previous);
  // Looked up after the switch back: items keep the ids they were filled with.
  EXPECT_EQ(m_box.GetItemLineType(4), m_ids[4]);
}

}  // namespace KVS_UNITY_ID
}  // namespace
