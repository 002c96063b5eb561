// What a reader of a platform object's record sets up: the drawing it reads for and the object
// manager's batch and load bracket around the platform object's own read.
#pragma once

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>

// The database a record is read for: the current document's, else the host object's, else the working one.
inline AcDbDatabase* KvReadDatabase(const AcDbObjectId& hostId) {
  AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
  if (document && document->database()) return document->database();
  if (hostId.database()) return hostId.database();
  return acdbHostApplicationServices()->workingDatabase();
}

// The platform's current document (null when none).
inline IKvDocument* KvCurrentDocument() {
  if (!gpKvDocManager) return nullptr;
  IKvDocumentPtr document = gpKvDocManager->GetCurrentDocument();
  return document.p;
}

// The object manager's batch and load, ended in the reverse order when the scope ends.
class KvLoadBracket {
 public:
  explicit KvLoadBracket(AcDbDatabase* database) {
    gpKvObjManager->BeginBatch(database);
    gpKvObjManager->BeginLoad();
  }
  ~KvLoadBracket() {
    gpKvObjManager->EndLoad();
    gpKvObjManager->EndBatch();
  }
  KvLoadBracket(const KvLoadBracket&) = delete;
  KvLoadBracket& operator=(const KvLoadBracket&) = delete;
};
