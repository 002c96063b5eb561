// Edit commands test fixture: a drawing with the gate's documents, a native gate and a command registry
// of the test's own, and platform objects linked to host entities whose text, arrows, layer, document
// and implementation the test sets.
#pragma once

#include "Commands/CKvCommandRegistry.h"
#include "Documents/CKvDocumentManager.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"
#include "SuperMonitor/CSuperMonitor.h"

#include <IKvArrowOwner.h>
#include <IKvEntities.h>
#include <IKvGeometry.h>
#include <IKvInPlaceText.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>

#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kvs::testing::gate {

// The entity part of an edit target: onEdit (journaled by the base), a platform text when text is set
// (kind kText; another kind when textKind says so), and arrows when arrows are set.
class EditSink : public IKvEntity, public IKvText, public IKvArrowOwner, public IKvInPlaceText {
 public:
  struct Arrow {
    KvGePoint3d at;
    std::int32_t kind = 0;
  };
  std::optional<kvsText> text;
  std::int32_t textKind = KvsEntityGeometry::kText;
  std::optional<Arrow> arrow;
  HRESULT permittedAnswer = S_OK;
  std::vector<std::int32_t> permitted;
  std::vector<std::string> arrowCalls;
  bool inPlace = false;  // every point lies on an editable text

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && ((riid == IID_IKvText || riid == IID_IKvGeometry) && !text)) return NoInterface(ppv);
    if (ppv && riid == IID_IKvArrowOwner) {
      if (!arrow) return NoInterface(ppv);
      *ppv = static_cast<IKvArrowOwner*>(this);
      AddRef();
      return S_OK;
    }
    if (ppv && riid == IID_IKvInPlaceText) {
      if (!inPlace) return NoInterface(ppv);
      *ppv = static_cast<IKvInPlaceText*>(this);
      AddRef();
      return S_OK;
    }
    return IKvText::QueryInterface(riid, ppv);
  }
  bool isKindOf(REFIID id) override { return IKvEntity::isKindOf(id); }

  // ---- IKvText ----
  const KvsEntityGeometry& getGeometry() override {
    m_geometry = KvsEntityGeometry(text.value_or(kvsText()));
    if (textKind != KvsEntityGeometry::kText) m_geometry = KvsEntityGeometry(KvGePoint3d());
    return m_geometry;
  }
  HRESULT setGeometry(const KvsEntityGeometry&) override { return E_NOTIMPL; }
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) override {
    return entity;
  }
  HRESULT setText(const kvsText& value) override {
    text = value;
    return S_OK;
  }
  const kvsText& getText() override { return *text; }

  // ---- IKvArrowOwner ----
  HRESULT GetArrowAt(const KvGePoint3d& point, double tolerance, std::int32_t& index, std::int32_t& kind) override {
    arrowCalls.push_back("GetArrowAt " + kvs::testing::num(tolerance));
    if (!arrow || point.distanceTo(arrow->at) > tolerance) return S_FALSE;
    index = 3;
    kind = arrow->kind;
    return S_OK;
  }
  HRESULT GetPermittedArrowKinds(std::int32_t index, KvsArray<std::int32_t>& kinds) override {
    arrowCalls.push_back("GetPermittedArrowKinds " + std::to_string(index));
    kinds.RemoveAll();
    for (std::int32_t kind : permitted) kinds.Add(kind);
    return permittedAnswer;
  }
  HRESULT SetArrowKind(std::int32_t index, std::int32_t kind) override {
    arrowCalls.push_back("SetArrowKind " + std::to_string(index) + " " + std::to_string(kind));
    return S_OK;
  }

  HRESULT GetTextAt(const KvGePoint3d&, std::int32_t& index, bool& editable) override {
    index = 0;
    editable = true;
    return S_OK;
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  static HRESULT NoInterface(void** ppv) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  KvsEntityGeometry m_geometry;
};

// A platform object over a host entity: the common properties it answers are the test's; its document
// is the gate's document of the drawing unless noDocument is set; when implementation is set it answers
// the platform implementation with another of its parts, implementationPart.
class EditTarget : public kvs::testing::SampleDbEntity {
 public:
  EditTarget() {
    sink = new EditSink;
    sink->attachTo(this);
  }
  EditSink* sink;
  AcDbDatabase* database = nullptr;
  bool noDocument = false;
  bool implementation = false;
  MObjPtr<CKvDbEntity> implementationPart{new CKvDbEntity};
  KvsStringW layer;
  DWORD colour = 0x00FF0000;
  double scale = 1.0;

  KvsStringW getLayer() override { return layer; }
  DWORD getColor() override { return colour; }
  double getScale() override { return scale; }
  MComQIPtr<IKvDocument, &IID_IKvDocument> getDocument() override {
    if (noDocument || !database) return {};
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(database, true);
    return MComQIPtr<IKvDocument, &IID_IKvDocument>(document.p);
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_KvsPlatformObjectPrototype) {
      if (!implementation) {
        *ppv = nullptr;
        return E_NOINTERFACE;
      }
      *ppv = implementationPart.p;
      static_cast<IKvObject*>(implementationPart.p)->AddRef();
      return S_OK;
    }
    return SampleDbEntity::QueryInterface(riid, ppv);
  }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

class EditCommandsTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    GateProcessAttach(GetModuleHandleW(nullptr));
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    m_previousRegistry = gpKvCommandRegistry;
    gpKvCommandRegistry = &m_registry;
    m_document = kvs::testing::host::openDocument(u"Edit.dwg");
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    acdbHostApplicationServices()->setWorkingDatabase(Db());
    kvs::testing::kvtyp::context().setMainWnd(adsw_acadMainWnd());
  }
  void TearDown() override {
    gSuperMonitor.Stop();
    acedSSSetFirst(nullptr, nullptr);
    for (const AcDbObjectId& id : m_hostIds) EXPECT_TRUE(IsClosed(id)) << "no host object left open";
    gpKvCommandRegistry = m_previousRegistry;
    Forget();
    gIdsManager.PurgeDatabase(Db());
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
    kvs::testing::host::closeDocument(m_document);
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    GateProcessDetach();
    NativeGateTest::TearDown();
  }

  AcDbDatabase* Db() const { return m_document->database(); }

  // Appends the entity to the drawing's model space; its id.
  AcDbObjectId AddToDrawing(AcDbEntity* entity) {
    const AcDbObjectId id = Append(entity, Db()->modelSpaceId());
    m_hostIds.push_back(id);
    return id;
  }
  // A new registered edit target linked to the host entity.
  EditTarget* Target(const AcDbObjectId& hostId) {
    auto* target = new EditTarget;
    target->database = Db();
    EXPECT_EQ(gpKvObjManager->RegisterObject(target), S_OK);
    EXPECT_TRUE(gIdsManager.Link(target->getWorkID(), hostId));
    return target;
  }
  // A layer of the name in the drawing, locked or not.
  void AddLayer(const ACHAR* name, bool locked) {
    AcDbLayerTable* table = nullptr;
    ASSERT_EQ(Db()->getLayerTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbLayerTableRecord;
    record->setName(name);
    record->setIsLocked(locked);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
  }
  static std::vector<std::string> Lines(const char* channel) { return kvs::testing::journal(channel).lines(); }
  static std::vector<kvs::testing::kvxctl::KvxEditCall>& EditCalls() { return kvs::testing::kvxctl::editCalls(); }

  CKvCommandRegistry m_registry;
  CKvCommandRegistry* m_previousRegistry = nullptr;
  AcApDocument* m_document = nullptr;
  std::vector<AcDbObjectId> m_hostIds;
};

}  // namespace kvs::testing::gate
