// The recording object manager's table of loaded objects: object pointers by GUID.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kvs::testing::kvtyp {

// Implementation notes: one flat array of (GUID, object) slots, open-addressed with linear probing, a
// power-of-two size at most 7/10 full; an empty slot holds a null object. A drawing read looks up and
// enters one id per object it loads, among tens of thousands held: a slot sits next to the slots a probe
// visits after it, so a lookup costs one cache line where a node-based map walks a bucket and a chain of
// nodes. Removal shifts the following slots of the run back (no tombstones), so lookups never slow down
// with churn. The table neither counts references nor orders its entries: its owner does both.
class KVS_KVTYP_API HeldObjectTable {
 public:
  HeldObjectTable() = default;
  HeldObjectTable(HeldObjectTable&& other) noexcept;
  HeldObjectTable& operator=(HeldObjectTable&& other) noexcept;
  HeldObjectTable(const HeldObjectTable&) = delete;
  HeldObjectTable& operator=(const HeldObjectTable&) = delete;
  ~HeldObjectTable();

  // The object entered under the id; null when none is.
  IKvObject* Find(const GUID& id) const;
  // Enters a (non-null) object under the id and answers the one it replaces, null when the id is new.
  // Throws std::bad_alloc when the table cannot grow.
  IKvObject* Put(const GUID& id, IKvObject* object);
  // Takes the id's entry out and answers its object; null when the id has none.
  IKvObject* Take(const GUID& id);
  // The entries in no particular order.
  std::vector<std::pair<GUID, IKvObject*>> Entries() const;
  // Forgets every entry (the objects are not touched).
  void clear();

  std::size_t size() const { return m_count; }
  bool empty() const { return m_count == 0; }

 private:
  struct Slot {
    GUID id;
    IKvObject* object;
  };
  std::size_t Home(const GUID& id) const;
  // The slot of the id, or the empty slot that ends its run.
  std::size_t Probe(const GUID& id) const;
  void Grow();

  Slot* m_slots = nullptr;
  std::size_t m_mask = 0;  // slot count - 1; the count is 0 before the first entry
  std::size_t m_count = 0;
  int m_shift = 64;  // 64 - log2(slot count): the hash's top bits pick the home slot
};

}  // namespace kvs::testing::kvtyp
