// The platform's frame manager: its interface and its global pointer.
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>

// The frames (the main window and its panes) of the running product, by numbered settings. Slot map:
//   slot 1 → GetFrameState(setting)    slot 2 → SetFrameState(setting, value)
//   slot 15 → _slot15()
struct IKvFrmManager {
  // The value of a frame setting; 0 for one never set.
  virtual std::int32_t GetFrameState(std::int32_t setting) = 0;
  // Sets a frame setting (the configuration tool's wait flag sets 17 to -3: wait for the platform).
  virtual HRESULT SetFrameState(std::int32_t setting, std::int32_t value) = 0;
  // The platform's yes/no query 15 (when true, the standard linetypes include the second file's).
  virtual bool _slot15() = 0;

 protected:
  ~IKvFrmManager() = default;
};

// The frame manager. Starts at this layer's own manager (in programs it keeps the settings and
// records nothing; under the test main the KvTyp frame reset installs it again before each test).
extern KVS_KVTYP_API IKvFrmManager* gpKvFrmManager;
