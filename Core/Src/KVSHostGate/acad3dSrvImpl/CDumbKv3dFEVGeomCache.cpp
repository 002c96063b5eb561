// The trivial face/edge/vertex geometry cache.
#include "acad3dSrvImpl/CDumbKv3dFEVGeomCache.h"

#include <KvTyp/KvTyp.h>

// Fills the geometry cache interface without storing anything: operations either refuse, give a
// fixed answer or, for the two part queries, ask the global server afresh on each call.
HRESULT CDumbKv3dFEVGeomCache::save(IKvsStream* /*stream*/) { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVGeomCache::_geomOp1() { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVGeomCache::_geomOp2(const KvFEVRefKeyData& /*key*/, KvsEntityGeometry& geometry) {
  // Cleared before failing, so a caller that ignores the result does not go on with geometry from
  // an earlier query.
  geometry.setNull();
  return E_NOTIMPL;
}

HRESULT CDumbKv3dFEVGeomCache::_geomOp3() { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVGeomCache::_geomOp4() { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVGeomCache::_geomOp5() { return E_NOTIMPL; }

HRESULT CDumbKv3dFEVGeomCache::_geomOp6() { return E_NOTIMPL; }

bool CDumbKv3dFEVGeomCache::_geomOp7() { return true; }

std::int32_t CDumbKv3dFEVGeomCache::_geomOp8(const kvsWorkID& body, const KvFEVRefKeyData& key,
                                             std::int32_t kind) {
  // Without a server the answer is 0, which looks the same as a 0 from the server itself.
  return gp3dServer ? gp3dServer->_srvOp21(body, key, kind) : 0;
}

std::int32_t CDumbKv3dFEVGeomCache::_geomOp9(const kvsWorkID& body, const KvFEVRefKeyData& key,
                                             std::int32_t kind) {
  return gp3dServer ? gp3dServer->_srvOp22(body, key, kind) : 0;
}

bool CDumbKv3dFEVGeomCache::_geomOp10() { return false; }

IKvObject* CDumbKv3dFEVGeomCache::_geomOp11() { return nullptr; }
