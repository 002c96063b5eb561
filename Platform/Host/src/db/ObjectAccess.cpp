// The host's object internals: stubs behind ids, the open rules, transaction holds and the end check.
#include "db/ObjectAccess.h"

#include "db/TransactionStack.h"
#include "docs/DocumentList.h"

#include <Host/AcDbSymbolTables.h>

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kvs::standin::host {

namespace {

// The objects with an open or a hold. Every open and close of a filing adds and removes one, so the set
// is open-addressed (linear probing, at most half full, erase by shifting the probe run back) and
// allocates only when it grows.
class OpenObjectSet {
 public:
  void Insert(AcDbObject* object) {
    if ((m_count + 1) * 2 > m_slots.size()) Grow();
    std::size_t slot = Home(object);
    for (; m_slots[slot]; slot = Next(slot))
      if (m_slots[slot] == object) return;
    m_slots[slot] = object;
    ++m_count;
  }
  void Erase(const AcDbObject* object) {
    if (m_count == 0) return;
    std::size_t gap = Home(object);
    for (; m_slots[gap] != object; gap = Next(gap))
      if (!m_slots[gap]) return;
    // A later member of the run moves into the gap unless its home lies after the gap.
    for (std::size_t slot = Next(gap); m_slots[slot]; slot = Next(slot)) {
      const std::size_t mask = m_slots.size() - 1;
      if (((slot - Home(m_slots[slot])) & mask) < ((slot - gap) & mask)) continue;
      m_slots[gap] = m_slots[slot];
      gap = slot;
    }
    m_slots[gap] = nullptr;
    --m_count;
  }
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const AcDbObject* object : m_slots)
      if (object) visit(*object);
  }

 private:
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (m_slots.size() - 1); }
  // Fibonacci hashing of the address: the product's high bits pick the slot.
  std::size_t Home(const AcDbObject* object) const {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(object) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - m_bits));
  }
  void Grow() {
    std::vector<AcDbObject*> old(std::size_t(1) << ++m_bits, nullptr);
    old.swap(m_slots);
    m_count = 0;
    for (AcDbObject* object : old)
      if (object) Insert(object);
  }

  std::vector<AcDbObject*> m_slots;
  std::size_t m_count = 0;
  int m_bits = 3;  // the slots are 2^m_bits once made (16 at first)
};

OpenObjectSet& OpenObjects() {
  static auto* objects = new OpenObjectSet;  // never destroyed: objects may outlive statics
  return *objects;
}

// What Name gives, without its copy: the key of the fault points.
std::string_view NameKey(const AcDbObjectId& id) {
  const AcDbStub* stub = ObjectAccess::Stub(id);
  return stub ? std::string_view(stub->name) : std::string_view("null");
}

std::string_view NameKey(const AcDbObject& object) {
  const AcDbStub* stub = ObjectAccess::Stub(object);
  return stub ? std::string_view(stub->name) : std::string_view("new");
}

bool AnyOpen(const AcDbObject& object) {
  return object.isReadEnabled() || object.isNotifying();
}

}  // namespace

std::string ObjectAccess::Name(const AcDbObjectId& id) {
  const AcDbStub* stub = Stub(id);
  return stub ? stub->name : "null";
}

std::string ObjectAccess::Name(const AcDbObject& object) {
  return object.m_pStub ? object.m_pStub->name : "new";
}

Acad::ErrorStatus ObjectAccess::CheckExists(const AcDbObjectId& id, bool openErased) {
  const AcDbStub* stub = Stub(id);
  if (!stub || !stub->database || !stub->object) return Acad::eNullObjectId;
  if (stub->permanentlyErased) return Acad::ePermanentlyErased;
  if (stub->erased && !openErased) return Acad::eWasErased;
  return Acad::eOk;
}

bool ObjectAccess::WriteAllowed(const AcDbDatabase* database) {
  return DocumentList::Instance().IsWriteLocked(database);
}

bool ObjectAccess::OnLockedLayer(const AcDbObject& object) {
  const auto* entity = AcDbEntity::cast(&object);
  if (!entity) return false;
  if (CheckExists(object.m_ownerId, true) == Acad::eOk) {
    const AcDbObject& owner = *Stub(object.m_ownerId)->object;
    if (AcDbEntity::cast(&owner) && (owner.m_writeOpen || owner.m_transactionMode == 2)) return false;
  }
  // The record's flag is read without an open, so a layer open elsewhere (even for write) still counts.
  if (CheckExists(entity->layerId(), true) != Acad::eOk) return false;
  const auto* layer = AcDbLayerTableRecord::cast(Stub(entity->layerId())->object);
  return layer && layer->isLocked();
}

Acad::ErrorStatus ObjectAccess::Open(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                                     bool openErased, Layers layers) {
  object = nullptr;
  if (auto injected = kvs::testing::faults().check("host.open", NameKey(id)))
    return static_cast<Acad::ErrorStatus>(*injected);
  if (Acad::ErrorStatus status = CheckExists(id, openErased); status != Acad::eOk) return status;
  AcDbObject& target = *Stub(id)->object;
  if (Stub(id)->filingIn) return Acad::eWasOpenForWrite;  // the drawing reader holds it
  if (target.m_notifyCount > 0) return Acad::eWasOpenForNotify;
  const bool writeHeld = target.m_writeOpen || target.m_transactionMode == 2;
  if (mode != AcDb::kForNotify && writeHeld) return Acad::eWasOpenForWrite;
  const bool readHeld = target.m_readCount > 0 || target.m_transactionMode == 1;
  if (mode == AcDb::kForWrite && readHeld) return Acad::eWasOpenForRead;
  if (mode == AcDb::kForWrite && !WriteAllowed(target.m_pStub->database)) return Acad::eLockViolation;
  if (mode == AcDb::kForWrite && layers == Layers::kRefuseLocked && OnLockedLayer(target))
    return Acad::eOnLockedLayer;
  if (Acad::ErrorStatus status = target.subOpen(mode); status != Acad::eOk) return status;
  if (mode == AcDb::kForRead) ++target.m_readCount;
  if (mode == AcDb::kForWrite) target.m_writeOpen = true;
  if (mode == AcDb::kForNotify) ++target.m_notifyCount;
  Track(target);
  object = &target;
  return Acad::eOk;
}

