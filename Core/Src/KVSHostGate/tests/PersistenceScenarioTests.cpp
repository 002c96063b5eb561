// The paths users of the gate's objects rely on most, over a custom entity, a pseudo-line and a platform
// dimension (a host dimension whose association object lives in its container), with the gate's objects
// linked in: saves that repeat their bytes, wblock and insert, a drawing opened without the gate and
// saved, then opened with it again, and an edit undone and redone through the undo filer.
#include <CDbObject.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Host/Testing/HostTesting.h>
#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsIds.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AssocObjectDouble.h"
#include "CarrierTesting.h"
#include "Dimensions/KvDbContainer2.h"
#include "Documents/CKvDocumentManager.h"
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/CKvEventsSink.h"
#include "KVSEntity/CBaseStdGeometry.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Managers/IdLinkMap.h"
#include "Pseudo/IsKvsPseudoEntity.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachedGate;
using kvs::testing::gate::ScenarioSetup;
using kvs::testing::gate::WithObject;
using Bytes = std::vector<BYTE>;

constexpr const ACHAR* kApp = u"KvTestApp";

Bytes FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes StreamBytes(IKvDbObject* object) {
  if (!object) return {};
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(object->write(stream.p), S_OK);
  const BYTE* data = stream->getStreamData(0);
  return data ? Bytes(data, data + stream->getStreamDataSize(0)) : Bytes();
}

// A platform TestShape with one line from (0,y) to (9,y), not yet in a document; held.
MObjPtr<IKvObject> NewShape(double y) {
  MObjPtr<IKvObject> held;
  IKvObject* object = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  held.Attach(object);
  if (kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object))
    shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, y, 0), KvGePoint3d(9, y, 0))));
  return held;
}

// The platform object a carrier entity (a custom entity or a pseudo-primitive) holds; null for others.
IKvDbObject* Carried(const AcDbObjectId& id) {
  IKvDbObject* object = nullptr;
  WithObject<AcDbEntity>(id, AcDb::kForRead, [&](AcDbEntity* entity) {
    if (const CKVSEntity2* part = GetKVSEntity2(entity)) object = part->dbObject();
  });
  return object;
}

// The start of the carried shape's line.
AcGePoint3d ShapeStart(const AcDbObjectId& id) {
  IKvDbObject* object = Carried(id);
  kvs::testing::TestShape* shape = object ? kvs::testing::testShapeOf(object) : nullptr;
  KvGePoint3d start(-1, -1, -1);
  if (shape && shape->covering().GetSize() > 0 && shape->covering()[0].asCurve())
    shape->covering()[0].asCurve()->hasStartPoint(start);
  return AcGePoint3d(start.x, start.y, start.z);
}

// The container of a dimension (its extension dictionary's association entry), opened for read and
// handed to use; nothing when there is none.
template <class Use>
void WithContainer(const AcDbObjectId& dimId, Use use) {
  AcDbObjectId dictionaryId;
  WithObject<AcDbEntity>(dimId, AcDb::kForRead,
                         [&](AcDbEntity* entity) { dictionaryId = entity->extensionDictionary(); });
  AcDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() || acdbOpenObject(dictionary, dictionaryId, AcDb::kForRead) != Acad::eOk) return;
  AcDbObjectId containerId;
  dictionary->getAt(KVS_DIM_ASSOC_ENTRY, containerId);
  dictionary->close();
  AcDbObject* object = nullptr;
  if (containerId.isNull() || acdbOpenObject(object, containerId, AcDb::kForRead) != Acad::eOk) return;
  if (KvDbContainer2* container = KvDbContainer2::cast(object)) use(containerId, container);
  object->close();
}

// One kind of object the scenario follows: how it is made in the working drawing, and for an object of
// it (by host id) the platform bytes it keeps in the drawing, its work id, its platform object and a
// point of its geometry.
struct Kind {
  const char* name;
  std::function<AcDbObjectId(AcDbDatabase*)> make;
  std::function<Bytes(const AcDbObjectId&)> bytes;
  std::function<kvsWorkID(const AcDbObjectId&)> workId;
  std::function<const void*(const AcDbObjectId&)> platform;
  std::function<AcGePoint3d(const AcDbObjectId&)> where;
  // Whether the drawing files the work id the object is linked with: a platform dimension's own work id
  // is inside its association object's bytes, and a later session links the host dimension afresh.
  bool workIdFiled = true;
};

