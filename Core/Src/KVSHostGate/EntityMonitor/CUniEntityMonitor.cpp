// The entity monitor's construction, destruction and the operations still answered by default.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <GraphicsManager/KvGraphicsContainerManager.h>
#include <KVSHostGate/KvShowToolbar.h>
#include <KvsContext.h>

namespace {

// The platform default parameter that lets the monitor show the direction toolbar.
constexpr std::int32_t kDirectionToolbarParam = 1039;
// The product whose monitors offer no direction keywords.
constexpr std::int32_t kProductWithoutDirections = 8;

}  // namespace

CUniEntityMonitor::CUniEntityMonitor() { MakeDirectionKeywords(); }

CUniEntityMonitor::~CUniEntityMonitor() {
  if (m_passOpen) EndPass();
  if (m_objectItemId != 0 && gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->RemoveItem(m_objectItemId);
  if (m_directionToolbarShown && gpKvDefParamManager && GetDefParam(kDirectionToolbarParam, 0x8000, 0))
    KvShowToolbar(kDirectionToolbar, false, false, false);
}

void CUniEntityMonitor::MakeDirectionKeywords() {
  if (!gpKvContext) return;
  const KvsStringW prefix = GetContextString(0);
  const auto make = [&prefix](KvsStringW& keyword, const WCHAR* direction) {
    keyword = prefix;
    keyword += direction;
    keyword.MakeLower();
  };
  make(m_alongKeyword, u"ALONG");
  make(m_perpKeyword, u"PERP");
  make(m_paralKeyword, u"PARAL");
  make(m_freeKeyword, u"FREE");
  if (gpKvContext->GetProductCode() == kProductWithoutDirections) return;
  m_directionKeywordList = m_freeKeyword;
  for (const KvsStringW* keyword : {&m_alongKeyword, &m_paralKeyword, &m_perpKeyword}) {
    m_directionKeywordList += u' ';
    m_directionKeywordList += *keyword;
  }
}

