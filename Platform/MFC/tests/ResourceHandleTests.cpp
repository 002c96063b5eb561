// Tests of the framework's resource handle.
#include <MFC/AfxWin.h>

#include <Windows/Resources.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {
// The tests set the framework's resource handle and check what AfxGetResourceHandle and
// CString::LoadString make of it. The handle is global state, as are the string tables and the
// resource language, so a value set stays in force until it is changed or resetAll runs.
HINSTANCE Handle(UINT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

TEST(ResourceHandle, SetHandleStaysUntilChangedOrReset) {
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle()) << "nothing set yet";
  AfxSetResourceHandle(Handle(0x4000));
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x4000));
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), nullptr) << "a null handle is kept as given";
  // Moves the handle away from null again, so the reset has a set value to undo.
  AfxSetResourceHandle(Handle(0x4000));
  kvs::testing::resetAll();
  EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle());
}

TEST(ResourceHandle, CStringLoadsItsStringsFromTheResourceHandleInTheResourceLanguage) {
  // Both entries share id 101, so only the resource language can decide between them.
  static const StringResource kStrings[] = {{101, LANG_ENGLISH_US, u"&About"}, {101, LANG_RUSSIAN_RU, u"&О программе"}};
  kvs::standin::RegisterStringTable(Handle(0x4100), kStrings, 2);
  AfxSetResourceHandle(Handle(0x4100));
  CString text(u"stale");
  EXPECT_TRUE(text.LoadString(101));
  EXPECT_EQ(std::u16string(text), u"&About");
  kvs::standin::SetResourceLanguage(LANG_RUSSIAN_RU);
  text.LoadString(101);
  EXPECT_EQ(std::u16string(text), u"&О программе");
  // A failed load also empties the text left by the load before it.
  EXPECT_FALSE(text.LoadString(102));
  EXPECT_TRUE(text.IsEmpty());
  kvs::standin::UnregisterStringTable(Handle(0x4100));
}

}  // namespace KVS_UNITY_ID
}  // namespace
