// The trivial face/edge/vertex id cache of a body: no ids are kept, every operation without a platform
// library body answers E_NOTIMPL with its out-arguments cleared.
#pragma once

#include <IKvModeler.h>

#include <cstddef>
#include <cstdint>

class CDumbKv3dFEVIDInfo : public virtual IKv3dFEVIDInfo {
 public:
  CDumbKv3dFEVIDInfo() = default;
  ~CDumbKv3dFEVIDInfo() override = default;

  HRESULT save(IKvsStream* stream) override;  // 0: E_NOTIMPL
  HRESULT load(IKvsStream* stream) override;  // 1: E_NOTIMPL
  // 3: id and class id cleared (the null id, the null GUID); E_NOTIMPL.
  HRESULT _fevOp3(kvsWorkID& id, GUID& classId) override;
  // 4 to 9: value set to 0; E_NOTIMPL.
  HRESULT _fevOp4(std::int32_t& value) override;
  HRESULT _fevOp5(std::int32_t& value) override;
  HRESULT _fevOp6(std::int32_t& value) override;
  HRESULT _fevOp7(std::int32_t& value) override;
  HRESULT _fevOp8(std::int32_t& value) override;
  HRESULT _fevOp9(std::int32_t& value) override;
  // 12, 14: ids emptied; E_NOTIMPL.
  HRESULT _fevOp12(KvsArray<kvsWorkID>& ids) override;
  IKvObject* _fevOp13() override;  // null
  HRESULT _fevOp14(KvsArray<kvsWorkID>& ids) override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
