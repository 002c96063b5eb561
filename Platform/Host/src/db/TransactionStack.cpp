// The nested transactions of one database: what each level fetched, wrote and created.
#include "db/TransactionStack.h"

#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <set>

namespace kvs::standin::host {

namespace {

// Keeps a database's nested transactions as a stack of levels, each pairing a transaction object
// with entries for the objects it touched. Start pushes a level; GetObject, AddNewlyCreated and
// NoteWrite add to the top level's entries; End hands them to the parent level or, at the
// outermost, releases the holds; Abort undoes them in reverse. A stack is listed in this shared
// set while it has a level open, which is what ActiveLines reads. The set is allocated once and
// never destroyed, so a stack destroyed late in shutdown can still erase itself from it.
std::set<const TransactionStack*>& Stacks() {
  static auto* stacks = new std::set<const TransactionStack*>;
  return *stacks;
}

}  // namespace

// Deletes only the transaction objects of levels still open; snapshots are not restored and holds
// are not released here. Leaving the set keeps ActiveLines from following a dead pointer.
TransactionStack::~TransactionStack() {
  for (Level& level : m_levels) ::delete level.transaction;
  Stacks().erase(this);
}

std::string TransactionStack::DatabaseName() const { return DatabaseRegistry::Instance().Name(&m_database); }

void TransactionStack::Fire(const char* event, void (AcTransactionReactor::*member)(int&, AcTransactionManager*),
                            int count) {
  kvs::testing::record("host.events", event, DatabaseName() + " " + std::to_string(count));
  AcTransactionManager* manager = ObjectAccess::Table(m_database).Transactions();
  m_reactors.Notify([&](AcTransactionReactor& r) {
    // Reactors take the count by reference, so each gets its own copy and a change made by one
    // does not reach the next.
    int number = count;
    (r.*member)(number, manager);
  });
}

// For the first transaction the count is 0 in transactionAboutToStart and 1 in transactionStarted.
// An injected fault returns null before any reactor is told or any state changes.
AcTransaction* TransactionStack::Start() {
  if (kvs::testing::faults().check("host.txn.start", DatabaseName())) return nullptr;
  Fire("transactionAboutToStart", &AcTransactionReactor::transactionAboutToStart, Depth());
  // Depth is read before the push, so the transaction's level number equals its index in m_levels,
  // which CheckLevel relies on.
  auto* transaction = ::new AcTransaction(*this, Depth());
  m_levels.push_back({transaction, {}});
  Stacks().insert(this);
  kvs::testing::record("host.undo", "start", DatabaseName() + " " + std::to_string(Depth()));
  Fire("transactionStarted", &AcTransactionReactor::transactionStarted, Depth());
  return transaction;
}

Acad::ErrorStatus TransactionStack::End() {
  if (m_levels.empty()) kvs::testing::misuse("endTransaction without an active transaction in " + DatabaseName());
  // The level stays on top while its reactors are told: what they fetch, or start and end, inside
  // transactionAboutToEnd belongs to it.
  const std::size_t depth = m_levels.size();
  Fire("transactionAboutToEnd", &AcTransactionReactor::transactionAboutToEnd, Depth());
  if (m_levels.size() != depth)
    kvs::testing::misuse("a transaction reactor left transactions unbalanced in " + DatabaseName());
  // The level is taken off before the merge, so m_levels.back() below is the parent.
  Level level = std::move(m_levels.back());
  m_levels.pop_back();
  kvs::testing::record("host.undo", "end", DatabaseName() + " " + std::to_string(Depth()));
  if (!m_levels.empty()) {
    for (Entry& entry : level.entries) {
      Entry& parent = EntryOf(m_levels.back(), *entry.object);
      // A hold taken by the inner level passes to the parent, which must now release it. Likewise
      // an object created inside must still vanish if the parent aborts.
      parent.owns = parent.owns || entry.owns;
      parent.created = parent.created || entry.created;
      // Without a snapshot of its own the parent takes over the inner one, so that its abort goes
      // back to the state before the inner write.
      if (!parent.hasSnapshot && entry.hasSnapshot) {
        parent.hasSnapshot = true;
        parent.wasErased = entry.wasErased;
        parent.wasModified = entry.wasModified;
        parent.restore = std::move(entry.restore);
      }
    }
  } else {
    Stacks().erase(this);
    for (Entry& entry : level.entries)
      if (entry.owns) ObjectAccess::ReleaseHold(*entry.object, true);
  }
  ::delete level.transaction;
  // Fired after the pop and the delete: ending the only transaction reports 1 in
  // transactionAboutToEnd and 0 here.
  Fire("transactionEnded", &AcTransactionReactor::transactionEnded, Depth());
  return Acad::eOk;
}

Acad::ErrorStatus TransactionStack::Abort() {
  if (m_levels.empty()) kvs::testing::misuse("abortTransaction without an active transaction in " + DatabaseName());
  Level level = std::move(m_levels.back());
  m_levels.pop_back();
  if (m_levels.empty()) Stacks().erase(this);
  kvs::testing::record("host.undo", "abort", DatabaseName() + " " + std::to_string(Depth()));
  // Restoring may itself write to objects; the flag makes NoteWrite ignore that, or the outer
  // level would gain entries for it.
  m_restoring = true;
  for (auto entry = level.entries.rbegin(); entry != level.entries.rend(); ++entry) {
    AcDbObject& object = *entry->object;
    if (entry->hasSnapshot) {
      if (entry->restore) entry->restore();
      // The flags are set after the contents, so whatever the restore did to them is overwritten.
      ObjectAccess::SetErasedFlag(object, entry->wasErased);
      ObjectAccess::SetModified(object, entry->wasModified);
    }
    if (entry->created) ObjectAccess::Stub(object)->permanentlyErased = true;
    if (entry->owns) ObjectAccess::ReleaseHold(object, false);
  }
  m_restoring = false;
  ::delete level.transaction;
  return Acad::eOk;
}

// Levels count from zero: with three transactions open only level 2 passes.
void TransactionStack::CheckLevel(int level, const char* operation) const {
  if (level == Depth() - 1) return;
  kvs::testing::misuse(std::string(operation) + " of a transaction that is not the top one in " + DatabaseName());
}

Acad::ErrorStatus TransactionStack::GetObject(int level, AcDbObject*& object, const AcDbObjectId& id,
                                              AcDb::OpenMode mode, bool openErased) {
  object = nullptr;
  CheckLevel(level, "getObject");
  if (auto injected = kvs::testing::faults().check("host.txn.getObject", ObjectAccess::Name(id)))
    return static_cast<Acad::ErrorStatus>(*injected);
  if (Acad::ErrorStatus status = ObjectAccess::CheckExists(id, openErased); status != Acad::eOk) return status;
  const bool write = mode == AcDb::kForWrite;
  if (write && !ObjectAccess::WriteAllowed(id.database())) return Acad::eLockViolation;
  AcDbObject& target = *ObjectAccess::Stub(id)->object;
  if (ObjectAccess::FilingIn(target)) return Acad::eWasOpenForWrite;  // the drawing reader holds it
  // The hold mode is 0 for none, 1 for read and 2 for write. An object already held skips the
  // notifying check, and one already held for write skips the layer check.
  const int held = ObjectAccess::HoldMode(target);
  if (!held && target.isNotifying()) return Acad::eWasOpenForNotify;
  if (write && held != 2 && ObjectAccess::OnLockedLayer(target)) return Acad::eOnLockedLayer;
  if (!held || (write && held == 1)) ObjectAccess::SetHold(target, write ? 2 : std::max(held, 1));
  // Reading an object that is already held adds no entry, so releasing it stays with whoever took
  // the hold.
  if (!held || write) {
    Entry& entry = EntryOf(m_levels.back(), target);
    // If an outer level read the object and this one writes it, owns stays false here: an abort
    // restores the contents but leaves the hold to the outer level.
    entry.owns = entry.owns || !held;
    if (write && !entry.hasSnapshot) TakeSnapshot(entry);
  }
  object = &target;
  return Acad::eOk;
}

Acad::ErrorStatus TransactionStack::AddNewlyCreated(int level, AcDbObject* object) {
  CheckLevel(level, "addNewlyCreatedDBRObject");
  if (!object || !ObjectAccess::Stub(*object)) return Acad::eInvalidInput;
  if (!ObjectAccess::TakeWriteOpen(*object)) return Acad::eNotOpenForWrite;
  // No snapshot is needed for the creation itself, as Abort marks the object permanently erased.
  Entry& entry = EntryOf(m_levels.back(), *object);
  entry.owns = true;
  entry.created = true;
  kvs::testing::record("host.undo", "create", ObjectAccess::Name(*object));
  return Acad::eOk;
}

void TransactionStack::NoteWrite(AcDbObject& object) {
  if (m_levels.empty() || m_restoring) return;
  Entry& entry = EntryOf(m_levels.back(), object);
  if (!entry.hasSnapshot) TakeSnapshot(entry);
}

// Entries stay in the order of first touch, which End and Abort walk. The returned reference lasts
// only until another entry is added to the same level, since the vector may reallocate.
TransactionStack::Entry& TransactionStack::EntryOf(Level& level, AcDbObject& object) {
  auto found = std::find_if(level.entries.begin(), level.entries.end(),
                            [&object](const Entry& e) { return e.object == &object; });
  if (found != level.entries.end()) return *found;
  Entry& entry = level.entries.emplace_back();
  entry.object = &object;
  return entry;
}

void TransactionStack::TakeSnapshot(Entry& entry) {
  entry.hasSnapshot = true;
  entry.wasErased = ObjectAccess::Stub(*entry.object)->erased;
  entry.wasModified = ObjectAccess::IsModified(*entry.object);
  entry.restore = entry.object->kvsFilingSnapshot();
  kvs::testing::record("host.undo", "snapshot", ObjectAccess::Name(*entry.object));
}

std::vector<std::string> TransactionStack::ActiveLines() {
  std::vector<std::string> lines;
  for (const TransactionStack* stack : Stacks())
    lines.push_back(stack->DatabaseName() + " has " + std::to_string(stack->Depth()) + " active transaction(s)");
  // The set is ordered by address, which can differ between runs; sorting the text gives a stable
  // order.
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace kvs::standin::host
