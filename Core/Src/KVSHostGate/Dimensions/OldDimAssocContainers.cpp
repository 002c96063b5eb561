// The conversion of the legacy dimension associativity containers after a drawing is opened, and the
// command "fix266" that removes every container from a damaged drawing.
#include "Dimensions/OldDimAssocContainers.h"

#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/KvDbContainer2.h"
#include "IGate/GateIdHash.h"
#include "KVSHostGate/AssociativityContainers.h"
#include "Managers/UndoRecordingGuard.h"
#include "Resources/GateStrings.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <MFC/Afx.h>
#include <Windows/User.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSubent.h>
#include <Host/AcEdInput.h>

#include <string>
#include <string_view>

namespace {

// The object manager's mode while "fix266" erases the containers.
constexpr DWORD kFix266Mode = 8;
constexpr const char* kSource = "kvDimAssoc";

// Removes the container entry of the dictionary (the entry only; the object is erased by the caller).
void Unlink(const AcDbObjectId& dictionaryId) {
  AcDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() || acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite) != Acad::eOk) return;
  dictionary->remove(KVS_DIM_ASSOC_ENTRY);
  dictionary->close();
}

bool IsZombie(const AcDbObject* object) {
  const AcRxClass* cls = object->isA();
  return cls && cls->name() && std::u16string_view(cls->name()) == u"AcDbZombieObject";
}

// The association object drops its cached refresh stamp and refreshes itself from its host object.
void Refresh(IKvDbObject* assoc) {
  void* implementation = nullptr;
  if (!assoc || FAILED(assoc->QueryInterface(IID_KvsPlatformObjectPrototype, &implementation)) || !implementation)
    return;
  assoc->Release();  // the query's reference
  assoc->m_lStamp = -1;
  const HRESULT hr = assoc->syncEntity(nullptr);
  LOGERRIF(FAILED(hr), hr);
}

void ConvertOne(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return;
  const AcDbObjectId dictionaryId = object->ownerId();
  KvDbContainer2* container = IsZombie(object) ? nullptr : KvDbContainer2::cast(object);
  if (!container) {
    // The host could not make the container (a zombie, or a record it kept): removed all the same.
    object->erase();
    object->close();
    Unlink(dictionaryId);
    return;
  }
  const MComQIPtr<IKvDbObject, &IID_IKvDbObject> assoc(container->m_pAssocObject.p);
  container->erase();
  if (assoc.p) UpdateDimAssocObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(assoc.p)));
  container->close();
  Unlink(dictionaryId);
  Refresh(assoc.p);
}

}  // namespace

void ConvertOldDimAssocContainers(AcDbDatabase* database) {
  if (!database) return;
  const UndoRecordingGuard undoOff(database);
  AcDbObjectIdArray& pending = gDimAssocContainerIds;
  for (int i = pending.length() - 1; i >= 0; --i) {
    if (i >= pending.length()) continue;  // a conversion dropped entries behind this one
    const AcDbObjectId id = pending[i];
    if (!ComesFromDatabase(id, database)) continue;
    ConvertOne(id);
    int at = -1;
    if (pending.find(id, at)) pending.removeAt(at);
  }
}

void Fix266CommandBody(void* /*argument*/) {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database || !gpKvContext) return;
  const std::u16string question =
      kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_FIX266_QUESTION);
  const KvsStringW caption = gpKvContext->GetName(0);
  if (MessageBoxW(gpKvContext->GetMainWnd(), question.c_str(), caption.GetString(), MB_ICONQUESTION | MB_YESNO) !=
      IDYES)
    return;

  int removed = 0;
  {
    const ObjManagerModeGuard mode(kFix266Mode);
    for (const auto& [containerId, ownerId] : FindContainers(database)) {
      AcDbObject* container = nullptr;
      if (acdbOpenObject(container, containerId, AcDb::kForRead) != Acad::eOk) continue;
      if (container->upgradeOpen() != Acad::eOk) {
        ReportError(KVS_NO_CODE, u"Error upgrading KvDbContainer2 state", kSource, __LINE__);
        container->close();
        continue;
      }
      if (container->erase() == Acad::eOk) ++removed;
      container->downgradeOpen();
      container->close();
    }
  }
  const std::u16string format =
      kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_OBJECTS_EXPLODED);
  if (!format.empty()) acutPrintf(format.c_str(), removed);
}
