// Tests of a document's add operation (slot 41): where each kind of platform object lands from a top
// and from a space document, the objects that add themselves, the custom entity of a platform entity,
// the linking rule, pending references, dimensions, the failures, and the drawing flag, the drawing's
// lock and the host objects around every path.
#include "ConstructorPoolSupport.h"
#include "DimStyleTestFixture.h"
#include "Dimensions/KvDbDimension.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/CKvUnknownEntity.h"
#include "GateObjects/EntityFactoryRows.h"
#include "Managers/IdLinkMap.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "Styles/StyleTables.h"
#include "scenario/BoundSamples.h"

#include <CDbObject.h>
#include <CKvDbEntity.h>
#include <KvPendingReferences.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/AddSamples.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ImageTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <KT/Testing/KtTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::DimStyleTest;
using kvs::testing::gate::Show;

// The own-append flag at each close of a custom entity the add operation made.
std::vector<bool> gClosesAppending;
// Whether the custom entities made take pending references.
bool gAcceptReferences = true;
// Whether the add operation asked for a custom entity of the wrapped class; whether the maker gives
// nothing.
bool gMadeForShape = false;
bool gMakeNothing = false;

class WatchedEntity : public kvsDbObject {
 public:
  Acad::ErrorStatus subClose() override {
    gClosesAppending.push_back(gGateAppending);
    return kvsDbObject::subClose();
  }
  bool acceptsReference(const AcDbObject* /*referenced*/, const KvsStringW& /*name*/) const override {
    return gAcceptReferences;
  }
};

// The pseudo-constructor bound to the wrapped class id.
AcRxObject* MakeWatchedEntity() {
  gMadeForShape = true;
  return gMakeNothing ? nullptr : new WatchedEntity;
}

// The gate's dimension adapter that notes the appended notice.
int gDimensionNotices = 0;
class TellingDimension : public KvDbDimension {
 public:
  HRESULT onHostObjectAppended() override {
    ++gDimensionNotices;
    return S_OK;
  }
};
HRESULT CreateTellingDimension(IKvObject** object) {
  *object = static_cast<IKvObject*>(new TellingDimension);
  return S_OK;
}

// Notes the own-append flag when the database announces the first object appended and that object
// modified. With touch set, it changes the appended object (still open for write) as a later step of
// the add would, so that its close runs the close notifications.
class AppendWatcher : public AcDbDatabaseReactor {
 public:
  explicit AppendWatcher(bool touchAppended = false) : touch(touchAppended) {}
  void objectAppended(const AcDbDatabase*, const AcDbObject* object) override {
    if (watched) return;
    watched = object;
    events.push_back(gGateAppending ? "appended+" : "appended");
    if (touch) const_cast<AcDbObject*>(object)->assertWriteEnabled();
  }
  void objectModified(const AcDbDatabase*, const AcDbObject* object) override {
    if (object == watched) events.push_back(gGateAppending ? "modified+" : "modified");
  }
  bool touch;
  const AcDbObject* watched = nullptr;
  std::vector<std::string> events;
};

// The host id a bound platform object names.
AcDbObjectId HostIdOf(IKvObject* object) {
  AcDbObjectId id;
  if (auto* bound = dynamic_cast<CDbObject*>(object); bound && bound->m_acadId)
    id = bound->m_acadId;
  return id;
}

// A platform object that is nothing slot 41 knows.
class PlainObject : public virtual IKvObject {};

// A platform object that answers the foreign-entity kind with another object, as an entity part may.
class AnsweringObject : public virtual IKvObject {
 public:
  explicit AnsweringObject(IKvObject* answer) : m_answer(answer) {}
  HRESULT QueryInterface(REFIID id, void** out) override {
    if (!out || id != IID_IKvAlienEntity) return IKvObject::QueryInterface(id, out);
    m_answer->AddRef();
    *out = m_answer;
    return S_OK;
  }

 private:
  IKvObject* m_answer;
};

// The object's reference count.
ULONG References(IKvObject* object) {
  object->AddRef();
  return object->Release();
}

// A top document of the drawing whose current space is the given document.
class TopOverSpace : public CKvDocument {
 public:
  TopOverSpace(AcDbDatabase* database, IKvDocument* space) : m_space(space) { m_pDbBase = database; }
  HRESULT getCurrentSpace(IKvDocumentPtr& space) override {
    space = m_space;
    return S_OK;
  }
  IKvDocumentPtr m_space;
};

// A plain platform object held by a pointer that releases it.
template <class T>
MObjPtr<IKvObject> Hold(T* object) {
  return MObjPtr<IKvObject>(static_cast<IKvObject*>(object));
}

