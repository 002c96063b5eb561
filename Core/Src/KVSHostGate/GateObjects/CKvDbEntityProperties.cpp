// The property source of a platform entity over a host entity: the carrier refresh and the common and
// standard property families.
#include <CKvDbEntity.h>

HRESULT CKvDbEntity::refreshCarrier() {
  return S_FALSE;
}

HRESULT CKvDbEntity::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  return CDbEntity::getProperties(names, flags);
}

HRESULT CKvDbEntity::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  return CDbEntity::getProperty(name, flags, value);
}

HRESULT CKvDbEntity::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  return CDbEntity::setProperty(name, flags, value);
}

HRESULT CKvDbEntity::getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) {
  return CDbEntity::getPropertyInfo(name, flags, info);
}
