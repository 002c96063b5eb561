// The planar-sketch sample.
#include <KvxCtl/Testing/SketchSamples.h>

#include <KvTyp/KvTyp.h>
#include <Windows/Com.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

namespace kvs::testing {

namespace {

// A new object registered with the object manager, which then holds the only reference.
template <class T>
T* RegisterNew() {
  auto* object = new T;
  if (!object) return nullptr;
  // This temporary reference keeps the object alive while the manager takes its own. After the
  // Release below, the pointer handed back is borrowed, so a caller that wants to keep the object
  // must AddRef it.
  object->AddRef();
  gpKvObjManager->RegisterObject(object);
  object->Release();
  return object;
}

}  // namespace

TestPlanarSketch* TestPlanarSketch::registerNew() { return RegisterNew<TestPlanarSketch>(); }
TestProjectedSketchEntity* TestProjectedSketchEntity::registerNew() { return RegisterNew<TestProjectedSketchEntity>(); }
TestSegmentedEntity* TestSegmentedEntity::registerNew() { return RegisterNew<TestSegmentedEntity>(); }

HRESULT TestPlanarSketch::getPlane(KvGePlane& answer) {
  answer = plane;
  return S_OK;
}

HRESULT TestPlanarSketch::getGroupId(kvsWorkID& answer) {
  answer = groupId;
  return S_OK;
}

// The id is journaled in its text form before it is stored, and no value is refused.
HRESULT TestPlanarSketch::setGroupId(const kvsWorkID& id) {
  // A GUID in braces takes 38 characters plus the terminator, so 40 is enough.
  WCHAR text[40] = {};
  StringFromGUID2(id.guid, text, 40);
  record("kvxctl.samples", "TestPlanarSketch.setGroupId", kvs::standin::ToUtf8(text));
  groupId = id;
  return S_OK;
}

}  // namespace kvs::testing
