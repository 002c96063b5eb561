// The platform adapter of a host dimension as the gate reaches it: the object the object manager makes
// for the platform dimension class, the fields the gate sets on it, and the exchange between a host
// dimension and the platform dimension's data record (get and set).
#pragma once

#include <CDbObject.h>
#include <KvsIds.h>

class AcDbDimension;

// The adapter. Host id (m_acadId), work id (m_ID), owner's work id (m_ownerId) and the platform
// dimension (m_pSink) are CDbObject's members. It answers the class id {00000011-0001-...} and passes
// the ids it does not answer itself on to its platform dimension, so a caller sees the dimension's kind
// interface through the adapter.
class KvDbDimension : public virtual CDbObject {
 public:
  KvDbDimension() { AddInterface(CLSID_KvDbDimensionFactory, this); }
  ~KvDbDimension() override = default;

  // The factory the object manager calls for the class id: E_POINTER for a null output; a failed
  // allocation answers E_OUTOFMEMORY with a null output; otherwise the new adapter's IKvObject part
  // (its reference count 0: the object manager takes the caller's reference), S_OK.
  static HRESULT CreateInstance(IKvObject** object);

  // Takes a host dimension (open for read) into the platform dimension's data record.
  static HRESULT get(IKvObject* pSink, AcDbDimension* pDim);

  // Fills a host dimension (new or open for write) from the platform dimension's data record: S_OK;
  // S_FALSE when the record leaves variables and text to the host (geometry written only);
  // E_INVALIDARG for a null argument or a platform dimension without IKvDimensionData; E_FAIL for a
  // host class the exchange does not handle.
  static HRESULT set(AcDbDimension* pDim, IKvObject* pSink);

  // ---- IKvDbObject ----
  // 20: nothing to bring up to date until the adapter reads its host dimension.
  HRESULT syncEntity(const kvsWorkID* /*id*/) override { return S_FALSE; }

  // ---- IKvObject ----
  // The adapter's own ids, then the platform dimension's (under the re-entry guard).
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  // The adapter's own kinds, then its platform dimension's.
  bool isKindOf(REFIID id) override;
  const IID* getTypeID() override { return &CLSID_KvDbDimensionFactory; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
