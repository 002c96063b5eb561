// The fixture of the tool's dialog tests: the tool's resources registered for a module of its own and
// made the resource handle, the platform's object classes registered, and journal helpers.
#pragma once

#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/KvxDialogs.h>
#include <MFC/AfxResource.h>
#include <MFC/Testing/DialogTesting.h>
#include <Windows/Resources.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolResources.h"

inline constexpr const WCHAR* kToolSectionName = u"KvConfiguraton";

class ToolDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KvxRegisterObjectClasses();
    RegisterToolResources(Module());
    AfxSetResourceHandle(Module());
  }
  void TearDown() override {
    kvs::standin::UnregisterDialogTemplates(Module());
    kvs::standin::UnregisterStringTable(Module());
  }
  static HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(0x7A00); }
  static std::vector<std::string> Lines(const char* channel) {
    return kvs::testing::journal(channel).lines();
  }
  // The lines of a channel that start with prefix.
  static std::vector<std::string> LinesStarting(const char* channel, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : Lines(channel))
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }
  // The dialog's control of that id, or its page's (the main dialog's pages 129 and 131).
  static HWND Control(HWND dialog, int id) {
    if (HWND control = ::GetDlgItem(dialog, id)) return control;
    for (int page : {129, 131})
      if (HWND control = ::GetDlgItem(::GetDlgItem(dialog, page), id)) return control;
    return nullptr;
  }
  static std::string Text(HWND dialog, int id) {
    WCHAR buffer[1024] = {};
    ::GetWindowTextW(Control(dialog, id), buffer, 1024);
    return kvs::testing::text(buffer);
  }
  static bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(Control(dialog, id)) != FALSE; }
  static void SetSetting(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
    IKvSettings* settings = gpKvContext->GetSettings(section);
    ASSERT_NE(settings, nullptr);
    settings->SetString(key, value);
    settings->Release();
  }
  static std::string Setting(const WCHAR* section, const WCHAR* key) {
    IKvSettings* settings = gpKvContext->GetSettings(section);
    if (!settings) return "<absent>";
    const std::string value = kvs::testing::text(settings->GetString(key).GetString());
    settings->Release();
    return value;
  }
};