Acad::ErrorStatus ObjectAccess::Erase(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  Acad::ErrorStatus status = Open(object, id, AcDb::kForWrite, false, Layers::kAny);
  if (status != Acad::eOk) return status;
  status = object->erase();
  object->close();
  return status;
}

Acad::ErrorStatus ObjectAccess::Close(AcDbObject& object) {
  if (object.m_notifyCount > 0) {
    --object.m_notifyCount;
  } else if (object.m_writeOpen) {
    // The class's close runs while the object is still open for write, as the host runs it.
    const bool modified = object.m_modified;
    if (modified) object.subClose();
    object.m_writeOpen = false;
    object.m_new = false;
    if (modified) CloseNotifications(object, false);
  } else if (object.m_readCount > 0) {
    --object.m_readCount;
  } else {
    kvs::testing::misuse("close of " + Name(object) + " that is not open");
  }
  Track(object);
  // The injected status comes after the object is closed, so a caller's failure path leaves nothing open.
  if (auto injected = kvs::testing::faults().check("host.close", NameKey(object)))
    return static_cast<Acad::ErrorStatus>(*injected);
  return Acad::eOk;
}

void ObjectAccess::SetHold(AcDbObject& object, int mode) {
  object.m_transactionMode = mode;
  Track(object);
}

void ObjectAccess::ReleaseHold(AcDbObject& object, bool notify) {
  const bool wrote = object.m_transactionMode == 2;
  const bool closing = notify && wrote && object.m_modified && !object.m_writeOpen;
  if (closing) object.subClose();
  object.m_transactionMode = 0;
  if (!object.m_writeOpen) object.m_new = false;
  if (closing) CloseNotifications(object, false);
  Track(object);
}

void ObjectAccess::NoteWrite(AcDbObject& object) {
  AcDbDatabase* database = object.database();
  if (object.m_transactionMode == 2 && database) Table(*database).Stack().NoteWrite(object);
}

bool ObjectAccess::TakeWriteOpen(AcDbObject& object) {
  if (!object.m_writeOpen) return false;
  object.m_writeOpen = false;
  object.m_transactionMode = 2;
  return true;
}

void ObjectAccess::SetErasedFlag(AcDbObject& object, bool erased) {
  if (object.m_pStub) object.m_pStub->erased = erased;
}

void ObjectAccess::CloseNotifications(AcDbObject& object, bool runSubClose) {
  if (runSubClose) object.subClose();
  object.m_modified = false;
  if (!Reactors(object).empty()) {
    // The object is notifying while its reactors hear of it: they may read it, nobody may open it.
    ++object.m_notifyCount;
    Track(object);
    struct EndNotifying {
      AcDbObject& object;
      ~EndNotifying() {
        --object.m_notifyCount;
        Track(object);
      }
    } end{object};
    NotifyPersistent(object, "modified", "", [](AcDbObject& r, const AcDbObject& o, bool) { r.modified(&o); }, false);
  }
  AcDbDatabase* database = object.database();
  if (!database) return;
  Table(*database).SetChanged(true);
  kvs::testing::record("host.events", "objectModified", Name(object));
  Table(*database).Notify([&](AcDbDatabaseReactor& r) { r.objectModified(database, &object); });
}

void ObjectAccess::MakeResident(AcDbObject& object, AcDbStub* stub) {
  object.m_pStub = stub;
  object.m_writeOpen = true;
  object.m_new = true;
  Track(object);
}

void ObjectAccess::BeginFilingIn(AcDbObject& object, AcDbStub* stub, bool erased) {
  object.m_pStub = stub;
  stub->erased = erased;
  stub->filingIn = true;
}

void ObjectAccess::MakeResidentClosed(AcDbObject& object, AcDbStub* stub) {
  object.m_pStub = stub;
  object.m_modified = false;
}

void ObjectAccess::DeleteByDatabase(AcDbObject* object) {
  object->m_deletedByDatabase = true;
  OpenObjects().Erase(object);
  delete object;
}

std::vector<std::string> ObjectAccess::OpenObjectLines() {
  std::vector<std::string> lines;
  OpenObjects().ForEach([&lines](const AcDbObject& object) {
    std::string state;
    if (object.m_readCount) state += " read " + std::to_string(object.m_readCount);
    if (object.m_writeOpen) state += " write";
    if (object.m_notifyCount) state += " notify " + std::to_string(object.m_notifyCount);
    if (object.m_transactionMode) state += object.m_transactionMode == 2 ? " held write" : " held read";
    lines.push_back(Name(object) + " left open:" + state);
  });
  std::sort(lines.begin(), lines.end());
  return lines;
}

void ObjectAccess::Track(AcDbObject& object) {
  if (AnyOpen(object))
    OpenObjects().Insert(&object);
  else
    OpenObjects().Erase(&object);
}

}  // namespace kvs::standin::host
