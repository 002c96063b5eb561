// The platform transaction manager interface: its six default bodies.
#include <gtest/gtest.h>
#include <ikavrix.h>

#include <string>
#include <vector>

#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Hr;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;

// Overrides nothing, so each call below reaches a default body.
struct PlainTransactionManager final : IKvsTransactionManager {};

// The rows have no monitor line, unlike those of the native view, whose defaults do log.
TEST(IKvsTransactionManager, DefaultsAreSilentWithANeutralCount) {
  PlainTransactionManager manager;
  const std::string e_notimpl = Hr(E_NOTIMPL);
  // Five slots answer E_NOTIMPL. Slot 4 returns a count instead of an HRESULT, so its neutral
  // answer is 0. The slot numbers match the rows for this interface in the slot order test.
  RunSlotTable({
      {0, [&] { return Hr(manager.StartTransaction()); }, e_notimpl},
      {1, [&] { return Hr(manager._slot1()); }, e_notimpl},
      {2, [&] { return Hr(manager.EndTransaction()); }, e_notimpl},
      {3, [&] { return Hr(manager.UpdateDisplay()); }, e_notimpl},
      {4, [&] { return std::to_string(manager.GetTransactionCount()); }, "0"},
      {5, [&] { return Hr(manager._slot5()); }, e_notimpl},
  });
}

}  // namespace KVS_UNITY_ID
}  // namespace
