// An open database of the browser library, held for the length of one operation.
#pragma once

#include <KT/KT.h>
#include <KvsPtr.h>
#include <Windows/Types.h>
#include <kvsbrowser/KvBrowser.h>

// Opens a database by path (flags 0) and releases it when it goes. The database is open when the
// library handed out a browser that answers IsOpen.
class KvBrowserHolder {
 public:
  explicit KvBrowserHolder(const WCHAR* path);
  KvBrowserHolder(const KvBrowserHolder&) = delete;
  KvBrowserHolder& operator=(const KvBrowserHolder&) = delete;

  bool IsOpen() const { return m_bOpen; }
  // The library's create call answered S_OK.
  bool Created() const { return m_hrCreate == S_OK; }
  // The open database has at least the given schema version (false when it is not open).
  bool HasVersion(int minimumVersion) const;
  IDBBrowser* operator->() const { return m_pBrowser.p; }
  IDBBrowser* Get() const { return m_pBrowser.p; }
  // Why the database is not open, or why it is older than the version HasVersion was last asked for.
  const KvsStringW& Failure() const { return m_strFailure; }

 private:
  mutable KvsStringW m_strFailure;
  MObjPtr<IDBBrowser> m_pBrowser;
  HRESULT m_hrCreate = E_FAIL;
  bool m_bOpen = false;
};
