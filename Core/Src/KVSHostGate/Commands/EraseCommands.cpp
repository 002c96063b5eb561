// The erase and message commands.
#include "Commands/EraseCommands.h"

#include "IGate/CKvNativeGate.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Resources/GateStrings.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypObjMaintenance.h>

#include <Host/AcEdInput.h>

void KvEraseObjCommand(void*) {
  // Without an erase operation the ids stay listed for a later run.
  IKvObjMaintenance* maintenance = KvObjMaintenance(gpKvObjManager);
  if (!maintenance) return;
  // Taken before the walk: an erase may add to the list, or empty it through the native gate.
  KvsArray<kvsWorkID> ids;
  ids.Copy(gDirectDeleteIds);
  gDirectDeleteIds.RemoveAll();
  for (int i = ids.GetSize() - 1; i >= 0; --i) maintenance->EraseObject(ids[i]);
}

void KvInsertPhaseCommand(void*) {
  acutPrintf(u"%s", LoadModuleString(kvs::gate::IDS_INSERT_PHASE_ONLY).GetString());
}
