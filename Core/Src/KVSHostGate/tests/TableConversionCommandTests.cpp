// Tests of the table conversion commands, run through the command registry from the module's table
// of own commands.
#include "Commands/CKvCommandRegistry.h"
#include "Commands/OwnCommands.h"
#include "GateUtils/DrawingVariables.h"
#include "TableConversionFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbTable.h>
#include <Host/AcEdSelection.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/SelectionTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/TableSamples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestTable;
using kvs::testing::gate::TableConversionTest;

class ConvertTableCommandTest : public TableConversionTest {
 protected:
  void SetUp() override {
    TableConversionTest::SetUp();
    for (const char* channel : {"kvtyp.objmgr", "kvxctl.samples"}) kvs::testing::journal(channel).clear();
  }
  void TearDown() override {
    if (m_platform) m_platform->Release();
    TableConversionTest::TearDown();
  }

  // Runs the named own command through a command registry.
  static void Run(const WCHAR* name) {
    CKvCommandRegistry registry;
    for (const OwnCommand& row : OwnCommands()) {
      if (std::u16string(row.name) != name) continue;
      kvsCmd command(row.handler, row.name, row.flags);
      ASSERT_EQ(registry.RegisterCommand(&command), S_OK);
      kvsCmd* registered = registry.GetCommandAt(0);
      ASSERT_NE(registered, nullptr);
      ASSERT_EQ(registered->Run(nullptr), S_OK);
      return;
    }
    FAIL() << "no such command";
  }

  // A platform table shown by a host entity of model space, linked to it and known to the object manager.
  AcDbObjectId AddPlatformTable() {
    m_platform = NewPlatformTable();
    FillSample(*m_platform);
    EXPECT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvTable*>(m_platform)), S_OK);
    const AcDbObjectId id = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    EXPECT_TRUE(gIdsManager.Link(m_platform->m_ID, id));
    return id;
  }
  AcDbObjectId AddHostTable() {
    auto* table = new AcDbTable;
    EXPECT_EQ(table->setSize(2, 3), Acad::eOk);
    EXPECT_EQ(table->setTextString(1, 1, u"cell"), Acad::eOk);
    return Append(table);
  }

  // The host tables of model space (or the given space) that are not erased.
  std::vector<AcDbObjectId> HostTables() { return HostTables(m_db->modelSpaceId()); }
  std::vector<AcDbObjectId> HostTables(const AcDbObjectId& spaceId) {
    std::vector<AcDbObjectId> found;
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, spaceId, AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : space->kvsEntityIds()) {
      AcDbEntity* entity = nullptr;
      if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
      if (AcDbTable::cast(entity)) found.push_back(id);
      entity->close();
    }
    space->close();
    return found;
  }
  static std::vector<std::string> Lines(const char* channel, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : kvs::testing::journal(channel).lines())
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
  }
  // The table styles' names, in the order they were made.
  std::vector<std::u16string> TableStyleNames() {
    std::vector<std::u16string> names;
    AcDbDictionary* dictionary = nullptr;
    if (acdbOpenObject(dictionary, AcDbTableStyle::dictionaryId(m_db), AcDb::kForRead) != Acad::eOk) return names;
    std::unique_ptr<AcDbDictionaryIterator> entry(dictionary->newIterator());
    for (; entry && !entry->done(); entry->next()) names.emplace_back(entry->name());
    dictionary->close();
    return names;
  }
  static bool IsErased(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return false;
    const bool erased = object->isErased();
    object->close();
    return erased;
  }

  TestTable* m_platform = nullptr;
};

// Mode by selected kind: "ConvertTable" converts both ways, "ConvertTableA" only host tables,
// "ConvertTableN" only platform tables; the implied selection when there is one, else a pick.
TEST_F(ConvertTableCommandTest, EachCommandConvertsTheKindsItsModeAllows) {
  struct Case {
    const char16_t* command;
    bool platformSelected;
    bool implied;
    bool converts;
  };
  const Case cases[] = {
      {u"ConvertTable", true, true, true},    {u"ConvertTable", false, false, true},
      {u"ConvertTableA", true, false, false}, {u"ConvertTableA", false, true, true},
      {u"ConvertTableN", true, false, true},  {u"ConvertTableN", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command, c.command + std::char_traits<char16_t>::length(c.command)) +
                 (c.platformSelected ? " platform" : " host") + (c.implied ? " implied" : " picked"));
    for (const char* channel : {"kvtyp.objmgr", "kvxctl.samples"}) kvs::testing::journal(channel).clear();
    if (m_platform) {
      m_platform->Release();
      m_platform = nullptr;
    }
    const std::size_t tablesBefore = HostTables().size();
    const AcDbObjectId selected = c.platformSelected ? AddPlatformTable() : AddHostTable();
    if (c.implied)
      kvs::testing::host::setPickFirst({selected});
    else
      kvs::testing::script().push(std::make_unique<kvs::testing::host::Pick>(selected, AcGePoint3d()));
    Run(c.command);
    kvs::testing::host::setPickFirst({});

    if (c.platformSelected) {
      const std::vector<std::string> erased = Lines("kvtyp.objmgr", "EraseObject");
      EXPECT_EQ(erased.size(), c.converts ? 1u : 0u);
      EXPECT_EQ(HostTables().size(), tablesBefore + (c.converts ? 1 : 0));
      EXPECT_EQ(Lines("kvxctl.samples", "TestTable.Detach").size(), c.converts ? 1u : 0u);
    } else {
      EXPECT_EQ(Lines("kvtyp.objmgr", "AddObject").size(), c.converts ? 1u : 0u);
      EXPECT_EQ(IsErased(selected), c.converts);
    }
  }
}

