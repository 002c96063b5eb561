// The entity monitor's keyword tables and prompts.
#include <EntityMonitor/CUniEntityMonitor.h>

HRESULT CUniEntityMonitor::SetCommands(DWORD inputFlags, const WCHAR* /*specification*/) {
  ClearKeywordSetup();
  m_inputFlags = inputFlags;
  return S_OK;
}

HRESULT CUniEntityMonitor::GetKeyword(std::int32_t& id, KvsStringW* text) {
  id = m_lastKeywordId;
  if (m_keywordText.IsEmpty()) return S_FALSE;
  if (text) *text = m_keywordText;
  return S_OK;
}

HRESULT CUniEntityMonitor::GetKeywordInput(const WCHAR* /*prompt*/) { return E_NOTIMPL; }

KvsStringW CUniEntityMonitor::GetKeywordText(std::int32_t /*id*/, bool /*local*/) { return KvsStringW(); }

void CUniEntityMonitor::BuildPrompt(KvsStringW& prompt, KvsStringW& keywordList, const WCHAR* rawPrompt,
                                    bool /*withDirections*/) const {
  prompt = rawPrompt ? rawPrompt : u"";
  keywordList.Empty();
}

KvsStringW CUniEntityMonitor::DeriveGlobalKeyword(const WCHAR* /*text*/) { return KvsStringW(); }

void CUniEntityMonitor::ClearKeywordSetup() {
  m_inputFlags = 0;
  m_keywordIds.RemoveAll();
  m_localKeywords.RemoveAll();
  m_globalKeywords.RemoveAll();
  m_defaultKeywordId = -1;
  m_markedKeywordId = -1;
}
