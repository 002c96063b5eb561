// Long transactions: the transaction object, its work-set iterator and the manager.
#include <Host/AcDbLongTransaction.h>
#include <Host/AcDbSubent.h>
#include <Host/Testing/AppServicesTesting.h>

#include <Windows/Testing/Testing.h>

#include "db/ObjectAccess.h"
#include "docs/DocumentList.h"
#include "editor/EditorEvents.h"
#include "module/HostReset.h"
#include "rx/HostClass.h"
#include "services/ServiceReactors.h"

#include <functional>
#include <map>
#include <string>

// Keeps at most one long transaction per document, in a process-wide map from the document to the
// transaction's id. beginLongTransaction adds the object to the document's database and the map,
// endLongTransaction erases it from both, and the manager only reads the map. referenceEdit and
// referenceClose put command events and reactor calls around these two, so a close needs an
// earlier edit or begin on the same document. The iterator walks its own list of work-set ids.
KVS_HOST_DEFINE_CLASS(AcDbLongTransaction, AcDbObject, u"LONG_TRANSACTION")

namespace {

// The reset clears only the map; it does not open or erase the transaction objects.
std::map<const AcApDocument*, AcDbObjectId>& Transactions() {
  static auto* transactions = [] {
    auto* made = new std::map<const AcApDocument*, AcDbObjectId>();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.longTransactions", [made] { made->clear(); });
    return made;
  }();
  return *transactions;
}

// Calls the long-transaction reactors with the transaction open for read (skipped silently when it does
// not open).
void NotifyWith(const char* event, const AcDbObjectId& id, std::string args,
                const std::function<void(AcApLongTransactionReactor&, AcDbLongTransaction&)>& call) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return;
  // The cast is unchecked. It holds because the ids passed in come from beginLongTransaction,
  // which stores only AcDbLongTransaction objects.
  auto& transaction = static_cast<AcDbLongTransaction&>(*object);
  // The extra arguments are joined straight onto the name, so they must bring their own leading
  // space.
  kvs::standin::host::NotifyLongTransactionReactors(
      event, kvs::standin::host::ObjectAccess::Name(id) + args,
      [&](AcApLongTransactionReactor& r) { call(r, transaction); });
  // Closed before the caller goes on: referenceClose next runs endLongTransaction, which opens the
  // same object for write.
  object->close();
}

void Command(const char* event, void (AcEditorReactor::*member)(const ACHAR*), const ACHAR* name) {
  kvs::standin::host::EditorEvents::FireCommand(event, member, name);
}

}  // namespace

// Stands on the first usable id from the beginning, so start() is needed only to walk again.
AcDbLongTransWorkSetIterator::AcDbLongTransWorkSetIterator(std::vector<AcDbObjectId> ids, bool includeErased)
    : m_ids(std::move(ids)), m_includeErased(includeErased) {
  SkipErased();
}

// With three ids of which the second is erased, the walk visits positions 0 and 2 and is done at
// 3. Erasure is tested only when the iterator moves, so an id erased while current stays current.
void AcDbLongTransWorkSetIterator::SkipErased() {
  while (!m_includeErased && m_index < m_ids.size() && m_ids[m_index].isErased()) ++m_index;
}

void AcDbLongTransWorkSetIterator::start() {
  m_index = 0;
  SkipErased();
}

bool AcDbLongTransWorkSetIterator::done() const { return m_index >= m_ids.size(); }

void AcDbLongTransWorkSetIterator::step() {
  if (done()) return;
  ++m_index;
  SkipErased();
}

AcDbObjectId AcDbLongTransWorkSetIterator::objectId() const { return done() ? AcDbObjectId() : m_ids[m_index]; }

bool AcDbLongTransWorkSetIterator::curObjectIsErased() const { return !done() && m_ids[m_index].isErased(); }

Acad::ErrorStatus AcDbLongTransaction::newWorkSetIterator(AcDbLongTransWorkSetIterator*& iterator, bool includeRemoved,
                                                          bool) const {
  // The iterator gets its own copy of the ids, so later changes to the work set do not reach it.
  // The caller owns it and must delete it.
  iterator = new AcDbLongTransWorkSetIterator(m_workSet, includeRemoved);
  return Acad::eOk;
}

