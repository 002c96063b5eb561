// The format manager, the 3D site and the persistent GUID of a host handle.
#include <KvTyp/KvTypServices.h>

#include <KT/KtObject.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "testing/KvTypJournal.h"

namespace {

// Provides the recording format manager and 3D site behind two global pointers, and converts host
// handles to GUIDs and back. Calls on either object, and the test accessors, first register one
// reset that covers both. The calls then go to the journal and are answered from what the test has
// set.
kvs::testing::kvtyp::RecordingFormatManager s_formatManager;
kvs::testing::kvtyp::Recording3dSite s_site;

// Registers the reset of both under the test main, once; nothing in programs.
void EnsureSiteReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::KvTyp, "kvtyp.site", [] {
    s_formatManager.reset();
    s_site.reset();
    // Undoes any replacement of the global pointers made by a test.
    gpKvFormatManager = &s_formatManager;
    gp3dSite = &s_site;
  });
}

}  // namespace

// The globals point at the fakes from the start, so they are usable even where no reset is ever
// registered.
IKvFormatManager* gpKvFormatManager = &s_formatManager;
IKv3dSite* gp3dSite = &s_site;

GUID KvHandleToGuid(std::uint64_t handle) {
  GUID guid{};
  // Stores the handle with its highest byte first and leaves the other fields zero: 0x1A2B puts
  // 0x1A in Data4[6] and 0x2B in Data4[7].
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<unsigned char>(handle >> (56 - 8 * i));
  return guid;
}

std::uint64_t KvGuidToHandle(const GUID& guid) {
  // A GUID with anything in its first three fields was not made from a handle and gives 0. Handle
  // 0 gives 0 too, so the result alone cannot tell the two apart.
  if (guid.Data1 != 0 || guid.Data2 != 0 || guid.Data3 != 0) return 0;
  std::uint64_t handle = 0;
  for (int i = 0; i < 8; ++i) handle = (handle << 8) | guid.Data4[i];
  return handle;
}

namespace kvs::testing::kvtyp {

using kvs::standin::kvtyp::IdText;
using kvs::standin::kvtyp::Numbers;

IKvObject* RecordingFormatManager::FindFormatObject(const KvGePoint3d& point, std::int32_t reserved1,
                                                    std::int32_t reserved2, bool visibleOnly) {
  EnsureSiteReset();
  record("kvtyp.format", "FindFormatObject",
         num(point.x) + "," + num(point.y) + "," + num(point.z) + " " +
             Numbers({reserved1, reserved2, visibleOnly ? 1 : 0}));
  // The box includes its edges and is tested in x and y only; z is recorded but does not affect
  // the answer.
  if (!m_format || point.x < m_low.x || point.x > m_high.x || point.y < m_low.y || point.y > m_high.y)
    return nullptr;
  // The caller receives a reference of its own, so its Release leaves the one held here intact.
  m_format->AddRef();
  return m_format;
}

double RecordingFormatManager::GetUnitFactor(std::int32_t formatCode, std::int32_t reserved) {
  EnsureSiteReset();
  record("kvtyp.format", "GetUnitFactor", Numbers({formatCode, reserved}));
  const auto found = m_factors.find(formatCode);
  // A code without a set factor gives 1.0, which leaves values unchanged when multiplied.
  return found == m_factors.end() ? 1.0 : found->second;
}

IKv3dConstraintsManager* Recording3dSite::Get3dConstraintsManager(const kvsWorkID& scopeId) {
  EnsureSiteReset();
  record("kvtyp.site", "Get3dConstraintsManager", IdText(scopeId));
  // Keeps the ids in call order, repeats included, apart from the journal text.
  m_asked.push_back(scopeId);
  return m_manager;
}

HRESULT Recording3dSite::SetConstraintVisibility(const kvsWorkID& constraintId, bool visible) {
  EnsureSiteReset();
  record("kvtyp.site", "SetConstraintVisibility", IdText(constraintId) + (visible ? " 1" : " 0"));
  return m_visibilityAnswer;
}

void Recording3dSite::reset() {
  m_manager = nullptr;
  m_currentSketch = nullptr;
  m_visibilityAnswer = S_OK;
  m_asked.clear();
  m_tolerance = DefaultTolerance();
  m_active = false;
  m_nestedAllowed = false;
}

RecordingFormatManager& formatManager() {
  EnsureSiteReset();
  return s_formatManager;
}

Recording3dSite& site3d() {
  EnsureSiteReset();
  return s_site;
}

}  // namespace kvs::testing::kvtyp
