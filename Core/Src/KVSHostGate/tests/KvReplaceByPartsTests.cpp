// Tests of replacing entities by their exploded parts: one entity in its block's draw order, and every
// module entity of a drawing with the platform told, the progress shown and the containers erased.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypProgress.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/Afx.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GateHostFixture.h"
#include "KVSHostGate/KvReplaceByParts.h"
#include "Managers/IdLinkMap.h"
#include "ModuleEntityTestClasses.h"
#include "Resources/GateStrings.h"
#include "StartupTestSupport.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::journal;
using kvs::testing::gate::ClassedObject;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::GuidText;
using kvs::testing::gate::TestClass;
using kvs::testing::gate::TestModuleSquare;
using Lines = std::vector<std::string>;
using ::testing::ElementsAre;

std::string Num(double value) {
  return kvs::testing::num(value);
}
std::string Pt(const AcGePoint3d& p) {
  return Num(p.x) + "," + Num(p.y);
}

// A drawing in a database of its own (the working one): model space and a block "Mark" of two lines.
class ReplaceTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    TestModuleSquare::rxInit();
    m_mark = AddBlock(u"Mark");
    Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), m_mark);
    Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)), m_mark);
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }

  AcDbObjectId Line(double y) { return Append(new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(9, y, 0))); }

  // The block's entities that are not erased, described in draw order (the block's order while it has
  // no draw-order table).
  std::vector<std::string> DrawOrder(AcDbObjectId block = AcDbObjectId()) {
    std::vector<std::string> described;
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, block.isNull() ? m_db->modelSpaceId() : block, AcDb::kForRead),
              Acad::eOk);
    auto* record = AcDbBlockTableRecord::cast(object);
    AcDbObjectIdArray ids;
    AcDbSortentsTable* table = nullptr;
    if (record->getSortentsTable(table, AcDb::kForRead, false) == Acad::eOk) {
      table->getFullDrawOrder(ids);
      table->close();
    } else {
      for (const AcDbObjectId& id : record->kvsEntityIds())
        if (!id.isErased()) ids.append(id);
    }
    object->close();
    for (int i = 0; i < ids.length(); ++i) described.push_back(Describe(ids[i]));
    return described;
  }
  static std::string Describe(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return "?";
    std::string text = kvs::standin::ToUtf8(entity->isA()->name());
    if (const AcDbLine* line = AcDbLine::cast(entity))
      text += " " + Pt(line->startPoint()) + " " + Pt(line->endPoint());
    entity->close();
    return text;
  }
  static bool Erased(const AcDbObjectId& id) { return id.isErased(); }

  AcDbObjectId m_mark;
};

