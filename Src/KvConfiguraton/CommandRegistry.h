// The tool's own registry of the commands that platform modules register with its stub native gate.
#pragma once

#include <KVSTypes.h>
#include <MFC/Afx.h>
#include <Windows/Types.h>

#include <vector>

// The platform's two-letter command prefix of the running product: "zj" when context flag bit 27 is
// set, else "tq" for product code 2, "mv" for 8 and 32, "kv" for any other.
const WCHAR* GetProductCommandPrefix();

// Commands by upper-case global name. Records stay their registering modules' unless KT asks for a
// copy; the copies are the registry's and are deleted with it. Nothing is ever removed.
class CommandRegistry {
 public:
  CommandRegistry();
  ~CommandRegistry();
  CommandRegistry(const CommandRegistry&) = delete;
  CommandRegistry& operator=(const CommandRegistry&) = delete;

  // S_OK; E_INVALIDARG for an empty global name, or for a record without handler that must be copied;
  // E_FAIL when the upper-case name is already registered (a copy made on the way stays owned);
  // E_OUTOFMEMORY when no copy can be made.
  HRESULT RegisterCommand(kvsCmd* command);
  // The record of a name (any case). For product codes 1, 2, 8 and 32 a name that is not found is
  // tried again without as many leading characters as the product prefix has, whatever they are.
  kvsCmd* FindCommand(const WCHAR* name);
  // The record of the command a command text names (its first space-separated word without leading
  // underscores, found as FindCommand finds it); null when there is none.
  kvsCmd* FindCommandFor(const WCHAR* commandText);
  // Runs the command the text names (its first space-separated word without leading underscores;
  // the rest is dropped) with the parameter. Nothing happens while context flag bit 24 is set, or
  // when no record is found.
  void ExecuteCommand(const WCHAR* commandText, void* parameter);

 private:
  kvsCmd* Lookup(const WCHAR* name) const;

  CMap<CString, const WCHAR*, kvsCmd*, kvsCmd*> m_names;  // upper-case global name -> record
  std::vector<kvsCmd*> m_ownedCopies;
};

// The registry of the tool (built before the application object, destroyed at process exit).
extern CommandRegistry gCommandRegistry;
