// The objects the library hands out: browser, folder, element, browse window.
#include "Browser.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <cstdio>

#include "DatabasePath.h"
#include "Failure.h"

namespace kvs::standin::kvsbrowser {
namespace {

// The id under which a browser answers its own implementation, so Synchronize can reach the source's
// database; never handed to callers.
constexpr IID kImplementationId = {
    0x6B760001, 0x0B50, 0x4E57, {0x9A, 0x10, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01}};

constexpr const char* kChannel = "modules.kvsbrowser";

std::string Hex(ULONGLONG value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

// The file named by the caller in the role ("the export file", "the file to import", "the translation
// file"), read as every file name of the library is: a server path ("pgsql:", "SQL:") names no file and
// is refused; "file:..." and ":memory:" are files like any other. Starts the operation: the reason of
// an earlier failure is forgotten.
std::optional<std::filesystem::path> NamedFile(const WCHAR* path, const std::string& role) {
  ClearFailure();
  if (!path || !*path) {
    Fail("no file named");
    return std::nullopt;
  }
  std::optional<std::filesystem::path> file = PlainFile(path);
  if (!file) {
    ClearFailure();
    Fail(role + " \"" + ToUtf8(path) + "\" is not a file path");
  }
  return file;
}

// The file an export or a translation writes: as NamedFile, and refused when it exists and the user
// may not write it.
std::optional<std::filesystem::path> WrittenFile(const WCHAR* path, const std::string& role) {
  std::optional<std::filesystem::path> file = NamedFile(path, role);
  if (file && RefuseUnwritableFile(*file, role)) return std::nullopt;
  return file;
}

// Answers IUnknown and one interface for an object of the library.
template <class Interface>
HRESULT AnswerQuery(Interface* self, REFIID riid, const IID& own, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (riid == IID_IUnknown)
    *object = static_cast<IUnknown*>(self);
  else if (riid == own)
    *object = self;
  else
    return E_NOINTERFACE;
  self->AddRef();
  return S_OK;
}

class CDBFolder final : public IDBFolder, private RefCount {
 public:
  CDBFolder(CDBBrowser* owner, Folder folder) : m_owner(owner), m_folder(std::move(folder)) {
    m_owner->AddRef();
  }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return AnswerQuery<IDBFolder>(this, riid, IID_IDBFolder, object);
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  bool ExportTo(const WCHAR* path) override {
    std::optional<std::filesystem::path> file = WrittenFile(path, "the export file");
    return file && m_owner->Db()->ExportFolder(m_folder, *file) == S_OK;
  }
  bool ImportFrom(const WCHAR* path) override {
    std::optional<std::filesystem::path> file = NamedFile(path, "the file to import");
    return file && m_owner->Db()->ImportInto(m_folder, *file);
  }

 private:
  ~CDBFolder() override { m_owner->Release(); }
  CDBBrowser* m_owner;
  Folder m_folder;
};

class CDBElement final : public IDBElement, private RefCount {
 public:
  CDBElement(CDBBrowser* owner, std::int64_t id) : m_owner(owner), m_id(id) { m_owner->AddRef(); }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return AnswerQuery<IDBElement>(this, riid, IID_IDBElement, object);
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
  bool ExportTo(const WCHAR* path) override {
    std::optional<std::filesystem::path> file = WrittenFile(path, "the export file");
    return file && m_owner->Db()->ExportElement(m_id, *file) == S_OK;
  }

 private:
  ~CDBElement() override { m_owner->Release(); }
  CDBBrowser* m_owner;
  std::int64_t m_id;
};

// The browse window: there is no screen, so the object only stands for the window that was asked for.
class CBrowseWindow final : public IUnknown, private RefCount {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return AnswerQuery<IUnknown>(this, riid, IID_IUnknown, object);
  }
  ULONG AddRef() override { return AddRefImpl(); }
  ULONG Release() override { return ReleaseImpl(); }
};

}  // namespace

HRESULT CDBBrowser::QueryInterface(REFIID riid, void** object) {
  if (object && riid == kImplementationId) {
    *object = this;
    AddRef();
    return S_OK;
  }
  return AnswerQuery<IDBBrowser>(this, riid, IID_IDBBrowser, object);
}

IDBFolder* CDBBrowser::GetFolder(const WCHAR* path, int, int) {
  ClearFailure();
  if (!m_db || !path) return nullptr;
  std::optional<Folder> folder = m_db->FindFolder(ToUtf8(path));
  if (!folder) Fail("no such folder");
  return folder ? new CDBFolder(this, std::move(*folder)) : nullptr;
}

namespace {

// The library's own windows (browsing, users, synchronisation tools) are not built: in a program a
// request says so at once in a message box (shown over a terminal's dialogs, else a line on stderr);
// tests record it instead.
void SayWindowMissing(const char* window) {
  if (kvs::testing::active()) return;
  const std::string text =
      std::string("The standards library's ") + window + " window is not available here.";
  MessageBoxW(nullptr, kvs::standin::FromUtf8(text).c_str(), u"Standards library",
              MB_OK | MB_ICONINFORMATION);
}

}  // namespace

IUnknown* CDBBrowser::OpenBrowser(KvBrowseParams* params, int) {
  if (!params) return nullptr;
  char options[16];
  std::snprintf(options, sizeof options, "0x%X", params->m_wOptions);
  kvs::testing::record(kChannel, "OpenBrowser", std::string("options=") + options);
  SayWindowMissing("browser");
  return new CBrowseWindow;
}

void CDBBrowser::EditUsers(bool modal, LONG userId, int) {
  kvs::testing::record(kChannel, "EditUsers",
                       std::string("modal=") + (modal ? "1" : "0") + " user=" + std::to_string(userId));
  SayWindowMissing("users");
}

IDBElement* CDBBrowser::GetElement(int, const ULONGLONG* id, DWORD flags) {
  if (!m_db || !id || !(flags & KVB_ELEMENT_BY_ID)) return nullptr;
  kvs::testing::record(kChannel, "GetElement", Hex(*id));
  ClearFailure();
  std::int64_t key = static_cast<std::int64_t>(*id);
  if (m_db->HasElement(key)) return new CDBElement(this, key);
  Fail("no such element");
  return nullptr;
}

bool CDBBrowser::Synchronize(IDBBrowser* source, DWORD flags) {
  if (!source) {
    // The synchronisation tools are a window of their own; headless, the request is only recorded.
    if (flags & KVB_SYNC_TOOLS) {
      kvs::testing::record(kChannel, "SynchronizationTools", "");
      SayWindowMissing("synchronisation tools");
    }
    return false;
  }
  kvs::testing::record(kChannel, "Synchronize", "flags=0x" + Hex(flags));
  ClearFailure();
  CDBBrowser* other = nullptr;
  if (FAILED(source->QueryInterface(kImplementationId, reinterpret_cast<void**>(&other))) || !other)
    return false;
  bool ok = m_db && other->m_db && m_db->Synchronize(*other->m_db, flags);
  other->Release();
  return ok;
}

bool CDBBrowser::Translate(bool import, const WCHAR* path) {
  const char* role = "the translation file";
  std::optional<std::filesystem::path> file = import ? NamedFile(path, role) : WrittenFile(path, role);
  if (!m_db || !file) return false;
  return import ? m_db->ImportTranslations(*file) : m_db->ExportTranslations(*file);
}

}  // namespace kvs::standin::kvsbrowser
