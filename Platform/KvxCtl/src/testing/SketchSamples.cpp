// The planar-sketch sample.
#include <KvxCtl/Testing/SketchSamples.h>

#include <KvTyp/KvTyp.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

namespace kvs::testing {

TestPlanarSketch* TestPlanarSketch::registerNew() {
  auto* sketch = new TestPlanarSketch;
  if (!sketch) return nullptr;
  sketch->AddRef();
  gpKvObjManager->RegisterObject(sketch);
  sketch->Release();
  return sketch;
}

TestProjectedSketchEntity* TestProjectedSketchEntity::registerNew() {
  auto* entity = new TestProjectedSketchEntity;
  if (!entity) return nullptr;
  entity->AddRef();
  gpKvObjManager->RegisterObject(entity);
  entity->Release();
  return entity;
}

HRESULT TestPlanarSketch::getPlane(KvGePlane& answer) {
  answer = plane;
  return S_OK;
}

HRESULT TestPlanarSketch::getGroupId(kvsWorkID& answer) {
  answer = groupId;
  return S_OK;
}

HRESULT TestPlanarSketch::setGroupId(const kvsWorkID& id) {
  WCHAR text[40] = {};
  StringFromGUID2(id.guid, text, 40);
  record("kvxctl.samples", "TestPlanarSketch.setGroupId", kvs::standin::ToUtf8(text));
  groupId = id;
  return S_OK;
}

}  // namespace kvs::testing
