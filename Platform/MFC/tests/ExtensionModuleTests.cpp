// Tests of extension modules joining and leaving the resource chain.
#include <MFC/AfxExtension.h>
#include <MFC/AfxWin.h>

#include <Windows/Resources.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Made-up module handles are attached and detached here, and the tests watch how the resource
// chain and string lookups change with them. The current handle, the chain and the registered
// string tables are state shared beyond one CAcExtensionModule, so each test detaches what it
// attached and the string test also unregisters its tables. Handle casts plain numbers, so no
// library has to be loaded to stand behind a handle.
HINSTANCE Handle(UINT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

// Id 7 is in both tables with different texts, so the loaded text tells which table was searched
// first.
const StringResource kModuleStrings[] = {{7, LANG_ENGLISH_US, u"from the module"}};
const StringResource kCurrentStrings[] = {{7, LANG_ENGLISH_US, u"from the current handle"},
                                          {8, LANG_ENGLISH_US, u"only current"}};


TEST(ExtensionModule, AttachJoinsTheChainOnceAndDetachLeavesIt) {
  // Set before the attach, because the module records the handle current at that moment as its
  // default.
  AfxSetResourceHandle(Handle(0x5000));
  CAcExtensionModule module;
  EXPECT_FALSE(module.Attach(nullptr));
  EXPECT_FALSE(module.Attached());

  ASSERT_TRUE(module.Attach(Handle(0x5100)));
  EXPECT_TRUE(module.Attached());
  EXPECT_EQ(module.ModuleResourceInstance(), Handle(0x5100));
  EXPECT_EQ(module.DefaultResourceInstance(), Handle(0x5000)) << "the handle current at attach";
  EXPECT_EQ(AfxGetResourceHandle(), Handle(0x5000)) << "attach leaves the current handle alone";
  // The answer is still true, but 0x5200 reaches neither the module nor the chain.
  EXPECT_TRUE(module.Attach(Handle(0x5200))) << "a second attach does nothing";
  EXPECT_EQ(module.ModuleResourceInstance(), Handle(0x5100));
  EXPECT_EQ(AfxResourceChain(), (std::vector<HINSTANCE>{Handle(0x5100)}));

  CAcExtensionModule newer;
  ASSERT_TRUE(newer.Attach(Handle(0x5300)));
  EXPECT_EQ(AfxResourceChain(), (std::vector<HINSTANCE>{Handle(0x5300), Handle(0x5100)})) << "newest first";

  // Detaches the older module while the newer one is still attached, so an entry can leave from
  // behind another.
  module.Detach();
  EXPECT_FALSE(module.Attached());
  EXPECT_EQ(module.ModuleResourceInstance(), nullptr);
  EXPECT_EQ(AfxResourceChain(), (std::vector<HINSTANCE>{Handle(0x5300)}));
  module.Detach();  // detaching again does nothing
  newer.Detach();
  EXPECT_TRUE(AfxResourceChain().empty());
  EXPECT_TRUE(module.Attach(Handle(0x5100))) << "a detached module attaches again";
  module.Detach();
}

// The current handle wins; the chain serves what it lacks; a string nobody has stays missing.
TEST(ExtensionModule, StringsAreFoundThroughTheChain) {
  kvs::standin::RegisterStringTable(Handle(0x6100), kModuleStrings, 1);
  kvs::standin::RegisterStringTable(Handle(0x6000), kCurrentStrings, 2);
  // No table is registered for 0x6200, so a string found while it is current must come from the
  // chain.
  AfxSetResourceHandle(Handle(0x6200));
  CAcExtensionModule module;
  CString text;
  EXPECT_FALSE(text.LoadString(7)) << "not attached: the module's strings are out of reach";
  ASSERT_TRUE(module.Attach(Handle(0x6100)));
  EXPECT_TRUE(text.LoadString(7));
  EXPECT_EQ(std::u16string(text), u"from the module");
  // Both 0x6000 and the attached 0x6100 now hold id 7, which makes the search order visible.
  AfxSetResourceHandle(Handle(0x6000));
  EXPECT_TRUE(text.LoadString(7));
  EXPECT_EQ(std::u16string(text), u"from the current handle");
  EXPECT_EQ(AfxFindStringResourceHandle(8), Handle(0x6000));
  EXPECT_FALSE(text.LoadString(9));
  module.Detach();
  AfxSetResourceHandle(Handle(0x6200));
  EXPECT_FALSE(text.LoadString(7)) << "detached: out of reach again";
  kvs::standin::UnregisterStringTable(Handle(0x6100));
  kvs::standin::UnregisterStringTable(Handle(0x6000));
}

TEST(ExtensionModule, AnEntryLeftInTheChainFailsTheEndCheck) {
  CAcExtensionModule module;
  ASSERT_TRUE(module.Attach(Handle(0x7100)));
  const std::vector<std::string> failures = kvs::testing::runEndChecks();
  // rfind with position 0 matches only at the start of a line, so this counts the chain's failures
  // whatever text follows the prefix.
  EXPECT_EQ(std::count_if(failures.begin(), failures.end(),
                          [](const std::string& line) { return line.rfind("mfc.chain: ", 0) == 0; }),
            1);
  module.Detach();
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
