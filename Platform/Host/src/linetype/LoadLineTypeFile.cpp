// AcDbDatabase::loadLineTypeFile: a linetype from a ".lin" file into the database's linetype table.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Windows/Strings.h>

#include "linetype/LinetypeFile.h"

namespace {

using kvs::standin::host::LinetypeDefinition;

// Loads one named linetype from a ".lin" file into the database's linetype table. loadLineTypeFile
// finds the definition before it opens the table for write, so a missing file or name never
// touches the table. AddRecord fills a new record and adds it: once added, the record belongs to
// the database and is only closed, while a refused one is deleted.
Acad::ErrorStatus AddRecord(AcDbLinetypeTable& table, const LinetypeDefinition& definition) {
  auto* record = new AcDbLinetypeTableRecord;
  if (!record) return Acad::eInvalidInput;  // the host heap refused
  record->setName(definition.name.c_str());
  record->setComments(definition.description.c_str());
  record->setNumDashes(static_cast<int>(definition.dashes.size()));
  for (std::size_t i = 0; i < definition.dashes.size(); ++i) {
    record->setDashLengthAt(static_cast<int>(i), definition.dashes[i]);
  }
  record->setPatternLength(definition.patternLength);
  const Acad::ErrorStatus status = table.add(record);
  if (status != Acad::eOk) {
    delete record;
    return status;
  }
  record->close();
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::loadLineTypeFile(const ACHAR* linetypeName, const ACHAR* fileName) {
  if (!linetypeName || !*linetypeName || !fileName || !*fileName) return Acad::eInvalidInput;
  std::string text;
  if (!kvs::standin::host::ReadLinetypeFile(kvs::standin::ToUtf8(fileName), text)) return Acad::eInvalidInput;
  LinetypeDefinition definition;
  if (!kvs::standin::host::FindLinetype(text, linetypeName, definition)) return Acad::eKeyNotFound;
  AcDbLinetypeTable* table = nullptr;
  Acad::ErrorStatus status = getLinetypeTable(table, AcDb::kForWrite);
  if (status != Acad::eOk) return status;
  // The check uses the file's spelling, which is the name that would be added. An existing
  // linetype is kept as it is, and the table is closed either way.
  status = table->has(definition.name.c_str()) ? Acad::eDuplicateRecordName : AddRecord(*table, definition);
  table->close();
  return status;
}
