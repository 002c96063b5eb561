// The object geometry reference (with its temporary object), the geometry it shows, its snap points,
// and the look-up of element override records.
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/Testing/KvTypGeometryTesting.h>
#include <KvsPtr.h>
#include <Windows/Testing/Testing.h>

// ---- Value ----

kvsObjGeomRef::kvsObjGeomRef(const kvsObjGeomRef& other)
    : id(other.id), transform(other.transform), flags(other.flags), m_pTmpObj(other.m_pTmpObj) {
  if (m_pTmpObj) m_pTmpObj->AddRef();
}

kvsObjGeomRef& kvsObjGeomRef::operator=(const kvsObjGeomRef& other) {
  id = other.id;
  transform = other.transform;
  flags = other.flags;
  setTmpObj(other.m_pTmpObj);
  return *this;
}

kvsObjGeomRef::~kvsObjGeomRef() {
  setTmpObj(nullptr);
}

void kvsObjGeomRef::setTmpObj(IKvObject* object) {
  // The new reference first: the object may be the one held, whose count this release could end.
  if (object) object->AddRef();
  IKvObject* previous = m_pTmpObj;
  m_pTmpObj = object;
  if (previous) previous->Release();
}

bool kvsObjGeomRef::operator==(const kvsObjGeomRef& other) const {
  return id == other.id && transform.isEqualTo(other.transform) && flags == other.flags &&
         m_pTmpObj == other.m_pTmpObj;
}

// ---- Referenced geometry ----

// IKvDbEntity's type information lives in the control library, a layer above this one; the call below is
// therefore kept out of the sanitizer's dynamic type check, which would need it at link time.
__attribute__((no_sanitize("vptr"))) HRESULT kvsObjGeomRef::getGeometryEx(kvsGeomEntArray& list,
                                                                          std::int32_t flags) const {
  if (!gpKvObjManager || id.isNull()) return E_FAIL;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return E_FAIL;
  void* part = nullptr;
  const HRESULT query = object->QueryInterface(IID_IKvDbEntity, &part);
  object->Release();
  if (FAILED(query) || !part) return E_FAIL;
  auto* entity = static_cast<IKvDbEntity*>(part);
  // Fetched into a list of its own, so a failure leaves the caller's list as it was.
  kvsGeomEntArray fetched;
  const HRESULT hr = entity->getGeometryEx(fetched, static_cast<DWORD>(flags));
  entity->Release();
  if (FAILED(hr)) return hr;
  fetched.transformBy(transform);
  for (int i = 0; i < fetched.GetSize(); ++i) list.Add(fetched[i]);
  return hr;
}

// Snap points have no geometry of their own here: the test scripts them.
HRESULT kvsObjGeomRef::getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                                      KvsArray<KvGePoint3d>& points, double value) const {
  if (!kvs::testing::active()) return S_FALSE;
  auto& answers = kvs::testing::kvtyp::geomRefOsnaps();
  answers.calls.push_back({id, transform, mode, pickPoint, lastPoint, value});
  if (SUCCEEDED(answers.answer))
    for (const KvGePoint3d& point : answers.points) points.Add(point);
  return answers.answer;
}

int KvFindElementOverride(const KvsArray<KvElementOverride>& table, std::int32_t key) {
  for (int i = table.GetSize() - 1; i >= 0; --i)
    if (table[i].key == key) return i;
  return -1;
}
