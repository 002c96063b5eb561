// The parts of a drawing as documents: layouts and blocks made, listed and erased, activation of a space,
// the block origin and the bounds of a space.
#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbLayout.h>
#include <Host/AcEd.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvsHostBridge.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "DocumentTestFixture.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"

namespace {
namespace KVS_UNITY_ID {

class CKvDocumentSpacesTest : public kvs::testing::gate::TopDocumentTest {
 protected:
  // The sub-document of a record.
  static IKvDocumentPtr Space(const AcDbObjectId& record) {
    return gKvDocManager.GetSpaceDocument(record, false);
  }
  // The block record of a layout.
  static AcDbObjectId LayoutBlock(const AcDbObjectId& layoutId) {
    AcDbLayout* layout = nullptr;
    EXPECT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForRead), Acad::eOk);
    const AcDbObjectId block = layout->getBlockTableRecordId();
    layout->close();
    return block;
  }
  // The names of the sub-documents slot 22 lists.
  std::vector<std::string> Listed(bool layouts) {
    KvsArray<kvsWorkID> ids;
    EXPECT_EQ(m_top->getSubDocumentIds(ids, layouts), S_OK);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < ids.GetSize(); ++i) {
      IKvDocumentPtr document = gKvDocManager.GetDocumentById(ids[i]);
      KvsStringW name;
      if (document) document->getName(name);
      names.push_back(kvs::standin::ToUtf8(name.GetString()));
    }
    return names;
  }
  static void SetCvport(int number) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = number;
    ASSERT_EQ(acedSetVar(u"CVPORT", &value), RTNORM);
  }
};

TEST_F(CKvDocumentSpacesTest, CreateSheetTakesTheFirstFreeNameAndRefusesTakenOnes) {
  kvs::testing::host::addPaperLayout(m_db, u"Sheet1");
  kvs::testing::host::addPaperLayout(m_db, u"Sheet2");
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  kvs::testing::journal("host.layout").clear();
  IKvDocumentPtr sheet;
  ASSERT_EQ(m_top->CreateSheetDocument(&sheet, u""), S_OK);
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(manager->layoutExists(u"Sheet3", m_db));
  EXPECT_TRUE(sheet->IsLayoutSpace());
  EXPECT_EQ(kvs::testing::journal("host.layout").lines(), std::vector<std::string>{"updateLayoutTabs"});

  EXPECT_EQ(m_top->CreateSheetDocument(nullptr, u"sheet2"), E_INVALIDARG);
  EXPECT_EQ(sheet->CreateSheetDocument(nullptr, u"Other"), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !m_pDbBase || isSub() "));
  kvs::testing::faults().failAlways("host.layout.manager");
  EXPECT_EQ(m_top->CreateSheetDocument(nullptr, u"Other"), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pLM "));
  kvs::testing::faults().clear();
  kvs::testing::faults().failNth("host.layout.create", 1, Acad::eOutOfMemory);
  EXPECT_EQ(m_top->CreateSheetDocument(nullptr, u"Other"), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: idL.isNull() "));
  EXPECT_FALSE(manager->layoutExists(u"Other", m_db));
}

TEST_F(CKvDocumentSpacesTest, DeleteSheetDeletesOnlyAPaperLayoutOfTheSameDrawing) {
  const AcDbObjectId sheet = kvs::testing::host::addPaperLayout(m_db, u"Sheet");
  AcDbDatabase other(true, true);
  IKvDocumentPtr otherTop = gKvDocManager.GetOrCreateDocument(&other, true);
  const AcDbObjectId foreign = kvs::testing::host::addPaperLayout(&other, u"Foreign");
  const AcDbObjectId plainBlock = AddBlock(u"Plain");
  struct Case {
    const char* what;
    IKvDocumentPtr target;
  } const cases[] = {
      {"model space", Space(m_db->modelSpaceId())},
      {"another drawing's layout", Space(LayoutBlock(foreign))},
      {"a block", Space(plainBlock)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.target);
    EXPECT_EQ(m_top->deleteSheet(c.target), E_FAIL);
  }
  EXPECT_EQ(m_top->deleteSheet(nullptr), E_FAIL) << "the top document is no layout";
  EXPECT_FALSE(sheet.isErased());

  kvs::testing::journal("host.events").clear();
  ASSERT_EQ(m_top->deleteSheet(Space(LayoutBlock(sheet))), S_OK);
  EXPECT_TRUE(sheet.isErased());
  const std::vector<std::string> events = kvs::testing::journal("host.events").lines();
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const std::string& line) {
    return line.rfind("layoutToBeRemoved Sheet", 0) == 0;
  }));
  gIdsManager.PurgeDatabase(&other);
  gKvDocManager.DropDocument(&other);
}

