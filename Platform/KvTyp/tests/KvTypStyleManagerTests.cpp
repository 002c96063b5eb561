// The recording style manager: its defaults, settings and journal; tests install it themselves.
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvtyp::styleManager;

// Calls the shared style manager through the IKvStyleManager interface and checks both its answers
// and the lines it writes to the "kvtyp.style" journal. Setters on the concrete fake change what
// the interface answers until reset() puts the defaults back. Repeated calls of styleManager()
// reach the same state, so a test that expects default answers or an exact journal needs that
// state and journal fresh when it starts.
std::u16string Text(const KvsStringW& text) {
  return std::u16string(static_cast<const WCHAR*>(text));
}

TEST(KvTypStyleManager, DefaultsAndJournal) {
  IKvStyleManager& manager = styleManager();
  EXPECT_NE(gpKvStyleManager, &manager) << "the reset installs no style manager";
  EXPECT_EQ(Text(manager.CurrentTextStyle(true)), u"KvText");
  EXPECT_EQ(Text(manager.CurrentTextStyle(false)), u"Standard");
  EXPECT_EQ(manager.GetCurrentScale(true), 1.0);
  KvsStringW name;
  EXPECT_EQ(manager.GetStandardLinetypeName(4, name), S_OK);
  EXPECT_EQ(Text(name), u"KV_DASHDOT");
  // An index without a linetype answers S_FALSE and clears the name, so the KV_DASHDOT from the
  // call before does not linger.
  EXPECT_EQ(manager.GetStandardLinetypeName(1, name), S_FALSE);
  EXPECT_EQ(Text(name), u"");
  // The lookup ignores case. A result of 0 is ambiguous: Continuous gives it, and so does a name
  // that is not in the table.
  EXPECT_EQ(manager.GetStandardLinetypeIndex(u"kv_dotted"), 5);
  EXPECT_EQ(manager.GetStandardLinetypeIndex(u"Continuous"), 0);
  EXPECT_EQ(manager.GetLineTypeColor(3, 0x8000), 0xFE000000u);
  EXPECT_EQ(manager.GetLineTypeWeight(3, 0x8000), -1);
  // Lines come in call order, the S_FALSE lookup included, and 0x8000 is written as decimal 32768;
  // a recorded call added above needs its line here.
  EXPECT_THAT(
      kvs::testing::journal("kvtyp.style").lines(),
      ::testing::ElementsAre("CurrentTextStyle 1", "CurrentTextStyle 0", "GetCurrentScale 1",
                             "GetStandardLinetypeName 4", "GetStandardLinetypeName 1",
                             "GetStandardLinetypeIndex kv_dotted", "GetStandardLinetypeIndex Continuous",
                             "GetLineTypeColor 3 32768", "GetLineTypeWeight 3 32768"));
}

TEST(KvTypStyleManager, ScaleNames) {
  styleManager().setScale(u"M1", 0.5);
  struct Case {
    const char16_t* name;
    HRESULT hr;
    double scale;
  } cases[] = {
      {u"1/100", S_OK, 0.01}, {u"2.5/1", S_OK, 2.5},  {u"M1", S_OK, 0.5},  {u"1:100", E_FAIL, -7.0},
      {u"0/5", E_FAIL, -7.0}, {u"1/x", E_FAIL, -7.0}, {u"", E_FAIL, -7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    // A refused name must leave this value as it was: 1:100 fails for its separator, 0/5 for its
    // zero, 1/x for its missing number.
    double scale = -7.0;
    EXPECT_EQ(static_cast<IKvStyleManager&>(styleManager()).GetScaleByName(c.name, scale), c.hr);
    EXPECT_DOUBLE_EQ(scale, c.scale);
  }
}

// Settings answer until the reset puts the defaults back.
TEST(KvTypStyleManager, SettingsAnswerUntilTheReset) {
  auto& fake = styleManager();
  IKvStyleManager& manager = fake;
  fake.setTextStyles(u"Std", u"Cur");
  // An empty name takes index 3 out of the lookup, so KV_DASHED answers 0 below until the reset.
  fake.setStandardLinetype(3, u"");
  fake.setStandardLinetype(12, u"MY_LINE");
  fake.setLineTypeColor(12, 0x000000FFu);
  fake.setLineTypeWeight(12, 50);
  // The flag picks one of two scales: storing 0.25 under false leaves the scale read with true at
  // 1.0.
  EXPECT_EQ(manager.SetCurrentScale(0.25, false), S_OK);
  EXPECT_EQ(manager.GetCurrentScale(false), 0.25);
  EXPECT_EQ(manager.GetCurrentScale(true), 1.0);
  EXPECT_EQ(Text(manager.CurrentTextStyle(true)), u"Std");
  EXPECT_EQ(manager.GetStandardLinetypeIndex(u"KV_DASHED"), 0);
  EXPECT_EQ(manager.GetStandardLinetypeIndex(u"my_line"), 12);
  EXPECT_EQ(manager.GetLineTypeColor(12, 0x8000), 0x000000FFu);
  EXPECT_EQ(manager.GetLineTypeWeight(12, 0x8000), 50);

  fake.reset();
  EXPECT_EQ(manager.GetStandardLinetypeIndex(u"KV_DASHED"), 3);
  EXPECT_EQ(manager.GetLineTypeWeight(12, 0x8000), -1);
}

// The slots beyond the eight the fake records keep the interface's default bodies and journal nothing.
TEST(KvTypStyleManager, OtherSlotsTakeTheInterfaceDefaults) {
  IKvStyleManager& manager = styleManager();
  KvsArray<KvsStringW> names;
  // This entry shows that the unimplemented list calls leave the caller's array alone.
  names.Add(KvsStringW(u"kept"));
  EXPECT_FALSE(manager.GetTextStyle(u"Standard").p);
  EXPECT_FALSE(manager.GetDimStyle(nullptr).p);
  EXPECT_FALSE(manager.GetLayer(u"0").p);
  EXPECT_EQ(manager.GetTextStyleNames(names), E_NOTIMPL);
  EXPECT_EQ(manager.GetLinetypeNames(names, nullptr), E_NOTIMPL);
  EXPECT_EQ(names.GetSize(), 1);
  EXPECT_EQ(manager.CreateLayer(u"A", nullptr), E_NOTIMPL);
  EXPECT_EQ(Text(manager.CurrentLayer()), u"");
  EXPECT_EQ(manager.CreateLinetypeCombo(0, 0, 10, 10, nullptr, 1, nullptr, true, false), nullptr);
  EXPECT_EQ(manager.SelectColor(0x00FF0000u), 0x00FF0000u);
  EXPECT_EQ(manager.getStandard(0x8000), 0x8000);
  EXPECT_EQ(manager.getXMLSettings(true), nullptr);
  EXPECT_EQ(manager.GetLinetypeScale(), 1.0);
  EXPECT_EQ(manager.GetUnitsPrecision(true), 0);
  EXPECT_FALSE(manager.IsRtf(u"{\\rtf1}"));
  EXPECT_EQ(manager.SetExclusive(5), 0u);
  EXPECT_TRUE(kvs::testing::journal("kvtyp.style").lines().empty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
