// The gate's string table: every standard text in both languages, and the local standard names from it.
#include "Resources/GateStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::gate;

// Checks the gate's texts through a made-up module handle that the fixture registers before each
// test and unregisters after it. The handle decides whether a text is found at all, and the
// resource language, which is global, decides which one. For the standard names, GetStandardNames
// gives the array and FillLocalStandardNames then writes the local entries into it.
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A000});

class GateStrings : public testing::Test {
 protected:
  void SetUp() override { RegisterGateResources(kModule); }
  void TearDown() override { UnregisterGateResources(kModule); }
};

TEST_F(GateStrings, FillsTheLocalStandardNamesInTheResourceLanguage) {
  struct Case {
    LANGID language;
    StandardNames expected;
  } cases[] = {
      {LANG_ENGLISH_US,
       {u"ByBlock", u"ByLayer", u"Continuous", u"ByObject", u"ByBlock", u"ByLayer", u"Continuous", u"GOST 2.304",
        u"KV"}},
      {LANG_RUSSIAN_RU,
       {u"ByBlock", u"ByLayer", u"Continuous", u"По объекту", u"По блоку", u"По слою", u"Сплошная", u"ГОСТ 2.304",
        u"KV"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    kvs::standin::SetResourceLanguage(c.language);
    StandardNames names = GetStandardNames();
    // Set by the test, not loaded: both rows expect it last, so the fill must leave it alone.
    names[kStdContextName] = u"KV";
    FillLocalStandardNames(kModule, names);
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(GateStrings, AModuleWithoutTheTableGivesEmptyLocalTexts) {
  StandardNames names = GetStandardNames();
  FillLocalStandardNames(reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7B000}), names);
  for (std::size_t i = kStdLocalByObject; i <= kStdLocalStandard; ++i) EXPECT_TRUE(names[i].empty()) << i;
  EXPECT_EQ(names[kStdByBlock], u"ByBlock");
}

TEST_F(GateStrings, FactoryDisplayNamesUntilTheModuleIsGone) {
  EXPECT_EQ(LoadGateString(kModule, IDS_NON_QX_ENTITY), u"Non QX entity");
  EXPECT_EQ(LoadGateString(kModule, IDS_BLOCK_REFERENCE), u"Block Reference");
  // TearDown unregisters the same handle again, so a second call must do no harm.
  UnregisterGateResources(kModule);
  EXPECT_EQ(LoadGateString(kModule, IDS_BLOCK_REFERENCE), u"");
  RegisterGateResources(nullptr);  // ignored
}

TEST_F(GateStrings, InvalidLayerNameTextsNameTheLayerAndTheTwelveCharacters) {
  for (const LANGID language : {LANG_ENGLISH_US, LANG_RUSSIAN_RU}) {
    SCOPED_TRACE(language);
    kvs::standin::SetResourceLanguage(language);
    const std::u16string text = LoadGateString(kModule, IDS_INVALID_LAYER_NAME);
    EXPECT_NE(text.find(u"\"%s\""), std::u16string::npos) << "one text argument, the name";
    // First and last percent sign are the same one, so "%s" is the only format field.
    EXPECT_EQ(text.find(u'%'), text.rfind(u'%'));
    const std::u16string characters = u"<>/\\\":?*|,=`";
    // Without this, a shorter text would make the unsigned subtraction below wrap around.
    ASSERT_GT(text.size(), characters.size());
    EXPECT_EQ(text.substr(text.size() - characters.size()), characters);
  }
  kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
}

}  // namespace KVS_UNITY_ID
}  // namespace