// The objects the kinds make stay held by the platform while the drawing is open.
std::vector<MObjPtr<IKvObject>> gHeld;

Kind CustomEntity() {
  return {"custom entity",
          [](AcDbDatabase*) {
            MObjPtr<IKvObject> shape = NewShape(0);
            IKvDocumentPtr document = gpKvDocManager->GetWorkingDocument();
            EXPECT_EQ(document->AddObjectToDocument(shape), S_OK);
            gHeld.push_back(shape);
            return gIdsManager.getIdByKvsId(shape->getWorkID());
          },
          [](const AcDbObjectId& id) { return StreamBytes(Carried(id)); },
          [](const AcDbObjectId& id) {
            IKvDbObject* object = Carried(id);
            return object ? object->getWorkID() : kvsWorkID();
          },
          [](const AcDbObjectId& id) -> const void* { return Carried(id); },
          ShapeStart};
}

// The gate's standard geometry object as the entity part of a platform object the manager makes.
HRESULT CreateStdGeometrySink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* geometry = new kvs::gate::CBaseStdGeometry;
  geometry->attachTo(owner);
  *sink = geometry;
  return S_OK;
}

// A host line crossed into a platform line (a standard geometry object of the same line, xdata, an
// extension dictionary, the link and the crossed report), made a pseudo-line by the platform's event.
Kind PseudoLine() {
  return {
      "pseudo-line",
      [](AcDbDatabase* db) {
        EXPECT_TRUE(kvsAddRegApp(db, kApp));
        auto* host = new AcDbLine(AcGePoint3d(0, 20, 0), AcGePoint3d(4, 20, 0));
        AcDbObjectId id;
        WithObject<AcDbBlockTableRecord>(
            db->modelSpaceId(), AcDb::kForWrite,
            [&](AcDbBlockTableRecord* space) { EXPECT_EQ(space->appendAcDbEntity(id, host), Acad::eOk); });
        host->close();
        WithObject<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* entity) {
          resbuf* chain = acutBuildList(kXdRegAppName, kApp, kXdInteger32, 20, 0);
          EXPECT_EQ(entity->setXData(chain), Acad::eOk);
          acutRelRb(chain);
          EXPECT_EQ(entity->createExtensionDictionary(), Acad::eOk);
        });
        kvs::testing::kvtyp::objManager().registerEntityClass(IID_IKvLine, &CreateStdGeometrySink);
        IKvObject* made = nullptr;
        EXPECT_EQ(gpKvObjManager->CreateObject(IID_IKvLine, &made, 1), S_OK);
        MObjPtr<IKvObject> line;
        line.Attach(made);
        auto* platform = dynamic_cast<IKvDbObject*>(made);
        auto* geometry = platform ? dynamic_cast<kvs::gate::CBaseStdGeometry*>(platform->m_pSink.p) : nullptr;
        EXPECT_NE(geometry, nullptr);
        if (!geometry) return AcDbObjectId();
        if (platform->m_ID.isNull()) platform->m_ID.Generate();
        const KvsEntityGeometry item(KvGeLineSeg3d(KvGePoint3d(0, 20, 0), KvGePoint3d(4, 20, 0)));
        geometry->item() = item;
        geometry->covering().Add(item);
        EXPECT_TRUE(gIdsManager.Link(line->getWorkID(), id));
        EXPECT_EQ(gpKvObjManager->RegisterObject(line.p), S_OK);
        EXPECT_EQ(gpKvNativeGate->crossedObject(line->getWorkID()), S_OK);
        EXPECT_EQ(gKvEventsSink.OnSystemEvent(14, nullptr, nullptr), S_OK);
        WithObject<AcDbEntity>(id, AcDb::kForRead,
                               [](AcDbEntity* entity) { EXPECT_TRUE(IsKvsPseudoEntity(entity)); });
        gHeld.push_back(line);
        return id;
      },
      [](const AcDbObjectId& id) { return StreamBytes(Carried(id)); },
      [](const AcDbObjectId& id) {
        IKvDbObject* object = Carried(id);
        return object ? object->getWorkID() : kvsWorkID();
      },
      [](const AcDbObjectId& id) -> const void* { return Carried(id); },
      [](const AcDbObjectId& id) {
        AcGePoint3d start(-1, -1, -1);
        WithObject<AcDbEntity>(id, AcDb::kForRead, [&](AcDbEntity* entity) {
          if (const AcDbLine* line = AcDbLine::cast(entity)) start = line->startPoint();
        });
        return start;
      }};
}

