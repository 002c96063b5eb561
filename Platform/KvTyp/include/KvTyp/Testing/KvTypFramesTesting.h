// Test control of KvTyp's frame manager: the recording manager gpKvFrmManager starts at.
//
// Calls are journaled to "kvtyp.frames": "GetFrameState <setting>", "SetFrameState <setting> <value>"
// (decimal); query 15 is not journaled and answers what setSlot15 set (false by default). The reset
// (registered on the first use of the manager or of frmManager()) forgets every setting, puts query 15
// back to false and the manager back into gpKvFrmManager before each test.
#pragma once

#include <KvTyp/KvTypFrames.h>

#include <map>

namespace kvs::testing::kvtyp {

class KVS_KVTYP_API RecordingFrmManager final : public IKvFrmManager {
 public:
  std::int32_t GetFrameState(std::int32_t setting) override;
  HRESULT SetFrameState(std::int32_t setting, std::int32_t value) override;

  bool _slot15() override { return m_slot15; }

  void setSlot15(bool value) { m_slot15 = value; }
  void reset() {
    m_settings.clear();
    m_slot15 = false;
  }

 private:
  std::map<std::int32_t, std::int32_t> m_settings;
  bool m_slot15 = false;
};

// The layer's frame manager (the one gpKvFrmManager starts at).
KVS_KVTYP_API RecordingFrmManager& frmManager();

}  // namespace kvs::testing::kvtyp
