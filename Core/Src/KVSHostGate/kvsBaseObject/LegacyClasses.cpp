// The pseudo-constructors of the old class names and the old-table converter.
#include "kvsBaseObject/LegacyClasses.h"

#include <Windows/Kernel.h>

#include "Dimensions/KvDbMarker.h"
#include "IGate/KvsHostCallbacks.h"
#include "kvsBaseObject/NewDbObjectForClass.h"

AcRxObject* NewLegacyMarker() {
  return new KvDbMarker(true);
}

AcRxObject* NewLegacyTable() {
  kvsDbObject* made = NewDbObjectForClass(kLegacyTableClass);
  if (made) {
    made->setConverter(&ConvertLegacyTable);
    made->setHostFieldsFirst(true);
  }
  return made;
}

HRESULT ConvertLegacyTable(AcDbDwgFiler* filer, GUID* classId, IKvsStream* stream, double* scale,
                           LegacyReadRecord* record, AcDbObjectIdArray* ids) {
  // Only a module the process already holds: loading one here would run outside code nobody asked for.
  const HMODULE module = GetModuleHandleW(kTableConverterModule);
  if (!module) return E_FAIL;
  const auto convert = reinterpret_cast<KvsHostFilingCallback>(
      reinterpret_cast<void*>(GetProcAddress(module, kTableConverterExport)));
  if (!convert) return E_FAIL;
  return convert(filer, classId, stream, scale, record, ids);
}
