// Tests of the add operation by kind: where each kind of platform object lands from a top and from a
// space document, geometry layers, the objects that add themselves, references the host refuses,
// dimensions and the point display mode.
#include "AddObjectFixture.h"

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate::add;
using kvs::testing::gate::Show;

TEST_F(AddObjectTest, EachKindLandsInItsHostObjectFromEitherDocument) {
  m_parent = AddLine();
  const kvsWorkID parentId = gIdsManager.getKvsIdByAcadId(m_parent, true);
  struct Case {
    const char* what;
    bool top;
    std::function<MObjPtr<IKvObject>()> make;
    std::string landed;
    bool toldAdded;
  };
  auto record = [](bool noHost) {
    auto* made = new kvs::testing::TestRecord;
    made->noHostObject = noHost;
    return Hold(static_cast<IKvDbObject*>(made));
  };
  auto shape = [](const kvsWorkID& parent) {
    MObjPtr<IKvObject> made = NewObject(kvs::testing::CLSID_TestShape);
    Entity(made)->setLayer(u"Doors");
    DbObject(made)->setParentID(parent);
    return made;
  };
  const Case cases[] = {
      {"database object, top", true, [&] { return record(false); }, "kvsDbNoGraphicObject in named objects", false},
      {"database object, space", false, [&] { return record(false); },
       "kvsDbNoGraphicObject in extension dictionary of model space", false},
      {"no host object, top", true, [&] { return record(true); }, "nothing", false},
      {"no host object, space", false, [&] { return record(true); }, "nothing", false},
      {"geometry, space", false, [] { return Line(u"Walls"); }, "AcDbLine in model space on Walls", true},
      {"geometry, top", true, [] { return Line(u"Walls"); }, "AcDbLine in model space on Walls", true},
      {"geometry without layer", false, [] { return Line(); }, "AcDbLine in model space on 0", true},
      {"platform entity, space", false, [&] { return shape(kvsWorkID()); }, "kvsDbObject in model space on Doors", false},
      {"platform entity, top", true, [&] { return shape(kvsWorkID()); }, "kvsDbObject in model space on Doors", false},
      {"platform entity with a parent", false, [&] { return shape(parentId); },
       "kvsDbNoGraphicObject in extension dictionary of parent", false},
      {"dimension", false, [] { return NewObject(kvs::testing::CLSID_TestDimension); },
       "AcDbRotatedDimension in model space on 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gDimensionNotices = 0;
    kvs::testing::journal("kvxctl.samples").clear();
    MObjPtr<IKvObject> object = c.make();
    ASSERT_TRUE(!!object);
    EXPECT_EQ((c.top ? m_top : m_space)->AddObjectToDocument(object), S_OK);
    EXPECT_TRUE(gbDrawingEnabled);
    EXPECT_EQ(Landed(object->getWorkID()), c.landed);
    if (c.landed != "nothing") {
      // The object records the document it lies in: the top key for the named objects, else the space.
      EXPECT_EQ(DbObject(object)->m_documentId,
                c.landed.find("named objects") != std::string::npos ? m_top->getWorkID() : m_space->getWorkID());
    }
    const bool told = gDimensionNotices == 1 || !kvs::testing::journal("kvxctl.samples").lines().empty();
    EXPECT_EQ(told, c.toldAdded);
  }
  EXPECT_EQ(m_db->pdmode(), 0) << "no point was added";
}

// A geometry on a layer the drawing lacks: the layer is made with the definition the document's
// parameters give, and the line lands on it.
TEST_F(AddObjectTest, GeometryOnAMissingLayerMakesItFromTheDocumentParameters) {
  kvs::testing::TestDocumentParams* params = kvs::testing::testDocumentParams(m_top);
  ASSERT_NE(params, nullptr);
  KvsLayerDefinition definition;
  definition.color = 0x0000FF;  // red, index 1
  definition.description = u"roof lines";
  params->setLayerDefinition(u"Roof", definition);
  MObjPtr<IKvObject> object = Line(u"Roof");
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  EXPECT_EQ(Landed(object->getWorkID()), "AcDbLine in model space on Roof");
  AcDbLayerTable* table = nullptr;
  ASSERT_EQ(m_db->getLayerTable(table, AcDb::kForRead), Acad::eOk);
  AcDbLayerTableRecord* record = nullptr;
  ASSERT_EQ(table->getAt(u"Roof", record, AcDb::kForRead), Acad::eOk);
  table->close();
  EXPECT_EQ(record->color().colorIndex(), 1);
  ACHAR* description = record->description();
  EXPECT_EQ(std::u16string(description ? description : u""), u"roof lines");
  acutDelString(description);
  record->close();
}

TEST_F(AddObjectTest, CleaningTheDrawingErasesTheNamedObjectCarriers) {
  MObjPtr<IKvObject> object = Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord));
  ASSERT_EQ(m_top->AddObjectToDocument(object), S_OK);
  const AcDbObjectId id = gIdsManager.getIdByKvsId(object->getWorkID());
  AcDbDictionary* named = nullptr;
  ASSERT_EQ(m_db->getNamedObjectsDictionary(named, AcDb::kForRead), Acad::eOk);
  const ACHAR* key = nullptr;
  ASSERT_EQ(named->nameAt(id, key), Acad::eOk);
  const std::string name = Show(KvsStringW(key));
  named->close();
  EXPECT_EQ(name.rfind("kvsDbNoGraphicObject", 0), 0u);
  EXPECT_NE(name, "kvsDbNoGraphicObject") << "the handle seed follows the class name";

  // A second object gets a new name.
  MObjPtr<IKvObject> second = Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord));
  ASSERT_EQ(m_top->AddObjectToDocument(second), S_OK);
  EXPECT_NE(gIdsManager.getIdByKvsId(second->getWorkID()), id);

  EXPECT_EQ(AsDocument(m_top.p)->cleanCustomData(), S_OK);
  EXPECT_TRUE(id.isErased());
}

