// The module's event bridge object: its construction, its queries and the module-wide state beside it.
#include "EventsCaller/CEventsCaller.h"

#include "EventsCaller/BridgeCommands.h"

#include <KvTyp/KvTyp.h>
#include <KvxCtl/NativeEventsDispatcher.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

// Keeps the module-wide flags beside the event bridge and answers whether a database is being
// destroyed or saved. The queries only read the lists that the bridge's handlers maintain. The
// dimension setting is read once and then served from its variable, until ResetEventsCallerState
// restores the unread mark. A new initial value here must be repeated in that function.
bool gGateAppending = false;
bool gbDimCommand = false;
bool gbMLeaderCommand = false;
bool gbSaving = false;
bool gbInSysVarChanged = false;
bool gbInHeaderSysVarChanged = false;
std::uint32_t gnWatchForNewDimensions = 0xFFFFFFFFu;
KvWriteDocumentVersionFn gpfnWriteDocumentVersion = nullptr;
bool gbCacheStdProperties = true;

CEventsCaller::CEventsCaller() : m_pDispatcher(GetNativeEventsDispatcher()) {}

CEventsCaller::~CEventsCaller() { m_pDispatcher = nullptr; }

bool CEventsCaller::isInDestroy(const AcDbDatabase* database) const {
  if (database == m_pDestroyingDb) return true;
  // When side database B is destroyed within drawing A, B is m_pDestroyingDb and A is in the outer
  // list, so both answer true.
  return database && std::find(m_outerDestroyingDbs.begin(), m_outerDestroyingDbs.end(), database) !=
                         m_outerDestroyingDbs.end();
}

bool CEventsCaller::isObjectInDestroy(const AcDbObject* object) const {
  if (!object) return false;
  const AcDbDatabase* database = object->database();
  // The null test matters: isInDestroy answers true for null while no destruction is running.
  return database && isInDestroy(database);
}

bool CEventsCaller::isSaving(const AcDbDatabase* database) const {
  return database && m_savingDbs.Contains(const_cast<AcDbDatabase*>(database));
}

KvWriteDocumentVersionFn KvFindWriteDocumentVersion() {
  // GetModuleHandleA neither loads the module nor holds a reference to it, so the address is good
  // only while the module stays loaded.
  HMODULE module = GetModuleHandleA("kvxctl.dll");
  FARPROC address = module ? GetProcAddress(module, "KvWriteDocumentVersion") : nullptr;
  return reinterpret_cast<KvWriteDocumentVersionFn>(reinterpret_cast<void (*)()>(address));
}

std::uint32_t KvWatchForNewDimensions() {
  if (gnWatchForNewDimensions != 0xFFFFFFFFu) return gnWatchForNewDimensions;
  // On unless the settings say otherwise: a missing settings object, key or number leaves 1.
  gnWatchForNewDimensions = 1;
  IKvSettings* settings = gpKvContext ? gpKvContext->GetSettings(u"KVSHostGate") : nullptr;
  if (!settings) return gnWatchForNewDimensions;
  const KvsStringW value = settings->GetString(u"WatchForNewDimensions");
  // Released as soon as the text has been fetched, before parsing, so no later path has to do it.
  settings->Release();
  const std::string text = kvs::standin::ToUtf8(value.GetString());
  char* end = nullptr;
  // strtol reports overflow through errno but never clears it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  const long number = std::strtol(text.c_str(), &end, 10);
  // "0" stores 0 and "12x" stores 12, while "abc" or an overflowing number keeps the 1.
  if (end != text.c_str() && errno == 0) gnWatchForNewDimensions = static_cast<std::uint32_t>(number);
  return gnWatchForNewDimensions;
}

void ResetEventsCallerState() {
  gGateAppending = false;
  gbDimCommand = false;
  gbMLeaderCommand = false;
  gbSaving = false;
  gbInSysVarChanged = false;
  gbInHeaderSysVarChanged = false;
  // Marks the setting as unread, so the next KvWatchForNewDimensions asks the settings again.
  gnWatchForNewDimensions = 0xFFFFFFFFu;
  gpfnWriteDocumentVersion = nullptr;
  gbCacheStdProperties = true;
  gpUndoOffDatabase = nullptr;
}
