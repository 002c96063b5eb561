// The hover's common start and the host's entry to it.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <Host/AcEdInput.h>

Acad::ErrorStatus CUniEntityMonitor::monitorInputPoint(const AcEdInputPoint& input,
                                                       AcEdInputPointMonitorResult& output) {
  if ((m_options.mode & (EM_MODE_3D | EM_MODE_CANDIDATES)) == (EM_MODE_3D | EM_MODE_CANDIDATES))
    AdvancedHover(input, output);
  else
    StandardHover(input, output);
  return Acad::eOk;
}

HRESULT CUniEntityMonitor::SetHints(const KvModificatorHint* hints, std::int32_t count) {
  m_hints.RemoveAll();
  if (hints && count > 0) {
    for (std::int32_t i = 0; i < count; ++i) m_hints.Add(hints[i]);
  } else {
    acedGrText(-1, u"", 0);
  }
  return S_OK;
}

void CUniEntityMonitor::CollectLayoutViewports() { m_layoutViewports.setLogicalLength(0); }
