// Samples for the viewports through contours.
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/ViewportSamples.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <string>

namespace kvs::testing {

namespace {

void Note(const char* call, std::string text) {
  record("kvxctl.samples", call, std::move(text));
}

// Prints only the fourth column, the matrix's shift; rotation and scale do not show. A shift by
// (1, 2.5, 0) reads "1,2.5,0".
std::string Translation(const KvGeMatrix3d& matrix) {
  char text[96];
  std::snprintf(text, sizeof text, "%.6g,%.6g,%.6g", matrix(0, 3), matrix(1, 3), matrix(2, 3));
  return text;
}

}  // namespace

// The vertex count is journaled even when the scripted answer is a failure, but then the old
// contour stays. A success code other than S_OK still stores the new one.
HRESULT TestPolyline::setPolyline(const kvsPline3d& polyline) {
  Note("TestPolyline.setPolyline", std::to_string(polyline.numVerts()));
  if (FAILED(setAnswer)) return setAnswer;
  contour = polyline;
  return setAnswer;
}

// The reference returned is the caller's own argument, now pointing at this object.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& TestPolyline::getDbEntity(
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) {
  entity = static_cast<IKvDbEntity*>(this);
  return entity;
}

// The journal shows only the shift, so the full matrices are kept in call order for tests to
// compare.
HRESULT TestPolyline::transform(const KvGeMatrix3d& matrix) {
  Note("TestPolyline.transform", Translation(matrix));
  contour.transformBy(matrix);
  transforms.push_back(matrix);
  return S_OK;
}

HRESULT TestPolyline::update() {
  Note("TestPolyline.update", "");
  ++updates;
  return S_OK;
}

// Each interface pointer is cast to its own type before becoming void*, since the two may have
// different addresses. A null ppv is left to the base.
HRESULT TestPolyline::QueryInterface(REFIID riid, void** ppv) {
  if (ppv && (riid == IID_IKvPolyline || riid == IID_IKvGeometry)) {
    *ppv = riid == IID_IKvPolyline ? static_cast<void*>(static_cast<IKvPolyline*>(this))
                                   : static_cast<void*>(static_cast<IKvGeometry*>(this));
    AddRef();
    return S_OK;
  }
  return SampleDbEntity::QueryInterface(riid, ppv);
}

HRESULT createTestPolyline(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = static_cast<IKvDbEntity*>(new TestPolyline);
  return S_OK;
}

HRESULT createTestExtViewport(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = new TestExtViewport;
  return S_OK;
}

// The polyline is registered under its interface id, the viewport under a class id, so each must
// be requested by that same id.
void registerViewportSamples() {
  kvtyp::RecordingObjManager& manager = kvtyp::objManager();
  manager.RegisterFactory(IID_IKvPolyline, &createTestPolyline, u"TestPolyline", -1, 0, 0);
  manager.RegisterFactory(CLSID_KvExtViewport, &createTestExtViewport, u"TestExtViewport", -1, 0, 0);
}

}  // namespace kvs::testing
