// The style manager base: the recording style manager's defaults, settable answers, the scale and
// RTF helpers, KvTKVLLikeScale and the two cached pointers.
#include <KvxCtl/KvStyleManagerPrototype.h>

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsPtr.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::kvxctl::styleManagerAnswers;

std::u16string Text(const KvsStringW& text) {
  return std::u16string(static_cast<const WCHAR*>(text));
}

class Base final : public KvStyleManagerPrototype {};

// A counted platform object.
class Counted : public virtual IKvObject {
 public:
  const kvsWorkID& getWorkID() override { return m_id; }
  kvsWorkID m_id;
};

// An object's reference count.
ULONG Count(IKvObject* object) {
  object->AddRef();
  return object->Release();
}

// Over the same inputs the base answers as KvTyp's recording style manager does by default.
TEST(KvStyleManagerPrototype, DefaultsAreTheRecordingManagers) {
  Base base;
  IKvStyleManager& real = base;
  IKvStyleManager& fake = kvs::testing::kvtyp::styleManager();
  for (bool flag : {false, true}) {
    EXPECT_EQ(Text(real.CurrentTextStyle(flag)), Text(fake.CurrentTextStyle(flag)));
    EXPECT_EQ(real.GetCurrentScale(flag), fake.GetCurrentScale(flag));
  }
  for (std::int32_t code : {-1, 0, 1, 2, 3, 4, 5, 6, 14, 1001}) {
    SCOPED_TRACE(code);
    KvsStringW a, b;
    EXPECT_EQ(real.GetStandardLinetypeName(code, a), fake.GetStandardLinetypeName(code, b));
    EXPECT_EQ(Text(a), Text(b));
    EXPECT_EQ(real.GetLineTypeColor(code, 0x8000), fake.GetLineTypeColor(code, 0x8000));
    EXPECT_EQ(real.GetLineTypeWeight(code, 0x8000), fake.GetLineTypeWeight(code, 0x8000));
  }
  for (const WCHAR* name : {u"KV_DASHED", u"kv_dashdot", u"KV_DOTTED", u"Continuous", u"", (const WCHAR*)nullptr})
    EXPECT_EQ(real.GetStandardLinetypeIndex(name), fake.GetStandardLinetypeIndex(name));
  for (const WCHAR* name : {u"1/100", u"2/5", u"0/1", u"1/0", u"abc", u"100", u"", (const WCHAR*)nullptr}) {
    SCOPED_TRACE(name ? std::string(name, name + std::char_traits<char16_t>::length(name)) : "null");
    double a = -7.0, b = -7.0;
    EXPECT_EQ(real.GetScaleByName(name, a), fake.GetScaleByName(name, b));
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(Text(real.CurrentDimStyle(true)), u"Standard");
  EXPECT_EQ(Text(real.CurrentDimStyle(false)), u"");
  EXPECT_EQ(real.getXMLSettings(true), nullptr);
  EXPECT_EQ(real.getXMLSettings(false), nullptr);
  EXPECT_EQ(real.getStandard(0x8000), 0x8000);
  EXPECT_EQ(real.getStandard(2), 2);
}

// Every answer the test control sets is what the base gives; SetCurrentScale keeps a positive finite
// scale per kind and refuses anything else.
TEST(KvStyleManagerPrototype, SettableAnswers) {
  auto& answers = styleManagerAnswers();
  answers.styles.setTextStyles(u"GOST", u"Mine");
  answers.styles.setStandardLinetype(14, u"KV_WKP");
  answers.styles.setLineTypeColor(14, 0x000000FFu);
  answers.styles.setLineTypeWeight(14, 35);
  answers.styles.setScale(u"M1", 0.5);
  answers.standardDimStyle = u"GOST 2.307";
  answers.standard = 2;
  answers.modelUnits = {{u"mm", 1.0}, {u"cm", 10.0}};
  answers.useModelUnits = true;
  Base base;
  IKvStyleManager& manager = base;
  EXPECT_EQ(Text(manager.CurrentTextStyle(true)), u"GOST");
  EXPECT_EQ(Text(manager.CurrentTextStyle(false)), u"Mine");
  KvsStringW name;
  EXPECT_EQ(manager.GetStandardLinetypeName(14, name), S_OK);
  EXPECT_EQ(Text(name), u"KV_WKP");
  EXPECT_EQ(manager.GetStandardLinetypeIndex(u"kv_wkp"), 14);
  EXPECT_EQ(manager.GetLineTypeColor(14, 0x8000), 0x000000FFu);
  EXPECT_EQ(manager.GetLineTypeWeight(14, 0x8000), 35);
  double scale = 0.0;
  EXPECT_EQ(manager.GetScaleByName(u"M1", scale), S_OK);
  EXPECT_EQ(scale, 0.5);
  EXPECT_EQ(Text(manager.CurrentDimStyle(true)), u"GOST 2.307");
  EXPECT_EQ(manager.getStandard(0x8000), 2);

  struct ScaleCase {
    double scale;
    HRESULT hr;
    double sheet, drawing;  // the scales afterwards
  };
  const ScaleCase cases[] = {{0.01, S_OK, 1.0, 0.01}, {0.0, E_INVALIDARG, 1.0, 0.01},
                             {-2.0, E_INVALIDARG, 1.0, 0.01}, {HUGE_VAL, E_INVALIDARG, 1.0, 0.01}};
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(manager.SetCurrentScale(c.scale, true), c.hr);
    EXPECT_EQ(manager.GetCurrentScale(false), c.sheet);
    EXPECT_EQ(manager.GetCurrentScale(true), c.drawing);
  }

  KvsArray<KvsStringW> names;
  KvsArray<double> values;
  EXPECT_EQ(manager.GetModelUnits(names, values), S_OK);
  ASSERT_EQ(names.GetSize(), 2);
  EXPECT_EQ(Text(names[1]), u"cm");
  EXPECT_EQ(values[1], 10.0);
  EXPECT_TRUE(manager.useModelUnits());
  EXPECT_EQ(manager.SelectModelUnits(10.0), S_OK);
  EXPECT_EQ(manager.GetCurentModelUnits(), 10.0);
  EXPECT_EQ(manager.SelectModelUnits(3.0), E_INVALIDARG);
  EXPECT_EQ(manager.GetCurentModelUnits(), 10.0);

  // The XML settings document: answered once a load asked for it (the reset drops it).
  answers.xmlSettings = std::make_shared<KvXmlSettings>();
  ASSERT_EQ(answers.xmlSettings->LoadText(u"<dimstyles/>"), S_OK);
  EXPECT_EQ(manager.getXMLSettings(false), nullptr);
  EXPECT_EQ(manager.getXMLSettings(true), answers.xmlSettings.get());
  EXPECT_EQ(manager.getXMLSettings(false), answers.xmlSettings.get());
  answers.xmlSettings.reset();
  EXPECT_EQ(manager.getXMLSettings(true), nullptr);
}