class AddObjectTest : public DimStyleTest {
 protected:
  void SetUp() override {
    DimStyleTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    kvsDbNoGraphicObject::rxInit();
    kvs::testing::registerSamples();
    kvs::testing::registerBoundSamples();
    gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0);
    gpKvObjManager->RegisterFactory(CLSID_KvDbDimensionFactory, &CreateTellingDimension, nullptr, -1, 0, 0);
    kvs::testing::gate::BindTestConstructor(kvs::testing::CLSID_TestShape, &MakeWatchedEntity);
    gMadeForShape = false;
    gClosesAppending.clear();
    gAcceptReferences = true;
    gMakeNothing = false;
    gDimensionNotices = 0;
    m_db->setDimstyle(AddDimStyle(u"Plan"));
    AddDimStyle(u"Plan$0");
    m_top = gKvDocManager.GetOrCreateDocument(m_db, true);
    m_space = gKvDocManager.GetSpaceDocument(m_db->modelSpaceId(), false);
    ASSERT_TRUE(!!m_top && !!m_space);
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    m_top.Release();
    m_space.Release();
    gKvDocManager.SetCurrentDocument(nullptr);
    gKvDocManager.DropAllDocuments();
    gIdsManager.PurgeDatabase(m_db);
    DimStyleTest::TearDown();
  }

  static MObjPtr<IKvObject> Geometry(const KvsEntityGeometry& item, const char16_t* layer = nullptr) {
    MObjPtr<IKvObject> geometry = NewObject(kvs::testing::CLSID_TestGeometry);
    auto* sample = dynamic_cast<kvs::testing::TestGeometry*>(geometry.p);
    sample->item = item;
    if (layer) sample->item.setSProperty(kGEP_LayerName, KvsStringW(layer));
    return geometry;
  }
  static MObjPtr<IKvObject> Line(const char16_t* layer = nullptr) {
    return Geometry(KvsEntityGeometry(KvGeLineSeg3d({0, 0, 0}, {5, 0, 0})), layer);
  }
  static CKvDbEntity* Entity(IKvObject* object) { return dynamic_cast<CKvDbEntity*>(object); }
  static IKvDbObject* DbObject(IKvObject* object) { return dynamic_cast<IKvDbObject*>(object); }

  // The number of entities in model space.
  int SpaceEntities() {
    AcDbBlockTableRecord* record = nullptr;
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, m_db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    record = AcDbBlockTableRecord::cast(object);
    int count = 0;
    AcDbBlockTableRecordIterator* iterator = nullptr;
    if (record && record->newIterator(iterator) == Acad::eOk) {
      for (; !iterator->done(); iterator->step()) ++count;
      delete iterator;
    }
    object->close();
    return count;
  }

  // What holds an object: model space, the named-objects dictionary, the extension dictionary of one
  // of those or of the parent, else the owner's class.
  std::string OwnerName(const AcDbObjectId& id) {
    if (id == m_db->modelSpaceId()) return "model space";
    if (id == m_db->namedObjectsDictionaryId()) return "named objects";
    if (id == m_parent) return "parent";
    AcDbObject* owner = nullptr;
    if (acdbOpenObject(owner, id, AcDb::kForRead) != Acad::eOk) return "?";
    std::string name = AcDbDictionary::cast(owner) ? "extension dictionary of " + OwnerName(owner->ownerId())
                                                   : Show(KvsStringW(owner->isA()->name()));
    owner->close();
    return name;
  }
  // Where the host object linked with the work id landed: "<class> in <owner> [on <layer>]". Opening it
  // for write shows that nothing holds it open.
  std::string Landed(const kvsWorkID& workId) {
    const AcDbObjectId id = gIdsManager.getIdByKvsId(workId);
    if (id.isNull()) return "nothing";
    EXPECT_EQ(gIdsManager.getKvsIdByAcadId(id, false), workId) << "linked both ways";
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return "not closed";
    std::string where = Show(KvsStringW(object->isA()->name())) + " in " + OwnerName(object->ownerId());
    if (auto* entity = AcDbEntity::cast(object)) where += " on " + Show(kvs::gate::SymbolRecordName(entity->layerId()));
    object->close();
    return where;
  }
  // A line of the drawing, closed.
  AcDbObjectId AddLine() {
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0));
    line->setDatabaseDefaults(m_db);
    AcDbObjectId id;
    EXPECT_TRUE(AddToSpace(line, id, m_db->modelSpaceId()));
    line->close();
    return id;
  }
  // True when a monitor line from the index on contains the text.
  bool LoggedSince(std::size_t from, const std::string& text) const {
    const std::vector<std::string> lines = MonitorLines();
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return true;
    return false;
  }

  IKvDocumentPtr m_top, m_space;
  AcDbObjectId m_parent;
};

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

