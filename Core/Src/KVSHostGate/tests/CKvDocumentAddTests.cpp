// Tests of the add operation's failures and counts: kinds answered by other objects, a top document
// passing on, every failure leaving nothing behind, and the drawing's lock and drawing flag around it.
#include "AddObjectFixture.h"

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::add;

// A kind the object answers with another object: the answer's reference is given back, the caller's
// object keeps its count.
TEST_F(AddObjectTest, AKindAnsweredByAnotherObjectKeepsBothCounts) {
  MObjPtr<IKvObject> answer = Hold(new PlainObject);
  MObjPtr<IKvObject> object = Hold(new AnsweringObject(answer));
  const ULONG objectCount = References(object), answerCount = References(answer);
  EXPECT_EQ(m_space->AddObjectToDocument(object), E_FAIL) << "no foreign-entity part behind the kind";
  EXPECT_EQ(References(object), objectCount);
  EXPECT_EQ(References(answer), answerCount);
}

// A database entity whose entity part is a foreign entity: slot 41 reaches the part's add operation,
// which refuses, and the caller's count and KT's live blocks stay as they were.
TEST_F(AddObjectTest, AForeignEntityPartKeepsTheCallersCountAndBlocks) {
  MObjPtr<IKvObject> object = Hold(static_cast<IKvDbObject*>(new CKvDbEntity));
  {
    MObjPtr<CKvUnknownEntity> part = new CKvUnknownEntity;
    part->attachTo(DbObject(object));
  }
  const ULONG count = References(object);
  const std::size_t blocks = kvs::testing::kt::liveBlocks().size();
  EXPECT_EQ(m_space->AddObjectToDocument(object), E_NOTIMPL);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:pAlien->addToDocument(m_idTableRecord, idLayer) "));
  EXPECT_EQ(References(object), count);
  EXPECT_EQ(kvs::testing::kt::liveBlocks().size(), blocks);
  EXPECT_EQ(SpaceEntities(), 0);
}

