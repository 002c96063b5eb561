// The shared text metric: widths, lines and fragments, and the format codes it strips.
#include <Windows/Testing/Journal.h>
#include <Windows/TextMetric.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::MeasureText;
using kvs::standin::TextCodes;
using kvs::standin::TextExtents;

// Measures a table of texts with MeasureText and compares the totals and each line with
// hand-computed values. A row's inputs are its text, width factor, line spacing and code mode; the
// test feeds them in with a fixed height of 10. Fragment is the expected form of one line after
// the format codes have been taken out, in UTF-8.
struct Fragment {
  std::string text;
  double width;
};

struct MetricCase {
  const char* name;
  std::u16string text;
  // Scales the advance of each character: four characters at 0.8 give 4 * 6 * 0.8 = 19.2. A \W
  // code inside the text is stripped and does not change the width.
  double widthFactor;
  // Affects the pitch, not the height: at 1.5 the second line of "abc\nd" starts at 50 / 3 * 1.5 =
  // 25, while the height stays 20.
  double lineSpacing;
  // Plain counts codes as ordinary characters, though a line feed still breaks the line.
  TextCodes codes;
  // The widest line decides. A stack counts its wider part at 0.7 size, so in "x\S12^3;y" the "12"
  // adds 2 * 6 * 0.7 = 8.4 to the 12 of x and y, giving 20.4.
  double width;
  // Ten for each line, an empty last line included; an empty text has no lines and height 0.
  double height;
  // One entry per line. A stack keeps both parts and the separator in the text, as in "x12^3y",
  // although its width counts one part.
  std::vector<Fragment> fragments;
};

// Height 10 throughout: a character is 6 wide at width factor 1, a line pitch is 50/3 at spacing 1.
const MetricCase kCases[] = {
    {"plain", u"abcd", 1, 1, TextCodes::Format, 24, 10, {{"abcd", 24}}},
    {"width factor 0.8", u"abcd", 0.8, 1, TextCodes::Format, 19.2, 10, {{"abcd", 19.2}}},
    {"empty", u"", 1, 1, TextCodes::Format, 0, 0, {}},
    {"two lines by \\P", u"ab\\Pcde", 1, 1, TextCodes::Format, 18, 20, {{"ab", 12}, {"cde", 18}}},
    {"two lines by a line feed", u"abc\nd", 1, 1.5, TextCodes::Format, 18, 20, {{"abc", 18}, {"d", 6}}},
    {"an empty last line", u"ab\\P", 1, 1, TextCodes::Format, 12, 20, {{"ab", 12}, {"", 0}}},
    {"group, \\H, \\W, \\A, \\Q", u"{\\H2x;ab}\\W0.8;c\\A1;d\\Q15;e", 1, 1, TextCodes::Format, 30, 10,
     {{"abcde", 30}}},
    {"\\L \\O \\K switches", u"\\Lab\\l\\Ocd\\o\\Kef\\k", 1, 1, TextCodes::Format, 36, 10, {{"abcdef", 36}}},
    {"escaped characters", u"\\{x\\}\\\\\\~", 1, 1, TextCodes::Format, 30, 10, {{"{x}\\\u00A0", 30}}},
    {"stack at 0.7 height", u"x\\S12^3;y", 1, 1, TextCodes::Format, 20.4, 10, {{"x12^3y", 20.4}}},
    {"stack without separator", u"a\\S;b", 1, 1, TextCodes::Format, 12, 10, {{"ab", 12}}},
    {"%%p and %%c", u"%%p0.5%%C", 1, 1, TextCodes::Format, 30, 10, {{"\u00B10.5\u2300", 30}}},
    {"%% not followed by p or c", u"%%d%%", 1, 1, TextCodes::Format, 30, 10, {{"%%d%%", 30}}},
    {"code without semicolon at the end", u"ab\\H2", 1, 1, TextCodes::Format, 12, 10, {{"ab", 12}}},
    {"stack without semicolon at the end", u"a\\S1^2", 1, 1, TextCodes::Format, 10.2, 10, {{"a1^2", 10.2}}},
    {"backslash at the end", u"ab\\", 1, 1, TextCodes::Format, 18, 10, {{"ab\\", 18}}},
    {"unknown code counts its characters", u"\\Xa", 1, 1, TextCodes::Format, 18, 10, {{"\\Xa", 18}}},
    {"surrogate pair is one character", u"a\U0001F600", 1, 1, TextCodes::Format, 12, 10,
     {{"a\xF0\x9F\x98\x80", 12}}},
    {"plain mode keeps codes", u"C:\\Program{%%c}", 1, 1, TextCodes::Plain, 90, 10, {{"C:\\Program{%%c}", 90}}},
    {"plain mode breaks at a line feed", u"a\nbc", 1, 1, TextCodes::Plain, 12, 20, {{"a", 6}, {"bc", 12}}},
};

TEST(TextMetric, MeasuresAndStripsFormatCodes) {
  for (const MetricCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const TextExtents extents = MeasureText(c.text, 10, c.widthFactor, c.lineSpacing, c.codes);
    EXPECT_DOUBLE_EQ(extents.width, c.width);
    EXPECT_DOUBLE_EQ(extents.height, c.height);
    EXPECT_DOUBLE_EQ(extents.pitch, 50.0 / 3.0 * c.lineSpacing);
    // Stops the test on a mismatch, because the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(extents.fragments.size(), c.fragments.size());
    for (std::size_t i = 0; i < c.fragments.size(); ++i) {
      EXPECT_EQ(kvs::testing::text(extents.fragments[i].text), c.fragments[i].text) << "line " << i;
      EXPECT_DOUBLE_EQ(extents.fragments[i].width, c.fragments[i].width) << "line " << i;
      EXPECT_DOUBLE_EQ(extents.fragments[i].height, 10);
      // Offsets are measured from the first line, so line i lies i pitches away and the first is
      // at 0.
      EXPECT_DOUBLE_EQ(extents.fragments[i].offset, static_cast<double>(i) * extents.pitch);
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
