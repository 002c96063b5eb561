// The module's graphics container manager: one transient graphics container per host document, to
// which the platform's previews, markers and the entity monitor's geometry are added as items.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <KvsArray.h>
#include <Windows/Types.h>

#include <cstdint>
#include <unordered_map>

class AcApDocument;
class CKvsGraphics3;
class IKvDisplayedObject;
class KvDbGraphicsContainer3;

// Implementation notes: every operation works on the container of the host's current document. Item ids
// are module-wide (one counter from 1). A container lives from its first item until its last item is
// removed, its document is reset or destroyed, or the manager goes; it is shown as a topmost transient
// of the viewport current when it was made or last set. While the host has no transient manager the
// items are still kept, and nothing is shown.
class KvGraphicsContainerManager {
 public:
  // Installs itself as the module's manager (gpKvGraphicsContainerManager), keeping the previous one.
  KvGraphicsContainerManager();
  KvGraphicsContainerManager(const KvGraphicsContainerManager&) = delete;
  KvGraphicsContainerManager& operator=(const KvGraphicsContainerManager&) = delete;
  // Drops every container and puts the previous manager back.
  virtual ~KvGraphicsContainerManager();

  // Sets the item of the id to the payload (id 0: a new item, its id written back). S_OK; S_FALSE when
  // there is nothing to do (id 0 with an empty payload, an empty payload for an unknown or already empty
  // item); E_FAIL without a current document or when no container can be made.
  virtual HRESULT SetGeometryItem(std::uint32_t& id, const kvsGeomEntArray& geometry);
  virtual HRESULT SetObjectItem(std::uint32_t& id, IKvDisplayedObject* object);
  virtual HRESULT SetClientItem(std::uint32_t& id, CKvsGraphics3* client);
  // S_FALSE for id 0, else RemoveItems with that one id.
  virtual HRESULT RemoveItem(std::uint32_t id);
  // Removes the items of the ids, from the last id to the first; answers for the first (S_FALSE when no
  // item has it), S_FALSE when there is no container. The container goes with its last item.
  virtual HRESULT RemoveItems(const KvsArray<std::uint32_t>& ids);
  // The current document's container, made and shown when create is set and there is none; null
  // without a current document or container, or when the host heap refuses a new one (reported).
  virtual KvDbGraphicsContainer3* GetContainer(bool create);
  // Erases and deletes the document's container; S_OK, E_FAIL for a null document.
  virtual HRESULT DropContainer(AcApDocument* pDoc);
  // Drops the current document's container, so that the next item shows in the current viewport. S_OK.
  virtual HRESULT ResetCurrentDocument();

  // Drops every container (module unload, end of a test).
  void DropAllContainers();
  // The number of containers held.
  std::size_t ContainerCount() const { return m_containers.size(); }

 private:
  // The shared steps of the three sets: payload emptiness, and the item filled by fill.
  template <class Fill>
  HRESULT SetItem(std::uint32_t& id, bool emptyPayload, Fill&& fill);

  KvGraphicsContainerManager* m_previous;
  std::uint32_t m_lastId = 0;
  std::unordered_map<AcApDocument*, KvDbGraphicsContainer3*> m_containers{10};
};

// The module's manager; null while the module's objects are not built.
extern KvGraphicsContainerManager* gpKvGraphicsContainerManager;
