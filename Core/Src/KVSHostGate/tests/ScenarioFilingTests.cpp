// The scenario's filing rows with the gate's objects linked in: a TestShape added to the drawing is
// saved and read back into a new database (same class, bytes, work id and line; the load brackets
// balanced, the object manager's mode back), and the drawing written to DXF opens in ezdxf with the
// shapes' classes and property pairs.
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <CKvDbEntity.h>
#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DxfTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachedGate;
using kvs::testing::gate::ScenarioSetup;
using ::testing::Contains;

// A TestShape of the class with the line (0,0,0)-(10,0,0), its "Width" and "Tag", added to the working
// drawing's document. The platform object, held.
MObjPtr<IKvObject> AddShape(const CLSID& classId = kvs::testing::CLSID_TestShape, double width = 2.5,
                            const char16_t* tag = u"Стена") {
  MObjPtr<IKvObject> held;
  IKvObject* object = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(classId, &object), S_OK);
  if (!object) return held;
  held.Attach(object);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object);
  EXPECT_NE(shape, nullptr);
  if (!shape) return MObjPtr<IKvObject>();
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  shape->width = width;
  shape->tag = KvsStringW(tag);
  IKvDocumentPtr document = gpKvDocManager->GetWorkingDocument();
  EXPECT_TRUE(!!document);
  if (document) {
    EXPECT_EQ(document->AddObjectToDocument(object), S_OK);
  }
  return held;
}

// The platform object's own bytes (its write into a fresh stream).
std::vector<BYTE> Bytes(IKvDbObject* object) {
  KvsStreamPtr stream;
  EXPECT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(object->write(stream.p), S_OK);
  const BYTE* data = stream->getStreamData(0);
  return data ? std::vector<BYTE>(data, data + stream->getStreamDataSize(0)) : std::vector<BYTE>();
}

// How many notices of the kind the object manager journaled.
long Notices(const std::string& kind) {
  const std::vector<std::string> lines = kvs::testing::journal("kvtyp.objmgr").lines();
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line == kind || line.rfind(kind + " ", 0) == 0;
  });
}

// The custom entities of a database's model space, opened for read (the caller closes them).
std::vector<kvsDbObject*> OpenCustomEntities(AcDbDatabase* db) {
  std::vector<kvsDbObject*> found;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return found;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  if (AcDbBlockTableRecord::cast(object)->newIterator(iterator) == Acad::eOk) {
    for (; !iterator->done(); iterator->step()) {
      AcDbEntity* entity = nullptr;
      if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
      if (kvsDbObject* custom = kvsDbObject::cast(entity))
        found.push_back(custom);
      else
        entity->close();
    }
    delete iterator;
  }
  object->close();
  return found;
}

// The host id and the platform object of the one custom entity in a database's model space.
struct Reloaded {
  AcDbObjectId id;
  MObjPtr<IKvDbObject> object;
};
Reloaded OneCustomEntity(AcDbDatabase* db) {
  Reloaded found;
  const std::vector<kvsDbObject*> entities = OpenCustomEntities(db);
  EXPECT_EQ(entities.size(), 1u);
  if (entities.size() == 1) {
    found.id = entities[0]->objectId();
    found.object = entities[0]->dbObject();
  }
  for (kvsDbObject* entity : entities) entity->close();
  return found;
}

// Reads the saved drawing into a new database: the load brackets balanced, one per entity, and the
// object manager's mode back.
AcDbDatabase* Reload(const std::filesystem::path& file) {
  kvs::testing::kvtyp::RecordingObjManager& manager = kvs::testing::kvtyp::objManager();
  const DWORD mode = manager.mode();
  kvs::testing::journal("kvtyp.objmgr").clear();
  auto* reloaded = new AcDbDatabase(false, true);
  EXPECT_EQ(reloaded->readDwgFile(file.u16string().c_str()), Acad::eOk);
  EXPECT_TRUE(manager.checkBalanced().empty());
  EXPECT_EQ(manager.mode(), mode);
  EXPECT_EQ(Notices("BeginLoad"), 1) << "one load bracket for the one entity";
  EXPECT_EQ(Notices("EndLoad"), 1);
  return reloaded;
}

// The shape read back: its class, line and properties.
void ExpectSameShape(IKvDbObject* copy) {
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(copy);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(*shape->getTypeID(), kvs::testing::CLSID_TestShape);
  ASSERT_EQ(shape->covering().GetSize(), 1);
  KvGePoint3d end;
  ASSERT_NE(shape->covering()[0].asCurve(), nullptr);
  EXPECT_TRUE(shape->covering()[0].asCurve()->hasEndPoint(end));
  EXPECT_EQ(end, KvGePoint3d(10, 0, 0));
  EXPECT_EQ(shape->width, 2.5);
  EXPECT_EQ(shape->tag, KvsStringW(u"Стена"));
}

