// The outside module kvsparser: a recording parser core and a table of registered functions. Journaled
// to "modules.kvsparser" under the test main:
//   "CreateIStdCore", "Release <count left>",
//   "RegisterStdFunction <parser name>|<export name>|<module name>", "Call <name> <count> <answer>".
#include <KvsParser.h>
#include <Modules/ModuleExports.h>
#include <Modules/Testing/ParserTesting.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <string>
#include <vector>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvsparser");

void Note(const char* call, std::string text) { kvs::testing::record("modules.kvsparser", call, std::move(text)); }

std::string Text(const WCHAR* text) { return text ? kvs::testing::text(text) : std::string(); }

// The one core: static data, so it comes and goes with the module's image. A reference left when the
// module unloads is a caller that never released its core.
class StdCore final : public IKvsStdCore {
 public:
  ~StdCore() {
    if (m_refs != 0)
      kvs::testing::logMisuse("kvsparser unloaded with " + std::to_string(m_refs) + " core reference(s) held");
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    if (m_refs == 0) kvs::testing::misuse("kvsparser core released more often than referenced");
    --m_refs;
    Note("Release", std::to_string(m_refs));
    return m_refs;
  }

 private:
  ULONG m_refs = 0;
};

StdCore s_core;

struct Registration {
  std::u16string parserName, exportName, moduleName;
};
std::vector<Registration> s_functions;

}  // namespace

KVS_MODULE_EXPORT IKvsStdCore* CreateIStdCore() {
  s_core.AddRef();
  Note("CreateIStdCore", "");
  return &s_core;
}

KVS_MODULE_EXPORT BOOL RegisterStdFunction(const WCHAR* parserName, const WCHAR* exportName, const WCHAR* moduleName) {
  Note("RegisterStdFunction", Text(parserName) + "|" + Text(exportName) + "|" + Text(moduleName));
  if (!parserName || !exportName || !moduleName) return FALSE;
  s_functions.push_back({parserName, exportName, moduleName});
  return TRUE;
}

KVS_MODULE_EXPORT std::int32_t KvsParserCall(const char16_t* parserName, std::int32_t count, const double* values) {
  std::int32_t answer = -1;
  const Registration* found = nullptr;
  for (const Registration& entry : s_functions)
    if (parserName && lstrcmpiW(entry.parserName.c_str(), parserName) == 0) found = &entry;
  if (found && count >= 0) {
    const HMODULE module = GetModuleHandleW(found->moduleName.c_str());
    const std::string exportName = kvs::testing::text(found->exportName);
    const FARPROC address = module ? GetProcAddress(module, exportName.c_str()) : nullptr;
    if (address) {
      std::vector<KvsParserArg> arguments(static_cast<std::size_t>(count) + 1, KvsParserArg{});
      for (std::int32_t i = 0; i < count; ++i) arguments[static_cast<std::size_t>(i)].m_dValue = values[i];
      std::int32_t argumentCount = count;
      answer = reinterpret_cast<KvsParserFunction>(reinterpret_cast<void*>(address))(&argumentCount, arguments.data());
    }
  }
  Note("Call", Text(parserName) + " " + std::to_string(count) + " " + std::to_string(answer));
  return answer;
}
