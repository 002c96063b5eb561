// Erase, close, hand-over and transform of the carried platform object.
#include "KVSEntity/CKVSEntity2.h"

Acad::ErrorStatus CKVSEntity2::erase(bool erasing) {
  CKVSEntity2PendingCalls().push_back(erasing ? "erase 1" : "erase 0");
  return Acad::eOk;
}

void CKVSEntity2::close(AcDbObject* /*object*/, bool sync) {
  CKVSEntity2PendingCalls().push_back(sync ? "close 1" : "close 0");
}

Acad::ErrorStatus CKVSEntity2::handOverTo(AcDbObject* /*newObject*/) {
  CKVSEntity2PendingCalls().push_back("handOverTo");
  return Acad::eOk;
}

Acad::ErrorStatus CKVSEntity2::transformBy(const AcGeMatrix3d& /*xform*/) {
  CKVSEntity2PendingCalls().push_back("transformBy");
  return Acad::eOk;
}
