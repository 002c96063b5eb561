// The command registry: records by name, host registration, lookup and execution of command lines.
#include "Commands/CKvCommandRegistry.h"

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <KT/KtServices.h>
#include <KvTyp/KvTyp.h>
#include <Windows/Strings.h>
#include <Windows/User.h>

#include <memory>
#include <utility>

#include "Commands/CommandGroup.h"
#include "Commands/DispatchPlatformCommand.h"
#include "EventsCaller/CEventsCaller.h"

CKvCommandRegistry* gpKvCommandRegistry = nullptr;

namespace {

constexpr UINT kMarkBuckets = 11;
constexpr UINT kNameBuckets = 17;
constexpr int kBlockSize = 10;
constexpr std::size_t kMaxCommandWords = 6;
constexpr std::int32_t kGlobalPrefixName = 55;
constexpr std::int32_t kLocalPrefixName = 56;
constexpr std::int32_t kHelpFileName = 54;
constexpr WCHAR kQuote = 34;

// The resource instance registered with every command: the module keeps none of its own.
const HINSTANCE kModuleResourceInstance = nullptr;

// The help and text of a command that is not found; an ordinary static, destroyed when the module
// unloads.
const KvsStringW kEmptyText;

CString Upper(const WCHAR* text) {
  CString upper(text);
  upper.MakeUpper();
  return upper;
}

CString ContextName(std::int32_t kind) {
  return CString(gpKvContext->GetName(kind).GetString());
}

bool ContextFlag24() {
  return (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24) != 0;
}

bool StartsWithNoCase(const CString& text, const WCHAR* prefix, int length) {
  return length > 0 && text.GetLength() >= length && _wcsnicmp(text, prefix, std::size_t(length)) == 0;
}

// The name with the global prefix (or "kv" in its place when it has two characters) and then the local
// prefix removed from its start, for the product codes that prefix their commands.
CString StripPrefixes(CString name) {
  const std::int32_t product = gpKvContext->GetProductCode();
  if (product != 1 && product != 2 && product != 8 && product != 32) return name;
  const CString global = ContextName(kGlobalPrefixName);
  const int globalLength = global.GetLength();
  if (StartsWithNoCase(name, global, globalLength) ||
      (globalLength == 2 && StartsWithNoCase(name, u"kv", globalLength)))
    name = name.Mid(globalLength);
  const CString local = ContextName(kLocalPrefixName);
  if (StartsWithNoCase(name, local, local.GetLength())) name = name.Mid(local.GetLength());
  return name;
}

// Registers help for the host name: the file is the text before "::" (found after position 0), else
// the platform's help file; the topic is what follows "::/" without its four-character extension.
void RegisterHelp(const CString& hostGlobal, const KvsStringW& reference) {
  CString rest(reference.GetString());
  CString file;
  const int separator = rest.Find(u"::");
  if (separator > 0) {
    file = rest.Left(separator);
    rest = rest.Mid(separator);
  } else {
    file = ContextName(kHelpFileName);
  }
  if (rest.GetLength() <= 7) return;
  const CString topic = rest.Mid(3, rest.GetLength() - 7);
  if (topic.IsEmpty()) return;
  acedSetFunHelp(hostGlobal, file, topic);
}

// The document commands go to: the current one, else the first open document, activated.
AcApDocument* TargetDocument() {
  AcApDocManager* manager = acDocManager;
  if (!manager) return nullptr;
  if (AcApDocument* current = manager->curDocument()) return current;
  std::unique_ptr<AcApDocumentIterator> documents(manager->newAcApDocumentIterator());
  AcApDocument* first = documents ? documents->document() : nullptr;
  if (first) manager->activateDocument(first);
  return first;
}

// Hands the focus back to the host's main window after a line was queued.
void RefocusMainWindow() {
  const HWND mainWindow = gpKvContext->GetMainWnd();
  for (int round = 0; round < 2; ++round) {
    SendMessageW(mainWindow, WM_NULL, 0, 0);
    SetFocus(mainWindow);
  }
}

std::int16_t ReadCmdEcho() {
  resbuf value{};
  if (acedGetVar(u"CMDECHO", &value) != RTNORM || value.restype != RTSHORT) return 1;
  return value.resval.rint;
}

void WriteCmdEcho(std::int16_t echo) {
  resbuf value{};
  value.restype = RTSHORT;
  value.resval.rint = echo;
  (void)acedSetVar(u"CMDECHO", &value);  // a short, as CMDECHO holds: the value read before or a constant
}

// acedCommandS with the texts as string tokens, then an empty string and the end of the list.
void CommandTokens(const std::vector<const WCHAR*>& t) {
  switch (t.size()) {
    case 1:
      acedCommandS(RTSTR, t[0], RTSTR, u"", RTNONE);
      break;
    case 2:
      acedCommandS(RTSTR, t[0], RTSTR, t[1], RTSTR, u"", RTNONE);
      break;
    case 3:
      acedCommandS(RTSTR, t[0], RTSTR, t[1], RTSTR, t[2], RTSTR, u"", RTNONE);
      break;
    case 4:
      acedCommandS(RTSTR, t[0], RTSTR, t[1], RTSTR, t[2], RTSTR, t[3], RTSTR, u"", RTNONE);
      break;
    case 5:
      acedCommandS(RTSTR, t[0], RTSTR, t[1], RTSTR, t[2], RTSTR, t[3], RTSTR, t[4], RTSTR, u"", RTNONE);
      break;
    case 6:
      acedCommandS(RTSTR, t[0], RTSTR, t[1], RTSTR, t[2], RTSTR, t[3], RTSTR, t[4], RTSTR, t[5], RTSTR, u"",
                   RTNONE);
      break;
    default:
      break;
  }
}

}  // namespace

