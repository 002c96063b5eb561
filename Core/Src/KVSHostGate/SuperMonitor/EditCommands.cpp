// The edit commands: the gestures' "DEdit", "REdit" and "InEdit", the selection's "Edit", "FEdit" and
// "GEdit", and the overrides editor.
#include "SuperMonitor/EditCommands.h"

#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/ImplementingObject.h"
#include "GateUtils/SystemBeep.h"
#include "IGate/GateFlags.h"
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"
#include "SuperMonitor/CSuperMonitor.h"
#include "SuperMonitor/KvxCtlEditors.h"
#include "SuperMonitor/NativeTextEdit.h"
#include "SuperMonitor/SuperMonitorDecision.h"

#include <CKvDbEntity.h>
#include <IKvArrowOwner.h>
#include <IKvDocuments.h>
#include <IKvEntities.h>
#include <IKvNativeGate.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/NativeEventsDispatcher.h>
#include <Windows/User.h>

#include <Host/AcAp.h>
#include <Host/AcEdSelection.h>

namespace {

using EditOverridesFn = HRESULT (*)(CDbObjectPrototype* prototype, KvDbRedefinitionMap* overrides,
                                    const KvGePoint3d& point);
using InPlaceEditFn = HRESULT (*)(const kvsWorkID& object, const KvGePoint3d& point);
using SelectArrowFn = int (*)(const POINT& at, std::int32_t& kind, const KvsArray<std::int32_t>& permitted,
                              HWND parent);

// Arrows lie within the object's scale (below this counting as 1.0) times DIMSCALE of the click.
constexpr double kSmallestScale = 0.0001;

// Switches the beep off for its lifetime.
class BeepOff {
 public:
  BeepOff() : m_previous(SetSystemBeep(FALSE)) {}
  ~BeepOff() { SetSystemBeep(m_previous); }
  BeepOff(const BeepOff&) = delete;
  BeepOff& operator=(const BeepOff&) = delete;

 private:
  BOOL m_previous;
};

HRESULT OnEdit(IKvObject* object, const KvGePoint3d& point, DWORD mode) {
  MComQIPtr<IKvEntity, &IID_IKvEntity> entity(object);
  return entity ? entity->onEdit(point, mode) : E_FAIL;
}

// The gestures' start: the picked entity's platform id (linked when it has none) is offered to the
// native text editor; otherwise the picked entity is forgotten and its platform object answered.
// True when the native text edit handled it.
bool NativeEditOfPicked(MObjPtr<IKvObject>& object) {
  const AcDbObjectId picked = gSuperMonitor.PickedEntity();
  const kvsWorkID id = picked.isNull() ? kvsWorkID() : gIdsManager.getKvsIdByAcadId(picked, true);
  if (!id.isNull() && EditNativeText(id) >= 0) return true;
  gSuperMonitor.ForgetPickedEntity();
  object = PlatformObjectOf(id);
  return false;
}

double ArrowTolerance(IKvObject* object) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity(object);
  double scale = entity ? entity->getScale() : 1.0;
  if (!(scale >= kSmallestScale)) scale = 1.0;
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  return scale * (database ? database->dimscale() : 1.0);
}

// The arrow choice at the click point; false when the object has no arrow there.
bool ChooseArrow(IKvObject* object) {
  MComQIPtr<IKvArrowOwner, &IID_IKvArrowOwner> arrows(object);
  if (!arrows) return false;
  std::int32_t index = -1;
  std::int32_t kind = 0;
  if (arrows->GetArrowAt(gSuperMonitor.ClickPoint(), ArrowTolerance(object), index, kind) != S_OK) return false;
  KvsArray<std::int32_t> permitted;
  const HRESULT hr = arrows->GetPermittedArrowKinds(index, permitted);
  if (FAILED(hr) && hr != E_NOTIMPL) return true;
  const KvxCtlModule kvxCtl;
  const auto select = kvxCtl.Export<SelectArrowFn>("SelectArrowDlg");
  if (!select) return true;
  BeepOff beep;
  if (select(gSuperMonitor.ClickScreenPoint(), kind, permitted, adsw_acadMainWnd()) == 0)
    arrows->SetArrowKind(index, kind);
  return true;
}

CString Prompt(UINT id) { return LoadModuleString(id); }

}  // namespace

