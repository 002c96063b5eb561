// The database chooser object: a scripted answer in tests, the path template in programs, and the
// settable server list.
#include <KvxCtl/KvxDialogs.h>

#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include "testing/KvxCtlAnswers.h"

#include <new>
#include <string>
#include <vector>

namespace {

using kvs::testing::text;

// The path prompt on template 30002.
class DatabasePathDialog : public CxDialog {
 public:
  // m_path works both ways: OnInitDialog shows it, and OnOK replaces it with the edited text.
  // After a cancel it still holds the starting path.
  DatabasePathDialog(const WCHAR* path, HWND parent)
      : CxDialog(KVX_IDD_DATABASE_PATH, CWnd::FromHandle(parent)), m_path(path) {}
  CString m_path;

 protected:
  BOOL OnInitDialog() override {
    CxDialog::OnInitDialog();
    SetDlgItemText(KVX_IDC_PATH, m_path);
    return TRUE;
  }
  void OnOK() override {
    GetDlgItemText(KVX_IDC_PATH, m_path);
    CxDialog::OnOK();
  }
};

class DatabaseChooser final : public IDatabaseChooser {
 public:
  DatabaseChooser() { AddInterface(IID_IDatabaseChooser, static_cast<IDatabaseChooser*>(this)); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override { return IKvObject::QueryInterface(riid, ppv); }
  const IID* getTypeID() override { return &IID_IDatabaseChooser; }

  // path comes in as the proposal and is replaced only with S_OK. Cancelling gives S_FALSE, which
  // SUCCEEDED also accepts, so callers must compare with S_OK.
  HRESULT ChooseDatabase(KvsStringW& path, HWND parent) override {
    if (kvs::testing::active()) {
      kvs::testing::record("kvxctl.dialog", "ChooseDatabase", text(path.GetString()));
      const auto answer = kvs::testing::script().take<kvs::testing::KvxAnswer>();
      kvs::testing::record("kvxctl.dialog", "answer", std::to_string(answer.answer) + " " + text(answer.text));
      // Any scripted number other than 0 counts as a cancel, and the answer's text is then
      // ignored.
      if (answer.answer != 0) return S_FALSE;
      path = answer.text.c_str();
      return S_OK;
    }
    DatabasePathDialog dialog(path, parent);
    if (dialog.DoModal() != IDOK) return S_FALSE;
    path = dialog.m_path.GetString();
    return S_OK;
  }

  HRESULT GetServers(KvsArray<KvsStringW>& servers) override {
    kvs::testing::record("kvxctl.dialog", "GetServers", "");
    // Emptied first, so the caller's earlier entries do not mix with the servers. Unlike
    // ChooseDatabase, this does the same work with or without an active test.
    servers.RemoveAll();
    for (const std::u16string& server : kvs::testing::kvxctl::databaseServers()) servers.Add(KvsStringW(server.c_str()));
    return S_OK;
  }

  // Being noexcept, this operator may return null, and the new expression then gives null without
  // running the constructor. The null check in MakeDatabaseChooser depends on that.
  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};

// Writes the output only on success and hands the object over without adding a reference.
HRESULT MakeDatabaseChooser(IKvObject** object) {
  if (!object) return E_POINTER;
  auto* made = new DatabaseChooser();
  if (!made) return E_OUTOFMEMORY;
  *object = made;
  return S_OK;
}

struct Servers {
  std::vector<std::u16string> list;
};

}  // namespace

namespace kvs::testing::kvxctl {

// Returns a reference, so a test fills the list in place and the next GetServers answers from it.
std::vector<std::u16string>& databaseServers() {
  return kvs::standin::kvxctl::PerTestAnswers<Servers>("kvxctl.servers").list;
}

}  // namespace kvs::testing::kvxctl

HRESULT KvxRegisterObjectClasses() {
  // The object manager must exist before this call; without it nothing is registered and the
  // caller gets E_FAIL.
  if (!gpKvObjManager) return E_FAIL;
  return gpKvObjManager->RegisterFactory(CLSID_DatabaseChooser, &MakeDatabaseChooser, u"DatabaseChooser", -1, 0, 0);
}
