// Crossed objects end to end with the gate's objects linked in: a platform line, circle and hatch made
// crossed become pseudo-primitives on the platform's event, keep their identity through a save and a
// reopen, and turn back into plain entities at their places in the draw order.
#include "EventsCaller/CEventsCaller.h"
#include "EventsCaller/CKvEventsSink.h"
#include "GateUtils/CrossedObjects.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "KVSHostGate/KvReplaceByParts.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Managers/IdLinkMap.h"
#include "Pseudo/IsKvsPseudoEntity.h"
#include "scenario/LinkedGate.h"
#include "scenario/ScenarioSetup.h"

#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbSortentsTable.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::AttachedGate;
using kvs::testing::gate::ScenarioSetup;

constexpr const ACHAR* kApp = u"KvTestApp";

AcDbObjectId AppendTo(AcDbDatabase* db, AcDbEntity* entity) {
  AcDbObject* space = nullptr;
  EXPECT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(AcDbBlockTableRecord::cast(space)->appendAcDbEntity(id, entity), Acad::eOk);
  space->close();
  entity->close();
  return id;
}

// Crosses the entity: xdata and an extension dictionary given, a platform TestShape with one line at
// height y linked to it and registered. The platform object, held.
MObjPtr<IKvObject> Cross(const AcDbObjectId& id, double y) {
  AcDbEntity* entity = nullptr;
  EXPECT_EQ(acdbOpenObject(entity, id, AcDb::kForWrite), Acad::eOk);
  resbuf* chain = acutBuildList(kXdRegAppName, kApp, kXdInteger32, static_cast<int>(y), 0);
  EXPECT_EQ(entity->setXData(chain), Acad::eOk);
  acutRelRb(chain);
  EXPECT_EQ(entity->createExtensionDictionary(), Acad::eOk);
  entity->close();

  MObjPtr<IKvObject> held;
  IKvObject* object = nullptr;
  EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &object), S_OK);
  held.Attach(object);
  kvs::testing::testShapeOf(object)->covering().Add(
      KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, y, 0), KvGePoint3d(9, y, 0))));
  EXPECT_TRUE(gIdsManager.Link(object->getWorkID(), id));
  EXPECT_EQ(gpKvObjManager->RegisterObject(object), S_OK);
  // Reported as the platform reports it: the gate makes its list on the first report.
  EXPECT_EQ(gpKvNativeGate->crossedObject(object->getWorkID()), S_OK);
  return held;
}

// An entity described by its class, and a line by its ends' heights.
std::string Describe(const AcDbObjectId& id) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return "?";
  std::string text = kvs::standin::ToUtf8(entity->isA()->name());
  if (const AcDbLine* line = AcDbLine::cast(entity))
    text += " y" + std::to_string(static_cast<int>(line->startPoint().y));
  entity->close();
  return text;
}

