// The open-addressed table of loaded objects by GUID.
#include <KvTyp/Testing/HeldObjectTable.h>

#include <cstring>
#include <new>

namespace kvs::testing::kvtyp {

namespace {

// Maps GUIDs to object pointers in one array of slots, probing linearly from the slot that Home
// picks. A null object marks a free slot, so Put needs a non-null pointer. The slot count is a
// power of two, with m_mask one less than it and m_shift chosen so that Home yields an index in
// range. The code here frees only its slot array, never the objects.
constexpr std::size_t kFirstSlots = 64;

bool SameId(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

}  // namespace

HeldObjectTable::HeldObjectTable(HeldObjectTable&& other) noexcept
    : m_slots(std::exchange(other.m_slots, nullptr)),
      m_mask(std::exchange(other.m_mask, 0)),
      m_count(std::exchange(other.m_count, 0)),
      m_shift(std::exchange(other.m_shift, 64)) {}

HeldObjectTable& HeldObjectTable::operator=(HeldObjectTable&& other) noexcept {
  // Without this test a self-move would delete the very array it is about to keep.
  if (this == &other) return *this;
  delete[] m_slots;
  m_slots = std::exchange(other.m_slots, nullptr);
  m_mask = std::exchange(other.m_mask, 0);
  m_count = std::exchange(other.m_count, 0);
  m_shift = std::exchange(other.m_shift, 64);
  return *this;
}

HeldObjectTable::~HeldObjectTable() { delete[] m_slots; }

// Both halves of the id mixed, then the product's top bits: ids drawn at random and ids that differ
// only in a few bytes spread alike.
std::size_t HeldObjectTable::Home(const GUID& id) const {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  std::memcpy(&high, &id, sizeof high);
  std::memcpy(&low, reinterpret_cast<const unsigned char*>(&id) + sizeof high, sizeof low);
  const std::uint64_t mixed = (high ^ (low * 0xBF58476D1CE4E5B9ull)) * 0x9E3779B97F4A7C15ull;
  // With 64 slots the shift is 58, which leaves the top 6 bits, 0 to 63. An empty table has a
  // shift of 64, which is undefined for this type, so callers must rule that state out first.
  return static_cast<std::size_t>(mixed >> m_shift);
}

// Returns the slot holding the id, or the free slot where it would go. The loop ends because Put
// always leaves some slots free.
std::size_t HeldObjectTable::Probe(const GUID& id) const {
  std::size_t slot = Home(id);
  while (m_slots[slot].object && !SameId(m_slots[slot].id, id)) slot = (slot + 1) & m_mask;
  return slot;
}

IKvObject* HeldObjectTable::Find(const GUID& id) const {
  if (m_count == 0) return nullptr;
  return m_slots[Probe(id)].object;
}

IKvObject* HeldObjectTable::Put(const GUID& id, IKvObject* object) {
  // Keeps the table at most 70% full: 64 slots take 44 entries, and the next Put doubles them. A
  // table without slots also passes this test (10 > 7), so it gets its array before Probe runs.
  if ((m_count + 1) * 10 > (m_mask + 1) * 7) Grow();
  Slot& slot = m_slots[Probe(id)];
  IKvObject* previous = slot.object;
  if (!previous) ++m_count;
  slot.id = id;
  slot.object = object;
  return previous;
}

IKvObject* HeldObjectTable::Take(const GUID& id) {
  if (m_count == 0) return nullptr;
  std::size_t hole = Probe(id);
  IKvObject* taken = m_slots[hole].object;
  if (!taken) return nullptr;
  // Each later slot of the run whose home does not lie cyclically in (hole, slot] moves into the hole.
  for (std::size_t slot = (hole + 1) & m_mask; m_slots[slot].object; slot = (slot + 1) & m_mask) {
    const std::size_t home = Home(m_slots[slot].id);
    // Probe stops at the first free slot, so a gap must not cut an entry off from its home. With
    // the hole at 5, an entry in slot 7 stays if its home is 6 and moves if it is 5. The second
    // form handles runs that wrap past the last slot.
    const bool stays = hole <= slot ? (hole < home && home <= slot) : (hole < home || home <= slot);
    if (stays) continue;
    m_slots[hole] = m_slots[slot];
    hole = slot;
  }
  m_slots[hole].object = nullptr;
  --m_count;
  return taken;
}

std::vector<std::pair<GUID, IKvObject*>> HeldObjectTable::Entries() const {
  std::vector<std::pair<GUID, IKvObject*>> entries;
  entries.reserve(m_count);
  // The m_count test matters because an empty table may have no array, yet a mask of 0 would still
  // admit slot 0.
  for (std::size_t i = 0; m_count && i <= m_mask; ++i)
    if (m_slots[i].object) entries.emplace_back(m_slots[i].id, m_slots[i].object);
  return entries;
}

// The objects are not touched, so a caller that still needs them should take Entries first.
void HeldObjectTable::clear() {
  delete[] std::exchange(m_slots, nullptr);
  m_mask = 0;
  m_count = 0;
  m_shift = 64;
}

void HeldObjectTable::Grow() {
  const std::size_t oldSlots = m_count ? m_mask + 1 : 0;
  const std::size_t slots = m_slots ? (m_mask + 1) * 2 : kFirstSlots;
  Slot* const old = m_slots;
  // The allocation comes before any member changes, so if it throws the table is still intact. The
  // parentheses zero the slots, which marks them free.
  m_slots = new Slot[slots]();
  m_mask = slots - 1;
  m_shift = 64 - __builtin_ctzll(slots);
  // Every entry is probed afresh, since its home depends on the new shift.
  for (std::size_t i = 0; i < oldSlots; ++i)
    if (old[i].object) m_slots[Probe(old[i].id)] = old[i];
  delete[] old;
}

}  // namespace kvs::testing::kvtyp
