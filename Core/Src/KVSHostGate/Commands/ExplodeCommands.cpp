// The explode commands.
#include "Commands/ExplodeCommands.h"

#include "KVSHostGate/KvModuleEntities.h"
#include "KVSHostGate/KvReplaceByParts.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvsContext.h>
#include <Windows/User.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEdInput.h>

#include <memory>

namespace {

// The object manager's mode while objects are exploded.
constexpr DWORD kExplodeMode = 8;

struct ProgressRelease {
  void operator()(IKvsProgress* progress) const { progress->Release(); }
};

// The OK/Cancel question over the host's main window, captioned with the context's name of kind 0.
bool Confirm(const CString& question, const KvsStringW& caption) {
  return MessageBoxW(adsw_acadMainWnd(), question.GetString(), caption.GetString(), MB_OKCANCEL | MB_ICONQUESTION) ==
         IDOK;
}

void ExplodeSelected(bool recursive) {
  KvsArray<kvsWorkID> ids;
  const CString prompt = LoadModuleString(kvs::gate::IDS_SELECT_OBJECTS);
  if (FAILED(gpKvObjManager->SelectObjects(ids, 0, prompt.GetString())) || ids.GetSize() == 0) return;
  ObjManagerModeGuard mode(kExplodeMode);
  for (int i = 0; i < ids.GetSize(); ++i) KvReplaceByParts(gIdsManager.getIdByKvsId(ids[i]), recursive, false);
}

}  // namespace

void KvExplodeAllCommand(void*) {
  if (!acdbHostApplicationServices()->workingDatabase()) return;
  const KvsStringW caption = gpKvContext->GetName(0);
  CString question;
  if (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_27)
    question = LoadModuleString(kvs::gate::IDS_EXPLODE_LAYOUT_OBJECTS);
  else
    question.Format(LoadModuleString(kvs::gate::IDS_EXPLODE_ALL_OBJECTS).GetString(), caption.GetString());
  if (!Confirm(question, caption)) return;
  KvExplodeAllModuleEntities(nullptr, false);
}

void KvExCommand(void*) { ExplodeSelected(false); }

void KvFexCommand(void*) { ExplodeSelected(true); }

void KvExplodePseudoCommand(void*) {
  const KvsStringW caption = gpKvContext->GetName(0);
  CString question;
  question.Format(LoadModuleString(kvs::gate::IDS_TRANSFORM_PSEUDO).GetString(), caption.GetString());
  if (!Confirm(question, caption)) return;

  ObjManagerModeGuard mode(kExplodeMode);
  const std::unique_ptr<IKvsProgress, ProgressRelease> progress(gpKvContext->GetProgress(0, 0));
  if (progress) progress->SetCaption(LoadModuleString(kvs::gate::IDS_OBJECTS_CONVERSION).GetString());
  AcDbObjectIdArray ids;
  KvListPseudoEntities(ids, acdbHostApplicationServices()->workingDatabase());
  // Only the entities replaced by their parts count: one that stays (a locked layer, a failed explode)
  // is not exploded.
  const int count = ids.length();
  int exploded = 0;
  for (int k = 0; k < count; ++k) {
    if (progress) progress->SetPos(k * 100 / count);
    if (SUCCEEDED(KvReplaceByParts(ids[k], false, false))) ++exploded;
  }
  acutPrintf(LoadModuleString(kvs::gate::IDS_OBJECTS_EXPLODED).GetString(), exploded);
}