// A top document passes an object on only to a space document; a top document as its "space" would
// pass it round again.
TEST_F(AddObjectTest, ATopDocumentPassesOnlyToASpace) {
  MObjPtr<IKvDocument> loop(new TopOverSpace(m_db, m_top));
  MObjPtr<IKvObject> object = Line();
  EXPECT_EQ(loop->AddObjectToDocument(object), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pCurSub->isSub() "));
  EXPECT_EQ(SpaceEntities(), 0);
}

// Every failure answers its code and text, leaves no new host object behind (the heap check at the end
// holds the deleted ones) and nothing open, and puts the drawing flag back.
TEST_F(AddObjectTest, FailuresLeaveNothingBehind) {
  m_parent = AddLine();
  const kvsWorkID parentId = gIdsManager.getKvsIdByAcadId(m_parent, true);
  struct Case {
    const char* what;
    bool top;
    std::function<MObjPtr<IKvObject>()> make;
    std::function<void()> fault;
    HRESULT expected;
    const char* text;
  };
  auto noFault = [] {};
  auto appendFails = [] { kvs::testing::faults().failAlways("host.append", Acad::eOutOfMemory); };
  auto setAtFails = [] { kvs::testing::faults().failAlways("host.dict.setAt", Acad::eOutOfMemory); };
  auto record = [] { return Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord)); };
  auto child = [&] {
    MObjPtr<IKvObject> made = NewObject(kvs::testing::CLSID_TestShape);
    DbObject(made)->setParentID(parentId);
    return made;
  };
  const std::string appendText = "RETERRIF marco, expr: !AddToSpace(pEnt, pDbEnt->m_acadId, m_idTableRecord) ";
  const Case cases[] = {
      {"null object", false, [] { return MObjPtr<IKvObject>(); }, noFault, E_FAIL, "RETERRIF marco, expr: !pMDBO "},
      {"unknown kind", false, [] { return Hold(new PlainObject); }, noFault, E_FAIL, nullptr},
      {"geometry part gone", false,
       [] {
         MObjPtr<IKvObject> made = Line();
         dynamic_cast<kvs::testing::TestGeometry*>(made.p)->answerGeometry = false;
         return made;
       },
       noFault, E_FAIL, "RETERRIF marco, expr: !pGeom "},
      {"geometry that converts to nothing", false, [] { return Geometry(KvsEntityGeometry()); }, noFault, E_FAIL,
       "ERRRET2 marco, expr:CEntCvt::ConvertGeom(pEnt, pGeom->asEntityGeometry(), pMDBO->getStandard(), NULL, "
       "m_pDbBase, pGeom) "},
      {"geometry not appended", false, [] { return Line(); }, appendFails, E_FAIL, appendText.c_str()},
      {"entity not appended", false, [] { return NewObject(kvs::testing::CLSID_TestShape); }, appendFails, E_FAIL,
       appendText.c_str()},
      {"dimension not appended", false, [] { return NewObject(kvs::testing::CLSID_TestDimension); }, appendFails,
       E_FAIL, "RETERRIF marco, expr: !AddToSpace(pDim, pDbDim->m_acadId, m_idTableRecord) "},
      {"parent does not open", false, child,
       [&] { kvs::testing::host::failOpen(m_parent, Acad::eWasOpenForWrite); }, E_FAIL,
       "RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pObject, gIdsManager.getIdByKvsId(idParent), "
       "AcDb::kForWrite) "},
      {"child entry refused", false, child, setAtFails, E_FAIL, "RETERRIF marco, expr: !pObject "},
      {"space record does not open", false, record,
       [&] { kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasOpenForWrite); }, E_FAIL,
       "RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pObject, m_idTableRecord, AcDb::kForWrite) "},
      {"named objects do not open", true, record,
       [&] { kvs::testing::host::failOpen(m_db->namedObjectsDictionaryId(), Acad::eWasOpenForWrite); }, E_FAIL,
       "RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pD, m_pDbBase->namedObjectsDictionaryId(), "
       "AcDb::kForWrite) "},
      {"named entry refused", true, record, setAtFails, E_FAIL, "RETERRIF marco, expr: es != Acad::eOk "},
      {"no current space", true, [] { return Line(); },
       [&] {
         kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasOpenForWrite);
         kvs::testing::faults().failAlways("host.txn.getObject", Acad::ePermanentlyErased);
       },
       E_FAIL, "RETERRIF marco, expr: !pCurSub "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t logged = MonitorLines().size();
    MObjPtr<IKvObject> object = c.make();
    const int entities = SpaceEntities();
    // Fresh documents each time; a top document finds its space document only when the add asks.
    m_space.Release();
    gKvDocManager.DropAllDocuments();
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    if (!c.top) m_space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
    c.fault();
    EXPECT_EQ((c.top ? m_top : m_space)->AddObjectToDocument(object), c.expected);
    kvs::testing::faults().clear();
    if (c.text) {
      EXPECT_TRUE(LoggedSince(logged, c.text)) << c.text;
    }
    EXPECT_TRUE(gbDrawingEnabled);
    EXPECT_EQ(SpaceEntities(), entities);
    if (object) {
      EXPECT_TRUE(gIdsManager.getIdByKvsId(object->getWorkID()).isNull()) << "nothing linked";
    }
  }

  // Without a database.
  CKvDocument detached;
  MObjPtr<IKvObject> line = Line();
  EXPECT_EQ(detached.AddObjectToDocument(line), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !m_pDbBase "));
}

// The drawing's document is locked for the operation and drawing suspended; both are as before after.
TEST_F(AddObjectTest, LocksTheDrawingAndSuspendsDrawingForTheOperation) {
  AcApDocument* document = kvs::testing::host::openDocument();
  ASSERT_NE(document, nullptr);
  AcDbDatabase* database = document->database();
  IKvDocumentPtr space = gKvDocManager.GetSpaceDocument(database->modelSpaceId(), false);
  ASSERT_TRUE(!!space);
  for (const bool drawingBefore : {true, false}) {
    SCOPED_TRACE(drawingBefore ? "drawing on" : "drawing off");
    gbDrawingEnabled = drawingBefore;
    auto* sample = new kvs::testing::TestForeignEntity;
    MObjPtr<IKvObject> object = Hold(static_cast<IKvDbEntity*>(sample));
    int locks = -1;
    bool drawing = true;
    sample->onAdd = [&](const AcDbObjectId&, const AcDbObjectId&) {
      locks = document->lockCount();
      drawing = gbDrawingEnabled;
      return S_OK;
    };
    EXPECT_EQ(space->AddObjectToDocument(object), S_OK);
    EXPECT_EQ(locks, 1);
    EXPECT_FALSE(drawing);
    EXPECT_EQ(document->lockCount(), 0);
    EXPECT_EQ(gbDrawingEnabled, drawingBefore);
    // An entity goes in although the test holds no lock.
    EXPECT_EQ(space->AddObjectToDocument(Line()), S_OK);
    EXPECT_EQ(document->lockCount(), 0);
  }
  gbDrawingEnabled = true;
  space.Release();
  gKvDocManager.DropDocument(database);
  gIdsManager.PurgeDatabase(database);
  kvs::testing::host::closeDocument(document);
}

}  // namespace KVS_UNITY_ID
}  // namespace
