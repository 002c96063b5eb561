// Long transactions (reference editing): a document's transaction object and its work set.
//
// Implementation notes: a test begins a document's long transaction with a work set
// (kvs::testing::host::beginLongTransaction); the transaction is an unowned object of the document's
// database. The manager answers it until the test ends it; the host reset forgets every one.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcDb.h>

#include <vector>

class AcDbLongTransaction;

// Walks a long transaction's work set in the order it was given. Erased objects are skipped unless
// asked for. The caller deletes it.
class KVS_HOST_API AcDbLongTransWorkSetIterator {
 public:
  virtual ~AcDbLongTransWorkSetIterator() = default;
  void start();
  bool done() const;
  void step();
  // The null id when done.
  AcDbObjectId objectId() const;
  bool curObjectIsErased() const;

 private:
  friend class AcDbLongTransaction;
  AcDbLongTransWorkSetIterator(std::vector<AcDbObjectId> ids, bool includeErased);
  void SkipErased();

  std::vector<AcDbObjectId> m_ids;
  bool m_includeErased;
  std::size_t m_index = 0;
};

class KVS_HOST_API AcDbLongTransaction : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLongTransaction)

  // A new iterator over the work set into iterator (the caller deletes it); includeRemoved: erased
  // objects too. includeSecondary is accepted and ignored.
  Acad::ErrorStatus newWorkSetIterator(AcDbLongTransWorkSetIterator*& iterator, bool includeRemoved = false,
                                       bool includeSecondary = false) const;
  // The work set as the test gave it.
  const std::vector<AcDbObjectId>& kvsWorkSet() const { return m_workSet; }
  void kvsSetWorkSet(std::vector<AcDbObjectId> ids) { m_workSet = std::move(ids); }

 private:
  std::vector<AcDbObjectId> m_workSet;
};

// Receives long-transaction notifications: beginCheckOut, endCheckIn and abortLongTransaction of the
// reference-edit orders (Host/Testing/AppServicesTesting.h); the others are never sent.
class KVS_HOST_API AcApLongTransactionReactor : public AcRxObject {
 public:
  virtual void beginCheckOut(AcDbLongTransaction& /*transaction*/, AcDbObjectIdArray& /*originList*/) {}
  virtual void endCheckOut(AcDbLongTransaction& /*transaction*/) {}
  virtual void beginCheckIn(AcDbLongTransaction& /*transaction*/) {}
  virtual void endCheckIn(AcDbLongTransaction& /*transaction*/) {}
  virtual void abortLongTransaction(AcDbLongTransaction& /*transaction*/) {}
};

// The long transactions of the open documents.
class KVS_HOST_API AcApLongTransactionManager {
 public:
  // Reactors in the order added; adding one twice keeps one entry, removing one that is not there does
  // nothing. Journaled to "host.reactors" as "add longTransaction" and "remove longTransaction".
  void addReactor(AcApLongTransactionReactor* reactor);
  void removeReactor(AcApLongTransactionReactor* reactor);

  // The document's long transaction; the null id when it has none (or for a null document).
  AcDbObjectId currentLongTransactionFor(const AcApDocument* document) const;
};

KVS_HOST_API AcApLongTransactionManager* acapLongTransactionManagerPtr();
#define acapLongTransactionManager acapLongTransactionManagerPtr()
