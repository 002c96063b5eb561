// Extension modules and the resource chain: a module that is not the program joins the framework's
// process-wide chain of resource modules at attach and leaves it at detach, so the framework finds its
// strings and dialog templates while it is loaded. CAcExtensionModule is the host SDK's record of an
// extension module (attach once, detach), built on these calls.
//
// Implementation notes: the chain is a list of CDynLinkLibrary objects, newest first. Searching for a
// resource tries the current resource handle (AfxGetResourceHandle), then the chain in order.
// Entries are owned by their extension modules (AfxTermExtensionModule deletes a module's entries);
// the test reset does not touch the chain, and a test that leaves an entry fails the end check
// "mfc.chain".
#pragma once

#include <MFC/Afx.h>
#include <MFC/AfxResource.h>
#include <Windows/Types.h>

#include <vector>

// One extension module's framework record.
struct AFX_EXTENSION_MODULE {
  BOOL bInitialized = FALSE;
  HMODULE hModule = nullptr;
  HMODULE hResource = nullptr;
};

// Initialises the record for a module: module and resource handle become module. An initialised
// record is left as it is. FALSE for a null module (nothing changes).
KVS_MFC_API BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE module);
// Removes and deletes the module's chain entries and marks the record uninitialised. An uninitialised
// record is left as it is. all is accepted for the callers' sake and changes nothing.
KVS_MFC_API void AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL all = FALSE);

// A chain entry: made with new for an initialised record, it joins the chain at the front; deleting it
// takes it out.
class KVS_MFC_API CDynLinkLibrary {
 public:
  explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL system = FALSE);
  CDynLinkLibrary(const CDynLinkLibrary&) = delete;
  CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;
  virtual ~CDynLinkLibrary();

  HMODULE m_hModule;
  HMODULE m_hResource;
  BOOL m_bSystem;
};

// The resource handles of the chain, newest first (test and diagnostics use).
KVS_MFC_API std::vector<HINSTANCE> AfxResourceChain();
// The module holding string resource id: the current resource handle, else the first chain entry that
// has it; the current resource handle when none has it.
KVS_MFC_API HINSTANCE AfxFindStringResourceHandle(UINT id);
// The same for dialog template id.
KVS_MFC_API HINSTANCE AfxFindDialogResourceHandle(UINT id);

// The host SDK's extension-module record. Attach (first time only): initialises the framework record
// with the instance as module and resource handle, remembers the resource handle current at that
// moment as the default resource instance and joins the chain; a second Attach does nothing and
// answers TRUE. Detach: when attached, ends the framework record (leaving the chain) and clears the
// object. The destructor does not detach.
class KVS_MFC_API CAcExtensionModule {
 public:
  CAcExtensionModule() = default;
  CAcExtensionModule(const CAcExtensionModule&) = delete;
  CAcExtensionModule& operator=(const CAcExtensionModule&) = delete;

  // FALSE for a null instance (nothing attached).
  BOOL Attach(HINSTANCE instance);
  void Detach();
  BOOL Attached() const { return m_bAttached; }
  HINSTANCE ModuleResourceInstance() const { return m_module.hResource; }
  HINSTANCE DefaultResourceInstance() const { return m_defaultResource; }

 private:
  BOOL m_bAttached = FALSE;
  AFX_EXTENSION_MODULE m_module;
  HINSTANCE m_defaultResource = nullptr;
};
