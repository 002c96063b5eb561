// Colours and lineweights: the colour-index table, the nearest-index search, the entity colour's
// methods and word form, and the nearest standard lineweight.
#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {
namespace KVS_UNITY_ID {

// Checks the colour index table, the nearest-index search, the packed colour and transparency
// words, and the choice of lineweight. Most tests run a table of rows, each an input with its
// expected answers, and SCOPED_TRACE names the failing row. No state is shared between tests; each
// builds its own colour or transparency value. Rgb packs three channels as 0xRRGGBB with red on
// top, the layout lookUpRGB answers in, and expects channels from 0 to 255, since it masks
// nothing.
Adesk::UInt32 Rgb(int red, int green, int blue) {
  return static_cast<Adesk::UInt32>(red << 16 | green << 8 | blue);
}

TEST(HostColours, IndexTableHoldsTheFixedEntriesAndTheRuleValues) {
  struct Case {
    int index;
    Adesk::UInt32 rgb;
  } cases[] = {
      {1, Rgb(255, 0, 0)},
      {2, Rgb(255, 255, 0)},
      {3, Rgb(0, 255, 0)},
      {4, Rgb(0, 255, 255)},
      {5, Rgb(0, 0, 255)},
      {6, Rgb(255, 0, 255)},
      {7, Rgb(255, 255, 255)},
      {8, Rgb(88, 88, 88)},
      {9, Rgb(168, 168, 168)},
      {10, Rgb(255, 32, 0)},
      {11, Rgb(255, 143, 128)},
      {12, Rgb(215, 27, 0)},
      {249, Rgb(95, 48, 53)},
      {250, Rgb(20, 20, 20)},
      {253, Rgb(140, 140, 140)},
      {255, Rgb(220, 220, 220)},
      {0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(c.index)), c.rgb);
  }
}

// Every index colour finds its own index again: distinct, none black, only 7 white.
TEST(HostColours, EveryIndexColourLooksUpToItsIndex) {
  std::set<Adesk::UInt32> seen;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
  // end.
  for (int index = 1; index <= 255; ++index) {
    SCOPED_TRACE(index);
    const Adesk::UInt32 rgb = AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(index));
    // The insert reports false for a colour already seen, so two indices sharing one colour fail
    // here.
    EXPECT_TRUE(seen.insert(rgb).second);
    EXPECT_NE(rgb, 0u);
    // Comparing two conditions tests both directions: index 7 must be white, and no other index
    // may be.
    EXPECT_EQ(rgb == Rgb(255, 255, 255), index == 7);
    // Red is shifted down without a mask, so a bit set above bit 23 would push it past 255.
    EXPECT_EQ(AcCmEntityColor::lookUpACI(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF), index);
  }
}

// These inputs are not table colours, so each row needs a real nearest match. Grey 128 lies 12 per
// channel from index 253 (140) but 40 from both index 8 (88) and index 9 (168). The last row is 5,
// 3 and 2 away from index 10 (255, 32, 0), while index 1 differs by 35 in green.
TEST(HostColours, NearestIndexOfOtherColours) {
  struct Case {
    int red, green, blue;
    int index;
  } cases[] = {
      {250, 5, 5, 1},        // near pure red
      {0, 0, 0, 250},        // black: the darkest grey
      {128, 128, 128, 253},  // grey 140 of the ramp
      {255, 255, 254, 7},    // near white
      {250, 35, 2, 10},      // near the first rule entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(AcCmEntityColor::lookUpACI(c.red, c.green, c.blue), c.index);
  }
}

