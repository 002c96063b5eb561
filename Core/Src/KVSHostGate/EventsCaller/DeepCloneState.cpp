// The deep-clone state of the event bridge.
#include "EventsCaller/DeepCloneState.h"

CDeepCloneState& gDeepCloneState = *new CDeepCloneState();

bool CDeepCloneState::IsSource(const AcDbObjectId& id) const {
  return m_running && !id.isNull() && m_sources.contains(id);
}

bool CDeepCloneState::IsClone(const AcDbObjectId& id) const {
  return m_running && !id.isNull() && m_clones.contains(id);
}

void CDeepCloneState::Begin() {
  m_sources.setLogicalLength(0);
  m_clones.setLogicalLength(0);
  m_running = true;
}

void CDeepCloneState::Map(const AcDbObjectId& source, const AcDbObjectId& clone) {
  m_sources.append(source);
  m_clones.append(clone);
}

void CDeepCloneState::End() {
  m_running = false;
  m_sources.setLogicalLength(0);
  m_clones.setLogicalLength(0);
}
