// The drawing lock the document operations take: a database without a host document needs none.
#pragma once

#include <Host/AcAp.h>

class CDocumentLock {
 public:
  explicit CDocumentLock(AcDbDatabase* database) : m_lock(database) {}
  // eOk when the drawing is locked or has no host document, else the host's refusal.
  Acad::ErrorStatus lockStatus() const {
    const Acad::ErrorStatus status = m_lock.lockStatus();
    return status == Acad::eNoDocument ? Acad::eOk : status;
  }

 private:
  AcAxDocLock m_lock;
};
