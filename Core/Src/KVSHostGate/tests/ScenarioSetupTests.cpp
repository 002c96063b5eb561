// The scenario setting with the gate brought up both ways: a loaded gate module, and the gate's linked
// objects attached; both give the platform the same managers and factories, and the create and add rows
// run (the open row with the linked objects, whose open it calls).
#include "GateObjects/EntityFactoryRows.h"
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"
#include "KVSHostGate/PlatformStartup.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <CKvDbEntity.h>

#include <IKvDocuments.h>
#include <IKvNativeGate.h>

#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbSubent.h>
#include <Host/Testing/AppTesting.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Modules/Testing/ParserTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Com.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachedGate;
using kvs::testing::gate::GateBringUp;
using kvs::testing::gate::LoadedGate;
using kvs::testing::gate::ScenarioSetup;

// The create row: a TestShape with the line (0,0,0)-(10,0,0) from the object manager, its database
// object the gate's CKvDbEntity made by the gate's entity factory: the implementation query gives it,
// it names no host object yet, its sink names it as owner, and its bound block is marked for computing.
// The database object, held.
MObjPtr<IKvObject> CreateRow() {
  MObjPtr<IKvObject> held;
  IKvObject* object = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  if (!object) return held;
  held.Attach(object);
  void* implementation = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_KvsPlatformObjectPrototype, &implementation), S_OK);
  auto* entity = dynamic_cast<CKvDbEntity*>(object);
  EXPECT_NE(entity, nullptr) << "the gate's entity factory made the database object";
  if (implementation) static_cast<CKvDbEntity*>(implementation)->Release();
  if (!entity) return MObjPtr<IKvObject>();
  EXPECT_EQ(implementation, static_cast<void*>(entity));
  EXPECT_TRUE(entity->m_acadId.isNull());
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object);
  EXPECT_NE(shape, nullptr);
  if (shape) {
    EXPECT_EQ(shape->owner(), static_cast<IKvDbObject*>(entity));
    shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  }
  EXPECT_NE(entity->m_lStatus & KVS_DB_BOUND_DIRTY, 0);
  return held;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The object manager's registrations of a work id so far.
int Registrations(const kvsWorkID& id) {
  WCHAR text[40] = {};
  StringFromGUID2(id.guid, text, 40);
  const std::string key = kvs::standin::ToUtf8(text);
  int count = 0;
  for (const std::string& line : kvs::testing::journal("kvtyp.objmgr").lines())
    if ((line.rfind("RegisterObject ", 0) == 0 || line.rfind("AddObject ", 0) == 0) && line.find(key) != std::string::npos)
      ++count;
  return count;
}

// The add row: the object added to the working drawing's document; its ids linked both ways through
// the native gate, registered once (at the new custom entity's close), change bits 0x1 and 0x2 clear,
// and its host object closed. The host id.
AcDbObjectId AddRow(ScenarioSetup& scenario, IKvObject* object) {
  const kvsWorkID workId = object->getWorkID();
  const int registrations = Registrations(workId);
  IKvDocumentPtr document = gpKvDocManager->GetWorkingDocument();
  EXPECT_TRUE(!!document);
  if (!document) return AcDbObjectId();
  EXPECT_EQ(document->AddObjectToDocument(object), S_OK);
  AcDbObjectId hostId;
  EXPECT_EQ(gpKvNativeGate->GetHostIdByWorkId(hostId, workId), S_OK);
  EXPECT_FALSE(hostId.isNull());
  EXPECT_EQ(hostId.database(), scenario.database());
  kvsWorkID back;
  EXPECT_EQ(gpKvNativeGate->GetWorkIdByHostId(back, hostId, false), S_OK);
  EXPECT_EQ(back, workId);
  EXPECT_EQ(Registrations(workId), registrations + 1);
  EXPECT_EQ(dynamic_cast<IKvDbObject*>(object)->m_lStatus & 0x3, 0);
  AcDbObject* opened = nullptr;
  EXPECT_EQ(acdbOpenObject(opened, hostId, AcDb::kForWrite), Acad::eOk) << "nothing holds it open";
  if (opened) opened->close();
  return hostId;
}

