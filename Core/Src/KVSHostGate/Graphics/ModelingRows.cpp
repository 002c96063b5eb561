// The modeling and plotting rows and their defaults.
#include "Graphics/ModelingRows.h"

#include "Plotter/KvPlotHelper.h"
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"
#include "acad3dSrvImpl/KvAcad3dSrv.h"
#include "acad3dSrvImpl/KvSurfCurveIntersection.h"

#include <KvTyp/KvTyp.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The plot lock: the module's only lock, held while a document is plotted. Shared, so that a holder
// leaves the very mutex it entered even when the module deletes the lock meanwhile.
std::shared_ptr<std::recursive_mutex> gPlotLock;
// What each thread holds, innermost last; a thread holding nothing has no entry. A module-wide table
// and not a thread_local: the loader keeps a module whose thread-local objects need destruction loaded
// until the thread ends, so the host could never unload the gate after a plot.
struct HeldLocks {
  std::mutex guard;
  std::map<std::thread::id, std::vector<std::shared_ptr<std::recursive_mutex>>> byThread;
};

HeldLocks& Held() {
  static HeldLocks held;
  return held;
}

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
  HeldLocks& held = Held();
  const std::lock_guard<std::mutex> guard(held.guard);
  held.byThread[std::this_thread::get_id()].push_back(std::move(lock));
  return true;
}

void LeavePlotLock() {
  HeldLocks& held = Held();
  std::shared_ptr<std::recursive_mutex> innermost;
  {
    const std::lock_guard<std::mutex> guard(held.guard);
    const auto mine = held.byThread.find(std::this_thread::get_id());
    if (mine == held.byThread.end()) return;
    innermost = std::move(mine->second.back());
    mine->second.pop_back();
    if (mine->second.empty()) held.byThread.erase(mine);
  }
  innermost->unlock();
}

int PlotLockDepth() {
  HeldLocks& held = Held();
  const std::lock_guard<std::mutex> guard(held.guard);
  const auto mine = held.byThread.find(std::this_thread::get_id());
  return mine == held.byThread.end() ? 0 : static_cast<int>(mine->second.size());
}

bool KvExternalSurfCurveIntersection(const KvsEntityGeometry& surface, const KvGeCurve3d& curve,
                                     KvsArray<KvGePoint3d>& points, KvsArray<KvGeVector3d>* normals,
                                     const KvGeTol& tol) {
  return SurfCurveIntersection(surface, curve, points, normals, tol);
}
