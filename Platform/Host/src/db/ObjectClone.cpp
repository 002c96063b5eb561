// Copies of database objects through the copy filer.
#include <Host/AcDb.h>
#include <Host/AcDbFiler.h>

AcRxObject* AcDbObject::clone() const {
  assertReadEnabled();
  AcRxClass* mine = isA();
  AcRxObject* made = mine ? mine->create() : nullptr;
  // Not AcDbObject::cast: a class registered since the last hierarchy build does not derive from it yet.
  auto* copy = dynamic_cast<AcDbObject*>(made);
  if (!copy) {
    delete made;
    return nullptr;
  }
  AcDbMemoryDwgFiler filer(AcDb::kCopyFiler, database());
  Acad::ErrorStatus status = dwgOutFields(&filer);
  if (status == Acad::eOk) status = filer.filerStatus();
  if (status == Acad::eOk) {
    filer.rewind();
    status = copy->dwgInFields(&filer);
    if (status == Acad::eOk) status = filer.filerStatus();
  }
  if (status == Acad::eOk) return copy;
  delete copy;
  return nullptr;
}
