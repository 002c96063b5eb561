// The mix-in's core: its destructor, the platform object's bases and the operations the filing of the
// carried object fills in.
#include "KVSEntity/CKVSEntity2.h"

#include "KVSEntity/KvHatchCache.h"

#include <KvxCtl/CDbEntityPrototype.h>
#include <KvxCtl/KvxCtl.h>

CKVSEntity2::~CKVSEntity2() {
  delete m_pHatchCache;
  m_pHatchCache = nullptr;
}

CDbObjectPrototype* CKVSEntity2::prototype() const { return dynamic_cast<CDbObjectPrototype*>(m_pDbObject.p); }

CDbEntityPrototype* CKVSEntity2::entityPrototype() const {
  return dynamic_cast<CDbEntityPrototype*>(m_pDbObject.p);
}

const KvsArray<KvElementOverride>& CKVSEntity2::elementTable() const {
  const CDbObjectPrototype* object = prototype();
  return object ? object->elementTable() : KvEmptyElementTable();
}

std::vector<std::string>& CKVSEntity2PendingCalls() {
  static std::vector<std::string> calls;
  return calls;
}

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

HRESULT CKVSEntity2::dwgOutFields(AcDbDwgFiler* /*filer*/, const AcDbObject* /*object*/) const {
  CKVSEntity2PendingCalls().push_back("dwgOutFields");
  return S_OK;
}

HRESULT CKVSEntity2::dwgInFields(AcDbDwgFiler* /*filer*/, IKvsStream* /*stream*/, const CLSID* /*classId*/,
                                 const ACHAR* /*oldClassName*/) {
  CKVSEntity2PendingCalls().push_back("dwgInFields");
  return S_OK;
}
