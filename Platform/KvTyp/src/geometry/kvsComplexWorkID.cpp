// The complex work id: a chain of work ids from the top object down to the target, with sub-entity
// data and the chain's transform.
#include <KvTyp/KvTypGeometry.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/KvGeomData.h"

using kvs::standin::KvComplexIdData;

namespace {
// Handed out by reference wherever there is no entry to return, so callers of at(), topId() and
// getTargetId() get a reference to an object that outlives the call.
const kvsWorkID kNullId;

// Made once and never destroyed: its key array belongs to KT's allocator, which may be gone at exit.
const KvSubentIdData& NullSubent() {
  static const KvSubentIdData* const empty = new KvSubentIdData;
  return *empty;
}
}  // namespace

void KvFEVRefKeyData::setNull() {
  kind = 0;
  key.RemoveAll();
}

bool KvFEVRefKeyData::operator==(const KvFEVRefKeyData& other) const {
  if (kind != other.kind || key.GetSize() != other.key.GetSize()) return false;
  for (int i = 0; i < key.GetSize(); ++i)
    if (key[i] != other.key[i]) return false;
  return true;
}

bool KvSubentIdData::operator==(const KvSubentIdData& other) const {
  return type == other.type && index == other.index && key == other.key;
}

kvsComplexWorkID::kvsComplexWorkID() = default;

kvsComplexWorkID::kvsComplexWorkID(const kvsWorkID& id) {
  append(id);
}

// The assignment releases whatever m_pData points at, so the member has to be null already when
// this body runs.
kvsComplexWorkID::kvsComplexWorkID(const kvsComplexWorkID& other) {
  *this = other;
}

kvsComplexWorkID::~kvsComplexWorkID() {
  setNull();
}

kvsComplexWorkID& kvsComplexWorkID::operator=(const kvsComplexWorkID& other) {
  if (&other == this) return *this;
  // The copy is made before the old data is released, so an allocation that throws leaves this id
  // as it was.
  KvComplexIdData* copy = other.m_pData ? new KvComplexIdData(*other.m_pData) : nullptr;
  setNull();
  m_pData = copy;
  return *this;
}

void kvsComplexWorkID::swap(kvsComplexWorkID& other) {
  std::swap(m_pData, other.m_pData);
}

// Compares the chain in order and the sub-entity; the transform takes no part. An id without data
// equals one whose data holds an empty chain and a default sub-entity.
bool kvsComplexWorkID::operator==(const kvsComplexWorkID& other) const {
  if (length() != other.length()) return false;
  for (int i = 0; i < length(); ++i)
    if (at(i) != other.at(i)) return false;
  return subentId() == other.subentId();
}

bool kvsComplexWorkID::isNull() const {
  return length() == 0;
}

void kvsComplexWorkID::setNull() {
  delete m_pData;
  m_pData = nullptr;
}

const kvsWorkID& kvsComplexWorkID::topId() const {
  return isNull() ? kNullId : at(0);
}

const kvsWorkID& kvsComplexWorkID::getTargetId() const {
  return isNull() ? kNullId : at(length() - 1);
}

// Keeps the chain free of null ids and repeats. Data is allocated after the check, so a refused id
// changes nothing.
bool kvsComplexWorkID::append(const kvsWorkID& id) {
  if (id.isNull() || contains(id)) return false;
  if (!m_pData) m_pData = new KvComplexIdData;
  m_pData->chain.Add(id);
  return true;
}

// Validates the whole list before touching the data, so a false return leaves the chain as it was.
// The sub-entity and transform are kept when the chain is replaced.
bool kvsComplexWorkID::setChain(const KvsArray<kvsWorkID>& ids) {
  // Repeats are found by sorting the GUIDs (work ids compare by them alone): the worst case does not
  // hang on how well ids spread over a hash.
  std::vector<GUID> sorted;
  sorted.reserve(static_cast<std::size_t>(ids.GetSize()));
  for (int i = 0; i < ids.GetSize(); ++i) {
    if (ids[i].isNull()) return false;
    sorted.push_back(ids[i].guid);
  }
  const auto less = [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; };
  const auto same = [](const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; };
  std::sort(sorted.begin(), sorted.end(), less);
  if (std::adjacent_find(sorted.begin(), sorted.end(), same) != sorted.end()) return false;
  // An empty list needs no allocation when there is no data; with data present it goes on and
  // empties the chain.
  if (ids.GetSize() == 0 && !m_pData) return true;
  if (!m_pData) m_pData = new KvComplexIdData;
  m_pData->chain = ids;
  return true;
}

// Drops the target, so its parent becomes the new one. The data block stays even when the chain
// becomes empty, and with it the sub-entity and transform.
bool kvsComplexWorkID::removeLast() {
  if (isNull()) return false;
  m_pData->chain.RemoveAt(length() - 1);
  return true;
}

int kvsComplexWorkID::length() const {
  return m_pData ? m_pData->chain.GetSize() : 0;
}

const kvsWorkID& kvsComplexWorkID::at(int index) const {
  // Passing this check also proves that m_pData is set, since length() is 0 without it.
  if (index < 0 || index >= length()) return kNullId;
  return m_pData->chain[index];
}

bool kvsComplexWorkID::contains(const kvsWorkID& id) const {
  for (int i = 0; i < length(); ++i)
    if (at(i) == id) return true;
  return false;
}

bool kvsComplexWorkID::isSimple() const {
  return length() <= 1;
}

// True when either target lies anywhere in the other chain. A-B and A-B-C match through B; A-B and
// A-C do not, although they share A.
bool kvsComplexWorkID::doesOneInvolveSomeOfOther(const kvsComplexWorkID& other) const {
  if (isNull() || other.isNull()) return false;
  return contains(other.getTargetId()) || other.contains(getTargetId());
}

bool kvsComplexWorkID::doesReferToTheSameBlock(const kvsComplexWorkID& other) const {
  return !isSimple() && !other.isSimple() && topId() == other.topId();
}

const KvSubentIdData& kvsComplexWorkID::subentId() const {
  return m_pData ? m_pData->subent : NullSubent();
}

void kvsComplexWorkID::setSubentId(const KvSubentIdData& subent) {
  // Creates data with an empty chain if need be; isNull() stays true then, as it looks at the
  // chain alone.
  if (!m_pData) m_pData = new KvComplexIdData;
  m_pData->subent = subent;
}

KvGeMatrix3d kvsComplexWorkID::getOverallTfm() const {
  // Returned by value because the matrix is a temporary when there is no data.
  return m_pData ? m_pData->transform : KvGeMatrix3d();
}

void kvsComplexWorkID::setOverallTfm(const KvGeMatrix3d& transform) {
  if (!m_pData) m_pData = new KvComplexIdData;
  m_pData->transform = transform;
}

// Built from values that operator== compares, so equal ids hash alike. The sub-entity's key is
// left out: ids that differ in it alone share a hash and are told apart by operator==.
UINT KvsHashKey(const kvsComplexWorkID& key) {
  UINT hash = static_cast<UINT>(key.subentId().type) * 31u + static_cast<UINT>(key.subentId().index);
  for (int i = 0; i < key.length(); ++i) hash = hash * 16777619u ^ KvsHashKey(key.at(i));
  return hash;
}
