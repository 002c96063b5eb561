// The control library's part of IKvDbEntity: the entity's 3D id information.
#include <IKvObjects.h>

// Only 3D bodies carry 3D id information, and their classes answer it: a plain entity has none.
HRESULT IKvDbEntity::get3dIDInfo(IKv3dFEVIDInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
