// Opening host objects by id on the three routes.
#include "Managers/OpenObject.h"

#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CKvsTransactionManager.h"

#include <KvsDebug.h>

namespace {

constexpr int kOpenForRead = 82;
constexpr int kOpenForWrite = 83;
constexpr int kOpenForNotify = 86;

HRESULT OpenThroughTransaction(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased) {
  object = nullptr;
  if (!gpGateTransManager) return E_FAIL;
  return gpGateTransManager->openObject(object, id, mode, openErased);
}

// The held object for the mode (read and notify: any held object; write: a write-enabled one), or null.
// A notify open of a held object must not open it again: CloseObject leaves held objects to the holder.
AcDbObject* HeldObject(const AcDbObjectId& id, AcDb::OpenMode mode) {
  AcDbObject* held = nullptr;
  if (!gHeldObjects.Lookup(id, held)) return nullptr;
  if (mode == AcDb::kForWrite && !held->isWriteEnabled()) return nullptr;
  return held;
}

HRESULT PlainOpenResult(Acad::ErrorStatus status) {
  if (status == Acad::eOk) return S_OK;
  const int code = static_cast<int>(status);
  if (code == kOpenForRead || code == kOpenForWrite || code == kOpenForNotify)
    TraceToDebugMonitorW(u"Попытка открыть уже открытый объект.", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__,
                         __LINE__);
  return E_FAIL;
}

}  // namespace

HRESULT OpenObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased) {
  if (gbUseTransactionForOpen) return OpenThroughTransaction(object, id, mode, openErased);
  object = HeldObject(id, mode);
  if (object) return S_OK;
  const Acad::ErrorStatus status = acdbOpenObject(object, id, mode, openErased);
  if (status != Acad::eOk) object = nullptr;
  return PlainOpenResult(status);
}

HRESULT OpenObject(AcDbEntity*& entity, const AcDbObjectId& id, AcDb::OpenMode mode, bool openErased) {
  entity = nullptr;
  if (gbUseTransactionForOpen) {
    AcDbObject* object = nullptr;
    const HRESULT hr = OpenThroughTransaction(object, id, mode, openErased);
    if (hr != S_OK) return hr;
    entity = AcDbEntity::cast(object);
    if (entity) return S_OK;
    gpGateTransManager->closeObject(object);
    return E_FAIL;
  }
  if (AcDbObject* held = HeldObject(id, mode)) {
    entity = AcDbEntity::cast(held);
    return entity ? S_OK : E_INVALIDARG;
  }
  const Acad::ErrorStatus status = acdbOpenObject(entity, id, mode, openErased);
  if (status != Acad::eOk) entity = nullptr;
  return PlainOpenResult(status);
}
