// The module table: registration, file maps, loading by dlopen, references and export lookup.
#include "ModuleTable.h"

#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

#include "KernelInternal.h"

namespace kvs::standin {
namespace {

namespace fs = std::filesystem;

// The base name without folder and extension ("C:\x\KT.DLL" -> "KT").
std::u16string_view BaseName(std::u16string_view name) {
  // The folder is cut before the dot is sought, so a dot in a folder name does no harm. Only the
  // last extension goes: "a.b.dll" gives "a.b".
  if (std::size_t slash = name.find_last_of(u"\\/"); slash != std::u16string_view::npos)
    name.remove_prefix(slash + 1);
  if (std::size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) name = name.substr(0, dot);
  return name;
}

// Lets a test make a module look absent. Both find and load ask this, so one fault covers
// GetModuleHandle and LoadLibraryW alike.
bool MadeMissing(const std::u16string& key) {
  return kvs::testing::faults().check("win.module.load", ToUtf8(key)).has_value();
}

// An absolute path given to LoadLibraryW (POSIX, or on a mapped drive).
std::optional<fs::path> AbsolutePath(std::u16string_view fileName) {
  std::optional<fs::path> path = ToPosixPath(fileName);
  if (!path || !path->is_absolute()) return std::nullopt;
  return path;
}

HMODULE LoadAddressOfLibrary(void* library) {
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  // l_ld points at the dynamic section inside the object, so looking it up gives the same base
  // that registerModule gets from its anchor. Handles from both routes can then be compared.
  // l_addr is only the fallback.
  if (HMODULE handle = LoadAddressOf(map->l_ld)) return handle;
  return reinterpret_cast<HMODULE>(map->l_addr);
}

// The name faults are matched by: "KT!#5" for ordinal 5 of KT, "KT!Run" for the name Run. An
// ordinal is a small number held in the pointer and must not be read as text.
std::string ExportKey(const std::u16string& key, LPCSTR procName) {
  if (IS_INTRESOURCE(procName))
    return ToUtf8(key) + "!#" + std::to_string(reinterpret_cast<UINT_PTR>(procName));
  return ToUtf8(key) + "!" + procName;
}

}  // namespace

ModuleTable& ModuleTable::instance() {
  // Not destroyed at exit, so module finalisers that run then can still unregister themselves.
  static ModuleTable* table = new ModuleTable();
  return *table;
}

HMODULE ModuleTable::registerModule(std::u16string_view windowsName, const void* anchor,
                                    std::vector<ModuleExport> exports) {
  // The anchor is an address inside the module, and the object holding it supplies the handle.
  std::u16string key = ModuleKey(windowsName);
  Dl_info info{};
  if (key.empty() || !anchor || !dladdr(anchor, &info))
    kvs::testing::misuse("RegisterModule: no shared object holds the anchor of module '" +
                         ToUtf8(windowsName) + "'");
  HMODULE handle = static_cast<HMODULE>(info.dli_fbase);
  bool program = handle == MainProgramHandle() || !info.dli_fname || !*info.dli_fname;
  Entry& entry = m_entries[key];
  entry.key = key;
  // An entry that already has a dlopen handle keeps its module handle and file, since callers may
  // hold that handle. Only its exports are replaced.
  if (!entry.library) {
    entry.handle = handle;
    entry.file = program ? ProgramPath() : fs::absolute(info.dli_fname);
  }
  entry.registered = true;
  entry.exports = std::move(exports);
  return entry.handle;
}

void ModuleTable::unregisterModule(std::u16string_view windowsName) {
  Entry* entry = byKey(ModuleKey(windowsName));
  if (!entry) return;
  // A module that was never opened here disappears with its registration. An opened one must keep
  // its entry, which holds the dlopen handle and the references still to be released.
  if (!entry->library) {
    m_entries.erase(entry->key);
    return;
  }
  entry->registered = false;
  entry->exports.clear();
}

void ModuleTable::mapFile(std::u16string_view windowsName, const std::filesystem::path& file) {
  std::u16string key = ModuleKey(windowsName);
  if (key.empty() || !file.is_absolute())
    kvs::testing::misuse("MapModuleFile: module '" + ToUtf8(windowsName) + "' needs an absolute file, got '" +
                         file.string() + "'");
  // Maps made while a test has a scratch folder go to the test's own set, which reset clears.
  // Others go to the base set, which reset keeps.
  bool inTest = kvs::testing::active() && !kvs::testing::scratch().empty();
  (inTest ? m_testFiles : m_baseFiles)[key] = file;
}

HMODULE ModuleTable::find(std::u16string_view windowsName) {
  std::u16string key = ModuleKey(windowsName);
  if (key.empty() || MadeMissing(key)) return nullptr;
  Entry* entry = byKey(key);
  return entry ? entry->handle : nullptr;
}

HMODULE ModuleTable::load(std::u16string_view fileName) {
  std::u16string key = ModuleKey(fileName);
  if (key.empty() || MadeMissing(key)) return nullptr;
  // A known module is only counted again, whether registered or opened, so a registered one is not
  // looked up on disk.
  if (Entry* entry = byKey(key)) {
    ++entry->references;
    return entry->handle;
  }
  std::optional<fs::path> file = resolve(fileName, key);
  if (!file) return nullptr;
  return open(key, *file);
}

bool ModuleTable::release(HMODULE module) {
  Entry* entry = byHandle(module);
  if (!entry || entry->references <= 0) return false;
  // A module that is only registered stays in the table at 0 references; an opened one is unloaded
  // with its last. After two loads, the first two releases succeed and a third fails.
  if (--entry->references > 0 || !entry->library) return true;
  // Copied because unload takes the key by reference and erases the entry that holds it.
  std::u16string key = entry->key;
  unload(key);
  return true;
}

FARPROC ModuleTable::procAddress(HMODULE module, LPCSTR procName) {
  Entry* entry = byHandle(module);
  if (!entry || !procName) return nullptr;
  if (kvs::testing::faults().check("win.module.export", ExportKey(entry->key, procName))) return nullptr;
  if (IS_INTRESOURCE(procName)) {
    // Ordinals are looked up only in the registered exports, and 0 matches nothing. There is no
    // dlsym fallback for them.
    auto ordinal = static_cast<WORD>(reinterpret_cast<UINT_PTR>(procName));
    for (const ModuleExport& e : entry->exports)
      if (ordinal != 0 && e.ordinal == ordinal) return reinterpret_cast<FARPROC>(e.address);
    return nullptr;
  }
  // Registered exports come before dlsym, so a registration can override a symbol of the library.
  for (const ModuleExport& e : entry->exports)
    if (e.name && std::strcmp(e.name, procName) == 0) return reinterpret_cast<FARPROC>(e.address);
  if (!entry->library) return nullptr;
  return reinterpret_cast<FARPROC>(dlsym(entry->library, procName));
}

std::optional<std::filesystem::path> ModuleTable::fileOf(HMODULE module) const {
  const Entry* entry = byHandle(module);
  if (!entry) return std::nullopt;
  return entry->file;
}

// Reports only entries with a dlopen handle; references left on a merely registered module are not
// listed.
std::vector<std::string> ModuleTable::leftLoaded() const {
  std::vector<std::string> lines;
  for (const auto& [key, entry] : m_entries)
    if (entry.library)
      lines.push_back("module " + ToUtf8(key) + " (" + entry.file.string() + ") is still loaded with " +
                      std::to_string(entry.references) + " reference(s)");
  return lines;
}

void ModuleTable::reset() {
  // Unloads the newest library first, so later modules go before those they may rely on. The
  // search starts afresh each round because unload erases an entry and the module's finalisers may
  // change the table.
  for (;;) {
    const Entry* newest = nullptr;
    for (const auto& [key, entry] : m_entries)
      if (entry.library && (!newest || entry.loadOrder > newest->loadOrder)) newest = &entry;
    if (!newest) break;
    std::u16string key = newest->key;
    unload(key);
  }
  // What remains is registered modules without a library; they stay usable, but the next test
  // starts counting from 0.
  for (auto& [key, entry] : m_entries) entry.references = 0;
  m_testFiles.clear();
}

ModuleTable::Entry* ModuleTable::byKey(const std::u16string& key) {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : &it->second;
}

ModuleTable::Entry* ModuleTable::byHandle(HMODULE module) {
  return const_cast<Entry*>(static_cast<const ModuleTable*>(this)->byHandle(module));
}

const ModuleTable::Entry* ModuleTable::byHandle(HMODULE module) const {
  if (!module) return nullptr;
  for (const auto& [key, entry] : m_entries)
    if (entry.handle == module) return &entry;
  return nullptr;
}

// The mapped file first (a test's map before the test main's), then an absolute path as given, then,
// in programs only, "<program folder>/<base name lower-cased>.so".
std::optional<std::filesystem::path> ModuleTable::resolve(std::u16string_view fileName,
                                                          const std::u16string& key) const {
  if (auto it = m_testFiles.find(key); it != m_testFiles.end()) return it->second;
  if (auto it = m_baseFiles.find(key); it != m_baseFiles.end()) return it->second;
  if (std::optional<fs::path> path = AbsolutePath(fileName)) return path;
  // Under the test main an unmapped name is simply missing, so a test does not pick up a library
  // that happens to lie beside the program.
  if (kvs::testing::active()) return std::nullopt;
  return ProgramPath().parent_path() / (ToUtf8(ToLower(BaseName(fileName))) + ".so");
}

HMODULE ModuleTable::open(const std::u16string& key, const std::filesystem::path& file) {
  // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols from serving libraries loaded afterwards.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    if (kvs::testing::active())
      std::fprintf(stderr, "LoadLibraryW(%s): %s\n", ToUtf8(key).c_str(), dlerror());
    return nullptr;
  }
  HMODULE handle = LoadAddressOfLibrary(library);
  // The module's initialisers may have registered it, or its file may already be in the table under
  // another name: count a reference on that entry, keeping one dlopen reference per entry.
  if (Entry* known = byKey(key)) {
    // The same key may have been opened while dlopen ran the initialisers. The second dlopen
    // reference is then given back, leaving one for unload to close.
    if (known->library) {
      dlclose(library);
    } else {
      // The initialisers registered the module, so its entry takes over the library and keeps the
      // registered exports.
      known->library = library;
      known->file = file;
      known->loadOrder = ++m_loads;
    }
    ++known->references;
    return known->handle;
  }
  if (Entry* same = byHandle(handle)) {
    dlclose(library);
    ++same->references;
    return same->handle;
  }
  Entry& entry = m_entries[key];
  entry.key = key;
  entry.handle = handle;
  entry.file = file;
  entry.library = library;
  entry.references = 1;
  // Numbered after dlopen returns, so a module loaded by this one's initialisers has a lower
  // number and is unloaded later by reset.
  entry.loadOrder = ++m_loads;
  return handle;
}

void ModuleTable::unload(const std::u16string& key) {
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return;
  // The entry is erased before dlclose, because finalisers run inside dlclose and may call
  // UnregisterModule, which then finds nothing to change. The library pointer must be saved first.
  void* library = it->second.library;
  m_entries.erase(it);
  if (library) dlclose(library);
}

// Makes lookups ignore folder, extension and case: "C:\x\kt.dll" and "KT" share the key "KT". Two
// files with the same base name therefore count as one module.
std::u16string ModuleKey(std::u16string_view windowsName) {
  return ToUpper(BaseName(windowsName));
}

}  // namespace kvs::standin
