// Finding KvxCtl for the edit commands.
#include "SuperMonitor/KvxCtlEditors.h"

#include "KVSHostGate/ModuleEntry.h"

#include <Windows/Kernel.h>

std::u16string KvxCtlPathBesideGate() {
  const CString& folder = GetModuleFolder();
  if (folder.IsEmpty()) return {};
  return std::u16string(folder.GetString()) + u"KvxCtl.dll";
}

KvxCtlModule::KvxCtlModule() {
  m_module = GetModuleHandleW(u"KvxCtl.dll");
  if (m_module) return;
  const std::u16string path = KvxCtlPathBesideGate();
  if (path.empty()) return;
  m_module = LoadLibraryW(path.c_str());
  m_loaded = m_module != nullptr;
}

KvxCtlModule::~KvxCtlModule() {
  if (m_loaded) FreeLibrary(m_module);
}
