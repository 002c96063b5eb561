// The recording area manager: areas from a table the test fills.
#include <KvTyp/Testing/KvTypHitsTesting.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>

#include "testing/KvTypReset.h"

namespace {

// Answers area lookups from rectangles a test adds, and keeps and journals the points asked for.
// The static object is reached through gpKvAreaManager or areaManager(), so both share one table.
// Lookups and the accessor call EnsureReset before they touch it.
kvs::testing::kvtyp::RecordingAreaManager s_areaManager;

}  // namespace

IKvAreaManager* gpKvAreaManager = &s_areaManager;

namespace kvs::testing::kvtyp {

HRESULT RecordingAreaManager::GetAreaAtPoint(const KvGePoint3d& point, kvsWorkID& area) {
  kvs::standin::kvtyp::EnsureReset();
  char text[96];
  std::snprintf(text, sizeof text, "%g,%g,%g", point.x, point.y, point.z);
  record("kvtyp.area", "GetAreaAtPoint", text);
  m_asked.push_back(point);
  area = kvsWorkID();
  // Searched newest first, so the last rectangle added wins an overlap. Edges count as inside and
  // z is ignored.
  for (auto it = m_areas.rbegin(); it != m_areas.rend(); ++it) {
    if (point.x < it->minX || point.x > it->maxX || point.y < it->minY || point.y > it->maxY) continue;
    area = it->id;
    return S_OK;
  }
  return S_FALSE;
}

void RecordingAreaManager::addArea(const kvsWorkID& area, double minX, double minY, double maxX, double maxY) {
  m_areas.push_back({area, minX, minY, maxX, maxY});
}

void RecordingAreaManager::reset() {
  m_areas.clear();
  m_asked.clear();
}

RecordingAreaManager& areaManager() {
  kvs::standin::kvtyp::EnsureReset();
  return s_areaManager;
}

}  // namespace kvs::testing::kvtyp