TEST_F(CKvDocumentSpacesTest, CreateBlockMakesTakenNamesUniqueOnRequest) {
  AddBlock(u"Part");
  const auto count = [&] {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(m_db->getBlockTable(table), Acad::eOk);
    const std::size_t n = table->kvsRecordIds().size();
    table->close();
    return n;
  };
  const std::size_t before = count();
  EXPECT_EQ(m_top->createBlock(nullptr, u"Part", false), KVS_E_DOC_NAME_TAKEN);
  EXPECT_EQ(count(), before);
  for (const char16_t* expected : {u"Part_1", u"Part_2"}) {
    IKvDocumentPtr block;
    ASSERT_EQ(m_top->createBlock(&block, u"Part", true), S_OK);
    KvsStringW name;
    block->getName(name);
    EXPECT_EQ(name, KvsStringW(expected));
  }
  kvs::testing::host::failOpen(m_db->blockTableId(), Acad::eWasOpenForRead);
  EXPECT_EQ(m_top->createBlock(nullptr, u"Fresh", false), KVS_E_DOC_BLOCK_TABLE_LOCKED);
}

TEST_F(CKvDocumentSpacesTest, SubDocumentIdsFilterHiddenDependentAndLayoutRecords) {
  AddBlock(u"Door");
  AddBlock(u"_Hidden");
  AddBlock(u"*U1");
  AddBlock(u"ref|Door");
  kvs::testing::host::addPaperLayout(m_db, u"Sheet");
  EXPECT_EQ(Listed(false), std::vector<std::string>{"Door"});
  const std::vector<std::string> layouts = Listed(true);
  EXPECT_EQ(layouts.size(), 3u) << "Model, Layout1 and Sheet";

  KvsArray<IKvDocumentPtr> documents;
  ASSERT_EQ(m_top->getSubDocuments(documents, false), S_OK);
  ASSERT_EQ(documents.GetSize(), 1);
  KvsArray<kvsWorkID> ids;
  EXPECT_EQ(documents[0]->getSubDocumentIds(ids, false), S_FALSE);
}

