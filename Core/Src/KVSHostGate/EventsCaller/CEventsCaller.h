// The event bridge between the host's notifications and the platform (gEventsCaller). So far it holds
// only what the id link map, the documents, the command registry, the native gate and the custom
// entities ask of it: the database whose destruction it handles, the name of the running command, the
// count of running host commands and the databases being saved.
#pragma once

#include <KvsMapEx.h>
#include <MFC/Afx.h>

#include <cstdint>

class AcDbDatabase;

class CEventsCaller {
 public:
  // True exactly when database is the one whose destruction the bridge handles now. A plain pointer
  // comparison: a null database answers true while no destruction is handled, so callers test for null
  // first.
  bool isInDestroy(const AcDbDatabase* database) const { return database == m_pDbInDestroy; }

  // The database the host announced it is about to destroy; null when the bridge is built and again
  // once the bridge's editor notification that follows the destruction has run.
  AcDbDatabase* m_pDbInDestroy = nullptr;
  // The running command's name as recorded at command start (the host's name, its global prefix
  // replaced by "kv" unless it names a record with flag 0x100000); the command registry's lookup without
  // a name uses it.
  CString m_strCommand;
  // The number of host commands running now (nested commands count each); 0 when none runs.
  std::int32_t m_nCommandDepth = 0;
  // The databases being saved now, whose object changes are not forwarded to the platform (the custom
  // entities' modified notifications return at once for them). Empty until saving fills it.
  KvsHashsetEx<AcDbDatabase*, AcDbDatabase*> m_savingDbs{10};
};

// The one event bridge of the module.
extern CEventsCaller& gEventsCaller;

// The gate's own-append flag: raised only while the gate closes a host object it has just made and
// appended itself. While it is raised the bridge leaves that object alone (no work id made, nothing told
// to the object manager, no change by others noted). False from load.
extern bool gGateAppending;
