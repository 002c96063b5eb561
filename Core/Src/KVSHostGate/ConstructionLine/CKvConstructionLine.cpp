// CKvConstructionLine: construction lines and rays in the current space, and its factory.
#include "ConstructionLine/CKvConstructionLine.h"

#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvLayers.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <KT/KT.h>
#include <Windows/Strings.h>

#include <Host/AcDbXdata.h>
#include <Host/AcDbXline.h>
#include <KvsDebug.h>

#include <cstring>
#include <new>
#include <vector>

// Translates between platform ids and host ids; the methods below take or return platform ids but
// open and draw objects by host id.
extern IdLinkMap& gIdsManager;
extern CKvDocumentManager& gKvDocManager;

namespace {

constexpr const char* kAllocSource = "ConstructionLine";

AcGePoint3d HostPoint(const KvGePoint3d& point) { return AcGePoint3d(point.x, point.y, point.z); }
// The host curves take a unit vector, so the length is dropped: (3, 4, 0) becomes (0.6, 0.8, 0).
AcGeVector3d HostDirection(const KvGeVector3d& direction) {
  const KvGeVector3d unit = direction.normal(KvGeContext::gTol);
  return AcGeVector3d(unit.x, unit.y, unit.z);
}

// Draws the entity again through the module's transaction manager.
void Refresh(const AcDbObjectId& id) {
  if (gpGateTransManager) gpGateTransManager->DrawEntity(id);
}

// The working drawing's current space, when the drawing and that space have platform documents.
bool CurrentSpace(AcDbDatabase*& database, AcDbObjectId& spaceId) {
  database = acdbHostApplicationServices()->workingDatabase();
  if (!database || !gKvDocManager.GetOrCreateDocument(database, true)) return false;
  spaceId = database->currentSpaceId();
  return !!gKvDocManager.GetSpaceDocument(spaceId, false);
}

// False when the host refuses the base point or the direction.
template <class Curve>
bool Place(Curve& curve, const KvGePoint3d& base, const KvGeVector3d& direction) {
  return curve.setBasePoint(HostPoint(base)) == Acad::eOk && curve.setUnitDir(HostDirection(direction)) == Acad::eOk;
}

}  // namespace

// Being noexcept, it may return null, and the new expression then skips the constructor and yields
// null. The block is zeroed before the constructor runs.
void* CKvConstructionLine::operator new(std::size_t size) noexcept {
  void* block = GetKtAllocator()->Alloc(size, kAllocSource, __LINE__, 0);
  if (block) std::memset(block, 0, size);
  return block;
}

// Blocks come from the platform allocator and have to go back to it, not to the global heap.
void CKvConstructionLine::operator delete(void* block) noexcept {
  GetKtAllocator()->Free(block, kAllocSource, __LINE__, 0);
}

// The entity is fully set up before it is added to the space, so a refused value costs no more
// than deleting an object the drawing has not seen. Any nonzero ray makes a ray, zero an xline.
HRESULT CKvConstructionLine::Create(kvsWorkID& id, const KvGePoint3d& base, const KvGeVector3d& direction,
                                    std::int32_t ray, const WCHAR* layer, DWORD colour, std::int32_t lineWeight) {
  AcDbDatabase* database = nullptr;
  AcDbObjectId spaceId;
  if (!CurrentSpace(database, spaceId)) return E_FAIL;
  AcDbEntity* entity = nullptr;
  bool taken = false;
  if (ray) {
    auto* made = new AcDbRay;
    taken = Place(*made, base, direction);
    entity = made;
  } else {
    auto* made = new AcDbXline;
    taken = Place(*made, base, direction);
    entity = made;
  }
  // A null or empty layer name leaves the entity on the layer it was created with, and so does a
  // name for which no layer id comes back.
  if (taken && layer && *layer) {
    AcDbObjectId layerId;
    if (!KvGetLayerId(layerId, layer, true, database).isNull()) taken = entity->setLayer(layerId) == Acad::eOk;
  }
  // Once an earlier setting was refused, the remaining ones are skipped and the flag stays false.
  taken = taken && entity->setColor(CEntCvt::ColorToAc(colour)) == Acad::eOk &&
          entity->setLineWeight(CEntCvt::LineWeightToAc(lineWeight)) == Acad::eOk;
  if (!taken) {
    // A value the host refuses: nothing is added.
    delete entity;
    RETERR(E_FAIL);
  }
  AcDbObjectId hostId;
  // Until this succeeds the entity belongs to this function and is deleted on failure. Afterwards
  // the database owns it, so it may only be closed.
  if (!AddToSpace(entity, hostId, spaceId)) {
    delete entity;
    return E_FAIL;
  }
  entity->close();
  id = gIdsManager.getKvsIdByAcadId(hostId, true);
  Refresh(hostId);
  return S_OK;
}

