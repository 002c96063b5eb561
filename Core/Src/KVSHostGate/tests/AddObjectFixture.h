// The add operation tests' fixture: a drawing with its top and model space documents, the platform's
// samples and factories, custom entities that note their closes, and helpers that say where an added
// object landed.
#pragma once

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

namespace kvs::testing::gate::add {

// The own-append flag at each close of a custom entity the add operation made.
inline std::vector<bool> gClosesAppending;
// Whether the custom entities made take pending references.
inline bool gAcceptReferences = true;
// Whether the add operation asked for a custom entity of the wrapped class; whether the maker gives
// nothing.
inline bool gMadeForShape = false;
inline bool gMakeNothing = false;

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
inline AcRxObject* MakeWatchedEntity() {
  gMadeForShape = true;
  return gMakeNothing ? nullptr : new WatchedEntity;
}

// The gate's dimension adapter that notes the appended notice.
inline int gDimensionNotices = 0;
class TellingDimension : public KvDbDimension {
 public:
  HRESULT onHostObjectAppended() override {
    ++gDimensionNotices;
    return S_OK;
  }
};
inline HRESULT CreateTellingDimension(IKvObject** object) {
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
inline AcDbObjectId HostIdOf(IKvObject* object) {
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
inline ULONG References(IKvObject* object) {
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
  // An object of a kind that gets a host object of its own when added: its name, whether it is added to
  // the top document (else to the model space) and how it is made.
  struct BoundKind {
    const char* what;
    bool top;
    std::function<MObjPtr<IKvObject>()> make;
  };
  static std::vector<BoundKind> BoundKinds() {
    return {
        {"platform entity", false, [] { return NewObject(kvs::testing::CLSID_TestShape); }},
        {"database object, space", false,
         [] { return Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord)); }},
        {"database object, top", true,
         [] { return Hold(static_cast<IKvDbObject*>(new kvs::testing::TestRecord)); }},
    };
  }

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

}  // namespace kvs::testing::gate::add
