// The module's graphics container manager: the items of platform geometry shown as transient graphics in
// the host's views. The transient graphics component replaces the manager the module uses; until then the
// default keeps the items in a map and records the calls.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class KvGraphicsContainerManager {
 public:
  // One call the default received: the item id passed in and written out (equal for RemoveItem), and the
  // number of geometry items given (0 for RemoveItem; every field 0 for ResetCurrentDocument).
  struct Call {
    enum Kind { kSet, kRemove, kReset } kind;
    std::int32_t idIn;
    std::int32_t idOut;
    std::size_t geometryCount;
  };

  KvGraphicsContainerManager() = default;
  KvGraphicsContainerManager(const KvGraphicsContainerManager&) = delete;
  KvGraphicsContainerManager& operator=(const KvGraphicsContainerManager&) = delete;
  virtual ~KvGraphicsContainerManager() = default;

  // Stores the list as the item of the id; an id of 0 makes a new item and writes its id (ids from 1).
  // An id that names no item makes the item under that id. S_OK; E_OUTOFMEMORY when the list cannot be
  // copied, with nothing changed.
  virtual HRESULT SetGeometryItem(std::int32_t& itemId, const kvsGeomEntArray& geometry);
  // Removes the item (nothing when there is none); S_OK.
  virtual HRESULT RemoveItem(std::int32_t itemId);
  // The current viewport changed: the graphics shown in the current document's views are set up again.
  // The default keeps its items and records the call.
  virtual void ResetCurrentDocument();

  // ---- What the default holds and received ----
  // The item's list; null when there is none.
  const kvsGeomEntArray* Item(std::int32_t itemId) const;
  std::size_t ItemCount() const { return m_items.size(); }
  const std::vector<Call>& Calls() const { return m_calls; }
  // Forgets every item and call; the next new item is 1 again.
  void Clear();

 private:
  std::map<std::int32_t, kvsGeomEntArray> m_items;
  std::vector<Call> m_calls;
  std::int32_t m_nextId = 1;
};

// The module's manager: the one installed, else the default.
KvGraphicsContainerManager& KvGetGraphicsContainerManager();
// Installs a manager (null: the default) and answers the one it replaces (null for the default).
KvGraphicsContainerManager* KvSetGraphicsContainerManager(KvGraphicsContainerManager* manager);
