// The in-process class registry and CoCreateInstance over it.
#include <Windows/ComClasses.h>
#include <Windows/Strings.h>
#include <Windows/Testing/ComTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace kvs::standin {
namespace {

// Keeps a process-wide map from class id to creator and makes objects from it. Programs and tests
// register through the same function, which differs only in the testScoped mark that the Windows
// reset looks for when it removes entries. CoCreateInstance copies the creator out under the
// registry's mutex, runs it unlocked, asks the new object for the wanted interface, then drops its
// own reference. Map keys are ordered by Data1, Data2 and Data3, then by the bytes of Data4.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const {
    return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
           (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
            std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0);
  }
};

struct Entry {
  ComClassCreator creator;
  bool testScoped = false;
};

struct ClassRegistry {
  std::mutex lock;
  std::map<CLSID, Entry, GuidLess> classes;
};

ClassRegistry& registry() {
  // Never deleted, so the map and its mutex stay usable while other statics are destroyed at exit.
  static ClassRegistry* made = new ClassRegistry();
  return *made;
}

// The Windows reset revokes the classes tests registered; registered on first use.
void registerResetOnce() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.com.classes", [] {
    ClassRegistry& r = registry();
    std::lock_guard guard(r.lock);
    std::erase_if(r.classes, [](const auto& item) { return item.second.testScoped; });
  });
}

void Register(REFCLSID classId, ComClassCreator creator, bool testScoped) {
  registerResetOnce();
  ClassRegistry& r = registry();
  std::lock_guard guard(r.lock);
  // Replaces an earlier entry for the same id whole, its testScoped mark included; the previous
  // creator is not kept.
  r.classes[classId] = Entry{std::move(creator), testScoped};
}

std::string GuidText(REFGUID guid) {
  WCHAR text[KVS_GUID_TEXT_LENGTH + 1];
  StringFromGUID2(guid, text, KVS_GUID_TEXT_LENGTH + 1);
  return ToUtf8(std::u16string_view(text, KVS_GUID_TEXT_LENGTH));
}

}  // namespace

void RegisterComClass(REFCLSID classId, ComClassCreator creator) { Register(classId, std::move(creator), false); }

bool RevokeComClass(REFCLSID classId) {
  ClassRegistry& r = registry();
  std::lock_guard guard(r.lock);
  return r.classes.erase(classId) > 0;
}

bool IsComClassRegistered(REFCLSID classId) {
  ClassRegistry& r = registry();
  std::lock_guard guard(r.lock);
  return r.classes.count(classId) > 0;
}

}  // namespace kvs::standin

namespace kvs::testing::com {

void registerTestClass(REFCLSID classId, kvs::standin::ComClassCreator creator) {
  kvs::standin::Register(classId, std::move(creator), true);
}

}  // namespace kvs::testing::com

HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID interfaceId, LPVOID* object) {
  using namespace kvs::standin;
  if (!object) return E_POINTER;
  *object = nullptr;
  // Checked before the lookup, so an armed fault also answers for a class that is not registered.
  if (const auto armed = kvs::testing::faults().check("win.com.create", GuidText(classId))) {
    // An armed status that is not a failure would report success with no object: answer E_FAIL then.
    const auto status = static_cast<HRESULT>(*armed);
    return FAILED(status) ? status : E_FAIL;
  }
  ComClassCreator creator;
  {
    ClassRegistry& r = registry();
    std::lock_guard guard(r.lock);
    const auto found = r.classes.find(classId);
    // A context without the in-process bit gets the same answer as an unknown class.
    if (found == r.classes.end() || !(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    creator = found->second.creator;  // a copy: the creator may register or revoke classes
  }
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* made = nullptr;
  HRESULT status = creator(&made);
  if (FAILED(status) || !made) {
    // A creator may fail and still leave an object; its reference is dropped here.
    if (made) made->Release();
    return FAILED(status) ? status : E_FAIL;
  }
  status = made->QueryInterface(interfaceId, object);
  // Must follow QueryInterface: the creator's reference keeps the object alive until the caller's
  // has been taken.
  made->Release();
  if (FAILED(status) || !*object) {
    // No interface came back: nothing is handed out.
    *object = nullptr;
    return FAILED(status) ? status : E_NOINTERFACE;
  }
  return S_OK;
}
