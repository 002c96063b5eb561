// The tool's own registry of the commands that platform modules register with its stub native gate.
#include "CommandRegistry.h"

#include <KvTyp/KvTyp.h>
#include <Windows/Kernel.h>

#include "KtModuleServices.h"

namespace {

constexpr UINT kNameBuckets = 17;
constexpr int kNameNodeBlock = 10;

// KT's decision whether the registry must keep its own copy of a record (export 543 answers 1).
// Without KT or the export the caller's record is kept.
bool MustCopyCommand(const kvsCmd* command) {
  auto query = ExportAs<KtMustCopyCommandRecordProc>(GetKtExport(KT_ORDINAL_COPY_COMMAND_RECORD));
  return query && query(command) == 1;
}

bool UsesProductPrefix(std::int32_t productCode) {
  return productCode == 1 || productCode == 2 || productCode == 8 || productCode == 32;
}

// The command name of a command text: its first space-separated word without leading underscores,
// or the whole text when it has no word.
KvsStringW CommandName(const WCHAR* text) {
  const WCHAR* start = text;
  while (*start == u' ') ++start;
  if (!*start) return KvsStringW(text);
  const WCHAR* end = start;
  while (*end && *end != u' ') ++end;
  while (start < end && *start == u'_') ++start;
  return KvsStringW(start, static_cast<int>(end - start));
}

}  // namespace

const WCHAR* GetProductCommandPrefix() {
  if (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_27) return u"zj";
  const std::int32_t productCode = gpKvContext->GetProductCode();
  if (productCode == 2) return u"tq";
  if (productCode == 8 || productCode == 32) return u"mv";
  return u"kv";
}

CommandRegistry::CommandRegistry() : m_names(kNameNodeBlock) {
  m_names.InitHashTable(kNameBuckets);
}

CommandRegistry::~CommandRegistry() {
  for (kvsCmd* copy : m_ownedCopies) delete copy;
}

HRESULT CommandRegistry::RegisterCommand(kvsCmd* command) {
  if (!command || command->m_strGlobalName.IsEmpty()) return E_INVALIDARG;
  CString key(command->m_strGlobalName.GetString());
  key.MakeUpper();
  kvsCmd* record = command;
  if (MustCopyCommand(command)) {
    if (!command->m_pHandler) return E_INVALIDARG;
    record = new kvsCmd(*command);
    if (!record) return E_OUTOFMEMORY;
    m_ownedCopies.push_back(record);
  }
  kvsCmd* existing = nullptr;
  if (m_names.Lookup(key, existing)) return E_FAIL;
  m_names.SetAt(key, record);
  return S_OK;
}

kvsCmd* CommandRegistry::FindCommand(const WCHAR* name) {
  if (!name) name = u"";
  if (kvsCmd* found = Lookup(name)) return found;
  if (!UsesProductPrefix(gpKvContext->GetProductCode())) return nullptr;
  const int prefixLength = lstrlenW(GetProductCommandPrefix());
  if (lstrlenW(name) <= prefixLength) return nullptr;
  return Lookup(name + prefixLength);
}

kvsCmd* CommandRegistry::FindCommandFor(const WCHAR* commandText) {
  return FindCommand(CommandName(commandText ? commandText : u""));
}

void CommandRegistry::ExecuteCommand(const WCHAR* commandText, void* parameter) {
  if (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24) return;
  if (kvsCmd* command = FindCommandFor(commandText)) command->Run(parameter);
}

kvsCmd* CommandRegistry::Lookup(const WCHAR* name) const {
  CString key(name);
  key.MakeUpper();
  kvsCmd* found = nullptr;
  return m_names.Lookup(key, found) ? found : nullptr;
}
