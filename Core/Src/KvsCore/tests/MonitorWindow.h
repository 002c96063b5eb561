// Test helpers: a "_indebmon" window that captures the monitor records sent to it, and a fresh copy of
// the probe module loaded from a scratch folder.
#pragma once

#include <KvsDebug.h>
#include <Windows/Kernel.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing::core {

// One monitor message as the window saw it; the pointed texts are copied while the message is handled.
struct CapturedRecord {
  KvsMonitorRecord record;  // its pointers were valid only during the message
  LPARAM processIdParam;
  std::u16string text;
  std::string file;
  std::u16string programName;
};

// A monitor window of class "_indebmon", open from construction until close() or destruction.
// Opening one makes the program's own sinks look the monitor up anew (ForgetDebugMonitorChannels), so a
// line an earlier test sent without a monitor does not silence them.
class MonitorWindow {
 public:
  MonitorWindow();
  ~MonitorWindow();
  MonitorWindow(const MonitorWindow&) = delete;
  MonitorWindow& operator=(const MonitorWindow&) = delete;

  void close();
  HWND handle() const { return m_window; }
  std::vector<CapturedRecord> records() const;
  std::vector<std::u16string> texts() const;

 private:
  HWND m_window = nullptr;
};

// A copy of the probe module as "<scratch>/<name>/<name>.so", with a kt.ini beside it when ktIni is
// given, loaded by LoadLibraryW and freed on destruction. Each name is a module of its own.
class ProbeModule {
 public:
  explicit ProbeModule(const std::string& name, const char* ktIni = nullptr);
  ~ProbeModule();
  ProbeModule(const ProbeModule&) = delete;
  ProbeModule& operator=(const ProbeModule&) = delete;

  HMODULE handle() const { return m_module; }
  // The export, cast to its type; fails the test when it is missing.
  template <class F>
  F* get(const char* name) const {
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(rawExport(name)));
  }

 private:
  FARPROC rawExport(const char* name) const;
  HMODULE m_module = nullptr;
};

}  // namespace kvs::testing::core
