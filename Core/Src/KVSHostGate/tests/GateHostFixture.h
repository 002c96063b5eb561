// Gate test fixture: the module's data objects built for the test, a database without a document as the
// working database, objects added to it, and the gate's switches back at their defaults around each test.
#pragma once

#include "EventsCaller/CEventsCaller.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/GateFlags.h"
#include "KVSEntity/KvDrawers.h"
#include "KVSHostGate/CParamsManager.h"
#include "KVSHostGate/ModuleObjects.h"
#include "PropManager2/PlatformReady.h"

#include <KVSTypes.h>
#include <MonitorWindow.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// A new unique work id.
inline kvsWorkID NewWorkId() {
  kvsWorkID id;
  id.Generate();
  return id;
}

// A work id's GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
inline std::string IdText(const kvsWorkID& id) {
  WCHAR guid[40] = {};
  StringFromGUID2(id.guid, guid, 40);
  return kvs::testing::text(reinterpret_cast<const char16_t*>(guid));
}

// True when the object can be opened for write, so nobody holds it open.
inline bool IsClosed(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForWrite, true) != Acad::eOk) return false;
  object->close();
  return true;
}

// The object's persistent reactors in order (none when it cannot be read).
inline std::vector<AcDbObjectId> PersistentReactors(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead, true) != Acad::eOk) return {};
  std::vector<AcDbObjectId> ids = object->persistentReactorIds();
  object->close();
  return ids;
}

class GateHostTest : public ::testing::Test {
 public:
  // Built before the fixtures' own members (which may install managers of their own over them) and
  // destroyed after them.
  GateHostTest() { AttachModuleObjects(kModuleDataObjects); }
  ~GateHostTest() override { DetachModuleObjects(); }

  static void ResetFlags() {
    gbPlatformCommandRuns = false;
    gbForcedDraw = false;
    gbDrawingEnabled = true;
    gCanRefreshDisplay = 1;
    gbUseTransactionForOpen = false;
    gbVerbose = false;
    ResetEventsCallerState();
    ResetDrawingParameters();
    gbPlatformReady = false;
    KvReleaseDrawerState();  // the drawers' buffers and cached colours start afresh
  }

 protected:
  void SetUp() override {
    ResetFlags();
    m_db = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(m_db);
  }
  void TearDown() override {
    // No container outlives the test: its transient and host entity go before the layers reset.
    if (gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->DropAllContainers();
    acdbHostApplicationServices()->setWorkingDatabase(nullptr);
    delete m_db;
    ResetFlags();
  }

  // A new resident object of the working database, closed.
  template <class T = AcDbEntity>
  AcDbObjectId Add(AcDbDatabase* database = nullptr) {
    auto* object = new T;
    AcDbObjectId id;
    EXPECT_EQ((database ? database : m_db)->addAcDbObject(id, object), Acad::eOk);
    object->close();
    return id;
  }
  // The record, named name, added to the table that getTable opens, of the database given or else the
  // working one; both closed.
  template <class Table, class Record>
  AcDbObjectId AddRecord(Acad::ErrorStatus (AcDbDatabase::*getTable)(Table*&, AcDb::OpenMode), Record* record,
                         const ACHAR* name, AcDbDatabase* database = nullptr) {
    Table* table = nullptr;
    EXPECT_EQ(((database ? database : m_db)->*getTable)(table, AcDb::kForWrite), Acad::eOk);
    record->setName(name);
    AcDbObjectId id;
    EXPECT_EQ(table->add(id, record), Acad::eOk);
    record->close();
    table->close();
    return id;
  }
  // A new block record of the name (marked as from an external reference when fromXref); its id.
  AcDbObjectId AddBlock(const ACHAR* name, bool fromXref = false) {
    auto* record = new AcDbBlockTableRecord;
    record->kvsSetFromExternalReference(fromXref);
    return AddRecord(&AcDbDatabase::getBlockTable, record, name);
  }
  // Appends the entity to the block (model space by default); both closed. The entity's id.
  AcDbObjectId Append(AcDbEntity* entity, AcDbObjectId block = AcDbObjectId()) {
    AcDbObject* record = nullptr;
    EXPECT_EQ(acdbOpenObject(record, block.isNull() ? m_db->modelSpaceId() : block, AcDb::kForWrite), Acad::eOk);
    AcDbObjectId id;
    EXPECT_EQ(AcDbBlockTableRecord::cast(record)->appendAcDbEntity(id, entity), Acad::eOk);
    entity->close();
    record->close();
    return id;
  }
  static void Erase(const AcDbObjectId& id) {
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(object->erase(), Acad::eOk);
    object->close();
  }

  // The lines the monitor window received, as UTF-8.
  std::vector<std::string> MonitorLines() const {
    std::vector<std::string> lines;
    for (const std::u16string& text : m_monitor.texts()) lines.push_back(kvs::standin::ToUtf8(text));
    return lines;
  }
  // True when a line the monitor window received contains the text.
  bool Logged(const std::string& text) const {
    for (const std::u16string& line : m_monitor.texts())
      if (kvs::standin::ToUtf8(line).find(text) != std::string::npos) return true;
    return false;
  }
  // True when the working drawing holds a text style of the name.
  bool HasTextStyle(const ACHAR* name) const {
    AcDbTextStyleTable* table = nullptr;
    if (m_db->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) return false;
    const bool has = table->has(name);
    table->close();
    return has;
  }

  kvs::testing::core::MonitorWindow m_monitor;
  AcDbDatabase* m_db = nullptr;
};

}  // namespace kvs::testing::gate
