// The deep-clone state of the event bridge.
#include "EventsCaller/DeepCloneState.h"

void CDeepCloneState::Begin() {
  Clear();
  m_bInDeepClone = true;
}

void CDeepCloneState::Map(const AcDbObjectId& source, const AcDbObjectId& clone) {
  m_deepCloneSrcToClone.SetAt(source, clone);
  m_deepCloneCloneToSrc.SetAt(clone, source);
}

void CDeepCloneState::End() {
  m_bInDeepClone = false;
  Clear();
}

void CDeepCloneState::Clear() {
  m_deepCloneSrcToClone.RemoveAll();
  m_deepCloneCloneToSrc.RemoveAll();
  m_deepCloneFiledIds.RemoveAll();
}

void CDeepCloneState::InvertSources() {
  IdMap inverse(10);
  KVSPOSITION position = m_deepCloneSrcToClone.GetStartPosition();
  while (position) {
    AcDbObjectId source, clone;
    m_deepCloneSrcToClone.GetNextAssoc(position, source, clone);
    inverse.SetAt(clone, source);
  }
  m_deepCloneSrcToClone = inverse;
}

void CDeepCloneState::AddFiled(const AcDbObjectId& id) {
  if (!id.isNull()) m_deepCloneFiledIds.Add(id);
}
