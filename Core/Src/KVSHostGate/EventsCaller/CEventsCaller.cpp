// The module's event bridge object: its construction, its queries and the module-wide state beside it.
#include "EventsCaller/CEventsCaller.h"

#include <KvxCtl/NativeEventsDispatcher.h>

bool gGateAppending = false;
bool gbDimCommand = false;
bool gbMLeaderCommand = false;
bool gbSaving = false;
bool gbInSysVarChanged = false;
bool gbInHeaderSysVarChanged = false;
std::uint32_t gnWatchForNewDimensions = 0xFFFFFFFFu;
KvWriteDocumentVersionFn gpfnWriteDocumentVersion = nullptr;
bool gbCacheStdProperties = false;

CEventsCaller::CEventsCaller() : m_pDispatcher(GetNativeEventsDispatcher()) {}

CEventsCaller::~CEventsCaller() { m_pDispatcher = nullptr; }

bool CEventsCaller::isObjectInDestroy(const AcDbObject* object) const {
  if (!object) return false;
  const AcDbDatabase* database = object->database();
  return database && database == m_pDestroyingDb;
}

bool CEventsCaller::isSaving(const AcDbDatabase* database) const {
  return database && m_savingDbs.Contains(const_cast<AcDbDatabase*>(database));
}

std::uint32_t KvWatchForNewDimensions() {
  // Body with the bridge's database reactor.
  if (gnWatchForNewDimensions == 0xFFFFFFFFu) gnWatchForNewDimensions = 1;
  return gnWatchForNewDimensions;
}

void ResetEventsCallerState() {
  gGateAppending = false;
  gbDimCommand = false;
  gbMLeaderCommand = false;
  gbSaving = false;
  gbInSysVarChanged = false;
  gbInHeaderSysVarChanged = false;
  gnWatchForNewDimensions = 0xFFFFFFFFu;
  gpfnWriteDocumentVersion = nullptr;
  gbCacheStdProperties = false;
}
