// Tests of the framework's resource handle.
#include <MFC/AfxWin.h>

#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

namespace {
HINSTANCE Handle(UINT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }
}  // namespace

TEST(ResourceHandle, SetHandleStaysUntilChangedOrReset) {
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle()) << "nothing set yet";
  AfxSetResourceHandle(Handle(0x4000));
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x4000));
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), nullptr) << "a null handle is kept as given";
  AfxSetResourceHandle(Handle(0x4000));
  kvs::testing::resetAll();
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
}
