// Sample platform content: the registry, TestShape and the interim database entity.
#include <KvxCtl/Testing/Samples.h>

#include <Windows/Com.h>

namespace kvs::testing {

namespace {

int gLive = 0;

}  // namespace

TestDbEntity::TestDbEntity() {
  ++gLive;
  CoCreateGuid(&m_ID.guid);
}

TestDbEntity::~TestDbEntity() { --gLive; }

int TestDbEntity::liveCount() { return gLive; }

HRESULT TestDbEntity::Answer(const char* slot) {
  calls.emplace_back(slot);
  const auto found = answers.results.find(slot);
  return found == answers.results.end() ? E_NOTIMPL : found->second;
}

MComQIPtr<IKvDocument, &IID_IKvDocument> TestDbEntity::getDocument() { return {}; }
kvsWorkID TestDbEntity::getOwnerId() { return answers.owner; }
KvsStringW TestDbEntity::getLayer() { return answers.layer; }
DWORD TestDbEntity::getColor() { return answers.color; }
std::int32_t TestDbEntity::getLinetype() { return answers.linetype; }
KvsStringW TestDbEntity::getLinetypeName() { return answers.linetypeName; }
double TestDbEntity::getLinetypeScale() { return answers.linetypeScale; }
std::int32_t TestDbEntity::getLineWeight() { return answers.lineWeight; }
double TestDbEntity::getScale() { return answers.scale; }
double TestDbEntity::getDimScale() { return answers.dimScale; }
double TestDbEntity::getVisibility(const kvsWorkID*, std::int32_t, void*) { return answers.visibility; }

HRESULT createTestDbEntity(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestDbEntity);
  return S_OK;
}

HRESULT createTestShapeSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new TestShape;
  shape->m_owner = owner;
  owner->m_pSink = shape;
  *sink = shape;
  return S_OK;
}

const std::vector<SampleClass>& sampleRegistry() {
  static const std::vector<SampleClass> registry = {
      {"TestShape", {CLSID_TestShape, CLSID_TestShapeGroup16, CLSID_TestShapeGeomObject}, &createTestShapeSink},
  };
  return registry;
}

void registerSamples() {
  for (const SampleClass& sample : sampleRegistry())
    for (const CLSID& classId : sample.classIds) kvs::testing::kvtyp::objManager().registerEntityClass(classId, sample.sink);
}

}  // namespace kvs::testing
