// The modeling and plotting rows and their defaults.
#include "Graphics/ModelingRows.h"

#include "GateObjects/EntityFactoryRows.h"

#include <KvTyp/KvTyp.h>

#include <memory>
#include <mutex>

namespace {

// The plot lock: the module's only lock, held while a document is plotted.
std::unique_ptr<std::recursive_mutex> gPlotLock;

// The object manager keeps this address; it reaches the row's current body.
HRESULT MakeDocPlotter(IKvObject** object) { return CreateDocPlotter(object); }

void MakePlotLock() {
  gPlotLock = std::make_unique<std::recursive_mutex>();
  if (gpKvObjManager) gpKvObjManager->RegisterFactory(CLSID_KvDocPlotterFactory, &MakeDocPlotter, nullptr, -1, 0, 0);
}

void DropPlotLock() {
  gPlotLock.reset();
  if (gpKvObjManager) gpKvObjManager->UnregisterFactory(CLSID_KvDocPlotterFactory);
}

void Nothing() {}

bool NoIntersection(const KvsEntityGeometry&, const KvGeCurve3d&, KvsArray<KvGePoint3d>&, KvsArray<KvGeVector3d>*,
                    const KvGeTol&) {
  return false;
}

}  // namespace

constinit WiringRow<HRESULT(IKvObject**)> CreateBodyConstructor(&FactoryNotBuilt);
constinit WiringRow<HRESULT(IKvObject**)> CreateDocPlotter(&FactoryNotBuilt);
constinit WiringRow<void()> CreatePlotLock(&MakePlotLock);
constinit WiringRow<void()> DeletePlotLock(&DropPlotLock);
constinit WiringRow<void()> Create3dServer(&Nothing);
constinit WiringRow<void()> Delete3dServer(&Nothing);
constinit WiringRow<bool(const KvsEntityGeometry&, const KvGeCurve3d&, KvsArray<KvGePoint3d>&, KvsArray<KvGeVector3d>*,
                         const KvGeTol&)>
    SurfCurveIntersection(&NoIntersection);

bool PlotLockExists() { return gPlotLock != nullptr; }

bool KvExternalSurfCurveIntersection(const KvsEntityGeometry& surface, const KvGeCurve3d& curve,
                                     KvsArray<KvGePoint3d>& points, KvsArray<KvGeVector3d>* normals,
                                     const KvGeTol& tol) {
  return SurfCurveIntersection(surface, curve, points, normals, tol);
}
