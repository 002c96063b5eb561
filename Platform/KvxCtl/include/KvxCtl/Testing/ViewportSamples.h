// Samples for the viewports through contours: the platform polyline object that carries a viewport's
// clip contour, and the extended viewport. Never included by the system's own code.
//
// TestPolyline is a sample database entity (SampleDbEntity) that is also the polyline geometry view
// (IKvPolyline) of itself: slot 0 takes the contour (answering setAnswer, S_OK, and keeping the
// contour only on success), transform moves the contour and keeps the matrix, update counts. Its work id
// is null until a test gives it one (the host entity's, when the object manager's add handler makes
// it). Journaled to "kvxctl.samples": "TestPolyline.setPolyline <vertices>",
// "TestPolyline.transform <dx>,<dy>,<dz>" (the translation part), "TestPolyline.update".
//
// TestExtViewport answers the extended viewport's interface from its fields: the contour (false while
// hasContour is false) and the work id of its host viewport.
#pragma once

#include <IKvExtViewport.h>
#include <IKvGeometry.h>
#include <KvxCtl/Testing/Samples.h>

#include <vector>

namespace kvs::testing {

class KVS_KVXCTL_API TestPolyline : public SampleDbEntity, public IKvPolyline {
 public:
  kvsPline3d contour;
  HRESULT setAnswer = S_OK;
  std::vector<KvGeMatrix3d> transforms;
  int updates = 0;

  HRESULT setPolyline(const kvsPline3d& polyline) override;
  const kvsPline3d& getPolyline() override { return contour; }
  const KvsEntityGeometry& getGeometry() override { return m_geometry; }
  HRESULT setGeometry(const KvsEntityGeometry&) override { return E_NOTIMPL; }
  // The object itself.
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& getDbEntity(
      MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>& entity) override;
  HRESULT transform(const KvGeMatrix3d& matrix) override;
  HRESULT update() override;
  const IID* getTypeID() override { return &IID_IKvPolyline; }
  bool isKindOf(REFIID id) override { return id == IID_IKvPolyline || SampleDbEntity::isKindOf(id); }
  // The polyline and geometry ids answer the view; any other id the database entity's query.
  HRESULT QueryInterface(REFIID riid, void** ppv) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  KvsEntityGeometry m_geometry;
};

class KVS_KVXCTL_API TestExtViewport : public IKvExtViewport {
 public:
  kvsWorkID workId;  // its own work id (null until a test gives it one)
  kvsPline3d contour;
  bool hasContour = true;
  kvsWorkID viewportId;

  HRESULT getViewportId(kvsWorkID& id) override {
    id = viewportId;
    return S_OK;
  }
  bool getContour(kvsPline3d& answer) override {
    if (hasContour) answer = contour;
    return hasContour;
  }
  const kvsWorkID& getWorkID() override { return workId; }
  const IID* getTypeID() override { return &CLSID_KvExtViewport; }
  bool isKindOf(REFIID id) override { return id == CLSID_KvExtViewport || IKvObject::isKindOf(id); }

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// The factories (a new object, its reference count 0).
KVS_KVXCTL_API HRESULT createTestPolyline(IKvObject** object);
KVS_KVXCTL_API HRESULT createTestExtViewport(IKvObject** object);

// Registers both factories with KvTyp's object manager (IID_IKvPolyline, CLSID_KvExtViewport) for the
// current test.
KVS_KVXCTL_API void registerViewportSamples();

}  // namespace kvs::testing
