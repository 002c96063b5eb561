// The trivial face/edge/vertex geometry cache of a body: nothing is cached; the two part queries go to
// the current 3D server (gp3dServer).
#pragma once

#include <IKvModeler.h>

#include <cstddef>
#include <cstdint>

class CDumbKv3dFEVGeomCache : public virtual IKv3dFEVGeomCache {
 public:
  CDumbKv3dFEVGeomCache() = default;
  ~CDumbKv3dFEVGeomCache() override = default;

  HRESULT save(IKvsStream* stream) override;  // 0: E_NOTIMPL
  HRESULT _geomOp1() override;                // E_NOTIMPL
  // 2: geometry set to null; E_NOTIMPL.
  HRESULT _geomOp2(const KvFEVRefKeyData& key, KvsEntityGeometry& geometry) override;
  HRESULT _geomOp3() override;  // 3 to 6: E_NOTIMPL
  HRESULT _geomOp4() override;
  HRESULT _geomOp5() override;
  HRESULT _geomOp6() override;
  bool _geomOp7() override;  // true
  // 8, 9: the answers of gp3dServer's operations 21 and 22 to the same arguments (0 without a server).
  std::int32_t _geomOp8(const kvsWorkID& body, const KvFEVRefKeyData& key, std::int32_t kind) override;
  std::int32_t _geomOp9(const kvsWorkID& body, const KvFEVRefKeyData& key, std::int32_t kind) override;
  bool _geomOp10() override;          // false
  IKvObject* _geomOp11() override;    // null

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
