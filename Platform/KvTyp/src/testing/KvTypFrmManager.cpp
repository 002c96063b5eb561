// The layer's frame manager, gpKvFrmManager, and its per-test reset.
#include <KvTyp/Testing/KvTypFramesTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "testing/KvTypJournal.h"

namespace {

// Keeps frame settings as a table of numbers that code under test reads and writes through
// gpKvFrmManager, journaling each access. The methods and frmManager() first make sure the reset
// is registered, which happens once and only while tests are active.
constexpr const char* kFramesChannel = "kvtyp.frames";

kvs::testing::kvtyp::RecordingFrmManager s_frmManager;

// Registers the frame manager's reset under the test main, once; nothing in programs.
void EnsureFramesReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.frames", [] {
    s_frmManager.reset();
    // Puts the global pointer back as well, in case a test pointed it at another manager.
    gpKvFrmManager = &s_frmManager;
  });
}

}  // namespace

IKvFrmManager* gpKvFrmManager = &s_frmManager;

namespace kvs::testing::kvtyp {

using kvs::standin::kvtyp::Numbers;

std::int32_t RecordingFrmManager::GetFrameState(std::int32_t setting) {
  EnsureFramesReset();
  record(kFramesChannel, "GetFrameState", Numbers({setting}));
  const auto found = m_settings.find(setting);
  // A setting that was never written reads as 0, and reading it adds no entry to the table.
  return found == m_settings.end() ? 0 : found->second;
}

HRESULT RecordingFrmManager::SetFrameState(std::int32_t setting, std::int32_t value) {
  EnsureFramesReset();
  record(kFramesChannel, "SetFrameState", Numbers({setting, value}));
  m_settings[setting] = value;
  return S_OK;
}

RecordingFrmManager& frmManager() {
  EnsureFramesReset();
  return s_frmManager;
}

}  // namespace kvs::testing::kvtyp
