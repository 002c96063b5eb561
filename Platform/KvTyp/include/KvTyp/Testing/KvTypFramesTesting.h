// Test control of KvTyp's frame manager: the recording manager gpKvFrmManager starts at.
//
// Calls are journaled to "kvtyp.frames": "GetFrameState <setting>", "SetFrameState <setting> <value>"
// (decimal). The reset (registered on the first use of the manager or of frmManager()) forgets every
// setting and puts the manager back into gpKvFrmManager before each test.
#pragma once

#include <KvTyp/KvTypFrames.h>

#include <map>

namespace kvs::testing::kvtyp {

class KVS_KVTYP_API RecordingFrmManager final : public IKvFrmManager {
 public:
  std::int32_t GetFrameState(std::int32_t setting) override;
  HRESULT SetFrameState(std::int32_t setting, std::int32_t value) override;

  void reset() { m_settings.clear(); }

 private:
  std::map<std::int32_t, std::int32_t> m_settings;
};

// The layer's frame manager (the one gpKvFrmManager starts at).
KVS_KVTYP_API RecordingFrmManager& frmManager();

}  // namespace kvs::testing::kvtyp
