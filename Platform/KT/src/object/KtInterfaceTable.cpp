// The shared interface tables: lookup of a table's follower and the rare making of a new one.
#include "object/KtInterfaceTable.h"

#include <mutex>

namespace kvs::standin::kt {

namespace {

// The table without entries, which the first entry of every object follows.
constinit KtInterfaceTable s_emptyTable;
// Taken only to make a table: lookups read the published followers without it.
constinit std::mutex s_making;

bool SameEntry(const KtInterfaceEntry& a, const KtInterfaceEntry& b) { return a.iid == b.iid && a.offset == b.offset; }

const KtInterfaceTable* FollowerOf(const KtInterfaceTable& table, const KtInterfaceEntry& entry) {
  const KtInterfaceTable* last = table.lastFound.load(std::memory_order_acquire);
  if (last && SameEntry(last->entries.back(), entry)) return last;
  for (const KtInterfaceTable* follower = table.firstFollower.load(std::memory_order_acquire); follower;
       follower = follower->nextSibling)
    if (SameEntry(follower->entries.back(), entry)) {
      table.lastFound.store(follower, std::memory_order_release);
      return follower;
    }
  return nullptr;
}

}  // namespace

const KtInterfaceTable* ExtendedTable(const KtInterfaceTable* table, const KtInterfaceEntry& entry) {
  const KtInterfaceTable& from = table ? *table : s_emptyTable;
  if (const KtInterfaceTable* found = FollowerOf(from, entry)) return found;
  const std::lock_guard<std::mutex> lock(s_making);
  if (const KtInterfaceTable* found = FollowerOf(from, entry)) return found;
  auto* made = new KtInterfaceTable;
  made->entries.reserve(from.entries.size() + 1);
  made->entries = from.entries;
  made->entries.push_back(entry);
  made->nextSibling = from.firstFollower.load(std::memory_order_relaxed);
  // The new table is complete before another thread can see it.
  const_cast<KtInterfaceTable&>(from).firstFollower.store(made, std::memory_order_release);
  return made;
}

}  // namespace kvs::standin::kt