// The platform dimension added to the document (a rotated host dimension) with an association object
// of its own work id in its container. Its platform bytes are the association object's, live or as the
// container stores them; its platform object is the container's.
Kind PlatformDimension() {
  return {"platform dimension",
          [](AcDbDatabase*) {
            MObjPtr<IKvObject> dimension;
            IKvObject* made = nullptr;
            EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestDimension, &made), S_OK);
            dimension.Attach(made);
            IKvDocumentPtr document = gpKvDocManager->GetWorkingDocument();
            EXPECT_EQ(document->AddObjectToDocument(dimension), S_OK);
            const AcDbObjectId id = gIdsManager.getIdByKvsId(dimension->getWorkID());
            MObjPtr<kvs::testing::gate::AssocObjectDouble> assoc(new kvs::testing::gate::AssocObjectDouble);
            assoc->m_ID = dimension->getWorkID();
            WithObject<AcDbEntity>(id, AcDb::kForWrite, [&](AcDbEntity* entity) {
              EXPECT_EQ(KvAttachDimAssocContainer(AcDbDimension::cast(entity),
                                                  static_cast<IKvObject*>(static_cast<IKvDbObject*>(assoc.p)),
                                                  KVS_DIM_ASSOC_ENTRY, true),
                        S_OK);
            });
            gHeld.push_back(dimension);
            gHeld.push_back(MObjPtr<IKvObject>(static_cast<IKvObject*>(static_cast<IKvDbObject*>(assoc.p))));
            return id;
          },
          [](const AcDbObjectId& id) {
            Bytes bytes;
            WithContainer(id, [&](const AcDbObjectId&, KvDbContainer2* container) {
              bytes = container->m_pAssocObject.p
                          ? StreamBytes(container->m_pAssocObject.p)
                          : Bytes(container->m_bytes.GetData(),
                                  container->m_bytes.GetData() + container->m_bytes.GetSize());
            });
            return bytes;
          },
          [](const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, false); },
          [](const AcDbObjectId& id) -> const void* {
            const void* object = nullptr;
            WithContainer(id, [&](const AcDbObjectId&, KvDbContainer2* container) { object = container; });
            return object;
          },
          [](const AcDbObjectId& id) {
            AcGePoint3d point(-1, -1, -1);
            WithObject<AcDbEntity>(id, AcDb::kForRead, [&](AcDbEntity* entity) {
              if (const auto* rotated = AcDbRotatedDimension::cast(entity)) point = rotated->xLine1Point();
            });
            return point;
          },
          false};
}

// What a kind's object is at one moment.
struct State {
  Bytes bytes;
  kvsWorkID workId;
  AcGePoint3d where;
};
State StateOf(const Kind& kind, const AcDbObjectId& id) {
  return {kind.bytes(id), kind.workId(id), kind.where(id)};
}

// The host's undo filer's record of the object (its whole DWG record).
std::unique_ptr<AcDbMemoryDwgFiler> UndoRecord(const AcDbObjectId& id, AcDbDatabase* db) {
  auto filer = std::make_unique<AcDbMemoryDwgFiler>(AcDb::kUndoFiler, db);
  WithObject<AcDbEntity>(id, AcDb::kForRead, [&](AcDbEntity* entity) {
    EXPECT_EQ(entity->dwgOutFields(filer.get()), Acad::eOk);
  });
  filer->rewind();
  return filer;
}
// The record read back into the object, as the host's undo and redo do.
void ReadBack(const AcDbObjectId& id, AcDbMemoryDwgFiler& record) {
  record.rewind();
  WithObject<AcDbEntity>(id, AcDb::kForWrite,
                         [&](AcDbEntity* entity) { EXPECT_EQ(entity->dwgInFields(&record), Acad::eOk); });
}

