// The process-wide module table: in-process layers with their export tables, modules opened by
// LoadLibraryW, and the Windows-name-to-file maps that LoadLibraryW opens.
//
// Implementation notes: entries are keyed by ModuleKey. A module's initialisers and finalisers may
// call back into the table (a gate registering itself or loading KT while it is being opened), so no
// reference into the table is held across dlopen or dlclose. An entry the table opened is removed
// before its dlclose runs. The table is never destroyed, so finalisers that run at exit still find it.
#pragma once

#include <Windows/Kernel.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin {

class ModuleTable {
 public:
  static ModuleTable& instance();

  HMODULE registerModule(std::u16string_view windowsName, const void* anchor,
                         std::vector<ModuleExport> exports);
  void unregisterModule(std::u16string_view windowsName);
  void mapFile(std::u16string_view windowsName, const std::filesystem::path& file);

  // GetModuleHandle: a registered or loaded module, null when absent or made missing.
  HMODULE find(std::u16string_view windowsName);
  // LoadLibraryW: counts a reference on a module in the table, otherwise opens its file.
  HMODULE load(std::u16string_view fileName);
  // FreeLibrary: false for a handle the table holds no reference on.
  bool release(HMODULE module);
  FARPROC procAddress(HMODULE module, LPCSTR procName);
  // The file of a module in the table; nullopt when the handle is not in it.
  std::optional<std::filesystem::path> fileOf(HMODULE module) const;

  // Test support: one line per module the test left loaded.
  std::vector<std::string> leftLoaded() const;
  // Unloads what tests loaded (newest first), drops their references on registered modules and the
  // file maps made during a test; registrations and maps made outside tests stay.
  void reset();

 private:
  struct Entry {
    std::u16string key;
    HMODULE handle = nullptr;
    std::filesystem::path file;
    void* library = nullptr;  // the dlopen handle when the table opened the module
    int references = 0;       // LoadLibraryW references
    std::uint64_t loadOrder = 0;
    bool registered = false;
    std::vector<ModuleExport> exports;
  };

  Entry* byKey(const std::u16string& key);
  Entry* byHandle(HMODULE module);
  const Entry* byHandle(HMODULE module) const;
  std::optional<std::filesystem::path> resolve(std::u16string_view fileName, const std::u16string& key) const;
  HMODULE open(const std::u16string& key, const std::filesystem::path& file);
  void unload(const std::u16string& key);

  std::map<std::u16string, Entry> m_entries;
  std::map<std::u16string, std::filesystem::path> m_baseFiles;  // mapped outside tests (test main, programs)
  std::map<std::u16string, std::filesystem::path> m_testFiles;  // mapped by the running test
  std::uint64_t m_loads = 0;
};

}  // namespace kvs::standin