// The scale list: names and values in order (arrays emptied first), the nearest listed scale and a
// scale's name.
TEST(KvStyleManagerPrototype, ScaleList) {
  Base base;
  IKvStyleManager& manager = base;
  KvsArray<KvsStringW> names;
  KvsArray<double> values;
  names.Add(KvsStringW(u"stale"));
  EXPECT_EQ(manager.GetScales(names, values, true), S_OK);
  ASSERT_EQ(names.GetSize(), 5);
  ASSERT_EQ(values.GetSize(), 5);
  EXPECT_EQ(Text(names[0]), u"1/1");
  EXPECT_EQ(values[4], 0.01);
  struct Case {
    double scale, nearest;
    const char16_t* name;
    HRESULT hr;
    bool extra;
  };
  const Case cases[] = {{0.5, 0.5, u"1/2", S_OK, false},
                        {0.45, 0.5, u"1/2.22222", S_FALSE, true},
                        {0.02, 0.01, u"1/50", S_FALSE, true},
                        {7.0, 1.0, u"1/0.142857", S_FALSE, true},
                        {0.0, 0.01, u"", E_INVALIDARG, false},
                        {-2.0, 0.01, u"", E_INVALIDARG, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(manager.GetNearestScale(c.scale, true), c.nearest);
    KvsStringW name(u"stale");
    bool extra = !c.extra;
    EXPECT_EQ(manager.GetScaleName(c.scale, name, false, &extra), c.hr);
    EXPECT_EQ(Text(name), c.name);
    EXPECT_EQ(extra, c.extra);
    EXPECT_EQ(manager.GetScaleName(c.scale, name), c.hr) << "no flag asked for";
  }
  styleManagerAnswers().scales.clear();
  EXPECT_EQ(manager.GetNearestScale(0.3, true), 0.3);
}

// A formatted text without a set answer gives its plain text, as the text metric reads the codes.
TEST(KvStyleManagerPrototype, RawTextStripsTheFormatCodes) {
  struct Case {
    const char16_t* formatted;
    const char16_t* plain;
  };
  const Case cases[] = {
      {u"plain", u"plain"},
      {u"{\\fArial|b1;\\H2.5;Bold} text", u"Bold text"},
      {u"One\\PTwo\nThree", u"One\nTwo\nThree"},
      {u"\\LUnder\\l \\{x\\} a\\\\b", u"Under {x} a\\b"},
      {u"\\S1/2; %%p0.5 %%c10", u"1/2 \u00B10.5 \u230010"},
      {u"\\H3", u""},  // a code that runs to the end is dropped whole
      {u"", u""},
  };
  Base base;
  IKvStyleManager& manager = base;
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::testing::text(c.formatted));
    EXPECT_EQ(Text(manager.GetRtfRawW(c.formatted)), c.plain);
  }
  // The other raw forms and the line helpers read the same plain text.
  EXPECT_STREQ(static_cast<const char*>(manager.GetRtfRawA("{\\H2;A}\\PB")), "A\nB");
  EXPECT_EQ(Text(manager.MakeSingleLine(u"A\\PB")), u"A B");
}

