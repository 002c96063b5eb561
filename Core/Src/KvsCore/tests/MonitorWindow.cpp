// Test helpers: the capturing monitor window and the probe module copies.
#include "MonitorWindow.h"

#include <KvsMonitorChannels.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <gtest/gtest.h>

#include <fstream>

namespace kvs::testing::core {

namespace {

struct Capture {
  HWND window;
  CapturedRecord captured;
};

std::vector<Capture>& captures() {
  static std::vector<Capture> all;
  return all;
}

LRESULT MonitorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != KVS_MONITOR_MESSAGE) return DefWindowProcW(window, message, wParam, lParam);
  const auto& record = *reinterpret_cast<const KvsMonitorRecord*>(wParam);
  CapturedRecord captured{record, lParam, {}, {}, {}};
  if (record.text) captured.text.assign(record.text, record.textLength);
  if (record.file) captured.file.assign(record.file, record.fileLength);
  if (record.programName) captured.programName.assign(record.programName, record.programNameLength);
  captures().push_back({window, std::move(captured)});
  return 0;
}

}  // namespace

MonitorWindow::MonitorWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = MonitorProc;
  windowClass.lpszClassName = u"_indebmon";
  RegisterClassW(&windowClass);  // 0 when an earlier window registered it already
  m_window = CreateWindowExW(0, u"_indebmon", u"monitor", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                             nullptr);
  EXPECT_NE(m_window, nullptr);
  std::erase_if(captures(), [this](const Capture& c) { return c.window == m_window; });
  // The program's sinks look the monitor up anew, whatever an earlier test sent without one.
  ForgetDebugMonitorChannels();
}

MonitorWindow::~MonitorWindow() { close(); }

void MonitorWindow::close() {
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
}

std::vector<CapturedRecord> MonitorWindow::records() const {
  std::vector<CapturedRecord> mine;
  for (const Capture& c : captures())
    if (c.window == m_window) mine.push_back(c.captured);
  return mine;
}

std::vector<std::u16string> MonitorWindow::texts() const {
  std::vector<std::u16string> mine;
  for (const CapturedRecord& r : records()) mine.push_back(r.text);
  return mine;
}

ProbeModule::ProbeModule(const std::string& name, const char* ktIni) {
  const std::filesystem::path folder = kvs::testing::scratch() / name;
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (name + ".so");
  std::filesystem::copy_file(KVS_CORE_PROBE_PATH, file);
  if (ktIni) std::ofstream(folder / "kt.ini") << ktIni;
  m_module = LoadLibraryW(kvs::standin::FromUtf8(file.string()).c_str());
  EXPECT_NE(m_module, nullptr) << file;
}

ProbeModule::~ProbeModule() {
  if (m_module) FreeLibrary(m_module);
}

FARPROC ProbeModule::rawExport(const char* name) const {
  FARPROC address = m_module ? GetProcAddress(m_module, name) : nullptr;
  EXPECT_NE(address, nullptr) << name;
  return address;
}

}  // namespace kvs::testing::core
