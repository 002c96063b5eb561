// What the browser library's tests share: sample databases in scratch, their canonical text, and a
// browser holder.
#pragma once

#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>
#include <kvsbrowser/KvBrowser.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Connection.h"
#include "DatabasePath.h"

// The exports, linked in from the library's objects.
extern "C" {
HRESULT KvCreateBrowser(IDBBrowser** browser, const WCHAR* path, DWORD flags);
HRESULT KvBrowserBackup(const WCHAR* database, const WCHAR* backupFile);
HRESULT KvBrowserRestore(const WCHAR* database, const WCHAR* backupFile);
HRESULT KvBrowserRepair(const WCHAR* database);
int KVD2KVDI(const WCHAR* source, const WCHAR* destination);
HRESULT KvBrowserSeedSample(const WCHAR* path);
HRESULT KvBrowserSeedVersion(const WCHAR* path, int version);
HRESULT KvBrowserSetUser(const WCHAR* database, const WCHAR* user, int role);
int KvBrowserDescribe(const WCHAR* database, WCHAR* buffer, int capacity);
int KvBrowserLastError(WCHAR* buffer, int capacity);
HRESULT KvBrowserIsForeignFile(const WCHAR* path, int kind);
}

namespace kvs::testing::kvsbrowser {

using kvs::standin::kvsbrowser::FromUtf8;
using kvs::standin::kvsbrowser::ToUtf8;

// A file in the test's scratch folder, as the wide path text callers pass.
inline std::u16string ScratchPath(const std::string& name) {
  return FromUtf8((scratch() / name).string());
}

// A new sample database in scratch; its path text.
inline std::u16string Sample(const std::string& name) {
  std::u16string path = ScratchPath(name);
  EXPECT_EQ(KvBrowserSeedSample(path.c_str()), S_OK) << name;
  return path;
}

// The canonical text of a database ("" when it cannot be read).
inline std::string Describe(const std::u16string& path) {
  int needed = KvBrowserDescribe(path.c_str(), nullptr, 0);
  if (needed <= 0) return {};
  std::u16string text(needed, u'\0');
  EXPECT_EQ(KvBrowserDescribe(path.c_str(), text.data(), needed), needed);
  text.resize(needed - 1);
  return ToUtf8(text);
}

// The described line that begins with prefix ("" when none).
inline std::string LineOf(const std::string& description, const std::string& prefix) {
  std::size_t at = description.find(prefix);
  if (at == std::string::npos || (at > 0 && description[at - 1] != '\n')) return {};
  return description.substr(at, description.find('\n', at) - at);
}

// A connection to a database file for changing fixtures directly.
inline std::unique_ptr<kvs::standin::kvsbrowser::IConnection> Connect(const std::u16string& path) {
  return kvs::standin::kvsbrowser::OpenFileDatabase(ToUtf8(path),
                                                    kvs::standin::kvsbrowser::OpenMode::ReadWrite);
}

inline void WriteFile(const std::u16string& path, const std::string& bytes) {
  std::ofstream(ToUtf8(path), std::ios::binary) << bytes;
}
inline std::string ReadFile(const std::u16string& path) {
  std::ifstream in(ToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in the scratch folder (to see that no temporary file was left behind).
inline std::vector<std::string> ScratchNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Holds one browser (or folder, element) reference and releases it.
template <class T>
struct Held {
  T* p = nullptr;
  Held() = default;
  explicit Held(T* q) : p(q) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

inline Held<IDBBrowser> Open(const std::u16string& path, DWORD flags = 0, HRESULT* hr = nullptr) {
  IDBBrowser* browser = nullptr;
  HRESULT result = KvCreateBrowser(&browser, path.c_str(), flags);
  if (hr) *hr = result;
  return Held<IDBBrowser>(browser);
}

}  // namespace kvs::testing::kvsbrowser
