// Construction lines and rays in the current space, the factory through the object manager, and the
// construction circle from DrawCircle to the end of the host's circle command.
#include "ConstructionLine/CKvConstructionLine.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/StartupBridgeRows.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"

#include "BridgeHostFixture.h"

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/AcDbXline.h>
#include <Host/AcEd.h>
#include <Host/AcEdEntLast.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;

class ConstructionLineTest : public kvs::testing::gate::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    m_line.AddRef();
  }

  // The layer's name of a host entity.
  static std::u16string LayerOf(const AcDbObjectId& id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return u"<not open>";
    ACHAR* name = entity->layer();
    std::u16string text = name ? name : u"";
    acutDelString(name);
    entity->close();
    return text;
  }
  bool HasLayer(const ACHAR* name) {
    AcDbLayerTable* table = nullptr;
    if (m_db->getLayerTable(table, AcDb::kForRead) != Acad::eOk) return false;
    const bool has = table->has(name);
    table->close();
    return has;
  }

  CKvsTransactionManager m_transactions;
  CKvConstructionLine m_line;
};

// Create, one row each: the class, the normalised direction, the layer (made when missing, the current
// one kept for an empty name), colour and lineweight converted, the id linked and the entity drawn.
TEST_F(ConstructionLineTest, CreateTable) {
  const AcDbObjectId current = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Current");
  ASSERT_EQ(m_db->setClayer(current), Acad::eOk);
  struct Row {
    const char* name;
    std::int32_t ray;
    KvGeVector3d direction;
    const char16_t* layer;
    AcGeVector3d unit;
    std::u16string expectedLayer;
  } rows[] = {
      {"xline on a new layer", 0, KvGeVector3d(3, 4, 0), u"Guides", AcGeVector3d(0.6, 0.8, 0), u"Guides"},
      {"ray of length 5", 1, KvGeVector3d(0, 0, 5), u"", AcGeVector3d(0, 0, 1), u"Current"},
      {"ray without a layer name", 1, KvGeVector3d(-5, 0, 0), nullptr, AcGeVector3d(-1, 0, 0), u"Current"},
  };
  gbPlatformCommandRuns = true;
  gbForcedDraw = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::journal("host.gfx").clear();
    kvsWorkID id;
    ASSERT_EQ(m_line.Create(id, KvGePoint3d(1, 2, 3), row.direction, row.ray, row.layer,
                            CEntCvt::ColorFromIndex(3), CEntCvt::LineWeightFromAc(AcDb::kLnWt050)),
              S_OK);
    const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
    ASSERT_FALSE(hostId.isNull()) << "the out id is linked";
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, hostId, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->isA(), row.ray ? AcDbRay::desc() : AcDbXline::desc());
    EXPECT_EQ(entity->ownerId(), m_db->modelSpaceId());
    EXPECT_EQ(entity->colorIndex(), 3);
    EXPECT_EQ(entity->lineWeight(), AcDb::kLnWt050);
    const AcGeVector3d unit = row.ray ? AcDbRay::cast(entity)->unitDir() : AcDbXline::cast(entity)->unitDir();
    const AcGePoint3d base = row.ray ? AcDbRay::cast(entity)->basePoint() : AcDbXline::cast(entity)->basePoint();
    EXPECT_TRUE(unit.isEqualTo(row.unit));
    EXPECT_TRUE(base.isEqualTo(AcGePoint3d(1, 2, 3)));
    entity->close();
    EXPECT_EQ(LayerOf(hostId), row.expectedLayer);
    EXPECT_EQ(kvs::testing::journal("host.gfx").lines(), Lines{"draw " + kvs::testing::host::idName(hostId)});
  }
  EXPECT_TRUE(HasLayer(u"Guides"));
}

