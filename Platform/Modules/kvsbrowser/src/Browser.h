// The objects the library hands out: the browser over one database, its folders and elements, and
// the object of a (headless) browse window.
#pragma once

#include "Database.h"

#include <kvsbrowser/KvBrowser.h>

#include <memory>

namespace kvs::standin::kvsbrowser {

// The common counting of the library's objects: each starts with the one reference its creator
// hands out and deletes itself at the last Release.
class RefCount {
 public:
  virtual ~RefCount() = default;

 protected:
  ULONG AddRefImpl() { return ++m_refs; }
  ULONG ReleaseImpl() {
    if (--m_refs) return m_refs;
    delete this;
    return 0;
  }
  ULONG m_refs = 1;
};

class CDBBrowser final : public IDBBrowser, private RefCount {
 public:
  // A browser over db; not open when db is null.
  explicit CDBBrowser(std::unique_ptr<Database> db) : m_db(std::move(db)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override;
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }

  bool IsOpen() override { return m_db != nullptr; }
  IDBFolder* GetFolder(const WCHAR* path, int reserved1, int reserved2) override;
  IUnknown* OpenBrowser(KvBrowseParams* params, int reserved) override;
  void EditUsers(bool modal, LONG userId, int reserved) override;
  IDBElement* GetElement(int reserved, const ULONGLONG* id, DWORD flags) override;
  int GetVersion() override { return m_db ? m_db->Version() : 0; }
  bool Synchronize(IDBBrowser* source, DWORD flags) override;
  LONG GetUserId() override { return m_db ? m_db->UserId() : 0; }
  int GetRole() override { return m_db ? m_db->Role() : KVB_ROLE_USER; }
  bool Translate(bool import, const WCHAR* path) override;

  Database* Db() { return m_db.get(); }

 private:
  ~CDBBrowser() override = default;
  std::unique_ptr<Database> m_db;
};

}  // namespace kvs::standin::kvsbrowser
