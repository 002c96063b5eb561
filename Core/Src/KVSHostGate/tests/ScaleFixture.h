// Fixture of the drawing-scale tests: the gate's style manager and documents, host entities of every
// kind the scale code knows, each with a platform entity linked to it and registered with the object
// manager, and the module's module entities carrying a platform entity with its two scales.
#pragma once

#include "DocumentTestFixture.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/IdLinkMap.h"
#include "ObjectExtensionTesting.h"
#include "ScaleDlg/CScaleDlg.h"
#include "ScaleDlg/KvPane.h"
#include "ScaleDlg/ScaleState.h"
#include "StyleManagerScope.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kvs::testing::gate {

// A platform entity that answers the platform geometry interface, as the standard geometry objects
// over plain host entities do.
class GeometryScaleEntity final : public IKvGeometry, public kvs::testing::SampleDbEntity {
 public:
  const KvsEntityGeometry& getGeometry() override { return m_geometry; }
  HRESULT setGeometry(const KvsEntityGeometry& geometry) override {
    m_geometry = geometry;
    return S_OK;
  }
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) override {
    return entity;
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_IKvGeometry) return IKvGeometry::QueryInterface(riid, ppv);
    return SampleDbEntity::QueryInterface(riid, ppv);
  }
  const kvsWorkID& getWorkID() override { return SampleDbEntity::getWorkID(); }
  bool isKindOf(REFIID id) override { return id == IID_IKvGeometry || SampleDbEntity::isKindOf(id); }
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
  HRESULT _onResetGrpPtrs() override { return SampleDbEntity::_onResetGrpPtrs(); }
  HRESULT _onAppendGrpObjPtrs(void* objPtrMap, bool flag) override {
    return SampleDbEntity::_onAppendGrpObjPtrs(objPtrMap, flag);
  }

 private:
  KvsEntityGeometry m_geometry;
};

// The scale dialog and the status-bar pane, recording to "gate.scale" ("ShowScale <scale> <0|1>",
// "FillScaleList", "pane <text>").
class RecordingScaleDialog final : public CScaleDlg {
 public:
  void ShowScale(double scale, bool fromSelection) override {
    kvs::testing::record("gate.scale", "ShowScale", kvs::testing::num(scale) + (fromSelection ? " 1" : " 0"));
  }
  void FillScaleList() override { kvs::testing::record("gate.scale", "FillScaleList", ""); }
};
class RecordingScalePane final : public KvPane {
 public:
  BOOL SetText(const ACHAR* text) override {
    kvs::testing::record("gate.scale", "pane", kvs::testing::text(text));
    return TRUE;
  }
};

class ScaleTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    kvsDbObject::rxInit();
    KvRxObjectExtension::rxInit();  // the class the scale extensions attach under
    m_document = gKvDocManager.GetOrCreateDocument(m_db, true);
    ASSERT_TRUE(m_document);
    kvs::testing::journal("gate.scale").clear();
  }
  void TearDown() override {
    gScaleState.gScaleDlg = nullptr;
    gScaleState.gScalePane = nullptr;
    for (const kvsWorkID& id : m_registered) gpKvObjManager->UnregisterObject(id);
    m_registered.clear();
    m_document = IKvDocumentPtr();
    gIdsManager.PurgeDatabase(m_db);
    DocumentTest::TearDown();
  }

  static std::vector<std::string> Shown() { return kvs::testing::journal("gate.scale").lines(); }
  static void SetRules(bool rules) { kvs::testing::kvxctl::styleManagerAnswers().likeScale = rules; }

  // Registers the platform entity and links it with the host entity; its work id.
  kvsWorkID Register(kvs::testing::SampleDbEntity* platform, const AcDbObjectId& hostId) {
    MObjPtr<IKvObject> held(static_cast<IKvObject*>(static_cast<IKvDbObject*>(platform)));
    EXPECT_TRUE(gIdsManager.Link(platform->m_ID, hostId));
    EXPECT_EQ(gpKvObjManager->RegisterObject(held.p), S_OK);
    m_registered.push_back(platform->m_ID);
    return platform->m_ID;
  }
  // A host entity in model space with a platform entity linked to it (one that answers the geometry
  // interface when geometry is set); its work id. The platform entity, when asked for, in *platform.
  kvsWorkID AddLinked(AcDbEntity* entity, bool geometry, kvs::testing::SampleDbEntity** platform = nullptr) {
    const AcDbObjectId hostId = Append(entity);
    kvs::testing::SampleDbEntity* object =
        geometry ? static_cast<kvs::testing::SampleDbEntity*>(new GeometryScaleEntity) : new kvs::testing::SampleDbEntity;
    if (platform) *platform = object;
    return Register(object, hostId);
  }
  // A module entity carrying a platform entity with the two scales; its work id (the platform
  // entity's, linked to the carrier).
  kvsWorkID AddModuleEntity(double scale, double dimScale, kvs::testing::SampleDbEntity** platform = nullptr) {
    auto* object = new kvs::testing::SampleDbEntity;
    object->m_scale = scale;
    object->m_dimScale = dimScale;
    auto* carrier = new kvsDbObject;
    carrier->setDbObject(static_cast<IKvDbObject*>(object));
    if (platform) *platform = object;
    return Register(object, Append(carrier));
  }
  // A work id linked to a host entity that cannot be opened (erased).
  kvsWorkID AddUnopenable() {
    auto* object = new kvs::testing::SampleDbEntity;
    const AcDbObjectId hostId = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
    const kvsWorkID id = Register(object, hostId);
    Erase(hostId);
    return id;
  }

  static KvsArray<kvsWorkID> List(const std::vector<kvsWorkID>& ids) {
    KvsArray<kvsWorkID> list;
    for (const kvsWorkID& id : ids) list.Add(id);
    return list;
  }
  // The host entity of a work id opened for read; close it after use.
  template <class T>
  T* OpenRead(const kvsWorkID& id) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, gIdsManager.getIdByKvsId(id), AcDb::kForRead), Acad::eOk);
    return T::cast(object);
  }

  StyleManagerScope m_styles;
  IKvDocumentPtr m_document;
  std::vector<kvsWorkID> m_registered;
};

}  // namespace kvs::testing::gate
