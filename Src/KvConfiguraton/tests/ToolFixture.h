// A test of the tool as a program over sample databases that the browser library makes in the test's
// scratch folder.
#pragma once

#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BrowserLibrary.h"

class ToolFiles : public ::testing::Test {
 protected:
  std::filesystem::path File(const std::string& name) const { return kvs::testing::scratch() / name; }
  // A new sample standards database of that name.
  std::filesystem::path Sample(const std::string& name) const {
    const std::filesystem::path path = File(name);
    EXPECT_TRUE(m_library.Seed(path)) << path;
    return path;
  }
  std::string Describe(const std::filesystem::path& path) const { return m_library.Describe(path); }
  void SetRole(const std::filesystem::path& path, int role) const {
    ASSERT_TRUE(m_library.SetCurrentUserRole(path, role));
  }

  BrowserLibrary m_library;
};