CKvCommandRegistry::CKvCommandRegistry() : m_inCommand(kBlockSize), m_names(kBlockSize) {
  m_inCommand.InitHashTable(kMarkBuckets);
  m_names.InitHashTable(kNameBuckets);
}

CKvCommandRegistry::~CKvCommandRegistry() {
  for (std::int32_t i = 0; i < m_owned.GetSize(); ++i) delete m_owned[i];
}

HRESULT CKvCommandRegistry::RegisterCommand(kvsCmd* command) {
  if (!command || command->m_strGlobalName.IsEmpty()) return E_INVALIDARG;
  const CString upperGlobal = Upper(command->m_strGlobalName);
  const CString upperLocal = Upper(command->m_strLocalName);
  command->m_dwFlags &= ~KVS_CMD_CLEARED_FLAG;
  kvsCmd* record = command;
  if (KtMustCopyCommandRecord(command) == 1) {
    if (!command->m_pHandler) return E_INVALIDARG;
    std::unique_ptr<kvsCmd> copy(new kvsCmd(*command));
    if (!copy) return E_OUTOFMEMORY;
    m_owned.Add(copy.get());  // may throw; the copy is freed then
    record = copy.release();
  }
  if (Lookup(upperGlobal)) return E_FAIL;
  m_names.SetAt(upperGlobal, record);
  m_names.SetAt(upperLocal, record);
  m_records.Add(record);
  if (ContextFlag24()) {
    m_heldBack.Add(KvsStringW(upperGlobal.GetString()));
    return S_OK;
  }
  RegisterWithHost(*record, upperGlobal, upperLocal);
  return S_OK;
}

void CKvCommandRegistry::RegisterWithHost(const kvsCmd& record, const CString& upperGlobal,
                                          const CString& upperLocal) {
  const bool bare = (record.m_dwFlags & KVS_CMD_NO_PREFIX) != 0;
  const CString hostGlobal = bare ? upperGlobal : ContextName(kGlobalPrefixName) + upperGlobal;
  CString hostLocal = hostGlobal;
  if (!upperLocal.IsEmpty()) hostLocal = bare ? upperLocal : ContextName(kLocalPrefixName) + upperLocal;
  acedRegCmds->addCommand(GetCommandGroupName(), hostGlobal, hostLocal,
                          static_cast<Adesk::Int32>(record.m_dwFlags & KVS_CMD_HOST_FLAGS),
                          DispatchPlatformCommand, nullptr, -1, kModuleResourceInstance, nullptr);
  if (!record.m_strHelp.IsEmpty()) RegisterHelp(hostGlobal, record.m_strHelp);
}

void CKvCommandRegistry::RegisterHeldBackCommands() {
  const CString prefix = ContextName(kGlobalPrefixName);
  for (std::int32_t i = m_heldBack.GetSize() - 1; i >= 0; --i) {
    const CString name(m_heldBack[i].GetString());
    const kvsCmd* record = Lookup(name);
    if (!record) continue;
    const CString hostName = (record->m_dwFlags & KVS_CMD_NO_PREFIX) ? name : prefix + name;
    acedRegCmds->addCommand(GetCommandGroupName(), hostName, hostName,
                            static_cast<Adesk::Int32>(record->m_dwFlags & KVS_CMD_HELD_BACK_FLAGS),
                            DispatchPlatformCommand, nullptr, -1, kModuleResourceInstance, nullptr);
  }
}

kvsCmd* CKvCommandRegistry::FindCommand(const WCHAR* name, bool retry) {
  CString upper = Upper(name && *name ? name : gEventsCaller.m_strCommand.GetString());
  if (upper.IsEmpty()) return nullptr;
  kvsCmd* found = Lookup(upper);
  if (found && (found->m_dwFlags & KVS_CMD_NO_PREFIX)) return found;
  if (!retry) return nullptr;
  return Lookup(StripPrefixes(upper));
}