AcDbObjectId AcApLongTransactionManager::currentLongTransactionFor(const AcApDocument* document) const {
  const auto& transactions = Transactions();
  const auto found = transactions.find(document);
  // A document with no long transaction, or one not known at all, gives the null id.
  return found == transactions.end() ? AcDbObjectId() : found->second;
}

AcApLongTransactionManager* acapLongTransactionManagerPtr() {
  static AcApLongTransactionManager manager;
  return &manager;
}

namespace kvs::testing::host {

AcDbObjectId beginLongTransaction(AcApDocument* document, const std::vector<AcDbObjectId>& workSet) {
  if (!document || !document->database()) kvs::testing::misuse("beginLongTransaction without a document");
  auto& transactions = Transactions();
  if (transactions.count(document)) kvs::testing::misuse("beginLongTransaction: the document has one already");
  auto* transaction = new AcDbLongTransaction();
  transaction->kvsSetWorkSet(workSet);
  using kvs::standin::host::DocumentList;
  // The lock is held only around the add and let go before the status is judged, so a failed add
  // does not leave it held.
  DocumentList::HoldOpeningLock(*document, true);
  AcDbObjectId id;
  const Acad::ErrorStatus status = document->database()->addAcDbObject(id, transaction);
  DocumentList::HoldOpeningLock(*document, false);
  if (status != Acad::eOk) {
    // After a failed add the object still belongs to this function. After a successful one the
    // database owns it, and close() only ends the opening.
    delete transaction;
    kvs::testing::misuse("beginLongTransaction: the transaction could not be added");
  }
  transaction->close();
  // Recorded last, so that a failed start leaves the document without an entry.
  transactions[document] = id;
  return id;
}

void endLongTransaction(AcApDocument* document) {
  auto& transactions = Transactions();
  const auto found = transactions.find(document);
  if (found == transactions.end()) kvs::testing::misuse("endLongTransaction without a long transaction");
  using kvs::standin::host::DocumentList;
  AcDbObject* object = nullptr;
  DocumentList::HoldOpeningLock(*document, true);
  // If the object does not open, nothing is erased, but the map entry still goes and the document
  // can begin another transaction.
  if (acdbOpenObject(object, found->second, AcDb::kForWrite) == Acad::eOk) {
    object->erase();
    object->close();
  }
  DocumentList::HoldOpeningLock(*document, false);
  transactions.erase(found);
}

AcDbObjectId referenceEdit(AcApDocument* document, const std::vector<AcDbObjectId>& workSet,
                           const std::vector<AcDbObjectId>& origins) {
  Command("commandWillStart", &AcEditorReactor::commandWillStart, u"REFEDIT");
  const AcDbObjectId id = beginLongTransaction(document, workSet);
  AcDbObjectIdArray originList;
  std::string listed;
  // The origins are gathered twice: as ids for the reactors and as text for the notification, each
  // name led by a space.
  for (const AcDbObjectId& origin : origins) {
    originList.append(origin);
    listed += ' ';
    listed += kvs::standin::host::ObjectAccess::Name(origin);
  }
  NotifyWith("beginCheckOut", id, listed,
             [&](AcApLongTransactionReactor& r, AcDbLongTransaction& t) { r.beginCheckOut(t, originList); });
  Command("commandEnded", &AcEditorReactor::commandEnded, u"REFEDIT");
  return id;
}

void referenceClose(AcApDocument* document, bool save) {
  // Looked up before the command event, so a close without an edit is reported as misuse with no
  // REFCLOSE event sent.
  const AcDbObjectId id = acapLongTransactionManager->currentLongTransactionFor(document);
  if (id.isNull()) kvs::testing::misuse("referenceClose without a reference edit");
  Command("commandWillStart", &AcEditorReactor::commandWillStart, u"REFCLOSE");
  // Either notification must come before endLongTransaction, while the transaction can still be
  // opened and passed to the reactors.
  if (save)
    NotifyWith("endCheckIn", id, "", [](AcApLongTransactionReactor& r, AcDbLongTransaction& t) { r.endCheckIn(t); });
  else
    NotifyWith("abortLongTransaction", id, "",
               [](AcApLongTransactionReactor& r, AcDbLongTransaction& t) { r.abortLongTransaction(t); });
  endLongTransaction(document);
  Command("commandEnded", &AcEditorReactor::commandEnded, u"REFCLOSE");
}

}  // namespace kvs::testing::host
