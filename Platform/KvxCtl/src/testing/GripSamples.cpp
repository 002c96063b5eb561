// TestGrip: the sample platform grip.
#include <KvxCtl/Testing/GripSamples.h>

#include <Windows/Testing/Journal.h>

#include <string>
#include <utility>

namespace kvs::testing {

namespace {

void Note(const char* call, const TestGripSpec& spec, const std::string& more = {}) {
  record("kvxctl.grips", std::string("TestGrip.") + call, more.empty() ? spec.name : spec.name + " " + more);
}

}  // namespace

TestGrip::TestGrip(TestGripSpec spec) : m_spec(std::move(spec)) {
  m_gripPoint = m_spec.point;
  m_altBasePoint = m_spec.alternateBase;
  m_toolTip = KvsStringW(m_spec.toolTip.c_str());
  m_flags = m_spec.flags;
  m_glyph = m_spec.glyph;
  m_color = m_spec.color;
  m_xDirection = m_spec.xDirection;
  m_normal = m_spec.normal;
}

TestGrip::~TestGrip() { Note("destroyed", m_spec); }

KvGePoint3d TestGrip::getPosition() { return m_spec.position ? *m_spec.position : m_gripPoint; }

HRESULT TestGrip::GetMenu(KvsArray<KvGripMenuItem>& items) {
  if (m_spec.menu.empty()) return S_FALSE;
  for (const KvGripMenuItem& item : m_spec.menu) items.Add(item);
  return S_OK;
}

void TestGrip::runCommand(std::int32_t commandId) { Note("runCommand", m_spec, std::to_string(commandId)); }

void TestGrip::onInputPoint(const EM_Entity&) { Note("onInputPoint", m_spec); }

void TestGrip::onGripStatus(std::int32_t status) { Note("onGripStatus", m_spec, std::to_string(status)); }

bool TestGrip::getModes(KvsArray<KvGripMode>& modes) {
  if (m_spec.modes.empty()) return false;
  for (const KvGripMode& mode : m_spec.modes) modes.Add(mode);
  return true;
}

KvGripMode TestGrip::getModeRecord(std::uint32_t mode) {
  for (const KvGripMode& record : m_spec.modes)
    if (record.m_mode == mode) return record;
  return KvGripMode();
}

bool TestGrip::setMode(std::uint32_t mode) {
  Note("setMode", m_spec, std::to_string(mode));
  if (m_spec.setModeAnswer) m_spec.currentMode = mode;
  return m_spec.setModeAnswer;
}

kvsGeomEntArray* TestGrip::getExtraGeometry() {
  return m_spec.extraGeometry.GetSize() > 0 ? &m_spec.extraGeometry : nullptr;
}

}  // namespace kvs::testing