HRESULT CKvConstructionLine::Set(const kvsWorkID& id, const KvGePoint3d& base, const KvGeVector3d& direction) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  AcDbObject* object = nullptr;
  if (OpenObject(object, hostId, AcDb::kForWrite) != S_OK || !object) return E_FAIL;
  // The exact class test makes the static_cast valid. The xline branch uses cast instead, which
  // accepts derived classes too.
  if (object->isA() == AcDbRay::desc())
    Place(*static_cast<AcDbRay*>(object), base, direction);
  else if (auto* xline = AcDbXline::cast(object))
    Place(*xline, base, direction);
  CloseObject(object);
  Refresh(hostId);
  return S_OK;
}

// Base and direction are written only on success. The ray flag is 1 or 0, matching what Create
// accepts, and stays untouched for an object of another class.
HRESULT CKvConstructionLine::Get(const kvsWorkID& id, KvGePoint3d& base, KvGeVector3d& direction,
                                 std::int32_t& ray) {
  AcDbObject* object = nullptr;
  if (OpenObject(object, gIdsManager.getIdByKvsId(id), AcDb::kForRead) != S_OK || !object) return E_FAIL;
  HRESULT result = S_OK;
  AcGePoint3d point;
  AcGeVector3d unit;
  if (object->isA() == AcDbRay::desc()) {
    point = static_cast<AcDbRay*>(object)->basePoint();
    unit = static_cast<AcDbRay*>(object)->unitDir();
    ray = 1;
  } else if (object->isA() == AcDbXline::desc()) {
    point = static_cast<AcDbXline*>(object)->basePoint();
    unit = static_cast<AcDbXline*>(object)->unitDir();
    ray = 0;
  } else {
    // Recorded instead of returned at once, so that the object is closed on this path as well.
    result = E_INVALIDARG;
  }
  CloseObject(object);
  if (result == S_OK) {
    base = KvGePoint3d(point.x, point.y, point.z);
    direction = KvGeVector3d(unit.x, unit.y, unit.z);
  }
  return result;
}

HRESULT CKvConstructionLine::Erase(const kvsWorkID& id) {
  // Kept in a variable because the redraw after closing still needs the id.
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  AcDbObject* object = nullptr;
  if (OpenObject(object, hostId, AcDb::kForWrite) != S_OK || !object) return E_FAIL;
  object->erase();
  CloseObject(object);
  Refresh(hostId);
  return S_OK;
}

// Works in two passes: the ids are gathered while the space is open for reading, then the entities
// are erased one by one after it is closed, so the iterator does not run over a space that is
// changing. The layer name is the only filter; entities of any class are erased, not just
// construction lines.
HRESULT CKvConstructionLine::EraseLayerEntities(const WCHAR* layer) {
  AcDbDatabase* database = nullptr;
  AcDbObjectId spaceId;
  if (!CurrentSpace(database, spaceId)) return E_FAIL;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, spaceId, AcDb::kForRead) != Acad::eOk) return E_FAIL;
  AcDbBlockTableRecordIterator* iterator = nullptr;
  std::vector<AcDbObjectId> ids;
  if (space->newIterator(iterator) == Acad::eOk && iterator) {
    for (; !iterator->done(); iterator->step()) {
      AcDbObjectId entityId;
      if (iterator->getEntityId(entityId) == Acad::eOk) ids.push_back(entityId);
    }
    // The iterator is allocated by the host but owned by the caller.
    delete iterator;
  }
  space->close();
  for (const AcDbObjectId& entityId : ids) {
    AcDbEntity* entity = nullptr;
    // Opened for reading first and upgraded only on a match, so entities on other layers are not
    // opened for writing. One that cannot be opened is passed over.
    if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk) continue;
    ACHAR* name = entity->layer();
    // The comparison ignores case, so "AXES" matches "axes"; a null layer matches nothing.
    const bool onLayer = name && layer && lstrcmpiW(name, layer) == 0;
    acutDelString(name);
    if (onLayer && entity->upgradeOpen() == Acad::eOk) entity->erase();
    entity->close();
  }
  return S_OK;
}

HRESULT CreateKvConstructionLine(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  auto* made = new CKvConstructionLine;
  // Reachable because the class's own operator new reports exhaustion by returning null; the
  // output is already null by then.
  if (!made) return E_OUTOFMEMORY;
  *object = static_cast<IKvObject*>(made);
  return S_OK;
}
