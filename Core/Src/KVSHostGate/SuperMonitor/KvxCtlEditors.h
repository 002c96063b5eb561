// KvxCtl as the edit commands reach it: its handle when it is loaded, else loaded by absolute path from
// the gate module's own folder (never by bare name, never through the current directory).
#pragma once

#include <Windows/Kernel.h>
#include <Windows/Types.h>

#include <string>

// "<gate module folder>KvxCtl.dll"; empty while the gate module's folder is unknown.
std::u16string KvxCtlPathBesideGate();

class KvxCtlModule {
 public:
  KvxCtlModule();
  // Gives back the reference of a module this holder loaded.
  ~KvxCtlModule();
  KvxCtlModule(const KvxCtlModule&) = delete;
  KvxCtlModule& operator=(const KvxCtlModule&) = delete;

  // The export of the name, cast to its type; null without the module or the export.
  template <class Fn>
  Fn Export(const char* name) const {
    return m_module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name))) : nullptr;
  }

 private:
  HMODULE m_module = nullptr;
  bool m_loaded = false;
};
