// The adapter's property source: the host's standard properties, the platform dimension's own and
// the scale.
#include "Dimensions/KvDbDimension.h"

HRESULT KvDbDimension::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  return CDbEntityPrototype::getProperties(names, flags);
}

HRESULT KvDbDimension::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  return CDbEntityPrototype::getProperty(name, flags, value);
}

HRESULT KvDbDimension::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  return CDbEntityPrototype::setProperty(name, flags, value);
}

HRESULT KvDbDimension::getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) {
  return CDbEntityPrototype::getPropertyInfo(name, flags, info);
}
