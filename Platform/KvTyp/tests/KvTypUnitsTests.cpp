// The unit text conversions: precision, the default precision, refused texts, degrees both ways.
#include <KvTyp/KvTypUnits.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Checks the conversions between doubles and text for lengths, areas, volumes and angles, then the
// journal lines they leave. The functions have different parameter lists, so captureless lambdas
// bring them to one function pointer type and a single table can run them. Out arguments start
// with a known value because the two directions treat refusal differently: a refused number
// empties the text, while a refused text leaves the double untouched.
std::u16string Text(const KvsStringW& text) {
  return std::u16string(static_cast<const WCHAR*>(text));
}

using Writer = HRESULT (*)(double, KvsStringW&, std::int32_t);

TEST(KvTypUnits, WritesWithThePrecisionOrTheDefault) {
  const Writer lin = [](double v, KvsStringW& t, std::int32_t p) {
    return KvLin2Str(v, t, p, p, -1, -1, -1, -1);
  };
  const Writer area = [](double v, KvsStringW& t, std::int32_t p) {
    return KvArea2Str(v, t, p, p, -1, -1, -1, -1);
  };
  const Writer volume = [](double v, KvsStringW& t, std::int32_t p) {
    return KvVolume2Str(v, t, p, p, -1, -1, -1, -1);
  };
  // The angle writer takes the precision as its fifth argument, unlike the other three, which get
  // it twice.
  const Writer angle = [](double v, KvsStringW& t, std::int32_t p) {
    return KvAng2Str(v, t, -777.7777, -1, p, 31, -1, -1, -1);
  };
  struct Case {
    const char* name;
    Writer write;
    double value;
    std::int32_t precision;
    HRESULT answer;
    std::u16string text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Precisions of -1 and 255 both give four decimals, and 40 is cut to 15. The value 2.5001 avoids
  // an exact tie, which round-half-to-even would turn into 2. With two decimals -0.00001 rounds to
  // zero and loses its minus sign.
  const Case cases[] = {
      {"two decimals", lin, 12.3456, 2, S_OK, u"12.35"},
      {"no decimals", lin, 2.5001, 0, S_OK, u"3"},
      {"255 is the default", lin, 1.0, 255, S_OK, u"1.0000"},
      {"negative is the default", area, -1.5, -1, S_OK, u"-1.5000"},
      {"capped at 15", volume, 0.5, 40, S_OK, u"0.500000000000000"},
      {"negative zero has no sign", lin, -0.00001, 2, S_OK, u"0.00"},
      {"angle stays in degrees", angle, 90.0, 1, S_OK, u"90.0"},
      {"angle beyond a turn is not wrapped", angle, 450.0, -1, S_OK, u"450.0000"},
      {"not a number", lin, nan, 2, E_INVALIDARG, u""},
      {"infinite", angle, std::numeric_limits<double>::infinity(), 2, E_INVALIDARG, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvsStringW text(u"old");
    EXPECT_EQ(c.write(c.value, text, c.precision), c.answer);
    EXPECT_EQ(Text(text), c.text);
  }
}

TEST(KvTypUnits, ReadsOnlyAPlainDecimalNumber) {
  using Reader = HRESULT (*)(const WCHAR*, double&);
  const Reader lin = [](const WCHAR* t, double& v) { return KvStr2Lin(t, v, 2, 2); };
  const Reader area = [](const WCHAR* t, double& v) { return KvStr2Area(t, v, 2, 2); };
  const Reader volume = [](const WCHAR* t, double& v) { return KvStr2Volume(t, v, 2, 2); };
  const Reader angle = [](const WCHAR* t, double& v) { return KvStr2Ang(t, v, 0.0, 0, 255, 31); };
  struct Case {
    Reader read;
    const WCHAR* text;
    bool accepted;
    double value;  // 7.0 (the value before the call) when refused
  };
  // Blanks around the number, a leading sign and a missing digit group on one side of the point
  // are accepted, but at least one digit is needed. Exponents, a decimal comma, units, hexadecimal
  // and the words nan and inf are refused.
  const Case cases[] = {
      {lin, u"12.5", true, 12.5},  {lin, u"  -3 ", true, -3.0},  {area, u"+.25", true, 0.25},
      {volume, u"4.", true, 4.0},  {angle, u"45", true, 45.0},   {angle, u"-90.5", true, -90.5},
      {lin, u"", false, 7.0},      {lin, u"   ", false, 7.0},    {lin, u".", false, 7.0},
      {lin, u"-", false, 7.0},     {lin, u"1e3", false, 7.0},    {lin, u"1,5", false, 7.0},
      {lin, u"12mm", false, 7.0},  {lin, u"1.2.3", false, 7.0},  {lin, u"1 2", false, 7.0},
      {lin, u"--1", false, 7.0},   {lin, u"nan", false, 7.0},    {lin, u"inf", false, 7.0},
      {angle, u"45d", false, 7.0}, {angle, u"0x10", false, 7.0}, {lin, nullptr, false, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? kvs::testing::text(c.text) : std::string("null"));
    double value = 7.0;
    EXPECT_EQ(c.read(c.text, value), c.accepted ? S_OK : E_INVALIDARG);
    EXPECT_EQ(value, c.value);
  }
  // A number too large for a double is refused rather than read as infinity.
  const std::u16string huge = u"1" + std::u16string(400, u'0');
  double value = 7.0;
  // The text stands for 10 to the power 400, while a double ends near 1.8e308.
  EXPECT_EQ(KvStr2Lin(huge.c_str(), value, 2, 2), E_INVALIDARG);
  EXPECT_EQ(value, 7.0);
}

TEST(KvTypUnits, JournalsTheArgumentsAndTheAnswer) {
  KvsStringW text;
  double value = 0.0;
  KvAng2Str(30.0, text, -777.7777, -1, -1, 31, -1, -1, -1);
  KvLin2Str(2.0, text, 3, 3, -1, -1, -1, -1);
  KvStr2Ang(u"x", value, 0.0, 0, 255, 31);
  KvStr2Volume(u"8", value, 1, 1);
  // Numbers are logged with six significant digits, so -777.7777 appears as -777.778. Writers end
  // with the text they made, readers with the value or the word refused.
  EXPECT_EQ(kvs::testing::journal("kvtyp.units").lines(),
            (std::vector<std::string>{"KvAng2Str 30 -777.778 -1 -1 31 -1 -1 -1 -> 30.0000",
                                      "KvLin2Str 2 3 3 -1 -1 -1 -1 -> 2.000",
                                      "KvStr2Ang x 0 0 255 31 -> refused", "KvStr2Volume 8 1 1 -> 8"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
