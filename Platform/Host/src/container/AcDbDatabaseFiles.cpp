// The database's drawing files: save, read and the file name.
#include <Host/AcDb.h>

#include "container/DrawingContainer.h"
#include "db/DatabaseRegistry.h"
#include "docs/DocumentList.h"
#include "editor/EditorEvents.h"

#include <Windows/Testing/Journal.h>

using kvs::standin::host::DatabaseRegistry;
using kvs::standin::host::DocumentList;
using kvs::standin::host::DrawingContainer;
using kvs::standin::host::EditorEvents;

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName) {
  return DrawingContainer::Save(*this, fileName, false, kDrawingVersion);
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, bool backupAndRename, int formatVersion) {
  return DrawingContainer::Save(*this, fileName, backupAndRename, formatVersion);
}

// A database no document owns (a side database) announces its read itself; a document's database is
// read inside the document manager's sequences, which fire the same events at their places.
Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const ACHAR*) {
  const bool announce = fileName && *fileName && !DocumentList::Instance().DocumentOf(this);
  if (!announce) return DrawingContainer::Read(*this, fileName);
  const std::string path = kvs::testing::text(fileName);
  EditorEvents::Fire("beginDwgOpen", path, [&](AcEditorReactor& r) { r.beginDwgOpen(fileName); });
  const Acad::ErrorStatus status = DrawingContainer::Read(*this, fileName);
  if (status != Acad::eOk) return status;
  const std::string name = DatabaseRegistry::Instance().Name(this);
  EditorEvents::Fire("endDwgOpen", path + " " + name, [&](AcEditorReactor& r) { r.endDwgOpen(fileName, this); });
  EditorEvents::Fire("dwgFileOpened", name + " " + path, [&](AcEditorReactor& r) { r.dwgFileOpened(this, fileName); });
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::getFilename(const ACHAR*& fileName) const {
  fileName = m_fileName.c_str();
  return Acad::eOk;
}