// The ids of model space's live entities of a database.
std::vector<AcDbObjectId> SpaceEntities(AcDbDatabase* db) {
  std::vector<AcDbObjectId> ids;
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  for (const AcDbObjectId& id : AcDbBlockTableRecord::cast(object)->kvsEntityIds())
    if (!id.isErased()) ids.push_back(id);
  object->close();
  return ids;
}

// The object of the handle in a database.
AcDbObjectId ByHandle(AcDbDatabase* db, const AcDbHandle& handle) {
  AcDbObjectId found;
  db->getAcDbObjectId(found, false, handle);
  return found;
}

// A drawing read into a new database, forgotten by the id links and the documents manager when it goes.
struct SideDrawing {
  std::unique_ptr<AcDbDatabase> db;
  explicit SideDrawing(const std::filesystem::path& file) : db(std::make_unique<AcDbDatabase>(false, true)) {
    EXPECT_EQ(db->readDwgFile(file.u16string().c_str()), Acad::eOk);
  }
  ~SideDrawing() {
    gIdsManager.PurgeDatabase(db.get());
    if (gpKvDocManager) gKvDocManager.DropDocument(db.get());
  }
};

TEST(PersistenceScenario, ObjectsKeepTheirBytesIdsAndGeometryThroughTheUsualPaths) {
  const std::vector<Kind> kinds = {CustomEntity(), PseudoLine(), PlatformDimension()};
  const std::filesystem::path first = kvs::testing::scratch() / "persist-1.dwg";
  const std::filesystem::path again = kvs::testing::scratch() / "persist-2.dwg";
  const std::filesystem::path resaved = kvs::testing::scratch() / "persist-3.dwg";
  const std::filesystem::path withoutGate = kvs::testing::scratch() / "persist-4.dwg";
  std::vector<AcDbObjectId> ids;
  std::vector<AcDbHandle> handles;
  std::vector<State> saved;
  {
    AttachedGate gate;
    ScenarioSetup scenario(gate);
    AcDbDatabase* db = scenario.database();
    ASSERT_NE(db, nullptr);
    for (const Kind& kind : kinds) ids.push_back(kind.make(db));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE(kinds[i].name);
      ASSERT_FALSE(ids[i].isNull());
      saved.push_back(StateOf(kinds[i], ids[i]));
      handles.push_back(ids[i].handle());
      EXPECT_FALSE(saved[i].bytes.empty());
      EXPECT_FALSE(saved[i].workId.isNull());
    }

    // Saved twice: the same bytes.
    ASSERT_EQ(db->saveAs(first.u16string().c_str()), Acad::eOk);
    ASSERT_EQ(db->saveAs(again.u16string().c_str()), Acad::eOk);
    EXPECT_EQ(FileBytes(first), FileBytes(again));

    // wblock, then insert moved by (100,50,0): each copy is an object of its own (platform object and
    // work id) at the moved place; the originals stay as they were.
    {
      AcDbObjectIdArray out;
      for (const AcDbObjectId& id : ids) out.append(id);
      AcDbDatabase* block = nullptr;
      ASSERT_EQ(db->wblock(block, out, AcGePoint3d::kOrigin), Acad::eOk);
      std::unique_ptr<AcDbDatabase> owned(block);
      const std::vector<AcDbObjectId> written = SpaceEntities(block);
      ASSERT_EQ(written.size(), kinds.size());
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        EXPECT_NE(kinds[i].platform(written[i]), nullptr);
        EXPECT_NE(kinds[i].platform(written[i]), kinds[i].platform(ids[i]));
        EXPECT_EQ(kinds[i].where(written[i]), saved[i].where);
      }
      const std::vector<AcDbObjectId> before = SpaceEntities(db);
      const AcGeVector3d offset(100, 50, 0);
      ASSERT_EQ(db->insert(AcGeMatrix3d::translation(offset), block), Acad::eOk);
      std::vector<AcDbObjectId> copies;
      for (const AcDbObjectId& id : SpaceEntities(db))
        if (std::find(before.begin(), before.end(), id) == before.end()) copies.push_back(id);
      ASSERT_EQ(copies.size(), kinds.size());
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const AcDbObjectId copy = copies[i];
        EXPECT_NE(kinds[i].platform(copy), nullptr);
        EXPECT_NE(kinds[i].platform(copy), kinds[i].platform(ids[i]));
        EXPECT_FALSE(kinds[i].workId(copy).isNull());
        EXPECT_NE(kinds[i].workId(copy), saved[i].workId);
        EXPECT_EQ(kinds[i].where(copy), saved[i].where + offset);
        EXPECT_EQ(kinds[i].where(ids[i]), saved[i].where);
        EXPECT_EQ(kinds[i].workId(ids[i]), saved[i].workId);
      }
      gIdsManager.PurgeDatabase(block);
      for (const AcDbObjectId& id : copies)
        WithObject<AcDbEntity>(id, AcDb::kForWrite, [](AcDbEntity* entity) { entity->erase(); });
    }

    // An edit (a move) undone and redone through the undo filer's records, with the drawing current and
    // with another drawing current: the object's bytes, work id and geometry go back and forth.
    for (const bool otherCurrent : {false, true}) {
      SCOPED_TRACE(otherCurrent ? "another drawing current" : "the drawing current");
      AcApDocument* other = otherCurrent ? kvs::testing::host::openDocument(u"Other.dwg") : nullptr;
      acdbHostApplicationServices()->setWorkingDatabase(db);
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].name);
        const State start = StateOf(kinds[i], ids[i]);
        auto* carried = dynamic_cast<CDbObject*>(Carried(ids[i]));
        IKvDocumentPtr document = carried ? carried->getDocument() : IKvDocumentPtr();
        std::unique_ptr<AcDbMemoryDwgFiler> undo = UndoRecord(ids[i], db);
        WithObject<AcDbEntity>(ids[i], AcDb::kForWrite, [](AcDbEntity* entity) {
          EXPECT_EQ(entity->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 7, 0))), Acad::eOk);
        });
        const State moved = StateOf(kinds[i], ids[i]);
        EXPECT_EQ(moved.where, start.where + AcGeVector3d(0, 7, 0));
        std::unique_ptr<AcDbMemoryDwgFiler> redo = UndoRecord(ids[i], db);
        ReadBack(ids[i], *undo);
        const State undone = StateOf(kinds[i], ids[i]);
        EXPECT_EQ(undone.where, start.where);
        EXPECT_EQ(undone.bytes, start.bytes);
        EXPECT_EQ(undone.workId, start.workId);
        ReadBack(ids[i], *redo);
        const State redone = StateOf(kinds[i], ids[i]);
        EXPECT_EQ(redone.where, moved.where);
        EXPECT_EQ(redone.bytes, moved.bytes);
        EXPECT_EQ(redone.workId, start.workId);
        ReadBack(ids[i], *undo);
        if (carried) {
          EXPECT_EQ(carried->getDocument().p, document.p) << "the object's own drawing";
        }
      }
      if (other) kvs::testing::host::closeDocument(other);
      acdbHostApplicationServices()->setWorkingDatabase(db);
    }
    gHeld.clear();
    gIdsManager.PurgeDatabase(db);
  }

  // Without the gate the drawing opens (the gate's objects kept as they were filed) and saves the same
  // bytes.
  {
    SideDrawing plain(first);
    ASSERT_EQ(plain.db->saveAs(withoutGate.u16string().c_str()), Acad::eOk);
  }
  EXPECT_EQ(FileBytes(withoutGate), FileBytes(first));
  // With the gate again, in a later session: the drawing reopened saves the same bytes, and that save
  // and the one made without the gate give every object its platform bytes, work id and geometry back.
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  for (const auto& file : {first, withoutGate}) {
    SCOPED_TRACE(file.filename().string());
    SideDrawing later(file);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      SCOPED_TRACE(kinds[i].name);
      const AcDbObjectId copy = ByHandle(later.db.get(), handles[i]);
      ASSERT_FALSE(copy.isNull());
      EXPECT_EQ(kinds[i].bytes(copy), saved[i].bytes);
      if (kinds[i].workIdFiled) {
        EXPECT_EQ(kinds[i].workId(copy), saved[i].workId);
      }
      EXPECT_EQ(kinds[i].where(copy), saved[i].where);
    }
    ASSERT_EQ(later.db->saveAs(resaved.u16string().c_str()), Acad::eOk);
    EXPECT_EQ(FileBytes(resaved), FileBytes(first));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