// The change row: the object changed through its sink (writeEnabled, the line's end moved to (20,0,0))
// and updated: one undo-recorded open of its host object in the stamp, its graphics marked modified,
// bits 0x1 and 0x2 clear.
void ChangeRow(IKvObject* object) {
  auto* entity = dynamic_cast<CKvDbEntity*>(object);
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object);
  ASSERT_TRUE(entity && shape && shape->covering().GetSize() == 1);
  kvs::testing::journal("host.undo").clear();
  kvs::testing::journal("host.gfx").clear();
  EXPECT_TRUE(SUCCEEDED(shape->writeEnabled(0)));
  shape->covering()[0] = KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(20, 0, 0)));
  EXPECT_TRUE(SUCCEEDED(entity->update()));
  int recorded = 0;
  for (const std::string& line : kvs::testing::journal("host.undo").lines())
    if (line.find(" undo=1") != std::string::npos) ++recorded;
  EXPECT_EQ(recorded, 1) << "one undo-recorded open in the stamp";
  const std::string marked = "recordGraphicsModified " + kvs::testing::host::idName(entity->m_acadId);
  const std::vector<std::string> gfx = kvs::testing::journal("host.gfx").lines();
  EXPECT_EQ(std::count(gfx.begin(), gfx.end(), marked), 1) << "graphics marked";
  EXPECT_EQ(entity->m_lStatus & 0x3, 0);
}

// The open row (the gate's objects linked in): work id -> host id -> OpenObject gives the object's own
// custom entity.
void OpenRow(IKvObject* object) {
  AcDbObject* opened = nullptr;
  ASSERT_EQ(OpenObject(opened, gIdsManager.getIdByKvsId(object->getWorkID()), AcDb::kForRead), S_OK);
  const kvsDbObject* entity = kvsDbObject::cast(opened);
  EXPECT_NE(entity, nullptr);
  if (entity) {
    EXPECT_EQ(entity->dbObject(), dynamic_cast<IKvDbObject*>(object));
  }
  CloseObject(opened);
}

// The draw row: regenerating the changed shape's custom entity draws the line (0,0,0)-(20,0,0) with the
// first marker and balanced transforms, and the entity's edge at that marker is an equal host line.
void DrawRow(IKvObject* object) {
  const AcDbObjectId id = gIdsManager.getIdByKvsId(object->getWorkID());
  kvs::testing::host::GiRecorder& recorder = kvs::testing::host::giRecorder();
  recorder.clear();
  ASSERT_EQ(kvs::testing::host::regen(id), Acad::eOk);
  EXPECT_TRUE(recorder.transformsBalanced());
  const std::vector<const kvs::testing::host::GiRecord*> lines = recorder.primitives("polyline");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->points.size(), 2u);
  EXPECT_EQ(lines[0]->points[0], AcGePoint3d(0, 0, 0));
  EXPECT_EQ(lines[0]->points[1], AcGePoint3d(20, 0, 0));
  EXPECT_EQ(lines[0]->traits.marker, Adesk::LongPtr(0x7F7F7F80));
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  std::unique_ptr<AcDbEntity> edge(entity->subentPtr(AcDbFullSubentPath(id, AcDb::kEdgeSubentType, 0x7F7F7F80)));
  entity->close();
  const AcDbLine* line = AcDbLine::cast(edge.get());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->startPoint(), AcGePoint3d(0, 0, 0));
  EXPECT_EQ(line->endPoint(), AcGePoint3d(20, 0, 0));
}

// The erase row: the custom entity erased through the host sets bit 0x2 and sends the erase notice; a
// pending change's update is then refused and writes nothing to the host; the unerase registers the
// object again and clears bits 0x2, 0x4 and 0x10.
void EraseRow(IKvObject* object) {
  auto* entity = dynamic_cast<CKvDbEntity*>(object);
  ASSERT_NE(entity, nullptr);
  const AcDbObjectId id = gIdsManager.getIdByKvsId(object->getWorkID());
  ASSERT_FALSE(id.isNull());
  kvs::testing::journal("kvxctl.object").clear();
  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(opened->erase(), Acad::eOk);
  opened->close();
  EXPECT_NE(entity->m_lStatus & 0x2, 0);
  EXPECT_TRUE(Holds(kvs::testing::journal("kvxctl.object").lines(), "OnErase"));

  kvs::testing::journal("host.undo").clear();
  entity->m_lStatus &= ~0x2;
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(object);
  ASSERT_NE(shape, nullptr);
  shape->writeEnabled(0);
  shape->covering()[0] = KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(30, 0, 0)));
  EXPECT_TRUE(FAILED(entity->update()));
  EXPECT_TRUE(kvs::testing::journal("host.undo").lines().empty()) << "nothing written to the erased entity";

  kvs::testing::journal("kvtyp.objmgr").clear();
  entity->m_lStatus |= 0x2 | 0x10;
  opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, id, AcDb::kForWrite, true), Acad::eOk);
  EXPECT_EQ(opened->erase(false), Acad::eOk);
  opened->close();
  EXPECT_EQ(entity->m_lStatus & (0x2 | 0x4 | 0x10), 0);
  EXPECT_GE(Registrations(object->getWorkID()), 1);
}

