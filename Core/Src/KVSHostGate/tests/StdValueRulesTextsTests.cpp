// The standard property getters of the text rows: texts, multiline texts, attributes and attribute
// definitions, shapes and multilines.
#include "GateHostFixture.h"
#include "StdValueRulesTesting.h"

#include "PropManager2/DimensionTextQueries.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"

#include <Host/AcDbAttribute.h>
#include <Host/AcDbEntityClasses.h>
#include <Host/AcDbText.h>
#include <KvTyp/KvTypGeometry.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::stdrules::ExpectRows;
using kvs::testing::stdrules::FillNames;

// Checks the rows of texts, multiline texts, attributes, attribute definitions, shapes and
// multilines against entities built on the stack. The fixture fills the shared maps in
// gPropertyState.stdMaps first: justification and attachment names are looked up by number, the
// other names by position in a list. Each test sets values, reads the rows through ExpectRows, and
// often changes the same entity and reads again to reach another name or a fallback. TextRuleWord
// writes a colour word as a signed 32-bit number, the form in which ShownValue prints integers.
std::string TextRuleWord(DWORD word) {
  return "i:" + std::to_string(static_cast<std::int32_t>(word));
}

class StdTextRowsTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    StdPropertyMaps& maps = gPropertyState.stdMaps;
    maps.textJustifyNames.RemoveAll();
    maps.textJustifyNames.SetAt(0, KvsStringW(u"Left"));
    maps.textJustifyNames.SetAt(1, KvsStringW(u"Center"));
    // The key joins both text modes as vertical * 256 + horizontal: vertical middle is 2 and
    // horizontal middle is 4, which gives 516. With a baseline text the vertical part is 0, so
    // "Center" is plain 1.
    maps.textJustifyNames.SetAt(2 * 256 + 4, KvsStringW(u"Middle"));
    maps.mtextAttachmentNames.RemoveAll();
    maps.mtextAttachmentNames.SetAt(1, KvsStringW(u"Top left"));
    // Only attachments 1 and 5 get names; any other one shows what the row does without an entry.
    maps.mtextAttachmentNames.SetAt(5, KvsStringW(u"Middle center"));
    FillNames(maps.lineSpacingStyleNames, {u"At least", u"Exactly"});
    // These positions are not the ObjectARX direction values, which are 1, 3 and 5 for these three
    // directions, so the row has to translate the value before it uses the list.
    FillNames(maps.flowDirectionNames, {u"Left to right", u"Top to bottom", u"By style"});
    FillNames(maps.mlineJustificationNames, {u"Top", u"Zero", u"Bottom"});
  }
};

TEST_F(StdTextRowsTest, TextJustifyRotationAndContents) {
  AcDbText text(AcGePoint3d(1, 2, 0), u"Hello");
  ASSERT_EQ(text.setHorizontalMode(AcDb::kTextCenter), Acad::eOk);
  // Text rows give the rotation in degrees, here 90, while the block reference row leaves the same
  // angle in radians.
  ASSERT_EQ(text.setRotation(1.5707963267948966), Acad::eOk);
  ASSERT_EQ(text.setHeight(2.5), Acad::eOk);
  ExpectRows(kStdPropertyKeyText, &text,
             {{u"Contents", "s:Hello"},
              {u"Justify", "s:Center"},
              {u"Rotation", "d:90"},
              {u"Height", "d:2.5"},
              {u"Width Factor", "d:1"},
              {u"Position Y", "d:2"},
              {u"Backward", "b:0"}});
  // Top and right combine to 3 * 256 + 2 = 770, which has no entry in the map, so "Justify" reads
  // an empty string.
  ASSERT_EQ(text.setVerticalMode(AcDb::kTextTop), Acad::eOk);
  ASSERT_EQ(text.setHorizontalMode(AcDb::kTextRight), Acad::eOk);
  ExpectRows(kStdPropertyKeyText, &text, {{u"Justify", "s:"}});
  ASSERT_EQ(text.setVerticalMode(AcDb::kTextVertMid), Acad::eOk);
  ASSERT_EQ(text.setHorizontalMode(AcDb::kTextMid), Acad::eOk);
  ExpectRows(kStdPropertyKeyText, &text, {{u"Justify", "s:Middle"}});
}

