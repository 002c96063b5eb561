// The host's drawing database and its application services (the working database).
#pragma once

#include <Host/AcBase.h>

#include <cstddef>

// A drawing database. So far it holds its header variable TILEMODE; later areas add its tables and
// objects.
//
// Implementation notes: a database made with new comes from the host heap (null when that fails, the
// constructor then does not run). Deleting the working database, or the database of an open document,
// is misuse in tests; the working database then becomes none and the document keeps no database.
class KVS_HOST_API AcDbDatabase {
 public:
  // Both flags are accepted for the callers' sake; the drawing starts empty either way.
  explicit AcDbDatabase(bool buildDefaultDrawing = true, bool noDocument = false);
  virtual ~AcDbDatabase();
  AcDbDatabase(const AcDbDatabase&) = delete;
  AcDbDatabase& operator=(const AcDbDatabase&) = delete;

  static void* operator new(std::size_t size) noexcept;
  static void operator delete(void* block) noexcept;

  // TILEMODE: true while model space is shown (the default), false while a layout is. Setting it does
  // not touch CVPORT.
  bool tilemode() const { return m_tilemode; }
  Acad::ErrorStatus setTilemode(bool mode);

 private:
  bool m_tilemode = true;
};

// The host application's services. The working database is the database that host operations act on
// when they are given none; it is none until a document opens or a caller sets one.
class KVS_HOST_API AcDbHostApplicationServices {
 public:
  AcDbDatabase* workingDatabase() const;
  // Makes the database (or none) the working database; journaled to "host.events" as
  // "setWorkingDatabase <name>" even when nothing changes. A deleted database is misuse in tests.
  void setWorkingDatabase(AcDbDatabase* database);
};

// The one services object of the process.
KVS_HOST_API AcDbHostApplicationServices* acdbHostApplicationServices();
