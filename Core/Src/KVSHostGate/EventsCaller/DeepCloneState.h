// The deep-clone state that the event bridge keeps while the host clones objects: whether an id
// translation runs, which ids are its sources and their clones, and which custom objects the
// translation wrote and has not read back yet.
#pragma once

#include <Host/AcDbSubent.h>

#include <unordered_set>

class CDeepCloneState {
 public:
  // True while a deep-clone translation is under way.
  bool IsRunning() const { return m_running; }
  // Whether id is a source, or a clone, of the current deep clone (false when none runs).
  bool IsSource(const AcDbObjectId& id) const;
  bool IsClone(const AcDbObjectId& id) const;

  // Set by the bridge's deep-clone notifications: a translation begins with empty maps, each source
  // is mapped to its clone, and the end empties the maps.
  void Begin();
  void Map(const AcDbObjectId& source, const AcDbObjectId& clone);
  void End();

  // The custom objects written by the id-translation filer while a translation runs are added, and
  // removed again when that filer reads them. The set starts empty with each translation and outlives
  // its end until it is taken. Null ids are ignored.
  void AddFiled(const AcDbObjectId& id);
  void RemoveFiled(const AcDbObjectId& id);
  bool IsFiled(const AcDbObjectId& id) const { return m_filedSet.contains(id); }
  // Hands the set over and leaves it empty.
  std::unordered_set<AcDbObjectId> TakeFiled();

 private:
  void Clear();

  bool m_running = false;
  AcDbObjectIdArray m_sources;  // parallel: m_clones[i] is the clone of m_sources[i]
  AcDbObjectIdArray m_clones;
  // The same ids as sets, so that each reference a clone files is screened in constant time.
  std::unordered_set<AcDbObjectId> m_sourceSet;
  std::unordered_set<AcDbObjectId> m_cloneSet;
  std::unordered_set<AcDbObjectId> m_filedSet;
};

// The one deep-clone state of the module; no deep clone runs until the bridge says so.
extern CDeepCloneState& gDeepCloneState;
