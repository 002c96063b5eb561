// Dialog properties: the pending property, and the dialog procedure that edits the hatch parameters of
// the objects under edit or runs the platform's dialog function.
#include "PropManager2/CKVSDialogProperty.h"

#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypPropertyDialog.h>
#include <KvsDebug.h>
#include <KvsPtr.h>
#include <KvxCtl/KvxHatchEdit.h>

#include <Host/AcAp.h>

namespace {

constexpr std::int32_t kHatchKind = 46;

// The objects under edit (none without an object manager).
KvsArray<kvsWorkID> EditIds() {
  KvsArray<kvsWorkID> ids;
  if (gpKvObjManager) gpKvObjManager->GetEditIds(ids);
  return ids;
}

// The platform entity of a work id; empty when it is not loaded or is no entity.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> EntityOf(const kvsWorkID& id) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  IKvObject* object = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->GetObjectByID(id, &object)) || !object) return entity;
  entity = object;
  object->Release();
  return entity;
}

// Kind 46: the first object under edit whose property reads as text gives the text to edit; the edited
// text goes to every object under edit. The editor's answer (non-zero: cancelled), or -1 when no
// object gives a text.
int EditHatchParameters(const KvsStringW& name, DWORD group) {
  const KvsArray<kvsWorkID> ids = EditIds();
  KvsStringW stValue;
  for (std::int32_t i = 0; i < ids.GetSize(); ++i) {
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = EntityOf(ids[i]);
    KVSVariant data;
    if (entity && entity.p->getProperty(name, group, data) == S_OK && data.GetType() == KVSVariant::kKvsString) {
      stValue = static_cast<const WCHAR*>(data);
      break;
    }
  }
  RETERRIF3(stValue.IsEmpty(), E_FAIL, -1);
  const int answer = KvHatchParamEdit(stValue, adsw_acadMainWnd());
  if (answer != 0) return answer;
  const KVSVariant edited(stValue);
  for (std::int32_t i = 0; i < ids.GetSize(); ++i)
    if (MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity = EntityOf(ids[i]); entity)
      entity.p->setProperty(name, group, edited);
  return 0;
}

// Any other kind: the description's dialog function over a parameter object naming the objects under
// edit, the host's main window and the property. Its answer, or -1 when it cannot run.
int RunDialogFunction(void* function, const KvsStringW& name) {
  const auto pCustomDialog = reinterpret_cast<KvPropertyDialogFunction>(function);
  RETERRIF3(!pCustomDialog, E_FAIL, -1);
  IKvObject* made = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(CLSID_KvPropertyDialogParams, &made)) || !made)
    return -1;
  MObjPtr<IKvObject> holder;
  holder.Attach(made);
  void* answer = nullptr;
  if (FAILED(made->QueryInterface(IID_IKvPropertyDialogParams, &answer)) || !answer) return -1;
  MObjPtr<IKvPropertyDialogParams> params;
  params.Attach(static_cast<IKvPropertyDialogParams*>(answer));
  params->m_ids = EditIds();
  params->m_hParent = adsw_acadMainWnd();
  params->m_stName = name;
  return pCustomDialog(params.p);
}

}  // namespace

CKVSDialogProperty* m_gpProp = nullptr;

CKVSDialogProperty::~CKVSDialogProperty() {
  if (m_gpProp == this) m_gpProp = nullptr;
}

HRESULT CKVSDialogProperty::GetDialogProc(OpmDialogProc* procedure) {
  if (!procedure) return E_POINTER;
  m_gpProp = this;
  *procedure = &KvsPropertyDialogProc;
  return S_OK;
}

HRESULT CKVSDialogProperty::GetMacroName(BSTR* /*name*/) {
  return E_FAIL;
}

BOOL KvsPropertyDialogProc() {
  RETERRIF3(!m_gpProp, E_FAIL, FALSE);
  // The property stays alive for the whole run, also if the palette lets it go meanwhile.
  CKVSDialogProperty* const property = m_gpProp;
  const MObjPtr<IDynamicDialogProperty> holder(static_cast<IDynamicDialogProperty*>(property));

  // The document of the property's host object locked, as a write does.
  AcDbObjectId hostId;
  if (property->m_pPS) hostId = gIdsManager.getIdByKvsId(property->m_pPS.p->getWorkID());
  const AcAxDocLock lock(hostId.database());
  const Acad::ErrorStatus locked = lock.lockStatus();
  if (!hostId.isNull() && locked != Acad::eOk && locked != Acad::eNoDocument) return FALSE;

  int answer = -1;
  if (property->m_info.kind == kHatchKind) {
    answer = EditHatchParameters(property->m_stName, property->m_Type);
  } else {
    void* const function = property->m_info.dialogFunction;
    const KvsStringW name = property->m_stName;
    m_gpProp = nullptr;
    answer = RunDialogFunction(function, name);
  }
  if (answer != 0) return FALSE;
  if (gpKvObjManager) {
    gpKvObjManager->Flush();
    gpKvObjManager->FinishEdit();
  }
  return TRUE;
}
