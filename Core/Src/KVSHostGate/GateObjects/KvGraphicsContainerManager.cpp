// The module's graphics container manager and its default.
#include "GateObjects/KvGraphicsContainerManager.h"

#include <KvsArray.h>

#include <limits>

HRESULT KvGraphicsContainerManager::SetGeometryItem(std::int32_t& itemId, const kvsGeomEntArray& geometry) {
  const std::int32_t idIn = itemId;
  // The copy is made first, so that running out of memory leaves the items and the id as they were.
  kvsGeomEntArray copy;
  try {
    copy = geometry;
  } catch (KvsThrowCode code) {
    return code;
  }
  if (itemId == 0) {
    // Skip ids a caller has taken for itself; the counter stops short of wrapping to 0.
    while (m_items.count(m_nextId) && m_nextId < std::numeric_limits<std::int32_t>::max()) ++m_nextId;
    itemId = m_nextId;
    if (m_nextId < std::numeric_limits<std::int32_t>::max()) ++m_nextId;
  }
  m_items[itemId].Swap(copy);
  m_calls.push_back({Call::kSet, idIn, itemId, static_cast<std::size_t>(geometry.GetSize())});
  return S_OK;
}

HRESULT KvGraphicsContainerManager::RemoveItem(std::int32_t itemId) {
  m_items.erase(itemId);
  m_calls.push_back({Call::kRemove, itemId, itemId, 0});
  return S_OK;
}

void KvGraphicsContainerManager::ResetCurrentDocument() { m_calls.push_back({Call::kReset, 0, 0, 0}); }

const kvsGeomEntArray* KvGraphicsContainerManager::Item(std::int32_t itemId) const {
  const auto found = m_items.find(itemId);
  return found == m_items.end() ? nullptr : &found->second;
}

void KvGraphicsContainerManager::Clear() {
  m_items.clear();
  m_calls.clear();
  m_nextId = 1;
}

namespace {
KvGraphicsContainerManager* gpInstalledManager = nullptr;
}  // namespace

KvGraphicsContainerManager& KvGetGraphicsContainerManager() {
  static KvGraphicsContainerManager defaultManager;
  return gpInstalledManager ? *gpInstalledManager : defaultManager;
}

KvGraphicsContainerManager* KvSetGraphicsContainerManager(KvGraphicsContainerManager* manager) {
  KvGraphicsContainerManager* const previous = gpInstalledManager;
  gpInstalledManager = manager;
  return previous;
}
