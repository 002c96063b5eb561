// Sample platform objects that are the gate's own bound objects (CKvDbObject): a plain geometry object
// and a non-graphic record. They live beside the gate's tests because their class bodies are the gate's;
// registerBoundSamples() adds their factories to the object manager for the current test, next to the
// control library's samples (registerSamples()).
#pragma once

#include <CKvDbObject.h>
#include <IKvGeometry.h>
#include <KvxCtl/Testing/AddSamples.h>
#include <KvxCtl/Testing/Samples.h>

namespace kvs::testing {

// A plain geometry object: a bound platform object (m_acadId says it is bound) that is one geometry
// item. It answers IKvGeometry with its settable item, and the platform-object prototype id with its
// whole object. With answerGeometry false it still counts as kind of IKvGeometry (isKindOf) but refuses
// the interface's query, as an object whose geometry part is gone.
class TestGeometry : public CKvDbObject, public IKvGeometry {
 public:
  TestGeometry() = default;

  KvsEntityGeometry item;
  bool answerGeometry = true;

  const KvsEntityGeometry& getGeometry() override { return item; }
  HRESULT setGeometry(const KvsEntityGeometry& geometry) override;
  // No owning entity: entity emptied.
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) override;

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  bool isKindOf(REFIID id) override;
  const IID* getTypeID() override { return &CLSID_TestGeometry; }
  // Slot 19: journaled to "kvxctl.samples" as "TestGeometry.onHostObjectAppended"; S_OK.
  HRESULT onHostObjectAppended() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// TestGeometry's factory: a new object, its reference count 0.
HRESULT createTestGeometry(IKvObject** object);

// A platform database object (class {00000002-0001-...}, CKvDbObject): with noHostObject it also
// answers {00000010-0001-...} (IID_KvsNoHostObject), an object that gets no host object. Its slot 19
// notice is journaled to "kvxctl.samples" as "TestRecord.onHostObjectAppended".
class TestRecord : public CKvDbObject {
 public:
  bool noHostObject = false;

  HRESULT onHostObjectAppended() override;
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  bool isKindOf(REFIID id) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// TestRecord's factory: a new record, its reference count 0.
HRESULT createTestRecord(IKvObject** object);

// Registers the factories of TestGeometry and TestRecord under their class ids for the current test.
void registerBoundSamples();

}  // namespace kvs::testing