// One level (a reference to a block of two lines) and recursively (a module square into its sides): the
// parts go into the block right above the entity in the draw order, made for the purpose, and the
// entity is erased; nothing stays open.
TEST_F(ReplaceTest, PartsTakeTheEntitysPlaceInTheDrawOrder) {
  struct Row {
    const char* name;
    bool recursive;
    bool square;
    Lines parts;
  } rows[] = {
      {"one level, a reference", false, false, {"AcDbLine 5,5 6,5", "AcDbLine 5,5 5,6"}},
      {"recursive, a module entity",
       true,
       true,
       {"AcDbLine 5,5 7,5", "AcDbLine 7,5 7,7", "AcDbLine 7,7 5,7", "AcDbLine 5,7 5,5"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId below = Line(1);
    const AcDbObjectId target = row.square ? Append(new TestModuleSquare(AcGePoint3d(5, 5, 0), 2))
                                           : Append(new AcDbBlockReference(AcGePoint3d(5, 5, 0), m_mark));
    const AcDbObjectId above = Line(2);
    ASSERT_EQ(KvReplaceByParts(target, row.recursive, false), S_OK);
    EXPECT_TRUE(Erased(target));
    Lines expected{Describe(below)};
    expected.insert(expected.end(), row.parts.begin(), row.parts.end());
    expected.push_back(Describe(above));
    const Lines order = DrawOrder();
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(Lines(order.end() - static_cast<std::ptrdiff_t>(expected.size()), order.end()), expected);
  }
}

// Every failure leaves the entity as it was and no part in the block: an entity that does not open, one
// that does not explode, a block that does not open for write after the explode, a block that refuses a
// part.
TEST_F(ReplaceTest, FailuresLeaveTheEntityAndNoPart) {
  struct Row {
    const char* name;
    bool line;  // a line (does not explode) instead of a reference
    std::string fault;
  } rows[] = {
      {"entity does not open", false, "entity"},
      {"does not explode", true, ""},
      {"block does not open for write", false, "block"},
      {"block refuses the second part", false, "append"},
  };
  for (const Row& row : rows) {
    for (const bool recursive : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (recursive ? " recursive" : " one level"));
      const AcDbObjectId target =
          row.line ? Line(3) : Append(new AcDbBlockReference(AcGePoint3d(5, 5, 0), m_mark));
      const Lines before = DrawOrder();
      if (row.fault == "entity") kvs::testing::host::failOpen(target, Acad::eWasOpenForWrite);
      if (row.fault == "block") kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasOpenForRead);
      if (row.fault == "append")
        kvs::testing::faults().failNth("host.append", 2, Acad::eOutOfMemory, "AcDbBlockTableRecord");
      EXPECT_EQ(KvReplaceByParts(target, recursive, false), E_FAIL);
      kvs::testing::faults().clear();
      EXPECT_FALSE(Erased(target));
      EXPECT_EQ(DrawOrder(), before);
    }
  }
}

// An entity that refuses to be erased stays, and its parts go again (logged, E_FAIL).
TEST_F(ReplaceTest, EntityThatStaysKeepsNoParts) {
  const AcDbObjectId square = Append(new TestModuleSquare(AcGePoint3d(5, 5, 0), 2));
  const Lines before = DrawOrder();
  TestModuleSquare::s_refuseErase = true;
  EXPECT_EQ(KvReplaceByParts(square, true, false), E_FAIL);
  TestModuleSquare::s_refuseErase = false;
  EXPECT_TRUE(Logged("LOGERRIF marco, expr:erased != Acad::eOk "));
  EXPECT_FALSE(Erased(square));
  EXPECT_EQ(DrawOrder(), before);
}

// ---- Every module entity of a drawing ----

// Three module squares (two in model space between lines, one in the block "Door"), a line holding a
// new container and a reference holding an old one in their extension dictionaries, next to an entry
// that is no container. The module's strings come from its resource handle.
class ExplodeAllTest : public ReplaceTest {
 protected:
  void SetUp() override {
    ReplaceTest::SetUp();
    m_previousResources = AfxGetResourceHandle();
    AfxSetResourceHandle(kResources);
    kvs::gate::RegisterGateResources(kResources);

    m_door = AddBlock(u"Door");
    Line(0);
    m_squares[0] = Append(new TestModuleSquare(AcGePoint3d(0, 0, 0), 1));
    m_squares[1] = Append(new TestModuleSquare(AcGePoint3d(4, 0, 0), 2));
    Line(9);
    m_squares[2] = Append(new TestModuleSquare(AcGePoint3d(0, 0, 0), 3), m_door);
    m_dimensionLine = Line(20);
    m_reference = Append(new AcDbBlockReference(AcGePoint3d(30, 0, 0), m_mark));
    AddEntry(m_dimensionLine, u"KVS_ASSOC", TestClass(u"KvDbContainer2", u"AcDbObject"));
    m_other = AddEntry(m_dimensionLine, u"OTHER", TestClass(u"KvDbContainerOther", u"AcDbObject"));
    AddEntry(m_reference, u"KVS_OLD", TestClass(u"KvDbContainer", u"AcDbObject"));
    m_lineWork = gIdsManager.getKvsIdByAcadId(m_dimensionLine, true);
    m_referenceWork = gIdsManager.getKvsIdByAcadId(m_reference, true);
    journal("kvtyp.objmgr").clear();
    journal("kvtyp.context").clear();
    journal("host.prompt").clear();
  }
  void TearDown() override {
    gIdsManager.PurgeDatabase(m_db);
    kvs::gate::UnregisterGateResources(kResources);
    AfxSetResourceHandle(m_previousResources);
    ReplaceTest::TearDown();
  }

