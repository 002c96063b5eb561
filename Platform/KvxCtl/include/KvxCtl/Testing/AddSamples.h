// Samples for the document's add operation: platform objects that put their own host object into a
// drawing (a foreign entity, a block reference, an image reference) and a platform record that may
// answer the no-host-object id. Never included by the system's own code.
//
// The adding samples are sample database entities (SampleDbEntity: the entity base's properties, the
// calls noted, category bits, pending references, parent id) that also answer their kind id and their
// add interface. Each notes "addToDocument" in calls, then runs onAdd when set (the test sees the ids
// there and may make the host entity the way the object would), else answers addAnswer (S_OK). A test
// takes the add interface away with kvs::testing::kt::forgetInterface.
#pragma once

#include <IKvAddToDocument.h>
#include <IKvEntities.h>
#include <KvxCtl/Testing/Samples.h>

#include <functional>

class AcDbObjectId;

namespace kvs::testing {

// The class id of TestRecord (a gate-bound sample, beside the gate's tests).
inline constexpr CLSID CLSID_TestRecord = {0x00000002, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};

using AddToDocumentHandler = std::function<HRESULT(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer)>;

// The part the three adding samples share.
class KVS_KVXCTL_API TestAddingEntity : public SampleDbEntity {
 public:
  AddToDocumentHandler onAdd;
  HRESULT addAnswer = S_OK;

 protected:
  HRESULT RecordAdd(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer);
};

// A foreign host entity: kind {00000001-FEFE-...} (also its type id), add interface {E0CD6EC5-...}.
class KVS_KVXCTL_API TestForeignEntity : public TestAddingEntity, public IKvAlienEntity2 {
 public:
  TestForeignEntity();
  HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) override;
  const IID* getTypeID() override { return &IID_IKvAlienEntity; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// A block reference: kind {00000015-0001-...} (also its type id), add interface {CCECF0C6-...}.
class KVS_KVXCTL_API TestBlockReference : public TestAddingEntity, public IKvBlockRef2 {
 public:
  TestBlockReference();
  HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) override;
  const IID* getTypeID() override { return &IID_IKvBlockRef; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// An image reference: kind and add part by the class id {00000025-0001-...} (also its type id); the
// interface's eight own slots note their name in calls and answer E_NOTIMPL (getFileName: empty). Its
// query is the sample's own (the interface table), so a test can take the add part away.
class KVS_KVXCTL_API TestImageReference : public TestAddingEntity, public IKvImageRef {
 public:
  HRESULT vectorize(kvsGeomEntArray* list, const KvVectorizeOptions* options) override;
  HRESULT getTransform(KvGeMatrix3d& matrix) override;
  HRESULT setClipBoundary(bool rectangle, const KvsArray<KvGePoint3d>& points) override;
  HRESULT getClipBoundary(bool& rectangle, KvsArray<KvGePoint3d>& points) override;
  HRESULT setFileName(const WCHAR* name) override;
  KvsStringW getFileName() override;
  HRESULT setOrientation(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v) override;
  HRESULT getOrientation(KvGePoint3d& origin, KvGeVector3d& u, KvGeVector3d& v) override;
  HRESULT addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) override;
  const IID* getTypeID() override { return &CLSID_CKvImageRef; }
  // The object's own answers (the sample's), not the entity part's.
  HRESULT QueryInterface(REFIID riid, void** ppv) override { return TestAddingEntity::QueryInterface(riid, ppv); }
  HRESULT _onResetGrpPtrs() override { return TestAddingEntity::_onResetGrpPtrs(); }
  HRESULT _onAppendGrpObjPtrs(void* map, bool flag) override { return TestAddingEntity::_onAppendGrpObjPtrs(map, flag); }
  const kvsWorkID& getWorkID() override { return TestAddingEntity::getWorkID(); }
  bool isKindOf(REFIID id) override { return TestAddingEntity::isKindOf(id); }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

}  // namespace kvs::testing