void RunOverridesEditor(IKvObject* object, const KvGePoint3d& point) {
  // The implementation is a CKvDbEntity, not necessarily the object asked.
  const MObjPtr<CKvDbEntity> implementation = kvs::gate::ImplementingObject(object);
  if (!implementation) return;
  CDbObjectPrototype* prototype = implementation.p;
  const KvxCtlModule kvxCtl;
  const auto edit = kvxCtl.Export<EditOverridesFn>("KvEditOverrides");
  if (!edit) return;
  if (!prototype->m_pRedefinitions) prototype->m_pRedefinitions = new KvDbRedefinitionMap;
  edit(prototype, prototype->m_pRedefinitions, point);
}

HRESULT EditPickedObject(DWORD mode) {
  KvsArray<kvsWorkID> ids;
  KvGePoint3d point;
  if (!DirectEditTarget.id.isNull()) {
    ids.Add(DirectEditTarget.id);
    point = DirectEditTarget.point;
  } else if (gpKvNativeGate) {
    const CString prompt = Prompt(kvs::gate::IDS_SELECT_OBJECTS);
    gpKvNativeGate->SelectObjects(ids, false, prompt.GetString(), &point, nullptr);
  }
  DirectEditTarget = KvsEditRequest();
  if (ids.GetSize() == 0) return E_FAIL;

  if (ids.GetSize() == 1) {
    if (EditNativeText(ids[0]) >= 0) return S_OK;
  } else if (NativeEventsDispatcher* dispatcher = gEventsCaller.Dispatcher()) {
    if (dispatcher->OnGroupEdit(ids, KvGePoint3d()) == S_OK) return S_OK;
  }

  MObjPtr<IKvObject> object = PlatformObjectOf(ids[0]);
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> pDbEnt(object.p);
  if (!pDbEnt.p) {
    ReportError(E_FAIL, u"RETERRIF marco, expr: !pDbEnt.p ", kEditReportSource, kEditReportNoEntityLine);
    return E_FAIL;
  }
  const MComQIPtr<IKvDocument, &IID_IKvDocument> pDoc = pDbEnt->getDocument();
  if (!pDoc.p) {
    ReportError(E_FAIL, u"RETERRIF marco, expr: !pDoc.p ", kEditReportSource, kEditReportNoDocumentLine);
    return E_FAIL;
  }
  if (pDoc.p->CheckLayerWritable(pDbEnt->getLayer().GetString())) return E_ACCESSDENIED;
  return OnEdit(object.p, point, mode);
}

void DEditCommand(void*) {
  if (!ModuleObjectsAttached()) return;
  MObjPtr<IKvObject> object;
  if (NativeEditOfPicked(object) || !object) return;
  acedSSSetFirst(nullptr, nullptr);
  OnEdit(object.p, gSuperMonitor.ClickPoint(), kEditModeGesture);
}

void REditCommand(void*) {
  if (!ModuleObjectsAttached()) return;
  MObjPtr<IKvObject> object;
  if (NativeEditOfPicked(object) || !object) return;
  if (ChooseArrow(object.p)) return;
  BeepOff beep;
  if (GetKeyState(static_cast<int>(VK_MENU)) < 0)
    RunOverridesEditor(object.p, gSuperMonitor.ClickPoint());
  else
    OnEdit(object.p, gSuperMonitor.ClickPoint(), kEditModeGesture);
}

void EditCommand(void*) { EditPickedObject(0); }

void FEditCommand(void*) { EditPickedObject(kEditModeForced); }

void GEditCommand(void*) {
  if (!gpKvNativeGate) return;
  KvsArray<kvsWorkID> ids;
  KvGePoint3d point;
  const CString prompt = Prompt(kvs::gate::IDS_SELECT_OBJECT);
  gpKvNativeGate->SelectObjects(ids, true, prompt.GetString(), &point, nullptr);
  if (ids.GetSize() == 0) return;
  MObjPtr<IKvObject> object = PlatformObjectOf(ids[0]);
  RunOverridesEditor(object.p, point);
}

void InEditCommand(void*) {
  if (!ModuleObjectsAttached()) return;
  const KvxCtlModule kvxCtl;
  if (const auto edit = kvxCtl.Export<InPlaceEditFn>("KvInPlaceEdit"))
    edit(gSuperMonitor.InPlaceObject(), gSuperMonitor.CursorPoint());
  gSuperMonitor.ClearInPlaceObject();
}
