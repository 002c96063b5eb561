// The entity monitor's options (with the direction toolbar they show) and excluded objects.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <KVSHostGate/KvShowToolbar.h>
#include <KvsContext.h>
#include <Managers/IdLinkMap.h>

namespace {

// The platform default parameter that lets the monitor show the direction toolbar.
constexpr std::int32_t kDirectionToolbarParam = 1039;

}  // namespace

HRESULT CUniEntityMonitor::SetOptions(IUniEntMonitorSink* sink, const EM_Options* options) {
  m_options = options ? *options : EM_Options();
  m_pSink = sink;
  if (!(m_options.mode & EM_MODE_DIRECTION)) {
    m_directionKeywordsOn = false;
    if (m_directionToolbarShown) {
      KvShowToolbar(kDirectionToolbar, false, false, false);
      m_directionToolbarShown = false;
    }
    return S_OK;
  }
  m_directionKeywordsOn = true;
  if (!GetDefParam(kDirectionToolbarParam, 0x8000, 0)) return S_OK;
  // Only a toolbar this monitor made visible is hidden again later.
  if (!m_directionToolbarShown) m_directionToolbarShown = !KvGetToolbarVisible(kDirectionToolbar, false);
  KvShowToolbar(kDirectionToolbar, true, false, false);
  return S_OK;
}

HRESULT CUniEntityMonitor::SetExcludedObjects(const KvsArray<kvsWorkID>& ids) {
  m_excludedIds.removeAll();
  for (int i = 0; i < ids.GetSize(); ++i) {
    const AcDbObjectId& hostId = gIdsManager.getIdByKvsId(ids[i]);
    if (!hostId.isNull()) m_excludedIds.append(hostId);
  }
  return S_OK;
}
