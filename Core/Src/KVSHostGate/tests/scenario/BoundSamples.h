// Sample platform objects that are the gate's own bound objects (CKvDbObject): a plain geometry object
// and a non-graphic record. They live beside the gate's tests because their class bodies are the gate's;
// registerBoundSamples() adds their factories to the object manager for the current test, next to the
// control library's samples (registerSamples()).
#pragma once

#include <CKvDbObject.h>
#include <IKvGeometry.h>
#include <KvxCtl/Testing/AddSamples.h>
#include <KvxCtl/Testing/Samples.h>

#include <vector>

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

// TestNote's class.
inline constexpr CLSID CLSID_TestNote = {0x00000002, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0x4E}};

// A non-graphic record with a sink (a TestNoteSink answering CLSID_TestNote, so a record filed with it
// names the note's class) whose stream references work ids: after the record's own data it writes the
// count and each id of references, the first with the reference flags 20 (a hard reference), the others
// with 4; its read takes them into readBack. Made by the object manager from CLSID_TestNote once
// registerBoundSamples() ran.
// TestNote's sink: keeps the parameters it is handed and each close notice (whether the object was new).
class TestNoteSink : public TestShape {
 public:
  KvsParamList parameters;
  DWORD parameterFlags = 0;
  std::vector<bool> closes;
  HRESULT setParameters(KvsParamList& params, DWORD flags) override {
    parameters = params;
    parameterFlags = flags;
    return S_OK;
  }
  HRESULT onHostClosed(bool isNew) override {
    closes.push_back(isNew);
    return S_OK;
  }
};

class TestNote : public TestRecord {
 public:
  TestNote();
  // The sink made with the note.
  TestNoteSink* sink() const { return m_sink; }
  std::vector<kvsWorkID> references;
  std::vector<kvsWorkID> readBack;

  HRESULT write(IKvsStream* pStream) override;
  HRESULT read(IKvsStream* pStream) override;
  const IID* getTypeID() override { return &CLSID_TestNote; }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  TestNoteSink* m_sink = nullptr;  // held by m_pSink
};

// TestNote's factory: a new note, its reference count 0.
HRESULT createTestNote(IKvObject** object);

// Registers the factories of TestGeometry, TestRecord and TestNote under their class ids for the current test.
void registerBoundSamples();

}  // namespace kvs::testing
