// Arrays of object ids and full sub-entity paths.
#include <Host/AcDbSubent.h>

#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <string>

namespace {

// Above this many ids an array grows by this many at a time, not by its length.
constexpr int kGeometricGrowthLimit = 4096;

// Misuse in tests; in programs the caller gets a harmless element instead.
void BadIndex(int index, int length) {
  if (!kvs::testing::active()) return;
  kvs::testing::misuse("AcDbObjectIdArray: index " + std::to_string(index) + " outside length " +
                       std::to_string(length));
}

}  // namespace

// A grow length below 1 is raised to 1, because append on a full array of length 0 has nothing
// else to grow by.
AcDbObjectIdArray::AcDbObjectIdArray(int physicalLength, int growLength)
    : m_growLength(std::max(growLength, 1)) {
  setPhysicalLength(physicalLength);
}

// The grow length is copied here because operator= leaves the target's own one alone.
AcDbObjectIdArray::AcDbObjectIdArray(const AcDbObjectIdArray& other) : m_growLength(other.m_growLength) {
  *this = other;
}

AcDbObjectIdArray& AcDbObjectIdArray::operator=(const AcDbObjectIdArray& other) {
  if (this == &other) return *this;
  // Storage grows only when the other's ids do not fit; a larger buffer is kept, so assigning a
  // short array does not shrink this one.
  if (m_physicalLength < other.m_logicalLength) setPhysicalLength(other.m_logicalLength);
  std::copy(other.m_pItems, other.m_pItems + other.m_logicalLength, m_pItems);
  m_logicalLength = other.m_logicalLength;
  return *this;
}

AcDbObjectIdArray::~AcDbObjectIdArray() { delete[] m_pItems; }

int AcDbObjectIdArray::append(const AcDbObjectId& id) {
  if (m_logicalLength == m_physicalLength) {
    // setPhysicalLength deletes the old buffer, and a reference into it would dangle by the time
    // the id is stored.
    const AcDbObjectId copy = id;  // id may live in this array
    // With a grow length of 8, a full array of 100 ids grows by 100 to 200, while one of 10000
    // grows by 4096 to 14096. Small arrays double, so repeated appends copy little, and large ones
    // do not over-reserve.
    setPhysicalLength(m_physicalLength + std::max(m_growLength, std::min(m_logicalLength, kGeometricGrowthLimit)));
    m_pItems[m_logicalLength] = copy;
  } else {
    m_pItems[m_logicalLength] = id;
  }
  return m_logicalLength++;
}

const AcDbObjectId& AcDbObjectIdArray::at(int index) const {
  if (index >= 0 && index < m_logicalLength) return m_pItems[index];
  BadIndex(index, m_logicalLength);
  return m_logicalLength > 0 ? m_pItems[0] : AcDbObjectId::kNull;
}

AcDbObjectId& AcDbObjectIdArray::at(int index) {
  if (index >= 0 && index < m_logicalLength) return m_pItems[index];
  BadIndex(index, m_logicalLength);
  static AcDbObjectId scratch;
  // The scratch element is shared by the whole process, so whatever an earlier caller wrote
  // through the reference is cleared before it is handed out again.
  scratch.setNull();
  return m_logicalLength > 0 ? m_pItems[0] : scratch;
}

bool AcDbObjectIdArray::contains(const AcDbObjectId& id, int start) const {
  int index = 0;
  return find(id, index, start);
}

// A negative start searches from the beginning. The index is written only on a match, so it keeps
// its old value when the result is false.
bool AcDbObjectIdArray::find(const AcDbObjectId& id, int& index, int start) const {
  for (int i = std::max(start, 0); i < m_logicalLength; ++i) {
    if (m_pItems[i] != id) continue;
    index = i;
    return true;
  }
  return false;
}

AcDbObjectIdArray& AcDbObjectIdArray::removeAt(int index) {
  if (index < 0 || index >= m_logicalLength) {
    BadIndex(index, m_logicalLength);
    return *this;
  }
  // Moves the tail down by one: removing index 1 from A, B, C copies C over B. The ranges overlap,
  // which std::copy permits because the destination starts before the source. The freed slot keeps
  // its old id beyond the logical length.
  std::copy(m_pItems + index + 1, m_pItems + m_logicalLength, m_pItems + index);
  --m_logicalLength;
  return *this;
}

// Takes out the first match at or after start; later duplicates stay.
bool AcDbObjectIdArray::remove(const AcDbObjectId& id, int start) {
  int index = 0;
  if (!find(id, index, start)) return false;
  removeAt(index);
  return true;
}

AcDbObjectIdArray& AcDbObjectIdArray::setPhysicalLength(int length) {
  length = std::max(length, 0);
  if (length == m_physicalLength) return *this;
  AcDbObjectId* items = length > 0 ? new AcDbObjectId[length] : nullptr;
  // Cut down before the copy, so that shrinking below the current length drops the last ids
  // instead of writing past the new buffer. Length 0 frees the storage.
  m_logicalLength = std::min(m_logicalLength, length);
  std::copy(m_pItems, m_pItems + m_logicalLength, items);
  delete[] m_pItems;
  m_pItems = items;
  m_physicalLength = length;
  return *this;
}

AcDbObjectIdArray& AcDbObjectIdArray::setLogicalLength(int length) {
  length = std::max(length, 0);
  if (length > m_physicalLength) setPhysicalLength(length);
  // Slots beyond the logical length can still hold ids left by removeAt or by an earlier
  // shortening, so they are nulled before they become visible. When shortening, the loop does not
  // run and the capacity stays.
  for (int i = m_logicalLength; i < length; ++i) m_pItems[i].setNull();
  m_logicalLength = length;
  return *this;
}

AcDbObjectIdArray& AcDbObjectIdArray::setGrowLength(int length) {
  m_growLength = std::max(length, 1);
  return *this;
}

// Order matters, capacity and grow length do not. The lengths are compared first because
// std::equal would otherwise read past the other array.
bool AcDbObjectIdArray::operator==(const AcDbObjectIdArray& other) const {
  return m_logicalLength == other.m_logicalLength &&
         std::equal(m_pItems, m_pItems + m_logicalLength, other.m_pItems);
}

AcDbFullSubentPath::AcDbFullSubentPath(const AcDbObjectId& entity, AcDb::SubentType type, Adesk::IntPtr index)
    : m_subentId(type, index) {
  m_objectIds.append(entity);
}

AcDbFullSubentPath::AcDbFullSubentPath(const AcDbObjectId& entity, const AcDbSubentId& subentId)
    : m_subentId(subentId) {
  m_objectIds.append(entity);
}

// Being noexcept, a null result makes the new[] expression yield null without running
// constructors. Blocks come from acHeapAlloc, so the matching delete[] has to return them through
// acHeapFree.
void* AcDbFullSubentPath::operator new[](std::size_t size) noexcept { return acHeapAlloc(nullptr, size); }

void AcDbFullSubentPath::operator delete[](void* block) noexcept { acHeapFree(nullptr, block); }

bool AcDbFullSubentPath::operator==(const AcDbFullSubentPath& other) const {
  return m_objectIds == other.m_objectIds && m_subentId == other.m_subentId;
}