// Without a working drawing, or with its current space not opening, nothing is made; a space that
// refuses the append, or a base point or direction the host refuses, gets no entity and the new entity
// is deleted.
TEST_F(ConstructionLineTest, CreateFailures) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  kvsWorkID id;
  const KvGePoint3d base;
  const KvGeVector3d x(1, 0, 0);
  {
    AcDbObject* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(m_line.Create(id, base, x, 0, u"", 0, 0), E_FAIL) << "the space is open for read elsewhere";
    space->close();
  }

  // A base point or direction the host refuses adds nothing (the new entity is deleted).
  const auto spaceCount = [this] {
    AcDbBlockTableRecord* space = nullptr;
    EXPECT_EQ(acdbOpenObject(space, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecordIterator* it = nullptr;
    EXPECT_EQ(space->newIterator(it), Acad::eOk);
    int count = 0;
    for (; !it->done(); it->step()) ++count;
    delete it;
    space->close();
    return count;
  };
  const int before = spaceCount();
  const double nan = std::nan("");
  const std::pair<KvGePoint3d, KvGeVector3d> refused[] = {{KvGePoint3d(nan, 0, 0), x}, {base, KvGeVector3d(nan, 1, 0)}};
  for (const auto& [point, direction] : refused) {
    for (const std::int32_t ray : {0, 1}) {
      EXPECT_EQ(m_line.Create(id, point, direction, ray, u"", 0, 0), E_FAIL);
      EXPECT_TRUE(id.isNull());
    }
  }
  EXPECT_EQ(spaceCount(), before);

  acdbHostApplicationServices()->setWorkingDatabase(nullptr);
  EXPECT_EQ(m_line.Create(id, base, x, 0, u"", 0, 0), E_FAIL);
  EXPECT_EQ(m_line.EraseLayerEntities(u"0"), E_FAIL);
  acdbHostApplicationServices()->setWorkingDatabase(m_db);
  kvs::testing::host::failOpen(m_db->modelSpaceId(), Acad::eWasOpenForWrite);
  EXPECT_EQ(m_line.Create(id, base, x, 1, u"", 0, 0), E_FAIL);
  EXPECT_TRUE(id.isNull());
}

// Set and Get on a ray and a line, Get on another class, an id that does not open, and Erase.
TEST_F(ConstructionLineTest, SetGetAndErase) {
  kvsWorkID ray, xline;
  ASSERT_EQ(m_line.Create(ray, KvGePoint3d(), KvGeVector3d(1, 0, 0), 1, u"", 0, 0), S_OK);
  ASSERT_EQ(m_line.Create(xline, KvGePoint3d(), KvGeVector3d(1, 0, 0), 0, u"", 0, 0), S_OK);
  for (const kvsWorkID& id : {ray, xline}) {
    ASSERT_EQ(m_line.Set(id, KvGePoint3d(4, 5, 6), KvGeVector3d(0, 10, 0)), S_OK);
    KvGePoint3d base;
    KvGeVector3d direction;
    std::int32_t flag = -1;
    ASSERT_EQ(m_line.Get(id, base, direction, flag), S_OK);
    EXPECT_EQ(flag, id == ray ? 1 : 0);
    EXPECT_TRUE(base.isEqualTo(KvGePoint3d(4, 5, 6)));
    EXPECT_TRUE(direction.isEqualTo(KvGeVector3d(0, 1, 0))) << "stored normalised";
  }

  const AcDbObjectId lineId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  const kvsWorkID line = gIdsManager.getKvsIdByAcadId(lineId, true);
  KvGePoint3d base(7, 7, 7);
  KvGeVector3d direction;
  std::int32_t flag = -1;
  EXPECT_EQ(m_line.Get(line, base, direction, flag), E_INVALIDARG);
  EXPECT_TRUE(base.isEqualTo(KvGePoint3d(7, 7, 7))) << "nothing given";
  EXPECT_EQ(flag, -1);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(lineId));

  const kvsWorkID unknown = kvs::testing::gate::NewWorkId();
  EXPECT_EQ(m_line.Get(unknown, base, direction, flag), E_FAIL);
  EXPECT_EQ(m_line.Set(unknown, base, direction), E_FAIL);
  EXPECT_EQ(m_line.Erase(unknown), E_FAIL);

  const AcDbObjectId rayId = gIdsManager.getIdByKvsId(ray);
  EXPECT_EQ(m_line.Erase(ray), S_OK);
  EXPECT_TRUE(rayId.isErased());
  EXPECT_FALSE(gIdsManager.getIdByKvsId(xline).isErased());
}

