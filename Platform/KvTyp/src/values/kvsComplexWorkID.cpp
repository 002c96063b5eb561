// The complex work id: a chain of work ids from the top object down to the target.
#include <KvTyp/KvTypValues.h>

#include "values/KvTypValuesData.h"

#include <utility>

using kvs::standin::KvComplexIdData;

namespace {
// Keeps an ordered chain of work ids in storage that exists only once something is appended.
// Accessors return references, so this shared null id stands in wherever there is no element to
// refer to. Copies duplicate the chain, and the destructor frees it.
const kvsWorkID kNullId;
}  // namespace

kvsComplexWorkID::kvsComplexWorkID() = default;

kvsComplexWorkID::kvsComplexWorkID(const kvsWorkID& id) {
  // A null id is left out so that the result is itself null; append makes no such check.
  if (!id.isNull()) append(id);
}

kvsComplexWorkID::kvsComplexWorkID(const kvsComplexWorkID& other) { *this = other; }

kvsComplexWorkID::~kvsComplexWorkID() { setNull(); }

kvsComplexWorkID& kvsComplexWorkID::operator=(const kvsComplexWorkID& other) {
  if (&other == this) return *this;
  setNull();
  if (other.m_pData) m_pData = new KvComplexIdData(*other.m_pData);
  return *this;
}

void kvsComplexWorkID::swap(kvsComplexWorkID& other) { std::swap(m_pData, other.m_pData); }

// Order matters: the same ids in a different sequence are not equal.
bool kvsComplexWorkID::operator==(const kvsComplexWorkID& other) const {
  if (length() != other.length()) return false;
  for (int i = 0; i < length(); ++i)
    if (at(i) != other.at(i)) return false;
  return true;
}

bool kvsComplexWorkID::isNull() const { return length() == 0; }

void kvsComplexWorkID::setNull() {
  delete m_pData;
  m_pData = nullptr;
}

const kvsWorkID& kvsComplexWorkID::topId() const { return isNull() ? kNullId : at(0); }

const kvsWorkID& kvsComplexWorkID::getTargetId() const { return isNull() ? kNullId : at(length() - 1); }

// The chain takes an id through AddUnique, whose answer is passed on to the caller.
bool kvsComplexWorkID::append(const kvsWorkID& id) {
  if (!m_pData) m_pData = new KvComplexIdData;
  return m_pData->chain.AddUnique(id);
}

int kvsComplexWorkID::length() const { return m_pData ? m_pData->chain.GetSize() : 0; }

const kvsWorkID& kvsComplexWorkID::at(int index) const {
  // Covers the missing chain too, since length() is then 0 and every index is out of range.
  if (index < 0 || index >= length()) return kNullId;
  return m_pData->chain[index];
}
