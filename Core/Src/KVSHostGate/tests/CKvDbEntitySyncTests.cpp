// CKvDbEntity::syncEntity: the entity part chosen by the host class, the refresh stamp, the common
// properties taken from the host, the children, the locked layer and a carrier's held-open entity.
#include "EntitySyncFixture.h"

#include "EntCvt/CEntCvt.h"
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/CKvUnknownEntity.h"
#include "GateObjects/EntityFactoryRows.h"
#include "GateObjects/StdGeometryPart.h"
#include "GateObjects/XdataStream.h"
#include "HostCurveSamples.h"
#include "Managers/CHeldOpenObject.h"
#include "ModuleEntityTestClasses.h"
#include "PropManager2/StdPropertyKeys.h"
#include "GateObjects/kvsDbNoGraphicObject.h"

#include <IKv3dBodyObjectSource.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::EntitySyncTest;
using kvs::testing::gate::SamplePolyline;

class CKvDbEntitySync : public EntitySyncTest {
 protected:
  void SetUp() override {
    EntitySyncTest::SetUp();
    kvsDbNoGraphicObject::rxInit();
  }
  static void Bump() { kvs::testing::kvtyp::objManager().bumpStamp(); }
};

// An entity part that answers the 3D body source with the platform object it holds.
class SyncBodySource : public IKvEntity, public IKv3dBodyObjectSource {
 public:
  explicit SyncBodySource(IKvObject* body) : m_body(body) {}
  IKvObject* bodyObject() override { return m_body.p; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKv3dBodyObjectSource) {
      *ppv = static_cast<IKv3dBodyObjectSource*>(this);
      AddRef();
      return S_OK;
    }
    return IKvEntity::QueryInterface(riid, ppv);
  }
  const IID* getTypeID() override { return &IID_IKvEntity; }
  bool isKindOf(REFIID id) override { return IKvEntity::isKindOf(id); }

 private:
  MObjPtr<IKvObject> m_body;
};

AcDbEntity* SyncWipeout() {
  kvsHatch square;
  kvsPline3d contour;
  for (const KvGePoint3d& p : {KvGePoint3d(1, 1, 0), KvGePoint3d(5, 1, 0), KvGePoint3d(5, 3, 0)}) contour.addVertex(p);
  contour.setClosed(true);
  square.contours.Add(contour);
  square.kind = 2;
  AcDbEntity* made = nullptr;
  EXPECT_EQ(CEntCvt::CreateEntity(made, KvsEntityGeometry(square), 0, nullptr, nullptr), S_OK);
  return made;
}

AcDbEntity* SyncMText() {
  auto* text = new AcDbMText;
  text->setContents(u"Note");
  text->setTextHeight(2.5);
  return text;
}

enum class Part { StdGeometry, BlockRef, ImageRef, Unknown, None };

