// CKvDocumentSwitch: makes the platform document of a drawing current for a scope and puts the document
// that was current before back when the scope is left, also by an exception. Guards nest.
#pragma once

#include <IKvDocuments.h>

class AcDbDatabase;

class CKvDocumentSwitch {
 public:
  // Makes the document of database current (made when missing); a null database, or one being
  // destroyed, clears the override so that the working database's document is current.
  explicit CKvDocumentSwitch(AcDbDatabase* database);
  // Makes document itself current (null clears the override).
  explicit CKvDocumentSwitch(IKvDocument* document);
  // Sets the remembered document current again (explicitly, even when none had been set).
  ~CKvDocumentSwitch();
  CKvDocumentSwitch(const CKvDocumentSwitch&) = delete;
  CKvDocumentSwitch& operator=(const CKvDocumentSwitch&) = delete;

 private:
  IKvDocumentPtr m_previous;
};
