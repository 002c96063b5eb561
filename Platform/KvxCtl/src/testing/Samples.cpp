// Sample platform content: the registry, TestShape and the interim database entity.
#include <KvxCtl/Testing/Samples.h>

#include <KvxCtl/Testing/AddSamples.h>

#include <Windows/Com.h>
#include <Windows/Testing/Journal.h>

#include <string>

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

HRESULT TestDbEntity::getBoundingBox(kvsBoundBlock& box) {
  HRESULT result = Answer("getBoundingBox");  // notes the call; E_NOTIMPL without a results entry
  if (answers.boundingBox && answers.results.count("getBoundingBox") == 0) result = S_OK;
  if (SUCCEEDED(result) && answers.boundingBox) box = *answers.boundingBox;
  return result;
}

HRESULT TestDbEntity::getGeometryEx(kvsGeomEntArray& list, DWORD flags) {
  calls.push_back("getGeometryEx " + std::to_string(flags));
  const auto found = answers.results.find("getGeometryEx");
  const HRESULT result = found == answers.results.end() ? S_OK : found->second;
  if (SUCCEEDED(result))
    for (int i = 0; i < answers.geometry.GetSize(); ++i) list.Add(answers.geometry[i]);
  return result;
}

HRESULT createTestDbEntity(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestDbEntity);
  return S_OK;
}

HRESULT createTestShapeSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* shape = new TestShape;
  shape->m_owner = owner;
  shape->attachTo(owner);
  *sink = shape;
  return S_OK;
}

namespace {

void NoteFormat(const char* call, std::string text = {}) {
  record("kvxctl.samples", std::string("TestFormat.") + call, std::move(text));
}

std::string PointText(const KvGePoint3d& point) {
  return num(point.x) + "," + num(point.y) + "," + num(point.z);
}

}  // namespace

HRESULT TestFormat::setBox(const kvsBoundBlock& box) {
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  NoteFormat("setBox", PointText(low) + " " + PointText(high));
  m_box = box;
  return S_OK;
}

HRESULT TestFormat::getBasePoint(KvGePoint3d& point) {
  NoteFormat("getBasePoint");
  point = KvGePoint3d();
  if (!m_box.isValid()) return S_OK;
  KvGePoint3d low, high;
  m_box.getMinMaxPoints(low, high);
  point = KvGePoint3d(low.x, low.y, 0.0);
  return S_OK;
}

HRESULT TestFormat::update() {
  NoteFormat("update");
  return S_OK;
}

HRESULT TestFormat::erase() {
  NoteFormat("erase");
  return S_OK;
}

HRESULT TestFormat::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == IID_IKvEntity) return IKvEntity::QueryInterface(riid, ppv);
  return TestDbEntity::QueryInterface(riid, ppv);
}

HRESULT createTestFormat(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvObject*>(new TestFormat);
  return S_OK;
}

// ---- TestDimension --------------------------------------------------------------------------------

HRESULT TestDimension::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && riid == kind) {
    *ppv = static_cast<IKvObject*>(this);
    AddRef();
    return S_OK;
  }
  return IKvObject::QueryInterface(riid, ppv);
}

bool TestDimension::isKindOf(REFIID id) { return id == kind || IKvObject::isKindOf(id); }

HRESULT createTestDimensionSink(IKvDbObject* owner, IKvObject** sink) {
  if (!owner || !sink) return E_POINTER;
  auto* dimension = new TestDimension;
  dimension->m_owner = owner;
  dimension->attachTo(owner);
  *sink = dimension;
  return S_OK;
}

// ---- TestDocumentParams ---------------------------------------------------------------------------

HRESULT TestDocumentParams::SetDocument(IKvDocument* document) {
  m_document = document;
  return S_OK;
}

HRESULT TestDocumentParams::GetParam(std::int32_t id, DWORD flags, KVSVariant& value) {
  m_lastFlags = flags;
  const auto found = m_values.find(id);
  if (found == m_values.end()) {
    value.SetType(KVSVariant::kKvsEmpty);
    return S_FALSE;
  }
  value = found->second;
  return S_OK;
}

void TestDocumentParams::setHiddenLayers(const std::vector<std::u16string>& names) {
  KvsArray<KvsStringW> list;
  for (const std::u16string& name : names) list.Add(KvsStringW(name.c_str()));
  KVSVariant value;
  value = list;
  setParam(KVS_PARAM_HIDDEN_LAYERS, value);
}

HRESULT TestDocumentParams::ApplyTo(IKvDocument* document) {
  TestDocumentParams* other = testDocumentParams(document);
  if (!other) return E_FAIL;
  if (other != this) other->m_values = m_values;
  return S_OK;
}

HRESULT createTestDocumentParams(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvDocumentParams*>(new TestDocumentParams);
  return S_OK;
}

TestDocumentParams* testDocumentParams(IKvDocument* document) {
  if (!document) return nullptr;
  return dynamic_cast<TestDocumentParams*>(document->params());
}

// ---- The registry ---------------------------------------------------------------------------------

const std::vector<SampleClass>& sampleRegistry() {
  static const std::vector<SampleClass> registry = {
      {"TestShape", {CLSID_TestShape, CLSID_TestShapeGroup16, CLSID_TestShapeGeomObject}, &createTestShapeSink},
      {"TestFormat", {CLSID_TestFormat}, nullptr, &createTestFormat},
      {"TestDimension", {CLSID_TestDimension}, &createTestDimensionSink, nullptr, &CLSID_KvDbDimensionFactory},
      {"TestDocumentParams", {CLSID_KvDocumentParams}, nullptr, &createTestDocumentParams},
  };
  return registry;
}

void registerSamples() {
  kvs::testing::kvtyp::RecordingObjManager& manager = kvs::testing::kvtyp::objManager();
  for (const SampleClass& sample : sampleRegistry()) {
    for (const CLSID& classId : sample.classIds) {
      if (sample.factory) {
        const std::u16string name(sample.name, sample.name + std::char_traits<char>::length(sample.name));
        manager.RegisterFactory(classId, sample.factory, name.c_str(), -1, 0, 0);
      } else {
        manager.registerEntityClass(classId, sample.sink, sample.dbFactory ? *sample.dbFactory : CLSID_CKvDbEntityFactory);
      }
    }
  }
}

}  // namespace kvs::testing