  // An object of the class in the entity's extension dictionary under the key; its id.
  static AcDbObjectId AddEntry(const AcDbObjectId& owner, const ACHAR* key, AcRxClass* cls) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, owner, AcDb::kForWrite), Acad::eOk);
    if (object->extensionDictionary().isNull()) {
      EXPECT_EQ(object->createExtensionDictionary(), Acad::eOk);
    }
    const AcDbObjectId dictionaryId = object->extensionDictionary();
    object->close();
    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, dictionaryId, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    auto* entry = new ClassedObject(cls);
    EXPECT_EQ(AcDbDictionary::cast(opened)->setAt(key, entry, id), Acad::eOk);
    entry->close();
    opened->close();
    return id;
  }
  // The object manager's notices of handed-over and changed ids.
  static Lines Notices() {
    Lines notices;
    for (const std::string& line : journal("kvtyp.objmgr").lines())
      if (line.starts_with("OnIdsHandedOver") || line.starts_with("OnIdChanged")) notices.push_back(line);
    return notices;
  }

  static inline const HINSTANCE kResources = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A144});
  HINSTANCE m_previousResources = nullptr;
  AcDbObjectId m_door, m_squares[3], m_dimensionLine, m_reference, m_other;
  kvsWorkID m_lineWork, m_referenceWork;
  std::vector<kvsWorkID> m_squareWork;
};

TEST_F(ExplodeAllTest, EntitiesReplacedContainersErasedCountPrinted) {
  // The first square has a work id already; the others get theirs made.
  const kvsWorkID first = gIdsManager.getKvsIdByAcadId(m_squares[0], true);
  ASSERT_EQ(KvExplodeAllModuleEntities(nullptr, false), S_OK);
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(m_squares[0], false), first);
  for (int i = 0; i < 3; ++i) m_squareWork.push_back(gIdsManager.getKvsIdByAcadId(m_squares[i], false));

  std::string handed = "OnIdsHandedOver 3";
  for (const kvsWorkID& id : m_squareWork) handed += " " + GuidText(id);
  EXPECT_EQ(Notices(), (Lines{handed, "OnIdChanged " + GuidText(m_lineWork),
                              "OnIdChanged " + GuidText(m_referenceWork), "OnIdsHandedOver 0"}));
  EXPECT_EQ(journal("kvtyp.context").lines(),
            (Lines{"GetProgress 0 0", "progress SetPos 0", "progress SetPos 33", "progress SetPos 66",
                   "progress released"}));
  EXPECT_EQ(kvs::testing::kvtyp::liveProgress(), 0);
  EXPECT_THAT(journal("host.prompt").lines(), ElementsAre("print \n5 objects are exploded"));

  for (const AcDbObjectId& id : m_squares) EXPECT_TRUE(Erased(id));
  EXPECT_EQ(DrawOrder(),
            (Lines{"AcDbLine 0,0 9,0", "AcDbLine 0,0 1,0", "AcDbLine 1,0 1,1", "AcDbLine 1,1 0,1",
                   "AcDbLine 0,1 0,0", "AcDbLine 4,0 6,0", "AcDbLine 6,0 6,2", "AcDbLine 6,2 4,2",
                   "AcDbLine 4,2 4,0", "AcDbLine 0,9 9,9", "AcDbLine 0,20 9,20", "AcDbBlockReference"}));
  EXPECT_EQ(DrawOrder(m_door),
            (Lines{"AcDbLine 0,0 3,0", "AcDbLine 3,0 3,3", "AcDbLine 3,3 0,3", "AcDbLine 0,3 0,0"}));
  // The containers are gone from the dictionaries; the other entry stays.
  AcDbObject* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, m_dimensionLine, AcDb::kForRead), Acad::eOk);
  const AcDbObjectId dictionaryId = line->extensionDictionary();
  line->close();
  AcDbObject* dictionary = nullptr;
  ASSERT_EQ(acdbOpenObject(dictionary, dictionaryId, AcDb::kForRead), Acad::eOk);
  AcDbObjectId entry;
  EXPECT_EQ(AcDbDictionary::cast(dictionary)->getAt(u"OTHER", entry), Acad::eOk);
  dictionary->close();
  EXPECT_FALSE(Erased(m_other));

  // Again: nothing left to explode, nothing printed when quiet.
  journal("kvtyp.objmgr").clear();
  journal("host.prompt").clear();
  ASSERT_EQ(KvExplodeAllModuleEntities(m_db, true), S_OK);
  EXPECT_EQ(Notices(), (Lines{"OnIdsHandedOver 0", "OnIdsHandedOver 0"}));
  EXPECT_TRUE(journal("host.prompt").empty());
}

