// The shared interface tables of IKvObject: each made once per sequence of entries and kept.
#pragma once

#include <KT/KtObject.h>

#include <atomic>
#include <cstdint>
#include <vector>

// A table of entries and the tables one entry longer made from it (its followers), each of which is
// published once, complete, and never changes or goes away.
struct KtInterfaceTable {
  std::vector<KtInterfaceEntry> entries;
  std::atomic<const KtInterfaceTable*> firstFollower{nullptr};
  const KtInterfaceTable* nextSibling = nullptr;  // the next follower of the same shorter table
  // The follower found last: objects of one class are made in runs, and each finds its next table here
  // without a walk of the followers (the empty table's are the first entries of every class).
  mutable std::atomic<const KtInterfaceTable*> lastFound{nullptr};
};

namespace kvs::standin::kt {

// The table of table's entries (none for null) followed by entry: found among the followers, or made
// and entered there. Safe to call from several threads. Throws std::bad_alloc when memory runs out.
const KtInterfaceTable* ExtendedTable(const KtInterfaceTable* table, const KtInterfaceEntry& entry);

}  // namespace kvs::standin::kt
