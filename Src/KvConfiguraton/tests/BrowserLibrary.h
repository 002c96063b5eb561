// The browser library loaded into the test process, for making and reading the databases the tool
// works on.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <string>

// Loads "kvsbrowser" through the module table for the length of a test.
class BrowserLibrary {
 public:
  BrowserLibrary();
  ~BrowserLibrary();
  BrowserLibrary(const BrowserLibrary&) = delete;
  BrowserLibrary& operator=(const BrowserLibrary&) = delete;

  bool Loaded() const { return m_module != nullptr; }
  // A new sample standards database at path; false when it cannot be made.
  bool Seed(const std::filesystem::path& path) const;
  // The same sample in the layout of an older schema version (1 or 2).
  bool SeedVersion(const std::filesystem::path& path, int version) const;
  // Adds the current user to the database's users table with the role.
  bool SetCurrentUserRole(const std::filesystem::path& path, int role) const;
  // The canonical text of a database's content; "<unreadable>" when it cannot be read.
  std::string Describe(const std::filesystem::path& path) const;

 private:
  HMODULE m_module = nullptr;
};

// A path as the tool's argument and the library's text.
std::u16string Wide(const std::filesystem::path& path);