// A module entity on a locked layer stays (the host refuses to open it for write): the count printed
// is that of the entities replaced and the containers erased, not of the entities listed.
TEST_F(ExplodeAllTest, AnEntityThatStaysIsNotCounted) {
  const AcDbObjectId layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Locked");
  AcDbEntity* square = nullptr;
  ASSERT_EQ(acdbOpenObject(square, m_squares[1], AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(square->setLayer(layer), Acad::eOk);
  square->close();
  AcDbLayerTableRecord* locked = nullptr;
  ASSERT_EQ(acdbOpenObject(locked, layer, AcDb::kForWrite), Acad::eOk);
  locked->setIsLocked(true);
  locked->close();

  ASSERT_EQ(KvExplodeAllModuleEntities(nullptr, false), S_OK);
  EXPECT_THAT(journal("host.prompt").lines(), ElementsAre("print \n4 objects are exploded"));
  EXPECT_TRUE(Erased(m_squares[0]));
  EXPECT_FALSE(Erased(m_squares[1]));
  EXPECT_TRUE(Erased(m_squares[2]));
}

TEST_F(ExplodeAllTest, NoDatabase) {
  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(KvExplodeAllModuleEntities(nullptr, false), E_FAIL);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDb "));
  EXPECT_TRUE(Notices().empty());
  EXPECT_TRUE(journal("host.prompt").empty());
  EXPECT_FALSE(Erased(m_squares[0]));
}

// The drawing left behind, written as DXF, reads and audits cleanly in an outside reader: its model
// space holds the lines that replaced the module entities, and no module class is left.
TEST_F(ExplodeAllTest, DrawingLeftPassesTheOutsideReader) {
  Erase(m_other);  // a test class without a DXF form
  ASSERT_EQ(KvExplodeAllModuleEntities(m_db, true), S_OK);
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kvs_explode_all_" + std::to_string(::getpid()) + ".dxf");
  ASSERT_EQ(m_db->dxfOut(kvs::standin::FromUtf8(path.string()).c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(path);
  std::filesystem::remove(path);
  ASSERT_TRUE(check.passed) << check.report;
  Lines entities;
  for (const std::string& line : check.lines) {
    EXPECT_EQ(line.find("kvsDbObject"), std::string::npos) << line;
    if (line.starts_with("entity ")) entities.push_back(line.substr(0, line.find(' ', 7)));
  }
  // In the block's order (the file's draw order is its table): the parts follow the other entities.
  EXPECT_EQ(entities, (Lines{"entity LINE", "entity LINE", "entity LINE", "entity INSERT", "entity LINE",
                             "entity LINE", "entity LINE", "entity LINE", "entity LINE", "entity LINE",
                             "entity LINE", "entity LINE"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
