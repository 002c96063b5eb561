// The native gate's slots on drawing files: exporting objects to a file and inserting a file as a
// block.
#include "IGate/CKvNativeGate.h"

#include "GateUtils/ExportObjectsToFile.h"
#include "IGate/MappedHostIds.h"
#include "Managers/ObjManagerModeScope.h"

#include <Host/AcDb.h>
#include <KvsDebug.h>

#include <memory>

namespace {

// The object manager's mode while a drawing is inserted as a block.
constexpr DWORD kInsertMode = 64;
// The share mode of a drawing read for insertion: others may read it too.
constexpr int kShareRead = 2;

}  // namespace

HRESULT CKvNativeGate::KVSExportToFile(const KvsArray<kvsWorkID>& ids, const KvsExportParams& options) {
  const AcDbObjectIdArray mapped = MappedHostIds(ids);
  if (ids.GetSize() > 0 && mapped.isEmpty()) return E_FAIL;
  KvsArray<AcDbObjectId> hostIds;
  for (int i = 0; i < mapped.length(); ++i) hostIds.Add(mapped[i]);
  return ExportObjectsToFile(hostIds, options);
}

HRESULT CKvNativeGate::InsertFile(const WCHAR* stFileName, const WCHAR* stBlockName) {
  RETERRIF(!stFileName || !*stFileName || !stBlockName || !*stBlockName, E_INVALIDARG);
  AcDbDatabase* pWorkDb = acdbHostApplicationServices()->workingDatabase();
  RETERRIF(!pWorkDb, E_FAIL);
  // The read drawing is deleted on every way out; the insert leaves it unchanged.
  const std::unique_ptr<AcDbDatabase> pDb(new AcDbDatabase(false, true));
  Acad::ErrorStatus es = pDb->readDwgFile(stFileName, kShareRead, false);
  RETERRIF(Acad::eOk != es, E_FAIL);
  AcDbObjectId idBlock;
  {
    ObjManagerModeScope mode(kInsertMode);
    es = pWorkDb->insert(idBlock, stBlockName, pDb.get(), AcDbObjectId());
  }
  RETERRIF(Acad::eOk != es || idBlock.isNull(), E_FAIL);
  return S_OK;
}