void CKvCommandRegistry::ExecuteCommand(const WCHAR* commandLine, bool addPrefix, void* argument,
                                        bool noUnderscore) {
  if (ContextFlag24()) return;
  AcApDocument* document = TargetDocument();
  if (!document) return;
  std::vector<KvsStringW> words = KvsStringW(commandLine).Split(u" \n\r", kQuote);
  KvsStringW first = words.empty() ? KvsStringW() : words.front();
  int underscores = 0;
  while (first.GetAt(underscores) == u'_') ++underscores;
  first = first.Mid(underscores);
  kvsCmd* record = FindCommand(first, true);
  const bool inside = !m_bCancel && IsInCommand(document);
  m_bCancel = false;

  KvsStringW text;
  if (record) {
    text = u"_";
    if (addPrefix && !(record->m_dwFlags & KVS_CMD_NO_PREFIX))
      text += gpKvContext->GetName(kGlobalPrefixName);
    text += Upper(record->m_strGlobalName).GetString();
  } else {
    if (!noUnderscore) text = u"_";
    text += first;
  }
  if (!inside || noUnderscore) {
    QueueLine(document, text, words);
    return;
  }
  if (record && words.size() == 1) {
    record->Run(argument);
    return;
  }
  RunInCommand(text, words);
}

// Appends the other words, ends the line with one space and sends it to the document's command line.
void CKvCommandRegistry::QueueLine(AcApDocument* document, KvsStringW text,
                                   const std::vector<KvsStringW>& words) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    text += u' ';
    text += words[i];
  }
  if (!text.IsEmpty()) {
    text.TrimRight();
    text += u' ';
  }
  acDocManager->sendStringToExecute(document, text, true, false, true);
  RefocusMainWindow();
}

// Runs the line nested in the running command through acedCommandS, with command echo off; a line of
// more than six words runs nothing.
void CKvCommandRegistry::RunInCommand(const KvsStringW& text, const std::vector<KvsStringW>& words) {
  const std::int16_t echo = ReadCmdEcho();
  WriteCmdEcho(0);
  if (!words.empty() && words.size() <= kMaxCommandWords) {
    std::vector<const WCHAR*> tokens{text.GetString()};
    for (std::size_t i = 1; i < words.size(); ++i) tokens.push_back(words[i].GetString());
    CommandTokens(tokens);
  }
  WriteCmdEcho(echo);
}

const KvsStringW& CKvCommandRegistry::GetCommandHelp(const WCHAR* name) {
  const kvsCmd* record = FindCommand(name, true);
  return record ? record->m_strHelp : kEmptyText;
}

const KvsStringW& CKvCommandRegistry::GetCommandText(const WCHAR* name) {
  const kvsCmd* record = FindCommand(name, true);
  return record ? record->m_strText : kEmptyText;
}

kvsCmd* CKvCommandRegistry::GetCommandAt(std::int32_t index) const {
  if (index < 0 || index >= m_records.GetSize()) return nullptr;
  return m_records[index];
}

void CKvCommandRegistry::SetInCommand(AcApDocument* document, std::int32_t value) {
  m_inCommand.SetAt(document, value);
}

bool CKvCommandRegistry::IsInCommand(AcApDocument* document) const {
  std::int32_t value = 0;
  return m_inCommand.Lookup(document, value);
}

void CKvCommandRegistry::ClearInCommand(AcApDocument* document) {
  m_inCommand.RemoveKey(document);
}

kvsCmd* CKvCommandRegistry::Lookup(const WCHAR* upperName) const {
  kvsCmd* found = nullptr;
  return m_names.Lookup(upperName, found) ? found : nullptr;
}

namespace {

// Platform command runs under way, and the registries ended during them (deleted when the outermost
// run returns: the runs still use their records).
std::int32_t gCommandRuns = 0;
std::vector<CKvCommandRegistry*> gEndedDuringRuns;

}  // namespace

CKvCommandRegistry* CreateCommandRegistry() {
  if (!gpKvCommandRegistry) gpKvCommandRegistry = new CKvCommandRegistry;
  return gpKvCommandRegistry;
}

void DestroyCommandRegistry() {
  CKvCommandRegistry* registry = std::exchange(gpKvCommandRegistry, nullptr);
  if (!registry) return;
  if (gCommandRuns > 0) {
    gEndedDuringRuns.push_back(registry);
    return;
  }
  delete registry;
}

CommandRunScope::CommandRunScope() { ++gCommandRuns; }

CommandRunScope::~CommandRunScope() {
  if (--gCommandRuns > 0) return;
  for (CKvCommandRegistry* registry : std::exchange(gEndedDuringRuns, {})) delete registry;
}
