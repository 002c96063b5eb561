// Saving a drawing database to a file in the container format and reading it back.
#pragma once

#include "container/DrawingFile.h"

#include <Host/AcDb.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: the header record holds the header variables (HeaderVariables), then the
// handles of the drawing's tables, named-objects dictionary, standard records, spaces and current
// records. Saving files every object that is not permanently erased, in handle order: a zombie or proxy
// its kept record, any other its dwgOutFields through a memory filer. A first pass lists the classes and
// objects; the second streams each object's record through one buffered writer straight to the file.
// Reading opens the path without blocking and takes only a regular file; it checks the fixed start
// (magic and format) and the file's size against DrawingFile::kMaxFileSize before reading the file
// whole, then checks the whole file. Then (only when the database holds no more than tables, their
// records and dictionaries) it makes every object of the file (create(), or a zombie), takes the
// database's objects out of its table (kept alive, with its drawing ids and header variables), gives
// the new objects stubs under their handles, fills each from its record (dwgInFields before it is
// resident; a failure makes a proxy), and makes them resident and closed without notifications. A host
// heap refusal anywhere in that answers eOutOfMemory: the new objects are deleted and the database
// gets back what it held. Otherwise the objects it held are deleted at the end.
class DrawingContainer {
 public:
  static Acad::ErrorStatus Save(AcDbDatabase& database, const ACHAR* fileName, bool backup, int format);
  static Acad::ErrorStatus Read(AcDbDatabase& database, const ACHAR* fileName);

 private:
  // Writes a new temporary file of an unpredictable name beside the path (O_EXCL, O_NOFOLLOW, the mode
  // of the file it replaces) through write and flushes it, then (with backup) renames an existing file to
  // ".bak", renames the temporary file to the path and flushes the folder. A failure of write removes
  // the temporary file and is answered.
  static Acad::ErrorStatus WriteAtomically(const std::filesystem::path& path,
                                           const std::function<Acad::ErrorStatus(int fd)>& write, bool backup);
  static bool Replaceable(AcDbDatabase& database);
  static Acad::ErrorStatus CheckHeader(AcDbDatabase& database, const DrawingFile& file);
  static Acad::ErrorStatus CheckFiledObject(AcDbDatabase& database, const DrawingFile& file,
                                            const DrawingFile::Object& entry, const AcRxClass* expected);
  static Acad::ErrorStatus Load(AcDbDatabase& database, const DrawingFile& file);
};

}  // namespace kvs::standin::host
