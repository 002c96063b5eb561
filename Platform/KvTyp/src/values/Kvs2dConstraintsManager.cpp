// The platform's own body of the 2D constraints manager's slot 7, which implementations do not
// override.
#include <IKvs2dConstraintsManager.h>

HRESULT IKvs2dConstraintsManager::getConstraints(const kvsWorkIDArray& /*objectIds*/, kvsWorkIDArray& ids,
                                                 kvsWorkIDArray* partial, bool /*bWithImplied*/) {
  ids.RemoveAll();
  if (partial) partial->RemoveAll();
  return E_NOTIMPL;
}