// The top byte of the word holds the method and the low bits the index: 256 gives 0xC0 with 0x100,
// 0 gives 0xC1 with nothing below, and 255 gives 0xC2 with 0xFF.
TEST(HostColours, IndexSetsTheMethod) {
  struct Case {
    int index;
    Acad::ErrorStatus status;
    AcCmEntityColor::ColorMethod method;
    Adesk::UInt32 word;
  } cases[] = {
      {256, Acad::eOk, AcCmEntityColor::kByLayer, 0xC0000100u},
      {0, Acad::eOk, AcCmEntityColor::kByBlock, 0xC1000000u},
      {7, Acad::eOk, AcCmEntityColor::kByACI, 0xC2000007u},
      {255, Acad::eOk, AcCmEntityColor::kByACI, 0xC20000FFu},
      {257, Acad::eInvalidInput, AcCmEntityColor::kByACI, 0xC2000005u},  // unchanged
      {-1, Acad::eInvalidInput, AcCmEntityColor::kByACI, 0xC2000005u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    AcCmColor color;
    // Starting from index 5 makes a refused call visible: the word must still be 0xC2000005
    // afterwards.
    color.setColorIndex(5);
    EXPECT_EQ(color.setColorIndex(static_cast<Adesk::Int16>(c.index)), c.status);
    EXPECT_EQ(color.colorMethod(), c.method);
    EXPECT_EQ(color.color(), c.word);
    // After a refusal the colour still answers 5, not the row's index, so this check holds only
    // for accepted rows.
    if (c.status == Acad::eOk) {
      EXPECT_EQ(color.colorIndex(), c.index);
    }
  }
}

TEST(HostColours, TrueColourKeepsItsRgbAndAnswersTheNearestIndex) {
  AcCmEntityColor color;
  EXPECT_TRUE(color.isByLayer());
  EXPECT_EQ(color.colorIndex(), 256);
  color.setRGB(250, 5, 5);
  EXPECT_TRUE(color.isByColor());
  // 0xC3 marks a true colour, and 250, 5, 5 follow as FA, 05, 05.
  EXPECT_EQ(color.color(), 0xC3FA0505u);
  EXPECT_EQ(color.red(), 250);
  EXPECT_EQ(color.blue(), 5);
  EXPECT_EQ(color.colorIndex(), 1);

  // The reverse direction: an index colour answers its channels from the table, where index 3 is
  // (0, 255, 0).
  AcCmEntityColor indexColour;
  indexColour.setColorIndex(3);
  EXPECT_EQ(indexColour.green(), 255);
  EXPECT_EQ(indexColour.red(), 0);
}

TEST(HostColours, WordFormRoundTripsAndRefusesUnknownMethods) {
  for (Adesk::UInt32 word : {0xC0000100u, 0xC1000000u, 0xC2000010u, 0xC3123456u, 0xC5000007u, 0xC8000000u}) {
    SCOPED_TRACE(word);
    AcCmEntityColor color;
    EXPECT_EQ(color.setColor(word), Acad::eOk);
    EXPECT_EQ(color.color(), word);
  }
  // One colour takes all three bad words, so finding it still by layer at the end shows that none
  // of them altered it. The last word carries index 256, one past the largest index colour.
  AcCmEntityColor color;
  EXPECT_EQ(color.setColor(0x12000001u), Acad::eInvalidInput);
  EXPECT_EQ(color.setColor(0xC2000000u), Acad::eInvalidInput);  // index 0 is not an index colour
  EXPECT_EQ(color.setColor(0xC2000100u), Acad::eInvalidInput);
  EXPECT_TRUE(color.isByLayer());
}

TEST(HostColours, ColourMethodsAndComparison) {
  AcCmColor color;
  EXPECT_TRUE(color.isByLayer());
  EXPECT_EQ(color, AcCmColor());
  // A foreground colour has no index of its own and reads as index 7, hence red 255; none reads as
  // index 0.
  EXPECT_EQ(color.setColorMethod(AcCmEntityColor::kForeground), Acad::eOk);
  EXPECT_TRUE(color.isForeground());
  EXPECT_EQ(color.colorIndex(), 7);
  EXPECT_EQ(color.red(), 255);
  EXPECT_NE(color, AcCmColor());
  EXPECT_EQ(color.setColorMethod(AcCmEntityColor::kNone), Acad::eOk);
  EXPECT_TRUE(color.isNone());
  EXPECT_EQ(color.colorIndex(), 0);
  // 196 is 0xC4, which is not among the method bytes used in these tests. The refusal must leave
  // the method at none.
  EXPECT_EQ(color.setColorMethod(static_cast<AcCmEntityColor::ColorMethod>(196)), Acad::eInvalidInput);
  EXPECT_TRUE(color.entityColor().isNone());
}

// Weights outside the standard range go to its nearest end, 0 or 211. Between two standards the
// smaller distance wins: 56 is 3 from 53 and 4 from 60, while 57 is 4 from 53 and 3 from 60.
TEST(HostLineWeights, NearestStandardLineWeight) {
  struct Case {
    int weight;
    AcDb::LineWeight nearest;
  } cases[] = {
      {0, AcDb::kLnWt000},   {27, AcDb::kLnWt025}, {28, AcDb::kLnWt030},
      {14, AcDb::kLnWt013},  // tie: smaller
      {56, AcDb::kLnWt053},  {57, AcDb::kLnWt060}, {211, AcDb::kLnWt211},
      {500, AcDb::kLnWt211}, {-5, AcDb::kLnWt000}, {-2147483647 - 1, AcDb::kLnWt000},
      {106, AcDb::kLnWt106},
  };
  for (const Case& c : cases) {
    // The smallest int is among the rows because subtracting a positive standard weight from it
    // would overflow.
    SCOPED_TRACE(c.weight);
    EXPECT_EQ(AcDbDatabase::getNearestLineWeight(c.weight), c.nearest);
  }
  EXPECT_EQ(AcDb::kLnWtByLayer, -1);
  EXPECT_EQ(AcDb::kLnWtByBlock, -2);
  EXPECT_EQ(AcDb::kLnWtByLwDefault, -3);
}

TEST(HostColours, TransparencyWordsAndAlphaPercent) {
  // Each word read back is written again unchanged; the others are refused and change nothing.
  struct Case {
    // The top byte is the method and the low byte the alpha. 0x02000100 is refused for a bit above
    // the alpha byte, and 0x01000080 because by block takes no alpha.
    Adesk::UInt32 word;
    bool valid;
    AcCmTransparency::transparencyMethod method;
  } cases[] = {
      {0x00000000u, true, AcCmTransparency::kByLayer},  {0x01000000u, true, AcCmTransparency::kByBlock},
      {0x02000000u, true, AcCmTransparency::kByAlpha},  {0x020000FFu, true, AcCmTransparency::kByAlpha},
      {0x02000100u, false, AcCmTransparency::kByLayer}, {0x00000001u, false, AcCmTransparency::kByLayer},
      {0x01000080u, false, AcCmTransparency::kByLayer}, {0x03000000u, false, AcCmTransparency::kByLayer},
      {0xFF000000u, false, AcCmTransparency::kByLayer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    AcCmTransparency value;
    EXPECT_EQ(value.serializeIn(c.word), c.valid ? Acad::eOk : Acad::eInvalidInput);
    EXPECT_EQ(value.method(), c.method);
    if (c.valid) {
      EXPECT_EQ(value.serializeOut(), c.word);
    }
  }

  // The percentage saturates (NaN gives 0) and rounds to the nearest alpha.
  const struct {
    // A fraction despite its name: 1.0 means alpha 255, and 0.5 gives 127.5, which rounds up to
    // 128.
    double percent;
    int alpha;
  } percents[] = {{0.5, 128}, {-2.0, 0}, {7.0, 255}, {std::nan(""), 0}, {1.0, 255}};
  for (const auto& p : percents) {
    AcCmTransparency value;
    value.setAlphaPercent(p.percent);
    EXPECT_TRUE(value.isByAlpha());
    EXPECT_EQ(value.alpha(), p.alpha) << p.percent;
  }
  AcCmTransparency value(Adesk::UInt8{0});
  EXPECT_TRUE(value.isClear());
  value.setMethod(AcCmTransparency::kByBlock);
  EXPECT_EQ(value.serializeOut(), 0x01000000u) << "by block drops the alpha";
}

}  // namespace KVS_UNITY_ID
}  // namespace
