// World sizes of screen things.
#include "GateUtils/WorldSizes.h"

#include "Documents/CKvDocumentManager.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <ikavrix.h>

#include <Host/AcDbCustomOsnap.h>

#include <cmath>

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

double GetOsnapGlyphWorldSize(const AcGiViewportDraw& viewportDraw) {
  AcGePoint2d pixelArea;
  viewportDraw.viewport().getNumPixelsInUnitSquare(AcGePoint3d(1.0, 1.0, 0.0), pixelArea, true);
  const double glyphPixels = acdbCustomOsnapManager()->osnapGlyphSize();
  // A zero, negative or NaN pixel count would give an infinite, negative or NaN size.
  RETERRIF3(!(pixelArea.y > 0.0) || !std::isfinite(glyphPixels / pixelArea.y), E_FAIL, 1.0);
  return glyphPixels / pixelArea.y;
}