// Model space's live entities in draw order.
std::vector<std::string> DrawOrder(AcDbDatabase* db) {
  AcDbObject* object = nullptr;
  EXPECT_EQ(acdbOpenObject(object, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
  auto* record = AcDbBlockTableRecord::cast(object);
  AcDbObjectIdArray ids;
  AcDbSortentsTable* table = nullptr;
  if (record->getSortentsTable(table, AcDb::kForRead, false) == Acad::eOk) {
    table->getFullDrawOrder(ids);
    table->close();
  } else {
    for (const AcDbObjectId& id : record->kvsEntityIds()) ids.append(id);
  }
  object->close();
  std::vector<std::string> described;
  for (int i = 0; i < ids.length(); ++i)
    if (!ids[i].isErased()) described.push_back(Describe(ids[i]));
  return described;
}

TEST(PseudoScenario, CrossedObjectsBecomePseudoPrimitivesSurviveASaveAndTurnBack) {
  AttachedGate gate;
  ScenarioSetup scenario(gate);
  AcDbDatabase* db = scenario.database();
  ASSERT_NE(db, nullptr);
  ASSERT_TRUE(kvsAddRegApp(db, kApp));
  AppendTo(db, new AcDbLine(AcGePoint3d(0, -1, 0), AcGePoint3d(9, -1, 0)));
  const AcDbObjectId ids[] = {AppendTo(db, new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0))),
                              AppendTo(db, new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2)),
                              AppendTo(db, new AcDbHatch)};
  AppendTo(db, new AcDbLine(AcGePoint3d(0, 99, 0), AcGePoint3d(9, 99, 0)));
  const char* const classes[] = {"kvsPseudoLine", "kvsPseudoCircle", "kvsPseudoHatch"};
  // The y99 line stands above the three in draw order; the late line comes after it.
  std::vector<MObjPtr<IKvObject>> platforms;
  std::vector<AcDbObjectId> dictionaries;
  for (int i = 0; i < 3; ++i) platforms.push_back(Cross(ids[i], 10.0 * (i + 1)));
  for (const AcDbObjectId& id : ids) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    dictionaries.push_back(entity->extensionDictionary());
    entity->close();
  }

  EXPECT_EQ(gKvEventsSink.OnSystemEvent(14, nullptr, nullptr), S_OK);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(classes[i]);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, ids[i], AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(kvs::standin::ToUtf8(entity->isA()->name()), classes[i]);
    EXPECT_TRUE(IsKvsPseudoEntity(entity));
    EXPECT_EQ(entity->extensionDictionary(), dictionaries[static_cast<std::size_t>(i)]);
    resbuf* xdata = entity->xData(kApp);
    ASSERT_NE(xdata, nullptr);
    ASSERT_NE(xdata->rbnext, nullptr);
    EXPECT_EQ(xdata->rbnext->resval.rlong, 10 * (i + 1));
    acutRelRb(xdata);
    const CKVSEntity2* part = GetKVSEntity2(entity);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(static_cast<IKvObject*>(part->dbObject()), platforms[static_cast<std::size_t>(i)].p);
    entity->close();
  }

  // A line crossed afterwards is converted when a drawing has been opened.
  const AcDbObjectId late = AppendTo(db, new AcDbLine(AcGePoint3d(0, 5, 0), AcGePoint3d(4, 5, 0)));
  platforms.push_back(Cross(late, 40.0));
  gEventsCaller.endDwgOpen(u"Drawing1.dwg", db);
  gEventsCaller.m_regenDocuments.RemoveAll();
  EXPECT_EQ(gpCrossedObjects->GetSize(), 0);
  EXPECT_EQ(Describe(late), "kvsPseudoLine y5");

  const std::filesystem::path file = kvs::testing::scratch() / "pseudo-scenario.dwg";
  ASSERT_EQ(db->saveAs(file.u16string().c_str()), Acad::eOk);
  auto reopened = std::make_unique<AcDbDatabase>(false, true);
  ASSERT_EQ(reopened->readDwgFile(file.u16string().c_str()), Acad::eOk);
  AcDbObjectIdArray pseudo;
  KvListPseudoEntities(pseudo, reopened.get());
  ASSERT_EQ(pseudo.length(), 4);
  std::vector<std::string> found;
  for (int i = 0; i < pseudo.length(); ++i) found.push_back(Describe(pseudo[i]).substr(0, 15));
  EXPECT_EQ(found, (std::vector<std::string>{"kvsPseudoLine y", "kvsPseudoCircle", "kvsPseudoHatch",
                                             "kvsPseudoLine y"}));

  for (int i = 0; i < pseudo.length(); ++i) EXPECT_EQ(KvReplaceByParts(pseudo[i], false, false), S_OK);
  KvListPseudoEntities(pseudo, reopened.get());
  EXPECT_EQ(pseudo.length(), 0);
  EXPECT_EQ(DrawOrder(reopened.get()), (std::vector<std::string>{"AcDbLine y-1", "AcDbLine y10", "AcDbLine y20",
                                                                 "AcDbLine y30", "AcDbLine y99",
                                                                 "AcDbLine y40"}));
  gIdsManager.PurgeDatabase(reopened.get());
  reopened.reset();
  for (MObjPtr<IKvObject>& platform : platforms) platform.Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