TEST_F(CKvDocumentSpacesTest, GetBlockIdClonesAMissingBlockFromTheSource) {
  AcDbDatabase source(true, true);
  IKvDocumentPtr sourceTop = gKvDocManager.GetOrCreateDocument(&source, true);
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(source.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* record = new AcDbBlockTableRecord;
  record->setName(u"Bolt");
  AcDbObjectId sourceBlock;
  ASSERT_EQ(table->add(sourceBlock, record), Acad::eOk);
  table->close();
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  ASSERT_EQ(record->appendAcDbEntity(line), Acad::eOk);
  line->close();
  record->close();

  kvsWorkID id;
  EXPECT_EQ(m_top->getBlockId(id, u"Bolt", nullptr), S_OK);
  EXPECT_TRUE(id.isNull()) << "no block and no source";
  ASSERT_EQ(m_top->getBlockId(id, u"Bolt", sourceTop), S_OK);
  ASSERT_FALSE(id.isNull());
  const AcDbObjectId clone = gIdsManager.getIdByKvsId(id);
  ASSERT_EQ(clone.database(), m_db);
  AcDbBlockTableRecord* cloned = nullptr;
  ASSERT_EQ(acdbOpenObject(cloned, clone, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(cloned->kvsEntityIds().size(), 1u) << "the block comes with its entities";
  cloned->close();
  kvsWorkID again;
  ASSERT_EQ(m_top->getBlockId(again, u"Bolt", sourceTop), S_OK);
  EXPECT_EQ(again, id) << "found, not cloned again";
  gIdsManager.PurgeDatabase(&source);
  gKvDocManager.DropDocument(&source);
}

// A cloned block that nests a block this drawing already holds: its reference points to that block,
// which is neither cloned again nor redefined.
TEST_F(CKvDocumentSpacesTest, GetBlockIdClonesABlockNestingOneTheTargetHas) {
  AcDbDatabase source(true, true);
  IKvDocumentPtr sourceTop = gKvDocManager.GetOrCreateDocument(&source, true);
  const auto addBlock = [](AcDbDatabase& database, const ACHAR* name, AcDbEntity* entity) {
    AcDbBlockTable* table = nullptr;
    EXPECT_EQ(database.getBlockTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbBlockTableRecord;
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    table->close();
    EXPECT_EQ(record->appendAcDbEntity(entity), Acad::eOk);
    entity->close();
    record->close();
    return id;
  };
  const AcDbObjectId sourceInner = addBlock(source, u"Inner", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  addBlock(source, u"Outer", new AcDbBlockReference(AcGePoint3d(2, 0, 0), sourceInner));
  const AcDbObjectId ownInner = addBlock(*m_db, u"Inner", new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1));

  kvsWorkID id;
  ASSERT_EQ(m_top->getBlockId(id, u"Outer", sourceTop), S_OK);
  ASSERT_FALSE(id.isNull());
  AcDbBlockTableRecord* outer = nullptr;
  ASSERT_EQ(acdbOpenObject(outer, gIdsManager.getIdByKvsId(id), AcDb::kForRead), Acad::eOk);
  const std::vector<AcDbObjectId> entities = outer->kvsEntityIds();
  outer->close();
  ASSERT_EQ(entities.size(), 1u);
  AcDbBlockReference* reference = nullptr;
  ASSERT_EQ(acdbOpenObject(reference, entities[0], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(reference->blockTableRecord(), ownInner);
  reference->close();
  AcDbBlockTableRecord* inner = nullptr;
  ASSERT_EQ(acdbOpenObject(inner, ownInner, AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(inner->kvsEntityIds().size(), 1u);
  AcDbEntity* kept = nullptr;
  ASSERT_EQ(acdbOpenObject(kept, inner->kvsEntityIds()[0], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(AcDbCircle::cast(kept)) << "the drawing's own block is not redefined";
  kept->close();
  inner->close();
  gIdsManager.PurgeDatabase(&source);
  gKvDocManager.DropDocument(&source);
}

TEST_F(CKvDocumentSpacesTest, EraseSubDocumentErasesABlockAndRefusesModelSpace) {
  const AcDbObjectId block = AddBlock(u"Gone");
  IKvDocumentPtr document = Space(block);
  const kvsWorkID id = document->getWorkID();
  ASSERT_EQ(m_top->eraseSubDocument(document), S_OK);
  EXPECT_TRUE(block.isErased());
  EXPECT_FALSE(gKvDocManager.GetDocumentById(id)) << "its work id dropped";
  EXPECT_EQ(m_top->eraseSubDocument(Space(m_db->modelSpaceId())), E_FAIL);
  EXPECT_EQ(m_top->eraseSubDocument(m_top), E_FAIL);
}

// Activation of a space over TILEMODE and CVPORT, and of a top document.
TEST_F(CKvDocumentSpacesTest, ActivateFollowsTilemodeViewportAndActiveLayout) {
  AcApDocument* host = kvs::testing::host::openDocument(u"Plan.dwg");
  AcDbDatabase* db = host->database();
  IKvDocumentPtr top = gKvDocManager.GetOrCreateDocument(db, true);
  const AcDbObjectId sheetLayout = kvs::testing::host::addPaperLayout(db, u"Sheet");
  IKvDocumentPtr model = gKvDocManager.GetSpaceDocument(db->modelSpaceId(), false);
  IKvDocumentPtr paper = gKvDocManager.GetSpaceDocument(db->paperSpaceId(), false);
  IKvDocumentPtr sheet = gKvDocManager.GetSpaceDocument(LayoutBlock(sheetLayout), false);
  AcDbLayoutManager* manager = acdbHostApplicationServices()->layoutManager();
  struct Case {
    const char* what;
    const char16_t* current;  // the layout made current first
    int cvport;
    IKvDocumentPtr target;
    HRESULT answer;
    std::vector<std::string> journal;  // "host.layout"
  } const cases[] = {
      {"model under TILEMODE 1", u"Model", 2, model, S_FALSE, {}},
      {"model with a floating viewport active", u"Layout1", 2, model, S_FALSE, {}},
      {"model from paper space", u"Layout1", 1, model, S_OK, {"setCurrentLayoutId Model"}},
      {"the active layout in a model viewport", u"Layout1", 2, paper, S_OK, {"pspace"}},
      {"the active layout in paper space", u"Layout1", 1, paper, S_FALSE, {}},
      {"another layout in paper space", u"Layout1", 1, sheet, S_OK, {"setCurrentLayoutId Sheet"}},
      {"another layout in a model viewport",
       u"Layout1",
       2,
       sheet,
       S_OK,
       {"setCurrentLayoutId Sheet", "pspace"}},
      {"a layout from the model", u"Model", 2, sheet, S_OK, {"setCurrentLayoutId Sheet", "pspace"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(manager->setCurrentLayout(c.current), Acad::eOk);
    SetCvport(c.cvport);
    kvs::testing::journal("host.layout").clear();
    EXPECT_EQ(c.target->Activate(), c.answer);
    EXPECT_EQ(kvs::testing::journal("host.layout").lines(), c.journal);
  }
  ASSERT_EQ(manager->setCurrentLayout(u"Layout1"), Acad::eOk);
  kvs::testing::faults().failNth("host.layout.setCurrent", 1, Acad::eInvalidInput);
  EXPECT_EQ(sheet->Activate(), E_FAIL);
  EXPECT_EQ(Space(AddBlock(u"NoLayout"))->Activate(), E_FAIL) << "a block is no space to activate";

  // Top documents: the active one, another drawing, a refusal and an exception of the host.
  EXPECT_EQ(top->Activate(), S_FALSE);
  AcApDocument* second = kvs::testing::host::openDocument(u"Second.dwg");
  ASSERT_EQ(acDocManager->mdiActiveDocument(), second);
  EXPECT_EQ(top->Activate(), S_OK);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), host);
  IKvDocumentPtr secondTop = gKvDocManager.GetOrCreateDocument(second->database(), true);
  ASSERT_EQ(acDocManager->disableDocumentActivation(), Acad::eOk);
  EXPECT_EQ(secondTop->Activate(), E_FAIL);
  ASSERT_EQ(acDocManager->enableDocumentActivation(), Acad::eOk);
  kvs::testing::faults().failNth("host.activateDocument", 1);
  EXPECT_EQ(secondTop->Activate(), E_UNEXPECTED);
  EXPECT_EQ(acDocManager->mdiActiveDocument(), host);
  EXPECT_EQ(m_top->Activate(), E_FAIL) << "a database without a host document";
}

TEST_F(CKvDocumentSpacesTest, BoundsAreCachedUntilMarkedDirtyAndOriginIsTheRecords) {
  const AcDbObjectId block = AddBlock(u"Frame");
  Append(new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(4, -1, 0)), block);
  Append(new AcDbEntity, block);  // no extents: skipped
  IKvDocumentPtr space = Space(block);
  kvsBoundBlock bounds;
  ASSERT_EQ(space->getBounds(bounds), S_OK);
  KvGePoint3d low, high;
  bounds.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(1, -1, 0));
  EXPECT_EQ(high, KvGePoint3d(4, 2, 0));

  // A walk now would fail: the answer comes from the cache until the space is marked dirty.
  kvs::testing::faults().failAlways("host.space.iterator");
  Append(new AcDbLine(AcGePoint3d(-5, 0, 0), AcGePoint3d(0, 0, 0)), block);
  kvsBoundBlock cached;
  ASSERT_EQ(space->getBounds(cached), S_OK);
  cached.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(1, -1, 0));
  Impl(space)->SetBoundsDirty();
  EXPECT_EQ(space->getBounds(cached), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pBTRI "));
  kvs::testing::faults().clear();
  ASSERT_EQ(space->getBounds(cached), S_OK);
  cached.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(-5, -1, 0));
  EXPECT_EQ(m_top->getBounds(cached), E_NOTIMPL);

  // The origin: a top document's is the world's, a block's its record's.
  AcDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, block, AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(record->setOrigin(AcGePoint3d(7, 8, 9)), Acad::eOk);
  record->close();
  EXPECT_EQ(space->getBlockOrigin(), KvGePoint3d(7, 8, 9));
  EXPECT_EQ(m_top->getBlockOrigin(), KvGePoint3d(0, 0, 0));
}

}  // namespace KVS_UNITY_ID
}  // namespace