// Each row: the host entity, the entity part expected and, for a standard geometry object, its key.
TEST_F(CKvDbEntitySync, EntityPartByHostClass) {
  const AcDbObjectId block = AddBlock(u"B");
  AcRxClass* moduleClass = kvs::testing::gate::TestClass(u"kvsDbObjectSyncTest", u"AcDbEntity");
  struct Row {
    const char* name;
    std::function<AcDbEntity*()> make;
    Part part;
    const IID* key;  // null: the general key (IUnknown's id)
  };
  const Row rows[] = {
      {"line", [] { return new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)); }, Part::StdGeometry, nullptr},
      {"circle", [] { return new AcDbCircle(AcGePoint3d(1, 2, 0), AcGeVector3d(0, 0, 1), 3.0); }, Part::StdGeometry,
       nullptr},
      {"wipeout", SyncWipeout, Part::StdGeometry, nullptr},
      {"multiline text", SyncMText, Part::StdGeometry, &kStdPropertyKeyMText},
      {"3D polyline", [] { return SamplePolyline(true); }, Part::StdGeometry, &kStdPropertyKeyPolyline3d},
      {"2D polyline", [] { return SamplePolyline(false); }, Part::StdGeometry, &kStdPropertyKeyPolyline2d},
      {"block reference", [&] { return new AcDbBlockReference(AcGePoint3d(2, 3, 0), block); }, Part::BlockRef, nullptr},
      {"legacy table stub", [] { return new AcDbTable; }, Part::Unknown, nullptr},
      {"raster image", [] { return new AcDbRasterImage; }, Part::ImageRef, nullptr},
      {"module entity", [&] { return new kvs::testing::gate::ClassedEntity(moduleClass); }, Part::None, nullptr},
  };
  const IID* keys[] = {&kStdPropertyKeyMText, &kStdPropertyKeyPolyline3d, &kStdPropertyKeyPolyline2d};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId hostId = AppendLine(m_db->modelSpaceId(), row.make());
    MObjPtr<CKvDbEntity> entity = BindEntity(hostId);
    entity->syncEntity(nullptr);
    IKvEntity* part = entity->m_pSink.p;
    StdGeometryPart std(part);
    EXPECT_EQ(row.part == Part::StdGeometry, static_cast<bool>(std));
    EXPECT_EQ(row.part == Part::BlockRef, dynamic_cast<CKvBlockRef*>(part) != nullptr);
    EXPECT_EQ(row.part == Part::ImageRef, dynamic_cast<CKvImageRef*>(part) != nullptr);
    EXPECT_EQ(row.part == Part::Unknown, dynamic_cast<CKvUnknownEntity*>(part) != nullptr);
    EXPECT_EQ(row.part == Part::None, part == nullptr);
    if (part) {
      EXPECT_EQ(part->owner(), static_cast<IKvDbObject*>(entity.p)) << "linked to its platform entity";
    }
    for (const IID* key : keys) EXPECT_EQ(std && std->isKindOf(*key), row.key == key);
    if (row.part == Part::BlockRef) {
      auto* blockRef = dynamic_cast<CKvBlockRef*>(part);
      EXPECT_EQ(KvsStringW(blockRef->getBlockName()), KvsStringW(u"B")) << "read from the host";
      EXPECT_EQ(blockRef->m_insertPoint, KvGePoint3d(2, 3, 0));
    }
  }
}

// A converting entity always ends with a standard geometry object; a non-converting one keeps the part
// it has. Once per stamp: a second call opens nothing, a new stamp refreshes the same part.
TEST_F(CKvDbEntitySync, PartsKeptOrReplacedOncePerStamp) {
  MObjPtr<CKvDbEntity> entity = BindEntity(m_line);
  IKvObject* unknown = nullptr;
  ASSERT_EQ(CreateKvUnknownEntity(&unknown), S_OK);
  MObjPtr<IKvObject> unknownHolder(unknown);
  MObjPtr<IKvEntity, &IID_IKvEntity> unknownPart(unknown);
  unknownPart.p->attachTo(entity.p);
  EXPECT_EQ(entity->syncEntity(nullptr), S_OK);
  EXPECT_TRUE(StdGeometryPart(entity->m_pSink.p)) << "the foreign-entity part is replaced";
  EXPECT_EQ(unknownPart.p->owner(), nullptr) << "and unlinked";

  const AcDbObjectId block = AddBlock(u"B");
  const AcDbObjectId refId = AppendLine(m_db->modelSpaceId(), new AcDbBlockReference(AcGePoint3d(0, 0, 0), block));
  MObjPtr<CKvDbEntity> reference = BindEntity(refId);
  EXPECT_EQ(reference->syncEntity(nullptr), S_OK);
  IKvEntity* first = reference->m_pSink.p;
  ASSERT_NE(dynamic_cast<CKvBlockRef*>(first), nullptr);
  kvs::testing::host::failOpen(refId, Acad::eInvalidInput);
  EXPECT_EQ(reference->syncEntity(nullptr), S_FALSE) << "a second call in the stamp opens nothing";
  kvs::testing::faults().clear();
  {
    AcDbObject* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, refId, AcDb::kForWrite), Acad::eOk);
    AcDbBlockReference::cast(opened)->setPosition(AcGePoint3d(4, 4, 0));
    opened->close();
  }
  Bump();
  EXPECT_EQ(reference->syncEntity(nullptr), S_OK);
  EXPECT_EQ(reference->m_pSink.p, first) << "one CKvBlockRef over both stamps";
  EXPECT_EQ(dynamic_cast<CKvBlockRef*>(first)->m_insertPoint, KvGePoint3d(4, 4, 0));

  // Suspended refreshing, an unbound object and an erased owner.
  Bump();
  kvs::testing::kvtyp::objManager().setRefreshSuspended(true);
  EXPECT_EQ(reference->syncEntity(nullptr), S_FALSE);
  kvs::testing::kvtyp::objManager().setRefreshSuspended(false);
  MObjPtr<CKvDbEntity> unbound(new CKvDbEntity);
  EXPECT_EQ(unbound->syncEntity(nullptr), S_FALSE);
  const AcDbObjectId erasedBlock = AddBlock(u"Gone");
  const AcDbObjectId inErased = AppendLine(erasedBlock);
  Erase(erasedBlock);
  EXPECT_EQ(BindEntity(inErased)->syncEntity(nullptr), KVS_E_HOST_OBJECT_ERASED);
}

