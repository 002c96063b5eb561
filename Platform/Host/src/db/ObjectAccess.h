// The host's object internals: stubs behind ids, the open rules, transaction holds and the end check.
#pragma once

#include "db/ObjectTable.h"

#include <Host/AcDb.h>

#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: every object with an open (or a transaction's hold) is in one process-wide
// set, which the end check "host.open" reports. A transaction's hold counts as an open in the rules.
class ObjectAccess {
 public:
  // The stub the id names now (the dead stub for a stale id); null for the null id.
  static AcDbStub* Stub(const AcDbObjectId& id) { return ResolveStubWord(id.m_pStub); }
  static AcDbStub* Stub(const AcDbObject& object) { return object.m_pStub; }
  static AcDbObjectId Id(AcDbStub* stub) { return AcDbObjectId(StubWord(stub)); }
  static ObjectTable& Table(const AcDbDatabase& database) { return *database.m_pObjects; }
  // The object's persistent reactors in the order added (db/ObjectReactors.cpp).
  static std::vector<AcDbObjectId> Reactors(const AcDbObject& object);
  // Adds or removes a persistent reactor without an open and without marking the object modified
  // (associative dependencies follow their object this way); journaled as the public forms are.
  static void AttachReactor(AcDbObject& object, AcDbObjectId reactorId);
  static void DetachReactor(AcDbObject& object, AcDbObjectId reactorId);

  // "null" for a null id, "db<n>:<HANDLE>" otherwise; "new" for an object that is not resident.
  static std::string Name(const AcDbObjectId& id);
  static std::string Name(const AcDbObject& object);

  // eNullObjectId for a null or stale id, 81 permanently erased, 80 erased (without openErased).
  static Acad::ErrorStatus CheckExists(const AcDbObjectId& id, bool openErased);
  // False when the database belongs to a document that is not locked for write.
  static bool WriteAllowed(const AcDbDatabase* database);

  // Whether a write open is refused for an entity on a locked layer: every open a caller asks for is;
  // the host's own follow-up writes (a dimension's block, a clone handed to its transaction, an erase
  // the host makes, the view of a viewport) are not.
  enum class Layers { kRefuseLocked, kAny };
  // The plain open (acdbOpenObject).
  static Acad::ErrorStatus Open(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                                bool openErased, Layers layers = Layers::kRefuseLocked);
  // True for an entity whose layer record is locked: what refuses its write opens (eOnLockedLayer). An
  // entity owned by an entity that is write enabled (a vertex, an attribute) follows its owner, whose
  // open was the one refused or allowed; a layer record that is missing (null, stale, purged) or of
  // another class locks nothing.
  static bool OnLockedLayer(const AcDbObject& object);
  static Acad::ErrorStatus Close(AcDbObject& object);
  // Erases the object of the id for the host (opened for write on any layer, erased, closed); the status
  // of the open or the erase.
  static Acad::ErrorStatus Erase(const AcDbObjectId& id);

  // Transaction holds: 0 none, 1 read, 2 write.
  static int HoldMode(const AcDbObject& object) { return object.m_transactionMode; }
  static void SetHold(AcDbObject& object, int mode);
  // Gives up the hold; a modified write hold runs the close notifications first when asked.
  static void ReleaseHold(AcDbObject& object, bool notify);
  // Before a change to an object a transaction holds for write: the top transaction snapshots it.
  static void NoteWrite(AcDbObject& object);
  // Turns the caller's write open into a write hold (a new object handed to a transaction).
  static bool TakeWriteOpen(AcDbObject& object);

  static bool IsModified(const AcDbObject& object) { return object.m_modified; }
  static void SetModified(AcDbObject& object, bool modified) { object.m_modified = modified; }
  static void SetErasedFlag(AcDbObject& object, bool erased);
  // Forgets the extension dictionary of an object that is not resident (a copy must not share it).
  static void DropExtensionDictionary(AcDbObject& object) { object.m_extensionDictionary.setNull(); }
  // subClose (unless the caller ran it already, while the object was still open for write), then the
  // persistent reactors' modified (the object notifying meanwhile), then the database reactors'
  // objectModified; clears the modified mark.
  static void CloseNotifications(AcDbObject& object, bool runSubClose = true);
  // The persistent reactors' erased (db/PersistentNotifications.cpp).
  static void NotifyErased(AcDbObject& object, bool erasing);

  // A drawing being read: the object takes its stub and the file's erased flag before it files itself
  // in, so it answers its id, database and erased flag meanwhile. Until EndFilingIn the reader holds it
  // for write: it is read and write enabled, its asserts pass without marking it modified, and any
  // open of its id answers eWasOpenForWrite (the reader clears the stub's filingIn to end it).
  static void BeginFilingIn(AcDbObject& object, AcDbStub* stub, bool erased);
  // Forgets the stub of an object whose filing in failed, so it is deleted as one never resident.
  static void Detach(AcDbObject& object) { object.m_pStub = nullptr; }
  static bool FilingIn(const AcDbObject& object) { return object.m_pStub && object.m_pStub->filingIn; }

  static void MakeResident(AcDbObject& object, AcDbStub* stub);
  // The same, closed and unmodified at once, without notifications (an object a drawing read made).
  static void MakeResidentClosed(AcDbObject& object, AcDbStub* stub);
  // Deletes a resident object on behalf of its database.
  static void DeleteByDatabase(AcDbObject* object);

  // Objects open (or held) now, one line each.
  static std::vector<std::string> OpenObjectLines();

 private:
  static void Track(AcDbObject& object);
  // One call to each persistent reactor of the object, over a snapshot of its list, each reactor open
  // for notify around its call; ids that do not open are skipped.
  static void NotifyPersistent(AcDbObject& object, const char* event, const std::string& suffix,
                               void (*call)(AcDbObject& reactor, const AcDbObject& object, bool erasing),
                               bool erasing);
  // Closes the notify open the host made for a reactor's call; a write access taken by
  // upgradeFromNotify and not given back is misuse (logged) and given back here.
  static void EndReactorCall(AcDbObject& reactor, bool completed);
};

}  // namespace kvs::standin::host
