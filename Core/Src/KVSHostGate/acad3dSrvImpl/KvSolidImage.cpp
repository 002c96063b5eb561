// A host 3D solid drawn into a platform image.
#include "acad3dSrvImpl/KvSolidImage.h"

HRESULT KvDrawSolidToImage(const AcDb3dSolid* /*solid*/, CxImage* /*image*/, DWORD /*flags*/,
                           double /*deviation*/) {
  return E_NOTIMPL;
}