// The standard geometry object takes the host's colour, lineweight and linetype code, keeps only
// property 256 (a wipeout's), gives its box to the entity (not for a text, whose box comes from the host), the host
// linetype scale, the list it shows, and its mark cleared.
TEST_F(CKvDbEntitySync, StandardGeometryTakesTheHostProperties) {
  auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 5, 0));
  line->setColorIndex(3);
  line->setLineWeight(AcDb::kLnWt035);
  line->setLinetypeScale(2.5);
  const AcDbObjectId lineId = AppendLine(m_db->modelSpaceId(), line);
  MObjPtr<CKvDbEntity> entity = BindEntity(lineId);
  entity->m_propCache.setIProperty(kGEP_Color, 7);
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  EXPECT_TRUE(entity->m_propCache.isEmpty());
  StdGeometryPart std(entity->m_pSink.p);
  ASSERT_TRUE(std);
  KvsEntityGeometry& item = std->item();
  EXPECT_EQ(item.color(), CEntCvt::ColorFromIndex(3));
  EXPECT_EQ(item.lineWeight(), CEntCvt::LineWeightFromAc(AcDb::kLnWt035));
  EXPECT_EQ(item.linetypeCode(), Read<AcDbEntity>(lineId, [](AcDbEntity* e) { return CEntCvt::GetLinetypeCode(e->linetypeId()); }));
  EXPECT_DOUBLE_EQ(entity->m_linetypeScale, 2.5);
  EXPECT_EQ(entity->m_lStatus & KVS_DB_BOUND_DIRTY, 0);
  EXPECT_TRUE(entity->m_bound.isValid());
  ASSERT_EQ(std->covering().GetSize(), 1);
  EXPECT_EQ(std->covering()[0], item);
  EXPECT_FALSE(std->m_modified);

  EXPECT_EQ(item.extendedProperties(), nullptr);

  // A wipeout's item keeps its property 256 through the refresh.
  MObjPtr<CKvDbEntity> wipeout = BindEntity(AppendLine(m_db->modelSpaceId(), SyncWipeout()));
  ASSERT_EQ(wipeout->syncEntity(nullptr), S_OK);
  ASSERT_TRUE(StdGeometryPart(wipeout->m_pSink.p));
  std::int32_t value = 0;
  EXPECT_TRUE(StdGeometryPart(wipeout->m_pSink.p)->item().getIProperty(kGEP_PartKey, value));
  EXPECT_EQ(value, 1);

  // A text keeps 0x100, so that the next bounding box comes from the host.
  auto* text = new AcDbText(AcGePoint3d(0, 0, 0), u"Note", AcDbObjectId(), 2.5, 0.0);
  MObjPtr<CKvDbEntity> textEntity = BindEntity(AppendLine(m_db->modelSpaceId(), text));
  ASSERT_EQ(textEntity->syncEntity(nullptr), S_OK);
  ASSERT_TRUE(StdGeometryPart(textEntity->m_pSink.p));
  EXPECT_EQ(textEntity->m_lStatus & KVS_DB_BOUND_DIRTY, KVS_DB_BOUND_DIRTY);
}

