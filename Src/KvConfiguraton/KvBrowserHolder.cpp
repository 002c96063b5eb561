// An open database of the browser library, held for the length of one operation.
#include "KvBrowserHolder.h"

#include "KvBrowserModule.h"

KvBrowserHolder::KvBrowserHolder(const WCHAR* path) {
  IDBBrowser* browser = nullptr;
  m_hrCreate = KvBrowserModule::CreateBrowser(&browser, path, 0);
  if (browser) m_pBrowser.Attach(browser);
  m_bOpen = m_pBrowser.p && m_pBrowser.p->IsOpen();
  if (!m_bOpen) m_strFailure = KvBrowserModule::FailureReason("KvCreateBrowser", u"the database cannot be opened");
}

bool KvBrowserHolder::HasVersion(int minimumVersion) const {
  if (!m_bOpen) return false;
  if (m_pBrowser.p->GetVersion() >= minimumVersion) return true;
  m_strFailure.Format(u"the database is older than version %d", minimumVersion);
  return false;
}
