// The native gate's long-transaction work sets: whether an object may be edited while its drawing is
// in a long transaction (reference editing).
#include "IGate/CKvNativeGate.h"

#include "Managers/IdLinkMap.h"

#include <Host/AcAp.h>
#include <Host/AcDbLongTransaction.h>

void CKvNativeGate::AddWorkSet(AcDbDatabase* database) {
  if (!database || m_workSets.Contains(database)) return;
  try {
    m_workSets[database] = new KvsWorkSetIds(10);
  } catch (...) {
    // Without an entry the drawing counts as outside a long transaction.
  }
}

void CKvNativeGate::RemoveWorkSet(AcDbDatabase* database) {
  KvsWorkSetIds* ids = nullptr;
  if (!m_workSets.Lookup(database, ids)) return;
  delete ids;
  m_workSets.RemoveKey(database);
}

void CKvNativeGate::EmptyWorkSet(AcDbDatabase* database) {
  KvsWorkSetIds* ids = nullptr;
  if (m_workSets.Lookup(database, ids) && ids) ids->RemoveAll();
}

bool CKvNativeGate::isInWorkingSet(const kvsWorkID& id) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  return hostId.isNull() || isInWorkingSet(hostId);
}

bool CKvNativeGate::isInWorkingSet(const AcDbObjectId& id) {
  AcDbDatabase* database = id.database();
  KvsWorkSetIds* ids = nullptr;
  if (!m_workSets.Lookup(database, ids) || !ids) return true;
  try {
    if (ids->IsEmpty()) FillWorkSet(database, *ids);
  } catch (...) {
    ids->RemoveAll();
  }
  return ids->Contains(id);
}

bool CKvNativeGate::FillWorkSet(AcDbDatabase* database, KvsWorkSetIds& ids) {
  AcApDocument* document = acDocManager ? acDocManager->document(database) : nullptr;
  const AcDbObjectId transactionId = acapLongTransactionManager->currentLongTransactionFor(document);
  AcDbObject* object = nullptr;
  if (transactionId.isNull() || acdbOpenObject(object, transactionId, AcDb::kForRead) != Acad::eOk) return false;
  auto* transaction = AcDbLongTransaction::cast(object);
  AcDbLongTransWorkSetIterator* iterator = nullptr;
  if (transaction && transaction->newWorkSetIterator(iterator, true) == Acad::eOk && iterator) {
    // Erased objects belong to the work set too.
    for (iterator->start(); !iterator->done(); iterator->step()) ids.Add(iterator->objectId());
    delete iterator;
  }
  object->close();
  return true;
}
