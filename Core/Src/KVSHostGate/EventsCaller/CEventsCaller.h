// The event bridge between the host's notifications and the platform (gEventsCaller). So far it holds
// only what the id link map and the documents ask of it: the database whose destruction it handles.
#pragma once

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
};

// The one event bridge of the module.
extern CEventsCaller gEventsCaller;
