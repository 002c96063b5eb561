// The property source of a platform entity over a host entity: the carrier refresh and the common and
// standard property families; the field family is passed to the field half (CKvDbEntityFields.cpp).
#include <CKvDbEntity.h>
#include <KvTyp/KvTypValues.h>

namespace {

constexpr DWORD kFieldNameBits = KVS_PROPERTY_FIELD_VALUE | KVS_PROPERTY_FIELD_CODE;
constexpr DWORD kFieldBits = KVS_PROPERTY_FIELD_VALUE | KVS_PROPERTY_FIELD_CODE | KVS_PROPERTY_FIELD_LINK;

}  // namespace

HRESULT CKvDbEntity::refreshCarrier() {
  return S_FALSE;
}

HRESULT CKvDbEntity::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  if (flags & kFieldNameBits) return getFieldNames(names);
  return CDbEntity::getProperties(names, flags);
}

HRESULT CKvDbEntity::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  if (flags & kFieldBits) return getFieldProperty(name, flags, value);
  return CDbEntity::getProperty(name, flags, value);
}

HRESULT CKvDbEntity::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (!(flags & kFieldBits)) return CDbEntity::setProperty(name, flags, value);
  return setFieldProperty(name, flags, value);
}

HRESULT CKvDbEntity::getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) {
  return CDbEntity::getPropertyInfo(name, flags, info);
}