// RTF helpers: the raw text set for a text, else its plain text; lines split at line feeds.
TEST(KvStyleManagerPrototype, RtfHelpers) {
  auto& answers = styleManagerAnswers();
  answers.rawTexts[u"{\\rtf1 A\\par B}"] = u"A\nB";
  answers.nativeTexts[u"{\\rtf1 X}"] = u"\\fX;X";
  Base base;
  IKvStyleManager& manager = base;
  EXPECT_EQ(Text(manager.GetRtfRawW(u"{\\rtf1 A\\par B}")), u"A\nB");
  EXPECT_EQ(Text(manager.GetRtfRawWithSymbolsW(u"plain")), u"plain");
  EXPECT_EQ(Text(manager.GetRtfRawW(nullptr)), u"");
  EXPECT_STREQ(static_cast<const char*>(manager.GetRtfRawA("{\\rtf1 A\\par B}")), "A\nB");
  EXPECT_STREQ(static_cast<const char*>(manager.GetRtfRawWithSymbolsA(nullptr)), "");
  EXPECT_EQ(Text(manager.MakeSingleLine(u"{\\rtf1 A\\par B}")), u"A B");
  EXPECT_EQ(Text(manager.ConvertToNative(u"{\\rtf1 X}")), u"\\fX;X");
  EXPECT_EQ(Text(manager.ConvertFromNative(u"\\fX;X")), u"{\\rtf1 X}");
  EXPECT_EQ(Text(manager.ConvertFromNative(u"other")), u"other");
  KvsArray<KvsStringW> lines;
  lines.Add(KvsStringW(u"stale"));
  EXPECT_EQ(manager.SplitRtf(u"{\\rtf1 A\\par B}", lines), S_OK);
  ASSERT_EQ(lines.GetSize(), 2);
  EXPECT_EQ(Text(lines[0]), u"A");
  EXPECT_EQ(Text(lines[1]), u"B");
  EXPECT_EQ(manager.SplitRtf(u"", lines), S_OK);
  ASSERT_EQ(lines.GetSize(), 1);
  EXPECT_EQ(Text(lines[0]), u"");
}

// KvTKVLLikeScale answers what is set and journals its arguments.
TEST(KvStyleManagerPrototype, LikeScaleIsSettable) {
  EXPECT_TRUE(KvTKVLLikeScale(nullptr, 0x8000));
  styleManagerAnswers().likeScale = false;
  int somewhere = 0;  // a document pointer that is only compared with null
  EXPECT_FALSE(KvTKVLLikeScale(reinterpret_cast<IKvDocument*>(&somewhere), 2));
  EXPECT_THAT(kvs::testing::journal("kvxctl.style").lines(),
              ::testing::ElementsAre("KvTKVLLikeScale null 32768", "KvTKVLLikeScale ptr 2"));
}

// The two cached pointers hold one reference each; release drops both and nulls them, and so does
// the destructor.
TEST(KvStyleManagerPrototype, CachedPointersAndTheirRelease) {
  MObjPtr<Counted> first(new Counted), second(new Counted);
  const ULONG base1 = Count(first.p), base2 = Count(second.p);
  {
    Base base;
    base.SetCachedInterface(0, first.p);
    base.SetCachedInterface(1, second.p);
    base.SetCachedInterface(2, first.p);  // no such place: ignored
    EXPECT_EQ(Count(first.p), base1 + 1);
    EXPECT_EQ(base.CachedInterface(1), second.p);
    base.ReleaseCachedInterfaces();
    EXPECT_EQ(base.CachedInterface(0), nullptr);
    EXPECT_EQ(base.CachedInterface(1), nullptr);
    EXPECT_EQ(Count(first.p), base1);
    base.SetCachedInterface(0, second.p);
    base.SetCachedInterface(0, first.p);  // replaces: second's reference is released
    EXPECT_EQ(Count(second.p), base2);
    EXPECT_EQ(Count(first.p), base1 + 1);
  }
  EXPECT_EQ(Count(first.p), base1);
}

}  // namespace KVS_UNITY_ID
}  // namespace