// The create, add, change and draw rows with the gate's objects linked in. Enabled once the custom
// entity's host overrides forward its drawing and sub-entities to the carrier.
TEST(ScenarioSetup, TheChangedShapeDrawsAndPicksItsLine) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  MObjPtr<IKvObject> shape = CreateRow();
  ASSERT_TRUE(!!shape);
  AddRow(scenario, shape);
  ChangeRow(shape);
  DrawRow(shape);
}

TEST(ScenarioSetup, TheErasedShapeRefusesUpdatesUntilUnerased) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  MObjPtr<IKvObject> shape = CreateRow();
  ASSERT_TRUE(!!shape);
  AddRow(scenario, shape);
  EraseRow(shape);
}

TEST(ScenarioSetup, BothWaysGiveTheSameGateAndTheCreateAddOpenAndChangeRowsRun) {
  kvs::testing::gate::GateSnapshot loaded{};
  {
    LoadedGate gate(u"kvsHostGate2021.dll");
    ScenarioSetup scenario(gate);
    ASSERT_NE(scenario.database(), nullptr);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), scenario.database());
    EXPECT_EQ(std::u16string(scenario.document()->fileName()).find(u"Drawing1.dwg") != std::u16string::npos, true);
    loaded = scenario.snapshot();
    MObjPtr<IKvObject> shape = CreateRow();
    ASSERT_TRUE(!!shape);
    AddRow(scenario, shape);
    // The module's object leaves the object manager before the module goes.
    gpKvObjManager->UnregisterObject(shape->getWorkID());
  }
  EXPECT_EQ(GetModuleHandleW(u"kvsHostGate2021.dll"), nullptr) << "the module is unloaded";

  AttachedGate gate;
  ScenarioSetup scenario(gate);
  EXPECT_EQ(scenario.snapshot(), loaded);
  EXPECT_TRUE(loaded.nativeGate && loaded.documents && loaded.styles && loaded.transactions);
  MObjPtr<IKvObject> shape = CreateRow();
  ASSERT_TRUE(!!shape);
  AddRow(scenario, shape);
  OpenRow(shape);
  ChangeRow(shape);
}

// After KVSInit the object manager makes the gate's CKvDbEntity for {00000003-0001-...}. A failed
// allocation: the factory answers E_OUTOFMEMORY with a null output, and the manager makes nothing.
TEST(ScenarioSetup, AfterInitTheEntityFactoryMakesTheGatesEntity) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_CKvDbEntityFactory, &object), S_OK);
  MObjPtr<IKvObject> held;
  held.Attach(object);
  EXPECT_NE(dynamic_cast<CKvDbEntity*>(object), nullptr);

  IKvObject* none = object;
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(CreateKvDbEntity(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none, nullptr);
  none = object;
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(gpKvObjManager->CreateObject(CLSID_CKvDbEntityFactory, &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  kvs::testing::faults().clear();
}

// Each build gives the host's options tab and the parser its own file name, so the parser finds the
// registered functions in the module that is loaded.
TEST(ScenarioSetup, EachBuildNamesItselfToTheHostAndTheParser) {
  HMODULE parser = LoadLibraryW(u"kvsparser.dll");
  ASSERT_NE(parser, nullptr);
  auto call = reinterpret_cast<KvsParserCallFunction>(
      reinterpret_cast<void*>(GetProcAddress(parser, KVS_PARSER_CALL_EXPORT)));
  ASSERT_NE(call, nullptr);
  for (const char* name : {"kvsHostGate2021.dll", "kvsHostGate2022.dll"}) {
    SCOPED_TRACE(name);
    const std::u16string module(name, name + std::char_traits<char>::length(name));
    kvs::testing::journal("host.ui").clear();
    kvs::testing::journal("modules.kvsparser").clear();
    LoadedGate gate(module);
    ScenarioSetup scenario(gate);
    EXPECT_TRUE(Holds(kvs::testing::journal("host.ui").lines(),
                      std::string("registerExtendedTab ") + name + "|OptionsDialog"));
    EXPECT_TRUE(Holds(kvs::testing::journal("modules.kvsparser").lines(),
                      std::string("RegisterStdFunction SaveORTOMode|SaveORTOMode|") + name));
    EXPECT_EQ(call(u"SaveORTOMode", 0, nullptr), 1) << "the parser reaches the function in the loaded build";
  }
  FreeLibrary(parser);
}

}  // namespace KVS_UNITY_ID
}  // namespace