// The new host table goes to paper space only while paper space itself is current (TILEMODE 0 and
// CVPORT 1); in a model-space viewport of a layout it goes to model space.
TEST_F(ConvertTableCommandTest, AHostTableLandsInTheCurrentSpace) {
  struct Case {
    int tilemode, cvport;
    bool paper;
  };
  for (const Case& c : {Case{1, 2, false}, Case{0, 2, false}, Case{0, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "TILEMODE " << c.tilemode << " CVPORT " << c.cvport);
    ASSERT_TRUE(KvSetDrawingShort(m_db, u"TILEMODE", c.tilemode));
    ASSERT_TRUE(KvSetDrawingShort(m_db, u"CVPORT", c.cvport));
    if (m_platform) m_platform->Release();
    const AcDbObjectId shown = AddPlatformTable();
    const std::size_t modelTables = HostTables().size();
    kvs::testing::host::setPickFirst({shown});
    Run(u"ConvertTableN");
    kvs::testing::host::setPickFirst({});
    EXPECT_EQ(HostTables().size(), modelTables + (c.paper ? 0 : 1));
    EXPECT_EQ(HostTables(m_db->paperSpaceId()).size(), c.paper ? 1u : 0u);
  }
  ASSERT_TRUE(KvSetDrawingShort(m_db, u"TILEMODE", 1));
}

TEST_F(ConvertTableCommandTest, ARefusedPromptChangesNothing) {
  const AcDbObjectId host = AddHostTable();
  kvs::testing::script().push(std::make_unique<kvs::testing::host::EmptyInput>());
  Run(u"ConvertTable");
  EXPECT_FALSE(IsErased(host));
  EXPECT_TRUE(Lines("kvtyp.objmgr", "AddObject").empty());
  EXPECT_TRUE(Lines("kvtyp.objmgr", "CreateObject").empty());
}

TEST_F(ConvertTableCommandTest, AFailedConversionLeavesTheSourceAndKeepsNothingMade) {
  // Platform to host: the new host table fails and is deleted with its new table style, try after
  // try; the platform object stays.
  const AcDbObjectId shown = AddPlatformTable();
  const std::vector<std::u16string> styles = TableStyleNames();
  kvs::testing::faults().failAlways("host.tableEntity.mergeCells", Acad::eInvalidInput);
  kvs::testing::host::setPickFirst({shown});
  Run(u"ConvertTableN");
  Run(u"ConvertTableN");
  kvs::testing::host::setPickFirst({});
  EXPECT_TRUE(HostTables().empty());
  EXPECT_EQ(TableStyleNames(), styles);
  EXPECT_TRUE(Lines("kvtyp.objmgr", "EraseObject").empty());
  EXPECT_TRUE(Lines("kvxctl.samples", "TestTable.Detach").empty());
  // The converted table refused by the space: its style goes too.
  kvs::testing::faults().clear();
  kvs::testing::faults().failAlways("host.append", Acad::eOutOfMemory, "AcDbBlockTableRecord");
  kvs::testing::host::setPickFirst({shown});
  Run(u"ConvertTableN");
  kvs::testing::host::setPickFirst({});
  EXPECT_TRUE(HostTables().empty());
  EXPECT_EQ(TableStyleNames(), styles);
  // Once the conversion succeeds, the style takes the product's name, not a numbered one.
  kvs::testing::faults().clear();
  kvs::testing::host::setPickFirst({shown});
  Run(u"ConvertTableN");
  kvs::testing::host::setPickFirst({});
  ASSERT_EQ(HostTables().size(), 1u);
  std::vector<std::u16string> made = styles;
  made.push_back(u"Kavrix");
  EXPECT_EQ(TableStyleNames(), made);
  m_platform->Release();
  m_platform = nullptr;

  // Host to platform: the platform table cannot be made; the host table stays.
  const AcDbObjectId host = AddHostTable();
  kvs::testing::faults().failAlways("kvtyp.create");
  kvs::testing::host::setPickFirst({host});
  Run(u"ConvertTableA");
  kvs::testing::host::setPickFirst({});
  EXPECT_FALSE(IsErased(host));
  EXPECT_TRUE(Lines("kvtyp.objmgr", "AddObject").empty());

  // Host to platform: the new platform table is made but cannot be placed; it is released unadded.
  kvs::testing::faults().clear();
  kvs::testing::faults().failAlways("kvxctl.testTable.transform", E_FAIL);
  const std::size_t placed = Lines("kvxctl.samples", "TestTable.transform").size();
  const std::size_t destroyed = Lines("kvxctl.samples", "TestTable.destroyed").size();
  kvs::testing::host::setPickFirst({host});
  Run(u"ConvertTableA");
  kvs::testing::host::setPickFirst({});
  EXPECT_FALSE(IsErased(host));
  EXPECT_TRUE(Lines("kvtyp.objmgr", "AddObject").empty());
  EXPECT_EQ(Lines("kvxctl.samples", "TestTable.transform").size(), placed + 1);
  EXPECT_EQ(Lines("kvxctl.samples", "TestTable.destroyed").size(), destroyed + 1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
