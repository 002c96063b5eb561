// The stream-ids watcher of a deep clone's translation: while the platform objects of the sources
// write themselves, every host object they hold by a hard reference that the host did not clone is
// cloned into its source's owner.
#pragma once

#include <Host/AcDbIdMapping.h>

#include "GateObjects/CAcGateStreamIdsWatcher.h"

class CKvXlateIdsWatcher : public CBaseStreamIdsWatcher {
 public:
  // The mapping is not owned; it outlives the watcher.
  explicit CKvXlateIdsWatcher(AcDbIdMapping& map) : m_map(map) {}
  // Stops the watcher when it is still started.
  ~CKvXlateIdsWatcher() override;

  // An id written: the base records it, then a hard reference (flags holding 4 and 16) to a host object
  // the mapping does not hold yet clones that object into its source's owner and clears the done flag.
  // Answers 0 whatever happens.
  HRESULT OnId(kvsWorkID& id, DWORD flags) override;

  // Cleared by the constructor and by every clone made; the translation sets it before each pass.
  bool IsDone() const { return m_bDone; }
  void SetDone() { m_bDone = true; }

 private:
  AcDbIdMapping& m_map;
  bool m_bDone = false;
};
