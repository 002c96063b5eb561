// CDefParamDocumentGuard: the default parameters' document for a scope.
#include "Documents/CDefParamDocumentGuard.h"

#include <KvTyp/KvTyp.h>

CDefParamDocumentGuard::CDefParamDocumentGuard(IKvDocument* document) {
  if (gpKvDefParamManager) gpKvDefParamManager->SetDocument(document);
}

CDefParamDocumentGuard::~CDefParamDocumentGuard() {
  if (gpKvDefParamManager) gpKvDefParamManager->SetDocument(nullptr);
}
