// World sizes of screen things.
#include "GateUtils/WorldSizes.h"

#include "Documents/CKvDocumentManager.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <ikavrix.h>

double GetPixelWorldSize(const AcGePoint3d& point) {
  IKvDocumentPtr pAD = gKvDocManager.GetWorkingDocument();
  RETERRIF3(!pAD.p, E_FAIL, 1.0);
  IKvsNativeViewPtr pV;
  pAD->CreateView(pV);
  RETERRIF3(!pV.p, E_FAIL, 1.0);
  return pV->getPixelSize(ac2kv(point));
}

double GetApertureWorldSize(const AcGePoint3d& point) {
  AcDbDatabase* pDb = KVS_WORKDB;
  RETERRIF3(!pDb, E_FAIL, 1.0);
  std::int32_t pixels = KvGetSysVarInt(u"APERTURE", 0);
  if (pixels == 0) pixels = 3;
  return pixels * GetPixelWorldSize(point);
}
