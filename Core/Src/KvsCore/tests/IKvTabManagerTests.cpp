// The tab manager interface's default bodies: the bitmap form reaches AddTab without an icon, the
// other three answer E_NOTIMPL.
#include <IKvTabManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
namespace KVS_UNITY_ID {

// Overrides AddTab alone, so the other calls in the test run the interface's default bodies.
struct AddTabOnly final : IKvTabManager {
  HRESULT AddTab(IKvWindow* window, const WCHAR* name, DWORD reserved, HICON icon) override {
    seenWindow = window;
    seenName = name;
    seenReserved = reserved;
    seenIcon = icon;
    // An arbitrary value; AddTabBitmap must hand it back unchanged.
    return static_cast<HRESULT>(0x12345);
  }
  IKvWindow* seenWindow = nullptr;
  // Assigning the pointer copies the text, so the test compares characters, not addresses.
  std::u16string seenName;
  DWORD seenReserved = 0;
  // Starts non-null, so the later null check passes only if AddTab really received a null icon.
  HICON seenIcon = reinterpret_cast<HICON>(static_cast<std::uintptr_t>(1));
};

TEST(IKvTabManager, DefaultsForwardTheBitmapFormAndAnswerNotImplemented) {
  AddTabOnly manager;
  auto* window = reinterpret_cast<IKvWindow*>(static_cast<std::uintptr_t>(0x40));
  const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<std::uintptr_t>(0x80));
  // AddTab has no parameter for the bitmap or the last argument, so only the first three can be
  // checked.
  EXPECT_EQ(manager.AddTabBitmap(window, u"Browser", 7, bitmap, 0xFF00FF), static_cast<HRESULT>(0x12345));
  EXPECT_EQ(manager.seenWindow, window);
  EXPECT_EQ(manager.seenName, u"Browser");
  EXPECT_EQ(manager.seenReserved, 7u);
  EXPECT_EQ(manager.seenIcon, nullptr);

  EXPECT_EQ(manager.RemoveTab(window), E_NOTIMPL);
  EXPECT_EQ(manager.RollOutTab(window), E_NOTIMPL);
  EXPECT_EQ(manager.ShowTab(window, true), E_NOTIMPL);
}

}  // namespace KVS_UNITY_ID
}  // namespace
