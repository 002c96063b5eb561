// Tests of telling the module's own entities and the pseudo-primitives by class, and of listing them
// over a drawing's blocks.
#include <Host/AcDbCurves.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GateHostFixture.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "ModuleEntityTestClasses.h"
#include "Pseudo/IsKvsPseudoEntity.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDbMarker.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"
#include "kvsBaseObject/kvsDbObject.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ClassedEntity;
using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::TestClass;
using kvs::testing::gate::TestModuleSquare;

std::string Utf8(const ACHAR* text) {
  return kvs::standin::ToUtf8(text);
}

class ModuleEntityClassTest : public GateHostTest {};

TEST_F(ModuleEntityClassTest, ModuleEntitiesByClassAndName) {
  kvsDbObject::rxInit();
  KvHugeRadius::rxInit();  // a module class of the module's own registration
  TestClass(u"kvsDbObject3dSolid", u"AcDbEntity");
  TestClass(u"kvsDbNoGraphicObject", u"AcDbObject");
  struct Row {
    const ACHAR* className;
    const ACHAR* parent;
    bool expected;
  };
  const Row rows[] = {
      {u"kvsDbObject", nullptr, true},
      {u"TestShape", u"kvsDbObject", true},  // derived from the carrier, any name
      {u"kvsDbObject3dSolid", nullptr, true},
      {u"TestSolidShape", u"kvsDbObject3dSolid", true},
      {u"kvsDbNoGraphicObject", nullptr, true},
      {u"TestCarried", u"kvsDbNoGraphicObject", true},
      {u"kvsDbObjectTestRun", u"AcDbEntity", true},  // the name's prefixes
      {u"kvsPseudoTest", u"AcDbEntity", true},
      {u"KvArcDimension", u"AcDbEntity", true},  // the six names, each whole
      {u"KvHugeRadius", u"AcDbEntity", true},
      {u"KvOffsetDimension", u"AcDbEntity", true},
      {u"KvDbMarker", u"AcDbEntity", true},
      {u"KVSHLPrimitive", u"AcDbEntity", true},
      {u"KvDbGraphicsContainer", u"AcDbEntity", true},
      {u"KvDbMarkerTest", u"AcDbEntity", false},   // only begins with one of the six
      {u"TestkvsDbObject", u"AcDbEntity", false},  // the prefix must begin the name
      {u"AcDbLine", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.className));
    AcRxClass* cls = row.parent ? TestClass(row.className, row.parent) : acrxFindAcRxClass(row.className);
    ASSERT_NE(cls, nullptr);
    ClassedEntity entity(cls);
    EXPECT_EQ(IsModuleEntity(&entity), row.expected);
  }
  KvHugeRadius radius;
  EXPECT_TRUE(IsModuleEntity(&radius));
  EXPECT_FALSE(IsModuleEntity(nullptr));
}

// The default test of a pseudo-primitive takes the seven classes exactly, not classes derived from them.
TEST_F(ModuleEntityClassTest, PseudoPrimitivesByExactClass) {
  const ACHAR* const kinds[] = {u"kvsPseudoLine",     u"kvsPseudoCircle",  u"kvsPseudoArc",
                                u"kvsPseudoPolyline", u"kvsPseudoEllipse", u"kvsPseudoSpline",
                                u"kvsPseudoHatch"};
  for (const ACHAR* name : kinds) {
    SCOPED_TRACE(Utf8(name));
    ClassedEntity entity(TestClass(name, u"AcDbEntity"));
    EXPECT_TRUE(IsKvsPseudoEntity(&entity));
  }
  ClassedEntity derived(TestClass(u"TestPseudoLineChild", u"kvsPseudoLine"));
  ClassedEntity other(TestClass(u"kvsPseudoText", u"AcDbEntity"));
  AcDbLine line;
  EXPECT_FALSE(IsKvsPseudoEntity(&derived));
  EXPECT_FALSE(IsKvsPseudoEntity(&other)) << "the prefix alone is not enough";
  EXPECT_FALSE(IsKvsPseudoEntity(&line));
  EXPECT_FALSE(IsKvsPseudoEntity(nullptr));
}

// A drawing with module entities and pseudo-primitives in model space, paper space, a named block and a
// block of an external reference.
class ModuleEntityListTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    TestModuleSquare::rxInit();
    m_pseudoClass = TestClass(u"kvsPseudoLine", u"AcDbEntity");
    m_block = AddBlock(u"Door");
    m_xrefBlock = AddBlock(u"ref|block");
    const AcDbObjectId model = m_db->modelSpaceId(), paper = m_db->paperSpaceId();
    // Appended out of table order, so the walk's order shows.
    m_blockPseudo = Append(new ClassedEntity(m_pseudoClass), m_block);
    m_blockSquare = Append(new TestModuleSquare(AcGePoint3d(0, 0, 0), 1), m_block);
    Append(new TestModuleSquare(AcGePoint3d(0, 0, 0), 1), m_xrefBlock);
    Append(new ClassedEntity(m_pseudoClass), m_xrefBlock);
    m_modelSquare = Append(new TestModuleSquare(AcGePoint3d(1, 1, 0), 2), model);
    Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), model);
    m_modelPseudo = Append(new ClassedEntity(m_pseudoClass), model);
    m_modelSquare2 = Append(new TestModuleSquare(AcGePoint3d(5, 5, 0), 2), model);
    m_paperSquare = Append(new TestModuleSquare(AcGePoint3d(2, 2, 0), 3), paper);
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }

  static std::vector<AcDbObjectId> Ids(const AcDbObjectIdArray& ids) {
    std::vector<AcDbObjectId> list;
    for (int i = 0; i < ids.length(); ++i) list.push_back(ids[i]);
    return list;
  }

  AcRxClass* m_pseudoClass = nullptr;
  AcDbObjectId m_block, m_xrefBlock, m_modelSquare, m_modelSquare2, m_modelPseudo, m_paperSquare,
      m_blockSquare, m_blockPseudo;
};

// Both lists walk the block table in order, each block in its order, skip the reference's block and are
// emptied first; a null database is the working one.
TEST_F(ModuleEntityListTest, TableAndBlockOrderWithoutDependentBlocks) {
  AcDbObjectIdArray ids;
  ids.append(m_block);  // left over from before
  ASSERT_EQ(KvListModuleEntities(ids, m_db), S_OK);
  // The pseudo-primitives are module entities too (their class names begin with "kvsPseudo").
  EXPECT_EQ(Ids(ids), (std::vector<AcDbObjectId>{m_modelSquare, m_modelPseudo, m_modelSquare2, m_paperSquare,
                                                 m_blockPseudo, m_blockSquare}));
  ASSERT_EQ(KvListModuleEntities(ids, nullptr), S_OK);
  EXPECT_EQ(ids.length(), 6);

  ids.append(m_block);
  KvListPseudoEntities(ids, nullptr);
  EXPECT_EQ(Ids(ids), (std::vector<AcDbObjectId>{m_modelPseudo, m_blockPseudo}));
}

TEST_F(ModuleEntityListTest, BlockTableThatDoesNotOpen) {
  kvs::testing::host::failOpen(m_db->blockTableId(), Acad::eWasOpenForWrite);
  AcDbObjectIdArray ids;
  ids.append(m_block);
  EXPECT_EQ(KvListModuleEntities(ids, m_db), E_FAIL);
  EXPECT_TRUE(ids.isEmpty());
  ids.append(m_block);
  KvListPseudoEntities(ids, m_db);
  EXPECT_TRUE(ids.isEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
