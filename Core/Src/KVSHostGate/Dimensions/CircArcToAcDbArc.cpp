// A platform circular arc as a host arc, through the conversion's arc filler.
#include "Dimensions/CircArcToAcDbArc.h"

#include "EntCvt/CEntCvtFillers.h"

#include <KvsDebug.h>

#include <Host/AcDbCurves.h>
#include <KvGeL/KvGeCurves.h>

HRESULT CircArcToAcDbArc(AcDbArc* pArc, const KvGeCircArc3d& arc) {
  RETERRIF(!pArc, E_INVALIDARG);
  return kvs::gate::FillArc(pArc, arc);
}
