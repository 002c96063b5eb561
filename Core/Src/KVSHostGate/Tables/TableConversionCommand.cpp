// The table conversion command: each selected table is replaced by its conversion.
#include "Tables/TableConversion.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/CurrentSpace.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypObjMaintenance.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEdInput.h>
#include <Host/AcEdSelection.h>

namespace kvs::gate::tables {

namespace {

// The implied selection's entities; else the one entity the user picks (none when refused).
AcDbObjectIdArray SelectedIds() {
  AcDbObjectIdArray ids;
  ads_name set = {0, 0};
  if (acedSSGet(u"_I", nullptr, nullptr, nullptr, set) == RTNORM) {
    Adesk::Int32 length = 0;
    acedSSLength(set, &length);
    for (Adesk::Int32 i = 0; i < length; ++i) {
      ads_name entity = {0, 0};
      AcDbObjectId id;
      if (acedSSName(set, i, entity) == RTNORM && acdbGetObjectId(id, entity) == Acad::eOk) ids.append(id);
    }
    acedSSFree(set);
  }
  if (!ids.isEmpty()) return ids;
  ads_name entity = {0, 0};
  ads_point point = {0.0, 0.0, 0.0};
  AcDbObjectId id;
  if (acedEntSel(LoadModuleString(IDS_SELECT_TABLE).GetString(), entity, point) == RTNORM &&
      acdbGetObjectId(id, entity) == Acad::eOk)
    ids.append(id);
  return ids;
}

// The platform object of a host id (one reference for the caller); null when there is none.
IKvObject* PlatformObjectOfHostId(const AcDbObjectId& id, kvsWorkID& workId) {
  IKvObject* object = nullptr;
  if (!gpKvObjManager || !gIdsManager.LookupByAcadId(id, workId, false)) return nullptr;
  if (gpKvObjManager->GetObjectByID(workId, &object) != S_OK) return nullptr;
  return object;
}

// A platform table becomes a new host table in the current space; the platform object is erased.
void ToHost(IKvTable* table, IKvObject* object, const kvsWorkID& workId) {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return;
  AcAxDocLock lock(database);
  if (lock.lockStatus() != Acad::eOk && lock.lockStatus() != Acad::eNoDocument) return;
  auto* hostTable = new AcDbTable;
  AcDbObjectId newId;
  const AcDbObjectId spaceId = KvPaperSpaceIsCurrent() ? database->paperSpaceId() : database->modelSpaceId();
  if (!PlatformTableToHost(table, object, hostTable)) {
    delete hostTable;
    return;
  }
  if (!AddToSpace(hostTable, newId, spaceId)) {
    EraseMadeTableStyle(hostTable->tableStyle());
    delete hostTable;
    return;
  }
  hostTable->close();
  if (MComQIPtr<IKvTableObject, &IID_IKvTableObject> tableObject(object); tableObject) tableObject->Detach(0);
  if (IKvObjMaintenance* maintenance = KvObjMaintenance(gpKvObjManager)) maintenance->EraseObject(workId);
}

// A host table becomes a new platform table handed to the object manager; the host table is erased.
void ToPlatform(const AcDbObjectId& id) {
  AcAxDocLock lock(id.database());
  if (lock.lockStatus() != Acad::eOk && lock.lockStatus() != Acad::eNoDocument) return;
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForWrite) != Acad::eOk) return;
  if (auto* hostTable = AcDbTable::cast(entity)) {
    IKvObject* made = nullptr;
    if (SUCCEEDED(gpKvObjManager->CreateObject(CLSID_KvTable, &made)) && made) {
      if (HostTableToPlatform(hostTable, made) && SUCCEEDED(gpKvObjManager->AddObject(made))) hostTable->erase();
      made->Release();
    }
  }
  entity->close();
}

}  // namespace

void ConvertTables(int mode) {
  if (!gpKvObjManager) return;
  const AcDbObjectIdArray ids = SelectedIds();
  for (int i = 0; i < ids.length(); ++i) {
    kvsWorkID workId;
    IKvObject* object = PlatformObjectOfHostId(ids[i], workId);
    MComQIPtr<IKvTable, &IID_IKvTable> table(object);
    if (table && mode != 1)
      ToHost(table.p, object, workId);
    else if (mode != 2)
      ToPlatform(ids[i]);
    if (object) object->Release();
  }
}

}  // namespace kvs::gate::tables
