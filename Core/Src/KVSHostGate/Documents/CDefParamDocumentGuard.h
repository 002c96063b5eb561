// CDefParamDocumentGuard: the platform's default parameters read from one document for a scope.
#pragma once

class IKvDocument;

// Points the default-parameter manager at the document for the guard's lifetime and at no document
// again when it ends (also when the scope is left by an exception). Does nothing without a manager.
class CDefParamDocumentGuard {
 public:
  explicit CDefParamDocumentGuard(IKvDocument* document);
  ~CDefParamDocumentGuard();
  CDefParamDocumentGuard(const CDefParamDocumentGuard&) = delete;
  CDefParamDocumentGuard& operator=(const CDefParamDocumentGuard&) = delete;
};
