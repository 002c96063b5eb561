// The host's state as the gate reads it: the document window, whether paper space is active, and a
// guard that lends the working database to another drawing for one scope.
// Only KvsHostBridge.h includes this header.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcEd.h>

// The host's document window; null when the host has no document manager or no document is open.
inline HWND GetHostDocWindow() {
  AcApDocManager* manager = acDocManager;
  if (!manager || manager->documentCount() == 0) return nullptr;
  return adsw_acadDocWnd();
}

// True exactly when the database shows a layout (TILEMODE 0) and the paper-space viewport itself is
// current (the system variable CVPORT is 1); false for no database.
inline bool IsPaperSpaceActive(const AcDbDatabase* database) {
  if (!database || database->tilemode()) return false;
  resbuf value{};
  return acedGetVar(u"CVPORT", &value) == RTNORM && value.resval.rint == 1;
}

// Makes the given database the working database for the guard's scope and puts the previous one back
// when the scope ends, also through an exception. When the database already is the working database
// nothing is switched, at construction or at destruction.
//
// Implementation notes: the guard keeps only the database it replaced, null when it did not switch; so
// when no database was working, the given one stays working after the scope.
class WorkingDatabaseGuard {
 public:
  explicit WorkingDatabaseGuard(AcDbDatabase* database) {
    AcDbHostApplicationServices* services = acdbHostApplicationServices();
    AcDbDatabase* working = services->workingDatabase();
    if (working == database) return;
    m_pPrevious = working;
    services->setWorkingDatabase(database);
  }
  ~WorkingDatabaseGuard() {
    if (m_pPrevious) acdbHostApplicationServices()->setWorkingDatabase(m_pPrevious);
  }
  WorkingDatabaseGuard(const WorkingDatabaseGuard&) = delete;
  WorkingDatabaseGuard& operator=(const WorkingDatabaseGuard&) = delete;

 private:
  AcDbDatabase* m_pPrevious = nullptr;
};

// Sets a real system variable of the database (null: the working drawing) when its value differs and
// answers the value it had; 0 when the variable cannot be read as a real or refuses the value (nothing
// set then). The database is lent the working role for the call, as the host keeps drawing variables
// there.
inline double SetSysVarDouble(const ACHAR* name, double value, AcDbDatabase* database) {
  AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
  WorkingDatabaseGuard guard(database ? database : working);
  resbuf current{};
  if (acedGetVar(name, &current) != RTNORM || current.restype != RTREAL) return 0.0;
  const double previous = current.resval.rreal;
  if (previous != value) {
    resbuf wanted{};
    wanted.restype = RTREAL;
    wanted.resval.rreal = value;
    if (acedSetVar(name, &wanted) != RTNORM) return 0.0;
  }
  return previous;
}
