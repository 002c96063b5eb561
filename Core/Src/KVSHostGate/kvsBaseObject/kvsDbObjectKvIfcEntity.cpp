// The legacy entity class "kvsDbObjectKvIfcEntity": its pseudo-constructor and converter.
#include "kvsBaseObject/kvsDbObjectKvIfcEntity.h"

#include "IGate/LegacyReadRecord.h"
#include "kvsBaseObject/NewDbObjectForClass.h"
#include "kvsBaseObject/kvsDbObject.h"

AcRxObject* KvIfcEntityPseudoConstructor() {
  kvsDbObject* object = NewDbObjectForClass(CLSID_KvIfcEntity);
  if (!object) object = new kvsDbObject;
  if (!object) return nullptr;
  object->setConverter(&KvIfcEntityConverter);
  // The normal read that the converter hands over to reads the host fields itself.
  object->setHostFieldsFirst(false);
  return object;
}

HRESULT KvIfcEntityConverter(AcDbDwgFiler* /*filer*/, GUID* /*classId*/, IKvsStream* /*stream*/, double* /*scale*/,
                             LegacyReadRecord* record, AcDbObjectIdArray* /*ids*/) {
  if (!record) return E_POINTER;
  record->m_pszOldClassName = "KvIfcEntity";
  return S_OK;
}
