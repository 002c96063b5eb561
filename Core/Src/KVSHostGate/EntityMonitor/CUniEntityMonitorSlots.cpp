// The entity monitor's factory, its small slots, Stop and the keyword notification of the sink.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsHostState.h>
#include <Managers/IdLinkMap.h>

#include <Host/AcEdInput.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

// Stop and NotifyKeyword share m_state and m_stopRequested: Stop raises the flag and, outside
// state 2, also posts an Escape to the host window, while NotifyKeyword answers false once the
// flag is set, so the loop in PickAndSelect starts no further pass. The other methods are short
// slots with no part in that exchange.
IEntityMonitor* CUniEntityMonitor::Create() {
  CUniEntityMonitor* monitor = new CUniEntityMonitor();  // the class's noexcept new: null on failure
  return monitor ? static_cast<IEntityMonitor*>(monitor) : nullptr;
}

HRESULT CUniEntityMonitor::SetStatusText(const WCHAR* text) {
  acedGrText(-1, text ? text : u"", 0);
  return S_OK;
}

HRESULT CUniEntityMonitor::_slot12() { return S_FALSE; }

HRESULT CUniEntityMonitor::_slot13(void** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

MObjPtr<IMObject> CUniEntityMonitor::_slot14(IMObject* object) { return MObjPtr<IMObject>(object); }

HRESULT CUniEntityMonitor::GetApertureObjects(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  for (int i = 0; i < m_apertureIds.length(); ++i) ids.Add(gIdsManager.getKvsIdByAcadId(m_apertureIds[i], true));
  return S_OK;
}

// GetKeyState sets the high bit for a pressed key, which makes the SHORT negative; a toggled but
// released key gives 1 and counts as up.
bool CUniEntityMonitor::IsKeyDown(std::int32_t key) { return GetKeyState(key) < 0; }

HRESULT CUniEntityMonitor::Stop() {
  if (m_state == 0) return E_FAIL;
  m_stopRequested = true;
  // In state 2 the sink is running: the flag alone ends the input when it returns.
  if (m_state != 2) {
    HWND window = GetHostDocWindow();
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageW(window, WM_KEYUP, VK_ESCAPE, 0);
  }
  return S_OK;
}

HRESULT CUniEntityMonitor::_slot25() { return E_NOTIMPL; }

HRESULT CUniEntityMonitor::GetState(EM_Options** options, DWORD** inputFlags, IUniEntMonitorSink** sink) {
  // The pointers lead to the monitor's own members, so a caller's writes change it directly.
  if (options) *options = &m_options;
  if (inputFlags) *inputFlags = &m_inputFlags;
  if (sink) *sink = m_pSink;
  return S_OK;
}

bool CUniEntityMonitor::NotifyKeyword(std::int32_t id) {
  if (!m_pSink) return false;
  const std::int32_t stateBefore = m_state;
  // Called from state 0, the sink runs in state 2, where Stop succeeds without posting keys;
  // NotifyFromPass sets 0 beforehand for this reason.
  if (m_state == 0) m_state = 2;
  bool answer = false;
  try {
    const KvsStringW text(m_keywordText);
    answer = m_pSink->OnKeyword(id, text.GetString());
  } catch (...) {
    answer = false;
  }
  m_state = stateBefore;
  return answer && !m_stopRequested;
}
