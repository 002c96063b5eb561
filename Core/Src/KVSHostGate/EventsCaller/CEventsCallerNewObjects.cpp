// The event bridge's work on objects made or changed during a command: the defaults of new dimensions and
// multileaders, and the pending object updates.
//
// Implementation notes: the two passes run under two guards each. The outer one covers the current
// scale's query and the whole loop; an exception there ends the pass (the object it held open is
// closed first). The inner one covers only the tests of one id (valid, not null, not erased), so an id
// whose stub the host reports damaged is skipped and the loop goes on. Whether an id's stub is readable
// at all is asked of the host before the inner guard. Either way the list is emptied.
#include "EventsCaller/CEventsCaller.h"

#include "KVSHostGate/KvLayers.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <IKvObjects.h>
#include <KvsDebug.h>
#include <KvsPtr.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbStubCheck.h>

#include <functional>

namespace {

constexpr const char* kLogSource = "KVSHostGate";
constexpr std::int32_t kStandard = 0x8000;
constexpr std::int32_t kParamDimensionScale = 1035;
constexpr std::int32_t kParamDimensionLayer = 3038;
constexpr std::int32_t kParamNewDimensionsLayer = 3039;

bool DefParam(std::int32_t id) { return gpKvDefParamManager && gpKvDefParamManager->GetDefParam(id, kStandard, 0); }

KvsStringW DefParamText(std::int32_t id) {
  if (!gpKvDefParamManager) return KvsStringW();
  const KVSVariant value = gpKvDefParamManager->GetDefParamValue(id, kStandard, 0);
  const WCHAR* text = value;
  return KvsStringW(text ? text : u"");
}

double CurrentScale() { return gpKvStyleManager ? gpKvStyleManager->GetCurrentScale(true) : 1.0; }

// The inner guard: whether the id names a live object. An exception while asking is logged with the
// low 32 bits of the id's value, and the id counts as unusable.
bool UsableId(const AcDbObjectId& id) {
  try {
    return id.isValid() && !id.isNull() && !id.isErased();
  } catch (...) {
    KvsLogRecord(kLogSource, __LINE__)
        .Append(u"Exception in AcDbObjectId ")
        .Format(u"0x%08X", static_cast<unsigned>(static_cast<std::uint64_t>(id.asOldId()) & 0xFFFFFFFFu))
        .Append(u" comparasion");
    return false;
  }
}

// One change of a pass: the entity open for write (or as open as the host let it be), the current scale.
using EntityChange = std::function<void(AcDbEntity* entity, double scale)>;

// Runs change on every usable entity of ids under the pass's guards, then empties the list.
void RunGuardedPass(AcDbObjectIdArray& ids, const EntityChange& change) {
  AcDbEntity* entity = nullptr;
  try {
    const double scale = CurrentScale();
    for (int i = 0; i < ids.length(); ++i) {
      const AcDbObjectId id = ids[i];
      if (!kvsIsReadableStub(id) || !UsableId(id)) continue;
      if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) {
        entity = nullptr;
        continue;
      }
      bool upgraded = false;
      if (!entity->isWriteEnabled()) {
        const Acad::ErrorStatus status = entity->upgradeOpen();
        upgraded = status == Acad::eOk;
        // Open for write elsewhere already (83): changed through this open as far as the host allows.
        if (!upgraded && status != Acad::eWasOpenForWrite) {
          entity->close();
          entity = nullptr;
          continue;
        }
      }
      change(entity, scale);
      if (upgraded) entity->downgradeOpen();
      entity->close();
      entity = nullptr;
    }
  } catch (...) {
    if (entity) entity->close();
    KvsLogRecord(kLogSource, __LINE__).Append(u"Exception in applying default dimension layer and scale");
  }
  ids.setLogicalLength(0);
}

}  // namespace

void CEventsCaller::ApplyNewDimensionDefaults() {
  if (m_newDimensions.isEmpty()) return;
  const bool watch = KvWatchForNewDimensions() != 0;
  const bool scaleDims = gbDimCommand && DefParam(kParamDimensionScale);
  KvsStringW layerName;
  if (!gbDimCommand && DefParam(kParamNewDimensionsLayer)) layerName = DefParamText(kParamDimensionLayer);
  const bool layerDims = !layerName.IsEmpty();
  if (!(watch && scaleDims) && !layerDims) {
    m_newDimensions.setLogicalLength(0);
    return;
  }
  RunGuardedPass(m_newDimensions, [&](AcDbEntity* entity, double scale) {
    auto* dimension = AcDbDimension::cast(entity);
    if (scaleDims && dimension && dimension->dimscale() != scale) dimension->setDimscale(scale);
    if (!layerDims) return;
    AcDbObjectId layerId;
    KvGetLayerId(layerId, layerName.GetString(), true, entity->database());
    if (!layerId.isNull() && entity->layerId() != layerId) {
      LOGERRIF(entity->setLayer(layerId) != Acad::eOk, E_FAIL);
    }
  });
}

void CEventsCaller::ApplyNewMLeaderScale() {
  if (m_newMLeaders.isEmpty()) return;
  if (!KvWatchForNewDimensions() || !DefParam(kParamDimensionScale)) {
    m_newMLeaders.setLogicalLength(0);
    return;
  }
  RunGuardedPass(m_newMLeaders, [](AcDbEntity* entity, double scale) {
    if (auto* leader = AcDbMLeader::cast(entity)) {
      LOGERRIF(leader->setScale(scale) != Acad::eOk, E_FAIL);
    }
  });
}

void CEventsCaller::ApplyPendingUpdates() {
  KvsArray<kvsWorkID> ids;
  for (KVSPOSITION position = m_pendingUpdates.GetStartPosition(); position;) {
    kvsWorkID id;
    std::int32_t unused = 0;
    m_pendingUpdates.GetNextAssoc(position, id, unused);
    ids.Add(id);
  }
  for (int i = 0; i < ids.GetSize() && gpKvObjManager; ++i) {
    IKvObject* found = nullptr;
    if (gpKvObjManager->GetObjectByID(ids[i], &found) != S_OK || !found) continue;
    MObjPtr<IKvObject> object;
    object.Attach(found);
    MComQIPtr<IKvDbObject, &IID_IKvDbObject> platform(found);
    if (!platform) continue;
    AcDbObject* host = nullptr;
    if (OpenObject(host, gIdsManager.getIdByKvsId(ids[i]), AcDb::kForWrite) != S_OK || !host) continue;
    {
      // The object's own open of its host object reuses this one.
      CHeldOpenObject held(host);
      platform->update();
    }
    CloseObject(host);
  }
  m_pendingUpdates.RemoveAll();
}
