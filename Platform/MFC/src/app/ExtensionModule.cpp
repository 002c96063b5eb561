// Extension modules, the process-wide resource chain and the host SDK's extension-module record.
#include <MFC/AfxExtension.h>

#include <Windows/Resources.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Newest first. Made on first use and never destroyed: module finalisers that run at process exit
// still find it.
std::vector<CDynLinkLibrary*>& Chain() {
  static auto* chain = [] {
    auto* made = new std::vector<CDynLinkLibrary*>();
    kvs::testing::registerEndCheck("mfc.chain", [made] {
      std::vector<std::string> failures;
      for (const CDynLinkLibrary* entry : *made) {
        char line[64];
        std::snprintf(line, sizeof line, "extension module %p left in the resource chain",
                      static_cast<const void*>(entry->m_hModule));
        failures.emplace_back(line);
      }
      return failures;
    });
    return made;
  }();
  return *chain;
}

template <typename Has>
HINSTANCE FindHandle(Has has) {
  const HINSTANCE current = AfxGetResourceHandle();
  if (has(current)) return current;
  for (const CDynLinkLibrary* entry : Chain())
    if (has(entry->m_hResource)) return entry->m_hResource;
  return current;
}

}  // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module) {
  if (!module) return FALSE;
  if (state.bInitialized) return TRUE;
  state.hModule = module;
  state.hResource = module;
  state.bInitialized = TRUE;
  return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL /*all*/) {
  if (!state.bInitialized) return;
  std::vector<CDynLinkLibrary*> mine;
  for (CDynLinkLibrary* entry : Chain())
    if (entry->m_hModule == state.hModule) mine.push_back(entry);
  for (CDynLinkLibrary* entry : mine) delete entry;
  state.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system)
    : m_hModule(state.hModule), m_hResource(state.hResource), m_bSystem(system) {
  Chain().insert(Chain().begin(), this);
}

CDynLinkLibrary::~CDynLinkLibrary() { std::erase(Chain(), this); }

std::vector<HINSTANCE> AfxResourceChain() {
  std::vector<HINSTANCE> handles;
  for (const CDynLinkLibrary* entry : Chain()) handles.push_back(entry->m_hResource);
  return handles;
}

HINSTANCE AfxFindStringResourceHandle(UINT id) {
  return FindHandle([id](HINSTANCE module) { return module && kvs::standin::FindStringResource(module, id); });
}

HINSTANCE AfxFindDialogResourceHandle(UINT id) {
  return FindHandle([id](HINSTANCE module) { return module && kvs::standin::FindDialogTemplate(module, id); });
}

BOOL CAcExtensionModule::Attach(HINSTANCE instance) {
  if (m_bAttached) return TRUE;
  if (!instance || !AfxInitExtensionModule(m_module, instance)) return FALSE;
  m_defaultResource = AfxGetResourceHandle();
  new CDynLinkLibrary(m_module);
  m_bAttached = TRUE;
  return TRUE;
}

void CAcExtensionModule::Detach() {
  if (!m_bAttached) return;
  AfxTermExtensionModule(m_module);
  m_module = AFX_EXTENSION_MODULE{};
  m_defaultResource = nullptr;
  m_bAttached = FALSE;
}