// A platform block reference reaches its own add through the database object that carries it: the new
// host reference is bound to the carrier and the caller's reference count is as it was.
TEST_F(AddObjectTest, BlockReferenceAddsItselfThroughItsCarrier) {
  AcDbBlockTable* table = nullptr;
  ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForWrite), Acad::eOk);
  auto* block = new AcDbBlockTableRecord;
  block->setName(u"Bolt");
  AcDbObjectId blockId;
  ASSERT_EQ(table->add(blockId, block), Acad::eOk);
  block->close();
  table->close();

  MObjPtr<CKvDbEntity> carrier = new CKvDbEntity;
  carrier->m_ID.Generate();
  MObjPtr<CKvBlockRef> reference = new CKvBlockRef;
  reference->attachTo(carrier);
  reference->m_blockName = KvsStringW(u"Bolt");
  IKvObject* object = static_cast<IKvDbObject*>(carrier.p);
  const ULONG before = object->AddRef() - 1;
  object->Release();
  EXPECT_EQ(m_space->AddObjectToDocument(object), S_OK);
  EXPECT_EQ(object->AddRef() - 1, before);
  object->Release();
  const AcDbObjectId id = carrier->m_acadId;
  AcDbBlockReference* made = nullptr;
  ASSERT_EQ(acdbOpenObject(made, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(made->blockTableRecord(), blockId);
  EXPECT_EQ(made->ownerId(), m_db->modelSpaceId());
  made->close();
  EXPECT_EQ(gIdsManager.getIdByKvsId(carrier->m_ID), id);
}

TEST_F(AddObjectTest, ObjectsThatAddThemselves) {
  struct Kind {
    const char* what;
    std::function<kvs::testing::TestAddingEntity*()> make;
    IID addInterface;
    const char* missing;
    const char* failed;
  };
  const Kind kinds[] = {
      {"foreign entity", [] { return new kvs::testing::TestForeignEntity; }, IID_IKvAlienEntity2,
       "RETERRIF marco, expr: !pAlien ", "ERRRET2 marco, expr:pAlien->addToDocument(m_idTableRecord, idLayer) "},
      {"block reference", [] { return new kvs::testing::TestBlockReference; }, IID_IKvBlockRef2,
       "RETERRIF marco, expr: !pBR ", "ERRRET2 marco, expr:pBR->addToDocument(m_idTableRecord, idLayer) "},
      {"image reference", [] { return new kvs::testing::TestImageReference; }, CLSID_CKvImageRef,
       "RETERRIF marco, expr: !pIR ", "ERRRET2 marco, expr:pIR->addToDocument(m_idTableRecord, idLayer) "},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    // Added: the object's own operation with the space record and the layer (made when missing),
    // under the suspended drawing; then the notice.
    kvs::testing::TestAddingEntity* sample = kind.make();
    MObjPtr<IKvObject> object = Hold(static_cast<IKvDbEntity*>(sample));
    ASSERT_EQ(sample->setLayer(u"Refs"), S_OK);
    AcDbObjectId record, layer;
    bool drawing = true;
    sample->onAdd = [&](const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
      record = idTableRecord;
      layer = idLayer;
      drawing = gbDrawingEnabled;
      return S_OK;
    };
    EXPECT_EQ(m_top->AddObjectToDocument(object), S_OK);
    EXPECT_EQ(record, m_db->modelSpaceId());
    EXPECT_EQ(Show(kvs::gate::SymbolRecordName(layer)), "Refs");
    EXPECT_FALSE(drawing);
    EXPECT_TRUE(gbDrawingEnabled);
    ASSERT_FALSE(sample->calls.empty());
    EXPECT_EQ(sample->calls.back(), "onHostObjectAppended");

    // A failing operation: its code and text, no notice.
    sample->onAdd = nullptr;
    sample->addAnswer = E_ACCESSDENIED;
    sample->calls.clear();
    EXPECT_EQ(m_space->AddObjectToDocument(object), E_ACCESSDENIED);
    EXPECT_TRUE(Logged(kind.failed));
    EXPECT_EQ(sample->calls.back(), "addToDocument");

    // Without the add interface: E_FAIL and nothing called.
    kvs::testing::kt::forgetInterface(*object.p, kind.addInterface);
    sample->calls.clear();
    EXPECT_EQ(m_space->AddObjectToDocument(object), E_FAIL);
    EXPECT_TRUE(Logged(kind.missing));
    EXPECT_TRUE(sample->calls.empty() || sample->calls.back() != "addToDocument");
  }
}

// A platform entity carrying an image reference is added by the image's own operation, found through
// the class id: a host image with its definition in model space; the caller's references stay as they were.
TEST_F(AddObjectTest, ImageReferenceAddsItsOwnHostImage) {
  MObjPtr<IKvObject> object = NewObject(CLSID_CKvDbEntityFactory);
  CKvDbEntity* entity = Entity(object);
  ASSERT_NE(entity, nullptr);
  MObjPtr<CKvImageRef> image = new CKvImageRef;
  image->attachTo(entity);
  image->m_fileName = KvsStringW(u"C:/img/plan.png");
  kvs::testing::host::setImagePixelSize(u"C:/img/plan.png", 20, 10);  // placed one unit a pixel
  const ULONG objectRefs = object->AddRef() - 1;
  object->Release();
  const ULONG imageRefs = image->AddRef() - 1;
  image->Release();
  const int before = SpaceEntities();
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  EXPECT_EQ(SpaceEntities(), before + 1);
  AcDbRasterImage* host = nullptr;
  ASSERT_EQ(acdbOpenObject(host, entity->m_acadId, AcDb::kForRead), Acad::eOk);
  EXPECT_FALSE(host->imageDefId().isNull());
  host->close();
  EXPECT_EQ(gIdsManager.getIdByKvsId(entity->getWorkID()), static_cast<AcDbObjectId>(entity->m_acadId));
  EXPECT_EQ(object->AddRef() - 1, objectRefs);
  object->Release();
  EXPECT_EQ(image->AddRef() - 1, imageRefs);
  image->Release();
}

// A block reference or an image whose values the host refuses is not added: E_FAIL, the new host object
// deleted, nothing in the space and nothing linked.
TEST_F(AddObjectTest, ReferencesWithValuesTheHostRefusesAddNothing) {
  AddBlock(u"Bolt");
  kvs::testing::host::setImagePixelSize(u"C:/img/plan.png", 20, 10);
  // The image's definition is made by a first add, so that a refused add changes nothing in the drawing.
  {
    MObjPtr<IKvObject> object = NewObject(CLSID_CKvDbEntityFactory);
    MObjPtr<CKvImageRef> image = new CKvImageRef;
    image->attachTo(Entity(object));
    image->m_fileName = KvsStringW(u"C:/img/plan.png");
    ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  }

  const double nan = std::nan("");
  struct Row {
    const char* name;
    std::function<void(CKvBlockRef&)> block;
    std::function<void(CKvImageRef&)> image;
  };
  const Row rows[] = {
      {"block scale 0", [](CKvBlockRef& r) { r.m_scale[2] = 0.0; }, nullptr},
      {"block rotation NaN", [&](CKvBlockRef& r) { r.m_rotation = nan; }, nullptr},
      {"block position infinite", [](CKvBlockRef& r) { r.m_insertPoint = KvGePoint3d(HUGE_VAL, 0, 0); },
       nullptr},
      {"image edges parallel", nullptr,
       [](CKvImageRef& r) {
         r.m_u = KvGeVector3d(2, 0, 0);
         r.m_v = KvGeVector3d(4, 0, 0);
       }},
      {"image brightness 120", nullptr, [](CKvImageRef& r) { r.m_brightness = 120; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MObjPtr<IKvObject> object = NewObject(CLSID_CKvDbEntityFactory);
    CKvDbEntity* entity = Entity(object);
    ASSERT_NE(entity, nullptr);
    MObjPtr<CKvBlockRef> reference;
    MObjPtr<CKvImageRef> image;
    if (row.block) {
      reference = new CKvBlockRef;
      reference->attachTo(entity);
      reference->m_blockName = KvsStringW(u"Bolt");
      row.block(*reference);
    } else {
      image = new CKvImageRef;
      image->attachTo(entity);
      image->m_fileName = KvsStringW(u"C:/img/plan.png");
      row.image(*image);
    }
    const int before = SpaceEntities();
    const std::size_t heap = kvs::testing::host::liveHeapBlocks().size();
    const std::size_t logged = MonitorLines().size();
    EXPECT_EQ(m_space->AddObjectToDocument(object), E_FAIL);
    EXPECT_TRUE(LoggedSince(logged, "RETERR marco"));
    EXPECT_EQ(SpaceEntities(), before);
    EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heap) << "the refused host object is deleted";
    EXPECT_TRUE(entity->m_acadId.isNull());
    EXPECT_TRUE(gIdsManager.getIdByKvsId(entity->getWorkID()).isNull());
    EXPECT_FALSE(gGateAppending);
    EXPECT_TRUE(kvs::testing::gate::IsClosed(m_db->modelSpaceId()));
  }
}

TEST_F(AddObjectTest, DimensionRows) {
  // Made: the kind's dimension with the suffixed style, linked, closed with the flag raised, told.
  MObjPtr<IKvObject> dimension = NewObject(kvs::testing::CLSID_TestDimension);
  AppendWatcher watcher;
  m_db->addReactor(&watcher);
  ASSERT_EQ(m_space->AddObjectToDocument(dimension), S_OK);
  m_db->removeReactor(&watcher);
  EXPECT_EQ(watcher.events, (std::vector<std::string>{"appended", "modified+"}));
  EXPECT_EQ(gDimensionNotices, 1);
  AcDbObject* made = nullptr;
  const AcDbObjectId id = gIdsManager.getIdByKvsId(dimension->getWorkID());
  ASSERT_EQ(acdbOpenObject(made, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(Show(kvs::gate::SymbolRecordName(AcDbDimension::cast(made)->dimensionStyle())), "Plan$0");
  made->close();

  // One that has a host id: S_FALSE, nothing made.
  const int entities = SpaceEntities();
  EXPECT_EQ(m_space->AddObjectToDocument(dimension), S_FALSE);
  EXPECT_EQ(SpaceEntities(), entities);

  // A kind without a row: E_UNEXPECTED.
  MObjPtr<IKvObject> unknown = NewObject(kvs::testing::CLSID_TestDimension);
  dynamic_cast<kvs::testing::TestDimension*>(dynamic_cast<KvDbDimension*>(unknown.p)->m_pSink.p)->kind =
      kvs::testing::KvsDimensionKind(8);
  EXPECT_EQ(m_space->AddObjectToDocument(unknown), E_UNEXPECTED);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: pDim == NULL "));

  // The class without the gate's adapter: E_POINTER.
  class ForeignDimension : public virtual IKvObject {
   public:
    const IID* getTypeID() override { return &CLSID_KvDbDimensionFactory; }
  };
  MObjPtr<IKvObject> foreign = Hold(new ForeignDimension);
  EXPECT_EQ(m_space->AddObjectToDocument(foreign), E_POINTER);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDbDim "));
  EXPECT_EQ(SpaceEntities(), entities);
}

TEST_F(AddObjectTest, PointGeometrySetsThePointModeOutsideProduct8) {
  const KvsEntityGeometry point(KvGePoint3d(1, 2, 0));
  kvs::testing::kvtyp::context().setProductCode(8);
  ASSERT_EQ(m_space->AddObjectToDocument(Geometry(point)), S_OK);
  EXPECT_EQ(m_db->pdmode(), 0);
  kvs::testing::kvtyp::context().setProductCode(1);
  ASSERT_EQ(m_space->AddObjectToDocument(Geometry(point)), S_OK);
  EXPECT_EQ(m_db->pdmode(), 35);
}

}  // namespace KVS_UNITY_ID
}  // namespace
