// Host fields attached to a platform entity's host entity under a property name, and the field dialogs.
#include <CKvDbEntity.h>

HRESULT CKvDbEntity::getFieldNames(KvsArray<KvsStringW>& names) {
  names.RemoveAll();
  return E_NOTIMPL;
}

HRESULT CKvDbEntity::getFieldProperty(const KvsStringW& /*name*/, DWORD /*flags*/, KVSVariant& /*value*/) {
  return E_NOTIMPL;
}

HRESULT CKvDbEntity::setFieldProperty(const KvsStringW& /*name*/, DWORD /*flags*/, const KVSVariant& /*value*/) {
  return E_NOTIMPL;
}

HRESULT CKvDbEntity::insertField(HWND /*parent*/, KvsStringW& /*name*/) {
  return E_NOTIMPL;
}

HRESULT CKvDbEntity::editField(const KvsStringW& /*name*/, HWND /*parent*/) {
  return E_NOTIMPL;
}

HRESULT CKvDbEntity::removeField(const KvsStringW& /*name*/) {
  return E_NOTIMPL;
}
