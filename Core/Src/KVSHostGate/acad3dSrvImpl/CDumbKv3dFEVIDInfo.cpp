// The trivial face/edge/vertex id cache.
#include "acad3dSrvImpl/CDumbKv3dFEVIDInfo.h"

// Fills the id cache interface without keeping any ids: each operation fails or gives null, and
// those with out-arguments reset them first, so callers never see values left from before the
// call.
HRESULT CDumbKv3dFEVIDInfo::save(IKvsStream* /*stream*/) { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVIDInfo::load(IKvsStream* /*stream*/) { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVIDInfo::_fevOp3(kvsWorkID& id, GUID& classId) {
  id.setNull();
  // Value-initialising the GUID zeroes all its fields, which makes it the null GUID.
  classId = GUID{};
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp4(std::int32_t& value) {
  value = 0;
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp5(std::int32_t& value) {
  value = 0;
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp6(std::int32_t& value) {
  value = 0;
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp7(std::int32_t& value) {
  value = 0;
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp8(std::int32_t& value) {
  value = 0;
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp9(std::int32_t& value) {
  value = 0;
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVIDInfo::_fevOp12(KvsArray<kvsWorkID>& ids) {
  // The caller's array is emptied, not left alone, so old entries cannot pass for an answer.
  ids.RemoveAll();
  return E_NOTIMPL;
}

IKvObject* CDumbKv3dFEVIDInfo::_fevOp13() { return nullptr; }

HRESULT CDumbKv3dFEVIDInfo::_fevOp14(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return E_NOTIMPL;
}