// The list a curve-like object shows keeps its own edited geometry (two items) through a refresh; a
// text's list, a plain copy of its geometry, takes the refreshed item.
TEST_F(CKvDbEntitySync, AnEditedCurveListIsNotReplaced) {
  struct Row {
    const char* name;
    AcDbEntity* host;
    bool replaced;
  } rows[] = {
      {"line", new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)), false},
      {"text", new AcDbText(AcGePoint3d(0, 0, 0), u"Note", AcDbObjectId(), 2.5, 0.0), true},
  };
  const KvsEntityGeometry left(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0)));
  const KvsEntityGeometry right(KvGeLineSeg3d(KvGePoint3d(6, 0, 0), KvGePoint3d(10, 0, 0)));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MObjPtr<CKvDbEntity> entity = BindEntity(AppendLine(m_db->modelSpaceId(), row.host));
    ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
    StdGeometryPart std(entity->m_pSink.p);
    ASSERT_TRUE(std);
    std->covering().RemoveAll();
    std->covering().Add(left);
    std->covering().Add(right);
    Bump();
    ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
    ASSERT_EQ(std->covering().GetSize(), 2);
    EXPECT_EQ(std->covering()[0] == std->item(), row.replaced);
    EXPECT_EQ(std->covering()[0] == left, !row.replaced);
    EXPECT_EQ(std->covering()[1], right);
  }
}

// Named values that cannot be read are logged and left empty; the refresh still succeeds and takes the
// rest of the host entity.
TEST_F(CKvDbEntitySync, DamagedNamedValuesAreLoggedAndTheRefreshSucceeds) {
  const AcDbObjectId lineId = AppendLine(m_db->modelSpaceId());
  {
    const BYTE bytes[127] = {1, 2, 3};
    resbuf* chain = acutBuildList(kXdRegAppName, KVS_XDATA_APP, kXdInteger32, 200, kXdBinaryChunk, 127, bytes, 0);
    AcDbObject* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, lineId, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(line->setXData(chain), Acad::eOk);
    line->close();
    acutRelRb(chain);
  }
  MObjPtr<CKvDbEntity> entity = BindEntity(lineId);
  entity->m_xdataNames.Add(KvsStringW(u"Old"));
  entity->m_xdataValues.Add(KVSVariant(1.0));
  EXPECT_EQ(entity->syncEntity(nullptr), S_OK);
  EXPECT_TRUE(Logged("ReadStreamFromXdata"));
  EXPECT_EQ(entity->m_xdataNames.GetSize(), 0);
  EXPECT_EQ(entity->m_xdataValues.GetSize(), 0);
  EXPECT_TRUE(StdGeometryPart(entity->m_pSink.p));
}

// Children: the non-graphic objects of the extension dictionary (two ids, linked); without any, the
// object holding the entity part's 3D body. A module entity gets no part but its dependents, children
// and named values.
TEST_F(CKvDbEntitySync, ChildrenDependentsAndNamedValues) {
  AcRxClass* moduleClass = kvs::testing::gate::TestClass(u"kvsDbObjectSyncTest", u"AcDbEntity");
  const AcDbObjectId hostId = AppendLine(m_db->modelSpaceId(), new kvs::testing::gate::ClassedEntity(moduleClass));
  MObjPtr<CKvDbEntity> writer = BindEntity(hostId);
  writer->m_xdataNames.Add(KvsStringW(u"Load"));
  writer->m_xdataValues.Add(KVSVariant(12.5));
  const AcDbObjectId dependentLine = AppendLine(m_db->modelSpaceId());
  MObjPtr<CKvDbEntity> dependent = BindEntity(dependentLine);
  writer->m_dependentIDs.Add(dependent->m_ID);
  writer->m_lStatus = KVS_DB_XDATA_CHANGED | KVS_DB_DEPENDENTS_CHANGED;
  kvs::testing::kvxctl::prototypeAnswers().update = S_FALSE;
  ASSERT_EQ(writer->update(), S_FALSE);
  kvs::testing::kvxctl::prototypeAnswers().update.reset();

  // The object the part's 3D body lives in, remembered while the list had children.
  MObjPtr<CKvDbEntity> body(new CKvDbEntity);
  MObjPtr<CKvDbEntity> entity = BindEntity(hostId);
  MObjPtr<SyncBodySource> source(new SyncBodySource(static_cast<IKvDbObject*>(body.p)));
  source->attachTo(entity.p);
  entity->m_childrenIDs.Add(dependent->m_ID);
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  EXPECT_EQ(entity->m_pSink.p, static_cast<IKvEntity*>(source.p)) << "a module entity keeps its part";
  ASSERT_EQ(entity->m_childrenIDs.GetSize(), 1);
  EXPECT_EQ(entity->m_childrenIDs[0], body->m_ID);
  ASSERT_EQ(entity->m_dependentIDs.GetSize(), 1);
  EXPECT_EQ(entity->m_dependentIDs[0], dependent->m_ID);
  ASSERT_EQ(entity->m_xdataNames.GetSize(), 1);
  EXPECT_EQ(entity->m_xdataNames[0], KvsStringW(u"Load"));

  // Two non-graphic objects in the extension dictionary, and a line beside them that is none.
  std::vector<AcDbObjectId> carried;
  {
    AcDbObject* owner = nullptr;
    ASSERT_EQ(acdbOpenObject(owner, hostId, AcDb::kForWrite), Acad::eOk);
    ASSERT_EQ(owner->createExtensionDictionary(), Acad::eOk);
    const AcDbObjectId dictionaryId = owner->extensionDictionary();
    owner->close();
    AcDbObject* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, dictionaryId, AcDb::kForWrite), Acad::eOk);
    AcDbDictionary* dictionary = AcDbDictionary::cast(opened);
    ASSERT_NE(dictionary, nullptr);
    for (const ACHAR* key : {u"A", u"B"}) {
      auto* object = new kvsDbNoGraphicObject;
      AcDbObjectId id;
      EXPECT_EQ(dictionary->setAt(key, object, id), Acad::eOk);
      object->close();
      carried.push_back(id);
    }
    auto* other = new AcDbXrecord;
    AcDbObjectId otherId;
    EXPECT_EQ(dictionary->setAt(u"C", other, otherId), Acad::eOk);
    other->close();
    dictionary->close();
  }
  Bump();
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  ASSERT_EQ(entity->m_childrenIDs.GetSize(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(entity->m_childrenIDs[i], gIdsManager.getKvsIdByAcadId(carried[static_cast<std::size_t>(i)], false));
    EXPECT_FALSE(entity->m_childrenIDs[i].isNull()) << "linked";
  }
}

