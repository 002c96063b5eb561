// The modeling and plotting rows and their defaults.
#include "Graphics/ModelingRows.h"

#include "Plotter/KvPlotHelper.h"
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"
#include "acad3dSrvImpl/KvAcad3dSrv.h"
#include "acad3dSrvImpl/KvSurfCurveIntersection.h"

#include <KvTyp/KvTyp.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// The plot lock: the module's only lock, held while a document is plotted. Shared, so that a holder
// leaves the very mutex it entered even when the module deletes the lock meanwhile.
std::shared_ptr<std::recursive_mutex> gPlotLock;
// What the current thread holds, innermost last.
thread_local std::vector<std::shared_ptr<std::recursive_mutex>> tHeld;

// The object manager keeps this address; it reaches the row's current body.
HRESULT MakeDocPlotter(IKvObject** object) { return CreateDocPlotter(object); }

void MakePlotLock() {
  gPlotLock = std::make_shared<std::recursive_mutex>();
  if (gpKvObjManager) gpKvObjManager->RegisterFactory(CLSID_KvDocPlotterFactory, &MakeDocPlotter, nullptr, -1, 0, 0);
}

void DropPlotLock() {
  gPlotLock.reset();
  if (gpKvObjManager) gpKvObjManager->UnregisterFactory(CLSID_KvDocPlotterFactory);
}


}  // namespace

constinit WiringRow<HRESULT(IKvObject**)> CreateBodyConstructor(&KvBodyConstructorFactory);
constinit WiringRow<HRESULT(IKvObject**)> CreateDocPlotter(&KvPlotHelperFactory);
constinit WiringRow<void()> CreatePlotLock(&MakePlotLock);
constinit WiringRow<void()> DeletePlotLock(&DropPlotLock);
constinit WiringRow<void()> Create3dServer(&KvCreate3dServer);
constinit WiringRow<void()> Delete3dServer(&KvDelete3dServer);
constinit WiringRow<bool(const KvsEntityGeometry&, const KvGeCurve3d&, KvsArray<KvGePoint3d>&, KvsArray<KvGeVector3d>*,
                         const KvGeTol&)>
    SurfCurveIntersection(&KvSurfCurveIntersection);

bool PlotLockExists() { return gPlotLock != nullptr; }

bool EnterPlotLock() {
  std::shared_ptr<std::recursive_mutex> lock = gPlotLock;
  if (!lock) return false;
  lock->lock();
  tHeld.push_back(std::move(lock));
  return true;
}

void LeavePlotLock() {
  if (tHeld.empty()) return;
  tHeld.back()->unlock();
  tHeld.pop_back();
}

int PlotLockDepth() { return static_cast<int>(tHeld.size()); }

bool KvExternalSurfCurveIntersection(const KvsEntityGeometry& surface, const KvGeCurve3d& curve,
                                     KvsArray<KvGePoint3d>& points, KvsArray<KvGeVector3d>* normals,
                                     const KvGeTol& tol) {
  return SurfCurveIntersection(surface, curve, points, normals, tol);
}
