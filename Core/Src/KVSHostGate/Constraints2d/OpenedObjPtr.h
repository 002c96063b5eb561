// The 2D constraints code's own host-object access: openObject, the holder OpenedObjPtr whose copies share
// one open count per object (gOpenedObjCounts), the guarded open of the subsystem, and three transaction
// steps over a holder of a database.
//
// Implementation notes:
// - The count counts holders, not host opens: the object is closed once, by whichever holder of it lets
//   go last. Callers open an object once while holders of it live and pass holders around instead.
// - A held class that is no AcRxObject (the database) never counts, closes or deletes; the template
//   decides that at compile time. Other classes that are no AcDbObject (class descriptors, persistent
//   sub-entity ids, group nodes) are found by the host's class test at run time and are left alone too.
// - Holders of an object that is not in a database yet (null id when taken) own it together: they are
//   counted by the object's address in a side table, and the last one to let go deletes it (or closes it
//   when it reached a database meanwhile).
#pragma once

#include "IGate/GateIdHash.h"

#include <Host/AcDb.h>
#include <KvsDebug.h>
#include <KvsMapEx.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>

// Host object id → the number of holders that hold the object now; an entry lives while its count is at
// least 1. Built with the module's objects (KVSHostGate/ModuleObjects.cpp).
using OpenedObjCountMap = KvsMapEx<AcDbObjectId, const AcDbObjectId&, std::int32_t, std::int32_t>;
extern OpenedObjCountMap& gOpenedObjCounts;

// The object of the id opened with the host's open (no class check, erased objects refused); null on
// any status but eOk. Nothing is logged.
AcDbObject* openObject(const AcDbObjectId& id, AcDb::OpenMode mode = AcDb::kForRead);

// What a holder of another class throws when the object is not of its class. Its own type, so that a
// caller telling failure codes (thrown 32-bit integers) from other exceptions never mistakes it for one.
class OpenedObjCastError : public std::exception {
 public:
  const char* what() const noexcept override { return "the object is not of the holder's class"; }
};

namespace kvs::gate::constraints {
// Counts one more holder of the object: by its id, or by its address while it is new (no id) or was
// new when its first holder took it.
void CountHolder(AcDbObject& object);
// One holder lets go: lowers a count above 1; else the last holder deletes a new object that has no id
// yet, or closes the object (a failed close is logged as the warning "failed"), and removes its entry.
void ReleaseHolder(AcDbObject& object);
// A holder hands a new object out (detach): its share in the address count goes, and the object leaves
// the table when no holder is left; nothing for an object counted by its id.
void ForgetNewObjectHolder(AcDbObject& object);
// The number of new objects holders own now (the side table's entries).
int NewObjectHolderEntries();
// Logs "<text> - Unknown exception" as an error without a code.
void ReportOpenException(const char* text, const char* file, int line);
}  // namespace kvs::gate::constraints

template <class T>
class OpenedObjPtr {
  // Only host run-time classes can be database objects.
  static constexpr bool kMayCount = std::is_base_of_v<AcRxObject, T>;

 public:
  OpenedObjPtr() = default;
  OpenedObjPtr(std::nullptr_t) {}
  OpenedObjPtr(T* object) : m_p(object) { addRef(); }
  OpenedObjPtr(const OpenedObjPtr& other) : m_p(other.m_p) { addRef(); }
  // From a pointer or holder of another class: null stays empty; an object that is not a T throws
  // OpenedObjCastError.
  template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0>
  OpenedObjPtr(U* object) : m_p(CheckedCast(object)) {
    addRef();
  }
  template <class U, std::enable_if_t<!std::is_same_v<U, T>, int> = 0>
  OpenedObjPtr(const OpenedObjPtr<U>& other) : OpenedObjPtr(other.get()) {}
  ~OpenedObjPtr() { release(); }

  // Holding the same pointer already changes nothing; otherwise the old object is released.
  OpenedObjPtr& operator=(T* object) {
    if (object == m_p) return *this;
    release();
    m_p = object;
    addRef();
    return *this;
  }
  OpenedObjPtr& operator=(const OpenedObjPtr& other) { return *this = other.m_p; }
  OpenedObjPtr& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

  // Releases the old object and takes one the caller has just made, before it reaches a database (no
  // open to count; the holders own it). An object with an id is taken without counting.
  void attach(T* object) {
    release();
    m_p = object;
    if constexpr (kMayCount) {
      if (AcDbObject* dbObject = AcDbObject::cast(m_p); dbObject && dbObject->objectId().isNull())
        kvs::gate::constraints::CountHolder(*dbObject);
    }
  }
  // Hands the pointer out and leaves the holder empty, without releasing (a new object's share of
  // ownership goes to the caller).
  T* detach() {
    T* object = m_p;
    m_p = nullptr;
    if constexpr (kMayCount) {
      if (AcDbObject* dbObject = AcDbObject::cast(object)) kvs::gate::constraints::ForgetNewObjectHolder(*dbObject);
    }
    return object;
  }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  bool isNull() const { return m_p == nullptr; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  template <class U>
  static T* CheckedCast(U* object) {
    if (!object) return nullptr;
    T* cast = T::cast(object);
    if (!cast) throw OpenedObjCastError();
    return cast;
  }

  void addRef() {
    if constexpr (kMayCount) {
      if (AcDbObject* object = AcDbObject::cast(m_p)) kvs::gate::constraints::CountHolder(*object);
    }
  }
  void release() {
    T* object = m_p;
    m_p = nullptr;
    if constexpr (kMayCount) {
      if (AcDbObject* dbObject = AcDbObject::cast(object)) kvs::gate::constraints::ReleaseHolder(*dbObject);
    }
  }

  T* m_p = nullptr;
};

// Transaction steps over a holder of a database (taken by value, released on return): with a database
// that has a transaction manager, start a transaction, end (commit) the top one, or abort it. An empty
// holder does nothing.
void beginDbTransaction(OpenedObjPtr<AcDbDatabase> database);
void commitDbTransaction(OpenedObjPtr<AcDbDatabase> database);
void abortDbTransaction(OpenedObjPtr<AcDbDatabase> database);

// Runs one opening statement of the subsystem in a catch-all: an exception is logged (ReportErrorA, no
// code) as the statement's source text followed by " - Unknown exception" and leaves the holder empty.
#define KVS_GUARDED_OPEN(holder, ...) KVS_GUARDED_OPEN_AS(holder, #__VA_ARGS__, __VA_ARGS__)
// The same with the text given: for statements that differ from the text logged for them.
#define KVS_GUARDED_OPEN_AS(holder, text, ...)                               \
  do {                                                                       \
    try {                                                                    \
      __VA_ARGS__;                                                           \
    } catch (...) {                                                          \
      kvs::gate::constraints::ReportOpenException(text, __FILE__, __LINE__); \
      (holder) = nullptr;                                                    \
    }                                                                        \
  } while (0)
