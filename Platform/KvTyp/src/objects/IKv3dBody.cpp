// The platform library's bodies of the body interfaces: the stand-in keeps the body's id and answers
// neutral values (no persistent body data, no features behind reference keys).
#include <IKvModeler.h>

HRESULT IKv3dFEVIDInfo::getFeatureInfoByRefKey(const KvFEVRefKeyData& /*key*/, kvsWorkID& featureId,
                                               std::int32_t& info) {
  featureId.setNull();
  info = 0;
  return S_FALSE;
}

HRESULT IKv3dFEVIDInfo::cvtDwIDs2ObjectIDs(const KvsArray<DWORD>& /*partIds*/, KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_FALSE;
}

HRESULT IKv3dFEVIDInfo::getDependsOnObjectsIDs(KvsArray<kvsWorkID>& ids) {
  ids.RemoveAll();
  return S_OK;
}

HRESULT IKv3dBody::setID(const kvsWorkID& id) {
  m_bodyId = id;
  return S_OK;
}

HRESULT IKv3dBody::writeEnabled() {
  return S_OK;
}

HRESULT IKv3dBody::_bodyDataAfter(IKvsStream* /*stream*/) {
  return S_OK;
}

HRESULT IKv3dBody::_bodyDataAfter(IKvsStream* /*stream*/, DWORD /*version*/) {
  return S_OK;
}

HRESULT IKv3dBody::_invalidateStateAfter() {
  return S_OK;
}

HRESULT IKv3dBody::getBounds(kvsBoundBlock& bounds) {
  bounds.invalidate();
  return S_FALSE;
}

HRESULT IKv3dBody::cloneTo(IKv3dBody* target) {
  return target ? S_FALSE : E_POINTER;
}

HRESULT IKv3dBody::save(IKvsStream* stream) {
  return stream ? S_OK : E_POINTER;
}

HRESULT IKv3dBody::load(IKvsStream* stream) {
  return stream ? S_OK : E_POINTER;
}

const kvsWorkID& IKv3dBody::getWorkID() {
  return m_bodyId;
}

IKv3dBody::~IKv3dBody() = default;
