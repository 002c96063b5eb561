// CKvConstructionLine: the platform's construction geometry over host construction lines and rays in
// the current space of the working drawing, and the circle request finished when the host's circle
// command ends. The object holds no state; the circle request is module-wide.
#pragma once

#include <IKvConstructionLine.h>
#include <KVSTypes.h>
#include <KvsStrings.h>

#include <cstdint>

class CKvConstructionLine : public IKvConstructionLine {
 public:
  CKvConstructionLine() = default;
  ~CKvConstructionLine() override = default;

  // E_FAIL without a document of the working drawing or of its current space, or when the entity is
  // not appended (the entity is then deleted).
  HRESULT Create(kvsWorkID& id, const KvGePoint3d& base, const KvGeVector3d& direction, std::int32_t ray,
                 const WCHAR* layer, DWORD colour, std::int32_t lineWeight) override;
  // E_FAIL when the id does not open for write.
  HRESULT Set(const kvsWorkID& id, const KvGePoint3d& base, const KvGeVector3d& direction) override;
  // E_FAIL when the id does not open; E_INVALIDARG for an entity that is neither a ray nor a line.
  HRESULT Get(const kvsWorkID& id, KvGePoint3d& base, KvGeVector3d& direction, std::int32_t& ray) override;
  HRESULT Erase(const kvsWorkID& id) override;
  // E_FAIL without a document of the current space.
  HRESULT EraseLayerEntities(const WCHAR* layer) override;
  // Queues the host's circle command and remembers the drawing's last entity; answers 0.
  HRESULT DrawCircle(const WCHAR* layer, std::int32_t colour, std::int32_t lineWeight,
                     std::int32_t linetype) override;

  // Built in zero-filled memory of the platform's allocator.
  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;
};

// The circle request of DrawCircle, waiting for the end of the host's circle command.
struct ConstructionCircleRequest {
  KvsStringW m_layer;
  std::int32_t m_colour = 0;
  std::int32_t m_lineWeight = 0;
  std::int32_t m_linetype = 0;
  bool m_pending = false;
  kvsWorkID m_lastBefore;  // the drawing's last entity when the request was made
};
extern ConstructionCircleRequest& gConstructionCircle;
void MakeConstructionCircleRequest();
void DestroyConstructionCircleRequest();

// The class factory registered under CLSID_CKvConstructionLineFactory: a new object without a
// reference (the object manager takes the caller's), answering 0; E_POINTER for a null output, E_OUTOFMEMORY when the allocation fails.
HRESULT CreateKvConstructionLine(IKvObject** object);

// An ordinary host command ended (its name, 0): the pending circle request is finished when the
// command was "circle" and drew a new entity, which gets the request's colour, layer, lineweight and
// linetype; the request is dropped either way.
void FinishKvConstructionCircle(const WCHAR* commandName, int flag);