// Every entity of the current space on the layer goes, whatever its class, the name matched ignoring
// case; entities on other layers stay.
TEST_F(ConstructionLineTest, EraseLayerEntitiesIgnoresCaseAndClass) {
  const AcDbObjectId guides = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Guides");
  const AcDbObjectId walls = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"Walls");
  kvsWorkID ray;
  ASSERT_EQ(m_line.Create(ray, KvGePoint3d(), KvGeVector3d(1, 0, 0), 1, u"Guides", 0, 0), S_OK);
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  line->setLayer(guides);
  const AcDbObjectId lineId = Append(line);
  auto* wall = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
  wall->setLayer(walls);
  const AcDbObjectId wallId = Append(wall);

  EXPECT_EQ(m_line.EraseLayerEntities(u"GUIDES"), S_OK);
  EXPECT_TRUE(gIdsManager.getIdByKvsId(ray).isErased());
  EXPECT_TRUE(lineId.isErased());
  EXPECT_FALSE(wallId.isErased());
  EXPECT_TRUE(kvs::testing::gate::IsClosed(wallId));
}

// Made by class id through the object manager: its own id answers the object, the class-id query the
// id, any other id the base's answer.
TEST_F(ConstructionLineTest, FactoryThroughTheObjectManager) {
  ASSERT_EQ(gpKvObjManager->RegisterFactory(
                CLSID_CKvConstructionLineFactory, [](IKvObject** object) { return CreateConstructionLine(object); },
                nullptr, 0, 0, 0),
            S_OK);
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_CKvConstructionLineFactory, &object, 0), S_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetKtRefCount(), 1);
  EXPECT_EQ(*object->getTypeID(), IID_IKvConstructionLine) << "the class-id query";
  void* part = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvConstructionLine, &part), S_OK);
  EXPECT_NE(dynamic_cast<CKvConstructionLine*>(static_cast<IKvConstructionLine*>(part)), nullptr);
  static_cast<IKvConstructionLine*>(part)->Release();
  ASSERT_EQ(object->QueryInterface(IID_IKvObject, &part), S_OK) << "the base's answer";
  static_cast<IKvObject*>(part)->Release();
  EXPECT_EQ(object->QueryInterface(IID_IKvDbEntity, &part), E_NOINTERFACE);
  EXPECT_EQ(object->Release(), 0u);
}


// The construction circle, end to end: DrawCircle queues the circle command for the current document
// and gives the platform's window WM_NULL and the focus twice; the scripted command appends a circle
// (bound to a platform entity), and its end gives that entity the colour, layer, lineweight and
// linetype in that order.
class ConstructionCircleTest : public ConstructionLineTest {
 protected:
  void SetUp() override {
    ConstructionLineTest::SetUp();
    s_test = this;
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::kvtyp::context().setMainWnd(adsw_acadMainWnd());
    ASSERT_EQ(acedRegCmds->addCommand(u"CIRCLE_TEST", u"CIRCLE", nullptr, ACRX_CMD_MODAL, &CircleCommand),
              Acad::eOk);
    ASSERT_EQ(acedRegCmds->addCommand(u"CIRCLE_TEST", u"REGEN", nullptr, ACRX_CMD_MODAL, [] {}), Acad::eOk);
  }
  void TearDown() override {
    acedRegCmds->removeGroup(u"CIRCLE_TEST");
    gIdsManager.PurgeDatabase(m_document->database());
    m_entities.clear();
    s_test = nullptr;
    gConstructionCircle = ConstructionCircleRequest();
    ConstructionLineTest::TearDown();
  }

