// The platform-object block of a custom entity's DWG record.
#include "KVSEntity/CKVSEntity2.h"

HRESULT CKVSEntity2::dwgOutFields(AcDbDwgFiler* /*filer*/, const AcDbObject* /*object*/) const {
  CKVSEntity2PendingCalls().push_back("dwgOutFields");
  return S_OK;
}

HRESULT CKVSEntity2::dwgInFields(AcDbDwgFiler* /*filer*/, IKvsStream* /*stream*/, const CLSID* /*classId*/,
                                 const ACHAR* /*oldClassName*/) {
  CKVSEntity2PendingCalls().push_back("dwgInFields");
  return S_OK;
}
