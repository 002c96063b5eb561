// The database's drawing files: save, read and the file name.
#include <Host/AcDb.h>

#include "container/DrawingContainer.h"

using kvs::standin::host::DrawingContainer;

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName) {
  return DrawingContainer::Save(*this, fileName, false, kDrawingVersion);
}

Acad::ErrorStatus AcDbDatabase::saveAs(const ACHAR* fileName, bool backupAndRename, int formatVersion) {
  return DrawingContainer::Save(*this, fileName, backupAndRename, formatVersion);
}

Acad::ErrorStatus AcDbDatabase::readDwgFile(const ACHAR* fileName, int, bool, const ACHAR*) {
  return DrawingContainer::Read(*this, fileName);
}

Acad::ErrorStatus AcDbDatabase::getFilename(const ACHAR*& fileName) const {
  fileName = m_fileName.c_str();
  return Acad::eOk;
}
