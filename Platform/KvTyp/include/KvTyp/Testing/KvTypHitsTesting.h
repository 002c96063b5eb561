// Test control of KvTyp's area manager.
//
// The recording area manager answers from a table of areas, each an id with a rectangle in the XY plane
// (borders included); the last area added that holds the point wins. Calls are journaled to "kvtyp.area":
//   "GetAreaAtPoint <x,y,z>" (%g).
#pragma once

#include <KvTyp/KvTypHits.h>

#include <vector>

namespace kvs::testing::kvtyp {

class KVS_KVTYP_API RecordingAreaManager final : public IKvAreaManager {
 public:
  HRESULT GetAreaAtPoint(const KvGePoint3d& point, kvsWorkID& area) override;

  // Adds an area covering [minX, maxX] × [minY, maxY].
  void addArea(const kvsWorkID& area, double minX, double minY, double maxX, double maxY);
  // The points asked about, in order.
  const std::vector<KvGePoint3d>& asked() const { return m_asked; }
  void reset();

 private:
  struct Area {
    kvsWorkID id;
    double minX, minY, maxX, maxY;
  };
  std::vector<Area> m_areas;
  std::vector<KvGePoint3d> m_asked;
};

// The manager the reset installs in gpKvAreaManager.
KVS_KVTYP_API RecordingAreaManager& areaManager();

}  // namespace kvs::testing::kvtyp