  // Appends the entity to the current space of the working drawing and binds a platform entity to it.
  static void AppendBound(AcDbEntity* entity) {
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    AcDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(acdbOpenObject(space, database->currentSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    ASSERT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    space->close();
    MObjPtr<kvs::testing::SampleDbEntity> bound(new kvs::testing::SampleDbEntity);
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(bound.p), &sink), S_OK);
    EXPECT_TRUE(gIdsManager.Link(bound->m_ID, id));
    EXPECT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(bound.p))), S_OK);
    s_test->m_entities.push_back(bound);
  }
  static void CircleCommand() {
    if (s_test->m_drawCircle) AppendBound(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 2.0));
  }

  static std::vector<std::string>& PropertySets() {
    return kvs::testing::kvxctl::entityPrototypeAnswers().propertySets;
  }
  // WM_NULL messages posted to the window and not yet taken.
  static int PostedNulls(HWND window) {
    int count = 0;
    MSG message{};
    while (PeekMessageW(&message, window, WM_NULL, WM_NULL, PM_REMOVE))
      if (message.message == WM_NULL) ++count;
    return count;
  }

  static inline ConstructionCircleTest* s_test = nullptr;
  AcApDocument* m_document = nullptr;
  bool m_drawCircle = true;
  std::vector<MObjPtr<kvs::testing::SampleDbEntity>> m_entities;
  kvs::testing::gate::EditorReactorScope m_reactor;
};

TEST_F(ConstructionCircleTest, DrawnCircleTakesTheProperties) {
  kvs::testing::journal("win.msg").clear();
  EXPECT_EQ(m_line.DrawCircle(u"Guides", 0x01000005, 30, 3), S_OK);
  EXPECT_EQ(kvs::testing::host::queuedLines(m_document), std::vector<std::u16string>{u"_.circle\n"});
  EXPECT_EQ(PostedNulls(adsw_acadMainWnd()), 2);
  EXPECT_EQ(GetFocus(), adsw_acadMainWnd());
  PropertySets().clear();
  EXPECT_EQ(kvs::testing::host::drainQueue(m_document), 1);
  ASSERT_EQ(m_entities.size(), 1u);
  EXPECT_EQ(PropertySets(), (Lines{"setColor 0x01000005", "setLayer Guides", "setLineWeight 30", "setLinetype 3"}));
  EXPECT_FALSE(gConstructionCircle.m_pending);
}

// A circle command that draws nothing changes nothing and drops the request, so a later circle is not
// touched; another command's end, or a flag of 1, leaves the request waiting.
TEST_F(ConstructionCircleTest, CancelledCircleAndOtherCommands) {
  {
    const AcAxDocLock lock(m_document);  // outside a command the drawing takes writes only when locked
    AppendBound(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));  // a last entity before the request
  }
  m_drawCircle = false;
  EXPECT_EQ(m_line.DrawCircle(u"Guides", 1, 30, 3), S_OK);
  PropertySets().clear();
  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"REGEN"));
  EXPECT_TRUE(gConstructionCircle.m_pending) << "another command's end";
  FinishKvConstructionCircle(u"CIRCLE", 1);
  EXPECT_TRUE(gConstructionCircle.m_pending) << "a flag of 1";

  EXPECT_EQ(kvs::testing::host::drainQueue(m_document), 1);
  EXPECT_FALSE(gConstructionCircle.m_pending) << "dropped";
  EXPECT_TRUE(PropertySets().empty());

  m_drawCircle = true;
  EXPECT_TRUE(kvs::testing::host::runCommandLine(u"CIRCLE"));
  EXPECT_EQ(m_entities.size(), 2u);
  EXPECT_TRUE(PropertySets().empty()) << "no request waits";
}

}  // namespace KVS_UNITY_ID
}  // namespace