// A locked layer (or one that does not open) sets 0x200, after which dependents and erase are refused;
// an unlocked layer clears it. A carrier's entity held open for write is used without a second open.
TEST_F(CKvDbEntitySync, LockedLayerAndHeldOpenEntity) {
  auto* layer = new AcDbLayerTableRecord;
  layer->setIsLocked(true);
  const AcDbObjectId layerId = AddRecord(&AcDbDatabase::getLayerTable, layer, u"Locked");
  {
    AcDbEntity* line = nullptr;
    ASSERT_EQ(acdbOpenObject(line, m_line, AcDb::kForWrite), Acad::eOk);
    line->setLayer(layerId);
    line->close();
  }
  MObjPtr<CKvDbEntity> entity = BindEntity(m_line);
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  EXPECT_EQ(entity->m_lStatus & KVS_DB_UPDATE_REFUSED, KVS_DB_UPDATE_REFUSED);
  MObjPtr<CKvDbEntity> other = BindEntity(AppendLine(m_db->modelSpaceId()));
  EXPECT_EQ(entity->AddDependentId(other->m_ID, true), KVS_E_CHANGE_REFUSED);
  EXPECT_EQ(entity->erase(), E_ACCESSDENIED);

  const auto setLocked = [layerId](bool locked) {
    AcDbObject* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, layerId, AcDb::kForWrite), Acad::eOk);
    AcDbLayerTableRecord::cast(record)->setIsLocked(locked);
    record->close();
  };
  setLocked(false);
  Bump();
  ASSERT_EQ(entity->syncEntity(nullptr), S_OK);
  EXPECT_EQ(entity->m_lStatus & KVS_DB_UPDATE_REFUSED, 0);

  // Locked again after that refresh: erase gets as far as the write open, which the host refuses, and
  // answers E_FAIL with the entity in place.
  setLocked(true);
  EXPECT_EQ(entity->erase(), E_FAIL);
  EXPECT_FALSE(m_line.isErased());
  setLocked(false);

  // Held open for write by its carrier: the stand-in refuses a second write open, so a refresh that
  // succeeds used the held object.
  AcDbObject* held = nullptr;
  ASSERT_EQ(acdbOpenObject(held, m_line, AcDb::kForWrite), Acad::eOk);
  {
    CHeldOpenObject hold(held);
    Bump();
    EXPECT_EQ(entity->syncEntity(nullptr), S_OK);
    EXPECT_TRUE(StdGeometryPart(entity->m_pSink.p));
    EXPECT_TRUE(held->isWriteEnabled()) << "still open";
  }
  held->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