// The save/reload row. Read once the drawing is closed and its links forgotten (a later session), the
// entity comes back with the same class, bytes, work id and line. Read beside the still open original, the work id is taken, so
// the copy gets the work id of its own host object, as the id link map keeps one host id per work id.
TEST(ScenarioFiling, SavedShapeReloadsIntoANewDatabase) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  MObjPtr<IKvObject> shape = AddShape();
  ASSERT_TRUE(!!shape);
  auto* original = dynamic_cast<IKvDbObject*>(shape.p);
  const kvsWorkID workId = original->getWorkID();
  const std::vector<BYTE> bytes = Bytes(original);
  const std::filesystem::path file = kvs::testing::scratch() / "scenario.dwg";
  ASSERT_EQ(scenario.database()->saveAs(file.u16string().c_str()), Acad::eOk);

  {
    AcDbDatabase* beside = Reload(file);
    const Reloaded copy = OneCustomEntity(beside);
    ASSERT_TRUE(!!copy.object);
    EXPECT_NE(copy.object->getWorkID(), workId);
    EXPECT_EQ(copy.object->getWorkID(), gIdsManager.getKvsIdByAcadId(copy.id, false));
    ExpectSameShape(copy.object);
    gIdsManager.PurgeDatabase(beside);
    delete beside;
  }

  // A later session: the drawing closed and its links forgotten.
  gIdsManager.PurgeDatabase(scenario.database());
  scenario.closeDocument();
  AcDbDatabase* later = Reload(file);
  const Reloaded copy = OneCustomEntity(later);
  ASSERT_TRUE(!!copy.object);
  EXPECT_EQ(copy.object->getWorkID(), workId);
  EXPECT_EQ(Bytes(copy.object), bytes);
  ExpectSameShape(copy.object);
  gIdsManager.PurgeDatabase(later);
  delete later;
}

// The DXF row. Enabled once kvsDbObject writes its DXF record.
TEST(ScenarioFiling, DxfOfTheDrawingOpensInEzdxfWithTheShapesClassAndPairs) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  MObjPtr<IKvObject> shape = AddShape();
  ASSERT_TRUE(!!shape);
  const std::filesystem::path file = kvs::testing::scratch() / "scenario.dxf";
  ASSERT_EQ(scenario.database()->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  const std::string name = kvs::standin::ToUtf8(kvsDbObject::desc()->dxfName());
  EXPECT_THAT(check.lines, Contains(::testing::StartsWith("class " + name + " kvsDbObject "))) << check.report;
  EXPECT_THAT(check.lines, Contains("storage " + name + " " + name + "|" + name +
                                    R"( 90=1 301="Width" 40=2.5 301="Tag" 300="Стена" 301="Origin")"))
      << check.report;
}

// A platform entity class bound to a host class of its own through the gate ("Foo"), its sink a
// TestShape answering that class.
constexpr CLSID kFooClass = {0x00000006, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

HRESULT CreateFooSink(IKvDbObject* owner, IKvObject** sink) {
  const HRESULT hr = kvs::testing::createTestShapeSink(owner, sink);
  if (SUCCEEDED(hr)) dynamic_cast<kvs::testing::TestShape*>(*sink)->classId = kFooClass;
  return hr;
}

// The issue's ezdxf check: two TestShapes and one "Foo" shape (class kvsDbObjectFoo, DXF name KVSFOO):
// ezdxf reads and audits the file cleanly, lists a class record for each custom class with its
// instances, and keeps each entity's tags: both subclass markers, 90 = 1, then the pairs in order (the
// point property as its name alone). The platform's start-up links the bound class to its parent
// (the gate's slot 73 once the platform is ready); the test links it directly. Enabled once kvsDbObject
// writes its DXF record.
TEST(ScenarioFiling, EzdxfKeepsTheCustomEntitiesClassesAndPairs) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  ASSERT_EQ(gpKvNativeGate->registerDatabaseClass(kFooClass, u"Foo", nullptr), S_OK);
  acrxBuildClassHierarchy();
  kvs::testing::kvtyp::objManager().registerEntityClass(kFooClass, &CreateFooSink, CLSID_CKvDbEntityFactory);
  MObjPtr<IKvObject> first = AddShape(kvs::testing::CLSID_TestShape, 2.5, u"Стена");
  MObjPtr<IKvObject> second = AddShape(kvs::testing::CLSID_TestShape, 0.125, u"");
  MObjPtr<IKvObject> foo = AddShape(kFooClass, 1e-7, u"Ёлка");
  ASSERT_TRUE(first && second && foo);

  const std::filesystem::path file = kvs::testing::scratch() / "custom.dxf";
  ASSERT_EQ(scenario.database()->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  const std::string shape = kvs::standin::ToUtf8(kvsDbObject::desc()->dxfName());
  EXPECT_THAT(check.lines, Contains("class " + shape + " kvsDbObject KvApp 893 2 1")) << check.report;
  EXPECT_THAT(check.lines, Contains(std::string("class KVSFOO kvsDbObjectFoo KvApp 893 1 1"))) << check.report;
  std::vector<std::string> storage;
  for (const std::string& line : check.lines)
    if (line.rfind("storage ", 0) == 0) storage.push_back(line);
  const std::string shapeMarkers = shape + "|" + shape;
  EXPECT_EQ(storage, (std::vector<std::string>{
                         "storage " + shape + " " + shapeMarkers + R"( 90=1 301="Width" 40=2.5 301="Tag" 300="Стена" 301="Origin")",
                         "storage " + shape + " " + shapeMarkers + R"( 90=1 301="Width" 40=0.125 301="Tag" 300="" 301="Origin")",
                         R"(storage KVSFOO KVSFOO|KVSFOO 90=1 301="Width" 40=1e-07 301="Tag" 300="Ёлка" 301="Origin")",
                     }))
      << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
