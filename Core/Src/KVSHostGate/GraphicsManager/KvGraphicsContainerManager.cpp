// KvGraphicsContainerManager: the documents' transient graphics containers and their items.
#include "GraphicsManager/KvGraphicsContainerManager.h"

#include "GraphicsManager/CKvsGraphics3.h"
#include "GraphicsManager/KvDbGraphicsContainer3.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcGiTransientManager.h>

#include <utility>
#include <vector>

KvGraphicsContainerManager* gpKvGraphicsContainerManager = nullptr;

namespace {

// The viewport list of a set or a new container: the current viewport.
AcArray<int> CurrentViewport() {
  AcArray<int> viewports;
  viewports.append(KvGetSysVarInt(u"CVPORT"));
  return viewports;
}

AcApDocument* CurrentDocument() { return acDocManager ? acDocManager->curDocument() : nullptr; }

void ShowTransient(KvDbGraphicsContainer3* container) {
  if (AcGiTransientManager* transients = acgiGetTransientManager())
    transients->addTransient(container, kAcGiDirectTopmost, 0, CurrentViewport());
}

void UpdateTransient(KvDbGraphicsContainer3* container, bool currentViewport) {
  if (AcGiTransientManager* transients = acgiGetTransientManager())
    transients->updateTransient(container, currentViewport ? CurrentViewport() : AcArray<int>());
}

void EraseTransient(KvDbGraphicsContainer3* container) {
  if (AcGiTransientManager* transients = acgiGetTransientManager())
    transients->eraseTransient(container, AcArray<int>());
}

// Takes the container off the screen and deletes it. Its items are moved out first and released last:
// a client released here removes its own item through the manager, which must no longer find them.
void DeleteContainer(KvDbGraphicsContainer3* container) {
  EraseTransient(container);
  std::vector<KvGraphicsItem> items;
  items.swap(container->Items());
  delete container;
}

}  // namespace

KvGraphicsContainerManager::KvGraphicsContainerManager() : m_previous(gpKvGraphicsContainerManager) {
  gpKvGraphicsContainerManager = this;
}

KvGraphicsContainerManager::~KvGraphicsContainerManager() {
  DropAllContainers();
  if (gpKvGraphicsContainerManager == this) gpKvGraphicsContainerManager = m_previous;
}

// The replaced item is kept aside until the end: releasing its object or client may run code that calls
// the manager again.
template <class Fill>
HRESULT KvGraphicsContainerManager::SetItem(std::uint32_t& id, bool emptyPayload, Fill&& fill) {
  if (id == 0 && emptyPayload) return S_FALSE;
  KvDbGraphicsContainer3* pCont = GetContainer(true);
  RETERRIF(NULL==pCont, E_FAIL);  // written without spaces: the log text reads "NULL==pCont"
  const int index = id == 0 ? -1 : pCont->FindLast(id);
  if (emptyPayload && (index < 0 || pCont->Items()[static_cast<std::size_t>(index)].IsEmpty())) return S_FALSE;
  if (id == 0) id = ++m_lastId;
  KvGraphicsItem item;
  item.id = id;
  fill(item);
  KvGraphicsItem replaced;
  if (index >= 0) {
    replaced = std::move(pCont->Items()[static_cast<std::size_t>(index)]);
    pCont->Items()[static_cast<std::size_t>(index)] = std::move(item);
  } else {
    pCont->Items().push_back(std::move(item));
  }
  UpdateTransient(pCont, true);
  return S_OK;
}

// The list is copied first, so that running out of memory leaves the items and the id as they were.
HRESULT KvGraphicsContainerManager::SetGeometryItem(std::uint32_t& id, const kvsGeomEntArray& geometry) {
  kvsGeomEntArray copy;
  try {
    copy = geometry;
  } catch (KvsThrowCode code) {
    return code;
  }
  return SetItem(id, copy.GetSize() == 0, [&copy](KvGraphicsItem& item) {
    item.kind = KvGraphicsItem::kGeometry;
    item.geometry.Swap(copy);
  });
}

HRESULT KvGraphicsContainerManager::SetObjectItem(std::uint32_t& id, IKvDisplayedObject* object) {
  return SetItem(id, object == nullptr, [object](KvGraphicsItem& item) {
    item.kind = KvGraphicsItem::kObject;
    item.object = object;
  });
}

HRESULT KvGraphicsContainerManager::SetClientItem(std::uint32_t& id, CKvsGraphics3* client) {
  return SetItem(id, client == nullptr, [client](KvGraphicsItem& item) {
    item.kind = KvGraphicsItem::kClient;
    item.client = client;
  });
}

HRESULT KvGraphicsContainerManager::RemoveItem(std::uint32_t id) {
  if (id == 0) return S_FALSE;
  KvsArray<std::uint32_t> ids;
  ids.Add(id);
  return RemoveItems(ids);
}

// Removed items are released only after the container is dropped, for the reason given at SetItem.
HRESULT KvGraphicsContainerManager::RemoveItems(const KvsArray<std::uint32_t>& ids) {
  KvDbGraphicsContainer3* pCont = GetContainer(false);
  if (!pCont) return S_FALSE;
  std::vector<KvGraphicsItem> removed;
  HRESULT hr = S_FALSE;
  for (int i = ids.GetSize() - 1; i >= 0; --i) {
    const int index = pCont->FindLast(ids[i]);
    hr = index < 0 ? S_FALSE : S_OK;
    if (index >= 0) {
      removed.push_back(std::move(pCont->Items()[static_cast<std::size_t>(index)]));
      pCont->Items().erase(pCont->Items().begin() + index);
    }
    UpdateTransient(pCont, false);
  }
  if (pCont->Items().empty()) DropContainer(CurrentDocument());
  return hr;
}

KvDbGraphicsContainer3* KvGraphicsContainerManager::GetContainer(bool create) {
  AcApDocument* pDoc = CurrentDocument();
  RETWARNIF3(!pDoc, E_FAIL, nullptr);
  const auto found = m_containers.find(pDoc);
  if (found != m_containers.end()) return found->second;
  if (!create) return nullptr;
  auto* container = new KvDbGraphicsContainer3;
  RETERRIF3(!container, E_OUTOFMEMORY, nullptr);  // the host heap refused: no container, nothing shown
  container->setDatabaseDefaults(KVS_WORKDB);
  m_containers.emplace(pDoc, container);
  ShowTransient(container);
  return container;
}

HRESULT KvGraphicsContainerManager::DropContainer(AcApDocument* pDoc) {
  RETERRIF(!pDoc, E_FAIL);
  const auto found = m_containers.find(pDoc);
  if (found == m_containers.end()) return S_OK;
  KvDbGraphicsContainer3* container = found->second;
  m_containers.erase(found);
  DeleteContainer(container);
  return S_OK;
}

HRESULT KvGraphicsContainerManager::ResetCurrentDocument() {
  if (AcApDocument* pDoc = CurrentDocument()) DropContainer(pDoc);
  return S_OK;
}

void KvGraphicsContainerManager::DropAllContainers() {
  while (!m_containers.empty()) {
    const auto first = m_containers.begin();
    KvDbGraphicsContainer3* container = first->second;
    m_containers.erase(first);
    DeleteContainer(container);
  }
}
