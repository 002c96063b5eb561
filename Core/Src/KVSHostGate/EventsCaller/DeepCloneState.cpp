// The deep-clone state of the event bridge.
#include "EventsCaller/DeepCloneState.h"

bool CDeepCloneState::IsSource(const AcDbObjectId& id) const {
  return m_running && !id.isNull() && m_sourceSet.contains(id);
}

bool CDeepCloneState::IsClone(const AcDbObjectId& id) const {
  return m_running && !id.isNull() && m_cloneSet.contains(id);
}

void CDeepCloneState::Begin() {
  Clear();
  m_filedSet.clear();
  m_running = true;
}

void CDeepCloneState::Map(const AcDbObjectId& source, const AcDbObjectId& clone) {
  m_sources.append(source);
  m_clones.append(clone);
  m_sourceSet.insert(source);
  m_cloneSet.insert(clone);
}

void CDeepCloneState::End() {
  m_running = false;
  Clear();
}

void CDeepCloneState::Clear() {
  m_sources.setLogicalLength(0);
  m_clones.setLogicalLength(0);
  m_sourceSet.clear();
  m_cloneSet.clear();
}

void CDeepCloneState::AddFiled(const AcDbObjectId& id) {
  if (!id.isNull()) m_filedSet.insert(id);
}

void CDeepCloneState::RemoveFiled(const AcDbObjectId& id) { m_filedSet.erase(id); }

std::unordered_set<AcDbObjectId> CDeepCloneState::TakeFiled() {
  std::unordered_set<AcDbObjectId> taken;
  taken.swap(m_filedSet);
  return taken;
}
