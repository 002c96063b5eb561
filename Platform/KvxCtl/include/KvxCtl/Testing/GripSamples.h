// Sample platform grips for tests: TestGrip, a KvGripData whose data and answers a test sets, made from a
// TestGripRecipe (TestShape makes one per recipe each time it is asked for grips). Never included by the
// system's own code.
//
// Journaled to "kvxctl.grips", each line naming the grip's recipe name: "TestGrip.runCommand <name> <id>",
// "TestGrip.onGripStatus <name> <status>", "TestGrip.onInputPoint <name>", "TestGrip.setMode <name>
// <mode>", "TestGrip.destroyed <name>".
#pragma once

#include <KvxCtl/KvGripData.h>
#include <KvxCtl/KvxCtl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvs::testing {

// What a TestGrip is made with: its fields, its modes (list, current mode, records by number, setMode's
// answer), its menu, the position it reports (the grip point when unset) and its extra geometry.
struct TestGripRecipe {
  std::string name;
  KvGePoint3d point;
  KvGePoint3d alternateBase;
  std::u16string toolTip;
  DWORD flags = 0;
  std::int32_t glyph = 0;
  DWORD color = KVS_GRIP_NO_COLOR;
  KvGeVector3d xDirection;
  KvGeVector3d normal;
  std::vector<KvGripMode> modes;
  std::uint32_t currentMode = 0;
  bool setModeAnswer = true;
  std::vector<KvGripMenuItem> menu;
  std::optional<KvGePoint3d> position;
  kvsGeomEntArray extraGeometry;
};

class KVS_KVXCTL_API TestGrip : public KvGripData {
 public:
  explicit TestGrip(TestGripRecipe recipe);
  ~TestGrip() override;

  const TestGripRecipe& recipe() const { return m_recipe; }

  KvGePoint3d getPosition() override;
  HRESULT GetMenu(KvsArray<KvGripMenuItem>& items) override;
  void runCommand(std::int32_t commandId) override;
  void onInputPoint(const EM_Entity& input) override;
  void onGripStatus(std::int32_t status) override;
  // The recipe's modes: true with them, false (array untouched) without.
  bool getModes(KvsArray<KvGripMode>& modes) override;
  // The record whose number is mode; a default record when none has it.
  KvGripMode getModeRecord(std::uint32_t mode) override;
  std::uint32_t currentMode() override { return m_recipe.currentMode; }
  // Takes the mode when the recipe's answer is true.
  bool setMode(std::uint32_t mode) override;
  kvsGeomEntArray* getExtraGeometry() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

 private:
  TestGripRecipe m_recipe;
};

// The TestGrip behind a platform grip; null for any other grip.
inline TestGrip* testGripOf(KvGripData* grip) { return dynamic_cast<TestGrip*>(grip); }

}  // namespace kvs::testing
