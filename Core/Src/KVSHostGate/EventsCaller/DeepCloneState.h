// The deep-clone state that the event bridge keeps while the host clones objects: whether an id
// translation runs, which host object became which, and which of the module's objects the
// id-translation filer wrote and has not read back yet.
#pragma once

#include <Host/AcDbSubent.h>
#include <KvsMapEx.h>

#include "IGate/GateIdHash.h"

class CDeepCloneState {
 public:
  using IdMap = KvsMapEx<AcDbObjectId, const AcDbObjectId&, AcDbObjectId, const AcDbObjectId&>;
  using IdSet = KvsHashsetEx<AcDbObjectId, const AcDbObjectId&>;

  CDeepCloneState() : m_deepCloneSrcToClone(10), m_deepCloneCloneToSrc(10), m_deepCloneFiledIds(10) {}

  // True while a deep-clone translation is under way.
  bool IsRunning() const { return m_bInDeepClone; }
  // endDeepClone clears the flag while the clones remap their references and sets it again after.
  void SetRunning(bool running) { m_bInDeepClone = running; }
  // Whether id is a key of the source → clone map (of the clone → source map); false for the null id.
  bool IsSource(const AcDbObjectId& id) const { return !id.isNull() && m_deepCloneSrcToClone.Contains(id); }
  bool IsClone(const AcDbObjectId& id) const { return !id.isNull() && m_deepCloneCloneToSrc.Contains(id); }

  // A translation begins: the flag set, the maps and the filed set emptied.
  void Begin();
  // Records a pair in both maps.
  void Map(const AcDbObjectId& source, const AcDbObjectId& clone);
  // The reset: the flag cleared, the maps and the filed set emptied.
  void End();
  // Replaces the source → clone map by its inverse (each clone then maps to its source).
  void InvertSources();
  const IdMap& SrcToClone() const { return m_deepCloneSrcToClone; }
  const IdMap& CloneToSrc() const { return m_deepCloneCloneToSrc; }

  // The module's objects written by the id-translation filer while a translation runs are added, and
  // removed again when that filer reads them. Null ids are ignored.
  void AddFiled(const AcDbObjectId& id);
  void RemoveFiled(const AcDbObjectId& id) { m_deepCloneFiledIds.Remove(id); }
  bool IsFiled(const AcDbObjectId& id) const { return m_deepCloneFiledIds.Contains(id); }
  bool HasFiled() const { return !m_deepCloneFiledIds.IsEmpty(); }

 private:
  void Clear();

  bool m_bInDeepClone = false;
  IdMap m_deepCloneSrcToClone;
  IdMap m_deepCloneCloneToSrc;
  IdSet m_deepCloneFiledIds;
};

// The one deep-clone state of the module; no deep clone runs until the bridge says so.
extern CDeepCloneState& gDeepCloneState;
