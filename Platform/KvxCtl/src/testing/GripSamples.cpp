// TestGrip: the sample platform grip.
#include <KvxCtl/Testing/GripSamples.h>

#include <Windows/Testing/Journal.h>

#include <string>
#include <utility>

namespace kvs::testing {

namespace {

// Answers a platform grip's calls from a recipe that the test fills in beforehand. The constructor
// copies the recipe's display values into the grip's members once, while menu, modes and extra
// geometry are read from the kept recipe at each call. Commands, input points, status changes,
// mode switches and destruction go to the journal under the recipe's name, so a test can follow a
// grip to the end of its life.
void Note(const char* call, const TestGripRecipe& recipe, const std::string& more = {}) {
  record("kvxctl.grips", std::string("TestGrip.") + call, more.empty() ? recipe.name : recipe.name + " " + more);
}

}  // namespace

TestGrip::TestGrip(TestGripRecipe recipe) : m_recipe(std::move(recipe)) {
  m_gripPoint = m_recipe.point;
  m_altBasePoint = m_recipe.alternateBase;
  m_toolTip = KvsStringW(m_recipe.toolTip.c_str());
  m_flags = m_recipe.flags;
  m_glyph = m_recipe.glyph;
  m_color = m_recipe.color;
  m_xDirection = m_recipe.xDirection;
  m_normal = m_recipe.normal;
}

TestGrip::~TestGrip() { Note("destroyed", m_recipe); }

// A scripted position wins; without one the answer follows m_gripPoint, which starts as the
// recipe's point.
KvGePoint3d TestGrip::getPosition() { return m_recipe.position ? *m_recipe.position : m_gripPoint; }

HRESULT TestGrip::GetMenu(KvsArray<KvGripMenuItem>& items) {
  // An empty menu is told apart by S_FALSE, and items stays as it was.
  if (m_recipe.menu.empty()) return S_FALSE;
  for (const KvGripMenuItem& item : m_recipe.menu) items.Add(item);
  return S_OK;
}

void TestGrip::runCommand(std::int32_t commandId) { Note("runCommand", m_recipe, std::to_string(commandId)); }

void TestGrip::onInputPoint(const EM_Entity&) { Note("onInputPoint", m_recipe); }

void TestGrip::onGripStatus(std::int32_t status) { Note("onGripStatus", m_recipe, std::to_string(status)); }

bool TestGrip::getModes(KvsArray<KvGripMode>& modes) {
  if (m_recipe.modes.empty()) return false;
  for (const KvGripMode& mode : m_recipe.modes) modes.Add(mode);
  return true;
}

KvGripMode TestGrip::getModeRecord(std::uint32_t mode) {
  for (const KvGripMode& record : m_recipe.modes)
    if (record.m_mode == mode) return record;
  return KvGripMode();
}

bool TestGrip::setMode(std::uint32_t mode) {
  Note("setMode", m_recipe, std::to_string(mode));
  // A refused switch is journaled too, but currentMode keeps its old value.
  if (m_recipe.setModeAnswer) m_recipe.currentMode = mode;
  return m_recipe.setModeAnswer;
}

kvsGeomEntArray* TestGrip::getExtraGeometry() {
  // The pointer leads into this grip's recipe, so it must not be used after the grip is gone.
  return m_recipe.extraGeometry.GetSize() > 0 ? &m_recipe.extraGeometry : nullptr;
}

}  // namespace kvs::testing
