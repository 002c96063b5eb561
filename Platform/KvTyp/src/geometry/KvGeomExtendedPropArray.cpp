// The extended-property array of geometry items: typed entries by number.
#include <KvTyp/KvTypGeometry.h>

// Keeps properties under unique numbers, each holding one integer, real or text value. The setters
// go through entry, which reuses or adds the record for a number, and the getters through find, a
// linear search. A setter clears the two values it does not use, which equality relies on.
int KvGeomExtendedPropArray::find(std::int32_t id) const {
  for (int i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i].id == id) return i;
  return -1;
}

KvGeomExtendedPropArray::Entry& KvGeomExtendedPropArray::entry(std::int32_t id, std::int32_t kind) {
  int index = find(id);
  if (index < 0) {
    Entry fresh;
    fresh.id = id;
    index = m_entries.Add(fresh);
  }
  // This reference points into the array, so use it before entries are added or removed again.
  Entry& found = m_entries[index];
  found.kind = kind;
  return found;
}

std::int32_t KvGeomExtendedPropArray::kindOf(std::int32_t id) const {
  const int index = find(id);
  // 0 stands for a number that has no entry.
  return index < 0 ? 0 : m_entries[index].kind;
}

bool KvGeomExtendedPropArray::getIProperty(std::int32_t id, std::int32_t& value) const {
  const int index = find(id);
  // Nothing is converted: a number set as real fails here, and value keeps what the caller had in
  // it.
  if (index < 0 || m_entries[index].kind != kInteger) return false;
  value = m_entries[index].integer;
  return true;
}

bool KvGeomExtendedPropArray::getRProperty(std::int32_t id, double& value) const {
  const int index = find(id);
  if (index < 0 || m_entries[index].kind != kReal) return false;
  value = m_entries[index].real;
  return true;
}

bool KvGeomExtendedPropArray::getSProperty(std::int32_t id, KvsStringW& value) const {
  const int index = find(id);
  if (index < 0 || m_entries[index].kind != kText) return false;
  value = m_entries[index].text;
  return true;
}

void KvGeomExtendedPropArray::setIProperty(std::int32_t id, std::int32_t value) {
  Entry& e = entry(id, kInteger);
  e.integer = value;
  // Without clearing, a number set to 2.5 and then to integer 3 would differ from one set to 3
  // directly, since operator== compares the unused values too.
  e.real = 0.0;
  e.text.Empty();
}

void KvGeomExtendedPropArray::setRProperty(std::int32_t id, double value) {
  Entry& e = entry(id, kReal);
  e.real = value;
  e.integer = 0;
  e.text.Empty();
}

void KvGeomExtendedPropArray::setSProperty(std::int32_t id, const KvsStringW& value) {
  Entry& e = entry(id, kText);
  e.text = value;
  e.integer = 0;
  e.real = 0.0;
}

void KvGeomExtendedPropArray::copyProperty(const KvGeomExtendedPropArray& other, std::int32_t id) {
  const int index = other.find(id);
  // A property the source lacks leaves this array's own entry in place.
  if (index < 0) return;
  const Entry source = other.m_entries[index];  // a copy: other may be this array
  Entry& target = entry(id, source.kind);
  target = source;
}

void KvGeomExtendedPropArray::removeProperty(std::int32_t id) {
  const int index = find(id);
  if (index >= 0) m_entries.RemoveAt(index);
}

bool KvGeomExtendedPropArray::operator==(const KvGeomExtendedPropArray& other) const {
  // Numbers are unique on both sides, so equal counts plus a match for each entry here prove
  // equality, whatever the order.
  if (count() != other.count()) return false;
  for (int i = 0; i < count(); ++i) {
    const Entry& mine = m_entries[i];
    const int index = other.find(mine.id);
    if (index < 0) return false;
    const Entry& theirs = other.m_entries[index];
    if (mine.kind != theirs.kind || mine.integer != theirs.integer || mine.real != theirs.real ||
        mine.text != theirs.text)
      return false;
  }
  return true;
}