TEST_F(StdTextRowsTest, MultilineTexts) {
  AcDbMText mtext;
  // The contents row must return the text with its formatting codes, the underline and the
  // paragraph break, and not the plain words.
  ASSERT_EQ(mtext.setContents(u"{\\LOne}\\PTwo"), Acad::eOk);
  ASSERT_EQ(mtext.setTextHeight(2.5), Acad::eOk);
  ASSERT_EQ(mtext.setLineSpacingFactor(1.0), Acad::eOk);
  ASSERT_EQ(mtext.setAttachment(AcDbMText::kMiddleCenter), Acad::eOk);
  ExpectRows(kStdPropertyKeyMText, &mtext,
             {{u"Contents", "s:{\\LOne}\\PTwo"},
              {u"Line space distance", "d:4"},
              {u"Line space factor", "d:1"},
              {u"Justify", "s:Middle center"},
              {u"Background Mask", TextRuleWord(KVS_COLOR_NONE)},
              {u"Background Offset", "d:1.5"},
              {u"Linespace style", "s:At least"},
              {u"Direction", "s:Left to right"}});
  // The fill has to be on before a mask colour applies; without it the row reads KVS_COLOR_NONE,
  // as checked above. The second switch selects the drawing background as the colour, which reads
  // as KVS_COLOR_BACKGROUND.
  ASSERT_EQ(mtext.setBackgroundFill(true), Acad::eOk);
  ASSERT_EQ(mtext.setUseBackgroundColor(true), Acad::eOk);
  ASSERT_EQ(mtext.setLineSpacingStyle(AcDbMText::kExactly), Acad::eOk);
  ASSERT_EQ(mtext.setFlowDirection(AcDbMText::kTtoB), Acad::eOk);
  ExpectRows(kStdPropertyKeyMText, &mtext,
             {{u"Background Mask", TextRuleWord(KVS_COLOR_BACKGROUND)},
              {u"Linespace style", "s:Exactly"},
              {u"Direction", "s:Top to bottom"}});
  ASSERT_EQ(mtext.setFlowDirection(AcDbMText::kByStyle), Acad::eOk);
  // Bottom right has no entry in the attachment map, so the row gives an empty string and not the
  // name of a neighbour.
  ASSERT_EQ(mtext.setAttachment(AcDbMText::kBottomRight), Acad::eOk);
  ExpectRows(kStdPropertyKeyMText, &mtext, {{u"Direction", "s:By style"}, {u"Justify", "s:"}});
}

// An attribute reads its own tag and flags and has no prompt; a definition reads its own.
TEST_F(StdTextRowsTest, AttributesAndDefinitions) {
  AcDbAttribute attribute;
  ASSERT_EQ(attribute.setTag(u"DOOR"), Acad::eOk);
  ASSERT_EQ(attribute.setTextString(u"D-12"), Acad::eOk);
  // Every flag except verify is turned on here, and the definition below has only verify turned
  // on, so a getter that mixes up the flags fails on one of the two.
  ASSERT_EQ(attribute.setInvisible(true), Acad::eOk);
  ASSERT_EQ(attribute.setConstant(true), Acad::eOk);
  ASSERT_EQ(attribute.setPreset(true), Acad::eOk);
  ASSERT_EQ(attribute.setLockPositionInBlock(true), Acad::eOk);
  ExpectRows(kStdPropertyKeyAttribute, &attribute,
             {{u"Tag", "s:DOOR"},
              {u"Prompt", "s:"},
              {u"Contents", "s:D-12"},
              {u"Invisible", "b:1"},
              {u"Constant", "b:1"},
              {u"Verify", "b:0"},
              {u"Preset", "b:1"},
              {u"Lock position", "b:1"}});

  AcDbAttributeDefinition definition;
  ASSERT_EQ(definition.setTag(u"ROOM"), Acad::eOk);
  ASSERT_EQ(definition.setPrompt(u"Room number?"), Acad::eOk);
  ASSERT_EQ(definition.setVerifiable(true), Acad::eOk);
  ASSERT_EQ(definition.setRotation(1.5707963267948966), Acad::eOk);
  ExpectRows(kStdPropertyKeyAttribute, &definition,
             {{u"Tag", "s:ROOM"},
              {u"Prompt", "s:Room number?"},
              {u"Invisible", "b:0"},
              {u"Constant", "b:0"},
              {u"Verify", "b:1"},
              {u"Preset", "b:0"},
              {u"Lock position", "b:0"},
              {u"Rotation", "d:90"}});

  // Any other text reads the zero values.
  const AcDbText plain(AcGePoint3d(0, 0, 0), u"x");
  // Attributes and definitions share one key, so its getters have to check the class of the entity
  // they receive; a plain text has neither tag nor flags.
  ExpectRows(kStdPropertyKeyAttribute, &plain, {{u"Tag", "s:"}, {u"Invisible", "b:0"}});
}

TEST_F(StdTextRowsTest, ShapesAndMultilines) {
  AcDbShape shape;
  ASSERT_EQ(shape.setName(u"BOX"), Acad::eOk);
  ASSERT_EQ(shape.setPosition(AcGePoint3d(1, 2, 3)), Acad::eOk);
  ASSERT_EQ(shape.setSize(2.5), Acad::eOk);
  ASSERT_EQ(shape.setRotation(1.5707963267948966), Acad::eOk);
  ExpectRows(kStdPropertyKeyShape, &shape,
             {{u"Name", "s:BOX"}, {u"Position Z", "d:3"}, {u"Size", "d:2.5"}, {u"Rotation", "d:90"}});

  AcDbMline mline;
  ASSERT_EQ(mline.setScale(20.0), Acad::eOk);
  ASSERT_EQ(mline.setJustification(Mline::kBottom), Acad::eOk);
  ExpectRows(kStdPropertyKeyMline, &mline, {{u"Mline scale", "d:20"}, {u"Mline justification", "s:Bottom"}});
  // 7 is not a valid justification, but the setter accepts it. The row then falls back to "Zero",
  // unlike the text justification, where an unknown value reads as an empty string.
  ASSERT_EQ(mline.setJustification(static_cast<Mline::MlineJustification>(7)), Acad::eOk);
  ExpectRows(kStdPropertyKeyMline, &mline, {{u"Mline justification", "s:Zero"}});
}

}  // namespace KVS_UNITY_ID
}  // namespace
