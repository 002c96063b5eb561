// The held-open registry: host objects that a host callback already holds open, so that platform code
// running inside the callback and opening the object by id gets the pointer the host opened.
#pragma once

#include <Host/AcDb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Held host ids, each with the object registered first for it and its hold count; an id is here exactly
// while its hold count is above zero.
//
// Implementation notes: holds nest as the callbacks that make them do, so only a few ids are held at
// once and a search in order finds them sooner than a hash would. The entries' room is kept when the
// registry empties: every custom object a save files is held around its platform object's write, and
// holding and releasing it makes no heap block.
class CHeldOpenRegistry {
 public:
  CHeldOpenRegistry() { m_entries.reserve(kInitialRoom); }
  CHeldOpenRegistry(const CHeldOpenRegistry&) = delete;
  CHeldOpenRegistry& operator=(const CHeldOpenRegistry&) = delete;

  bool Contains(const AcDbObjectId& id) const { return Find(id) != nullptr; }
  // The object held under id; false (object untouched) when the id is not held.
  bool Lookup(const AcDbObjectId& id, AcDbObject*& object) const;
  // The hold count of id; false (count untouched) when the id is not held.
  bool Lookup(const AcDbObjectId& id, std::int32_t& count) const;
  bool IsEmpty() const { return m_entries.empty(); }
  std::int32_t GetCount() const { return static_cast<std::int32_t>(m_entries.size()); }

  // One more hold on id; the first one registers object. Throws E_OUTOFMEMORY (as KvsThrowCode), the
  // registry unchanged, when the room cannot grow.
  void Hold(const AcDbObjectId& id, AcDbObject* object);
  // One hold less on id; the last one removes it. An id not held is left alone.
  void Release(const AcDbObjectId& id);

 private:
  struct Entry {
    AcDbObjectId id;
    AcDbObject* object;
    std::int32_t count;
  };
  static constexpr std::size_t kInitialRoom = 8;

  const Entry* Find(const AcDbObjectId& id) const;
  Entry* Find(const AcDbObjectId& id) {
    return const_cast<Entry*>(static_cast<const CHeldOpenRegistry*>(this)->Find(id));
  }

  std::vector<Entry> m_entries;
};

// The registry; gHeldCounts names the same registry where its hold counts are read.
extern CHeldOpenRegistry& gHeldObjects;
extern CHeldOpenRegistry& gHeldCounts;

// Registers an object that is already open for the guard's lifetime (an object with a null id is not
// registered). Nested guards on one id keep the object registered first; the id leaves the registry
// when the last guard goes.
class CHeldOpenObject {
 public:
  explicit CHeldOpenObject(AcDbObject* object);
  ~CHeldOpenObject();
  CHeldOpenObject(const CHeldOpenObject&) = delete;
  CHeldOpenObject& operator=(const CHeldOpenObject&) = delete;

 private:
  AcDbObjectId m_id;
};