TEST_F(AddObjectTest, PlatformEntityGetsItsCustomEntity) {
  kvs::testing::kvtyp::objManager().bumpStamp();
  kvs::testing::kvtyp::objManager().bumpStamp();
  MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
  Entity(object)->m_visibility = 0;  // invisible
  AppendWatcher watcher(true);
  m_db->addReactor(&watcher);
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  m_db->removeReactor(&watcher);
  EXPECT_TRUE(gMadeForShape) << "made for the wrapped class";
  // The own-append flag is raised exactly around the close.
  EXPECT_EQ(gClosesAppending, std::vector<bool>{true});
  EXPECT_FALSE(gGateAppending);
  EXPECT_EQ(watcher.events, (std::vector<std::string>{"appended", "modified+"}));
  EXPECT_EQ(DbObject(object)->m_lStamp, 2) << "the object manager's stamp";

  AcDbObject* made = nullptr;
  ASSERT_EQ(acdbOpenObject(made, gIdsManager.getIdByKvsId(object->getWorkID()), AcDb::kForRead), Acad::eOk);
  auto* entity = kvsDbObject::cast(made);
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->dbObject(), DbObject(object)) << "bound";
  EXPECT_EQ(entity->visibility(), AcDb::kInvisible);
  EXPECT_EQ(entity->linetypeId(), m_db->celtype()) << "the database defaults";
  made->close();

  // When no custom entity can be made for the class, a plain one carries the object; a visible object
  // stays visible.
  gMakeNothing = true;
  MObjPtr<IKvObject> second = NewObject(kvs::testing::CLSID_TestShape);
  ASSERT_EQ(m_space->AddObjectToDocument(second), S_OK);
  ASSERT_EQ(acdbOpenObject(made, gIdsManager.getIdByKvsId(second->getWorkID()), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(made->isA(), kvsDbObject::desc());
  EXPECT_EQ(AcDbEntity::cast(made)->visibility(), AcDb::kVisible);
  made->close();
}

// The custom entity comes from the constructor pool: a plain kvsDbObject for a class id bound to no slot,
// an object of the run-time class for one bound.
TEST_F(AddObjectTest, TheCustomEntityIsOfTheClassBoundToTheClassId) {
  gAcObjectConstructors.RemoveKey(kvs::testing::CLSID_TestShape);
  AcRxClass* bound = nullptr;
  for (const bool bind : {false, true}) {
    SCOPED_TRACE(bind ? "bound" : "unbound");
    if (bind) bound = kvs::testing::gate::BindRunTimeClass(kvs::testing::CLSID_TestShape, u"kvsDbObjectShape");
    MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
    ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
    AcDbObject* made = nullptr;
    ASSERT_EQ(acdbOpenObject(made, gIdsManager.getIdByKvsId(object->getWorkID()), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(made->isA(), bind ? bound : kvsDbObject::desc());
    EXPECT_EQ(static_cast<kvsDbObject*>(made)->dbObject(), DbObject(object));
    made->close();
  }
  EXPECT_FALSE(gMadeForShape);
}

TEST_F(AddObjectTest, AnObjectThatNamedAnotherHostObjectKeepsBoth) {
  const AcDbObjectId previous = AddLine();
  MObjPtr<IKvObject> linked = Line();
  dynamic_cast<CDbObject*>(linked.p)->m_acadId = previous;
  ASSERT_EQ(m_space->AddObjectToDocument(linked), S_OK);
  const AcDbObjectId made = HostIdOf(linked);
  EXPECT_NE(made, previous);
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(previous, false), linked->getWorkID());
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(made, false), linked->getWorkID());

  // Without one: a plain link of the one id.
  MObjPtr<IKvObject> fresh = Line();
  ASSERT_EQ(m_space->AddObjectToDocument(fresh), S_OK);
  EXPECT_EQ(gIdsManager.getIdByKvsId(fresh->getWorkID()), HostIdOf(fresh));
  EXPECT_EQ(gIdsManager.getKvsIdByAcadId(previous, false), linked->getWorkID());
}

TEST_F(AddObjectTest, PendingReferencesBecomePersistentReactors) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept ? "accepted" : "refused");
    gAcceptReferences = accept;
    MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
    const AcDbObjectId resident = AddLine();
    AcDbObject* open = nullptr;
    ASSERT_EQ(acdbOpenObject(open, resident, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(DbObject(object)->addPendingReference(open, u"Start"), S_OK);
    // An object in no database cannot follow anything: deleted (the heap check at the end holds it).
    ASSERT_EQ(DbObject(object)->addPendingReference(new AcDbLine, u"Loose"), S_OK);

    ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
    const AcDbObjectId made = gIdsManager.getIdByKvsId(object->getWorkID());
    ASSERT_EQ(acdbOpenObject(open, resident, AcDb::kForWrite), Acad::eOk) << "closed";
    EXPECT_EQ(open->hasPersistentReactor(made), accept);
    open->close();
    EXPECT_EQ(DbObject(object)->pendingReferences(), nullptr) << "emptied";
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

// A platform entity whose custom entity lives in another drawing cannot have that one appended here: it
// gets a new one here, which its work id then names; the other drawing's is left as it was.
TEST_F(AddObjectTest, AnEntityCarriedInAnotherDrawingGetsACarrierHere) {
  auto* other = new AcDbDatabase(true, true);
  IKvDocumentPtr otherTop = gKvDocManager.GetOrCreateDocument(other, true);
  IKvDocumentPtr otherSpace = gKvDocManager.GetSpaceDocument(other->modelSpaceId(), false);
  ASSERT_TRUE(!!otherSpace);
  MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
  ASSERT_EQ(otherSpace->AddObjectToDocument(object), S_OK);
  const AcDbObjectId there = HostIdOf(object);
  ASSERT_EQ(there.database(), other);

  const int entities = SpaceEntities();
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  const AcDbObjectId here = HostIdOf(object);
  EXPECT_EQ(here.database(), m_db);
  EXPECT_EQ(SpaceEntities(), entities + 1);
  EXPECT_EQ(gIdsManager.getIdByKvsId(object->getWorkID()), here);
  EXPECT_FALSE(there.isErased());

  otherSpace.Release();
  otherTop.Release();
  gKvDocManager.DropDocument(other);
  gIdsManager.PurgeDatabase(other);
  delete other;
}

// Every failure answers its code and text, leaves no new host object behind (the heap check at the end
// holds the deleted ones) and nothing open, and puts the drawing flag back.
// Adding an object whose host object is in the drawing already makes no second one: S_FALSE.
TEST_F(AddObjectTest, AnObjectAddedTwiceHasOneHostObject) {
  const struct {
    const char* what;
    bool top;
    std::function<MObjPtr<IKvObject>()> make;
  } cases[] = {
      {"geometry", false, [] { return Line(); }},
      {"platform entity", false, [] { return NewObject(kvs::testing::CLSID_TestShape); }},
      {"database object, space", false,
       [] { return Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord)); }},
      {"database object, top", true,
       [] { return Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MObjPtr<IKvObject> object = c.make();
    IKvDocumentPtr& document = c.top ? m_top : m_space;
    ASSERT_EQ(document->AddObjectToDocument(object), S_OK);
    const AcDbObjectId first = HostIdOf(object);
    const int entities = SpaceEntities();
    EXPECT_EQ(document->AddObjectToDocument(object), S_FALSE);
    EXPECT_EQ(HostIdOf(object), first);
    EXPECT_EQ(SpaceEntities(), entities);
    EXPECT_EQ(gIdsManager.getIdByKvsId(object->getWorkID()), first);
  }
}

// An object whose host object was erased through the platform (the host-gone mark set) gets that host
// object back, un-erased, when it is added again; restoring asks for the mark and a host id.
TEST_F(AddObjectTest, AnObjectErasedThroughThePlatformGetsItsHostObjectBack) {
  MObjPtr<IKvObject> object = NewObject(kvs::testing::CLSID_TestShape);
  ASSERT_EQ(m_space->AddObjectToDocument(object), S_OK);
  const AcDbObjectId first = HostIdOf(object);
  auto* bound = dynamic_cast<CDbObject*>(static_cast<IKvObject*>(object));
  ASSERT_NE(bound, nullptr);
  CKvDocument* space = AsDocument(m_space);
  EXPECT_EQ(space->RestoreErasedObject(object), E_FAIL) << "not marked";
  bound->m_lStatus |= KVS_DB_HOST_GONE;
  EXPECT_EQ(space->RestoreErasedObject(object), S_FALSE) << "its host object is live";

  const int entities = SpaceEntities();
  Erase(first);
  EXPECT_EQ(m_space->AddObjectToDocument(object), S_OK);
  EXPECT_EQ(HostIdOf(object), first);
  EXPECT_FALSE(first.isErased());
  EXPECT_EQ(bound->m_lStatus & KVS_DB_HOST_GONE, 0);
  EXPECT_EQ(SpaceEntities(), entities);
  EXPECT_EQ(m_space->AddObjectToDocument(object), S_FALSE) << "added twice, one host object";

  MObjPtr<IKvObject> unbound = NewObject(kvs::testing::CLSID_TestShape);
  EXPECT_EQ(space->RestoreErasedObject(unbound), E_FAIL);
}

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
