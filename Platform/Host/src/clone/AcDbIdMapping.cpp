// The id map of a deep clone: its pairs in order, indexed by key.
#include <Host/AcDbIdMapping.h>

Acad::ErrorStatus AcDbIdMapping::assign(const AcDbIdPair& pair) {
  if (pair.key().isNull()) return Acad::eNullObjectId;
  const auto [found, added] = m_index.emplace(pair.key(), m_pairs.size());
  if (added)
    m_pairs.push_back(pair);
  else
    m_pairs[found->second] = pair;
  return Acad::eOk;
}

bool AcDbIdMapping::compute(AcDbIdPair& pair) const {
  const auto found = m_index.find(pair.key());
  if (found == m_index.end()) return false;
  pair = m_pairs[found->second];
  return true;
}

bool AcDbIdMapping::change(const AcDbIdPair& pair) {
  const auto found = m_index.find(pair.key());
  if (found == m_index.end()) return false;
  m_pairs[found->second] = pair;
  return true;
}

bool AcDbIdMapping::del(AcDbObjectId key) {
  const auto found = m_index.find(key);
  if (found == m_index.end()) return false;
  const std::size_t index = found->second;
  m_pairs.erase(m_pairs.begin() + static_cast<std::ptrdiff_t>(index));
  m_index.erase(found);
  for (auto& entry : m_index)
    if (entry.second > index) --entry.second;
  return true;
}

Acad::ErrorStatus AcDbIdMapping::destDb(AcDbDatabase*& database) const {
  database = m_destDb;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbIdMapping::setDestDb(AcDbDatabase* database) {
  m_destDb = database;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbIdMapping::origDb(AcDbDatabase*& database) const {
  database = m_origDb;
  return Acad::eOk;
}
