// Host services for styles: the text style and its extents, findFile over the support path, and the
// true-colour dialog answered from the script, the status bar's progress meter.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <Host/AcGiTextStyle.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/TextMetric.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A text style "Notes" (font file, width 0.8, obliquing 0.2, height 2, backward) added to the database.
AcDbObjectId AddNotes(AcDbDatabase& db) {
  AcDbTextStyleTable* table = nullptr;
  EXPECT_EQ(db.getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
  auto* style = new AcDbTextStyleTableRecord;
  style->setName(u"Notes");
  style->setFileName(u"romans.shx");
  style->setXScale(0.8);
  style->setObliquingAngle(0.2);
  style->setTextSize(2.0);
  style->setIsBackwards(true);
  AcDbObjectId id;
  EXPECT_EQ(table->add(id, style), Acad::eOk);
  style->close();
  table->close();
  return id;
}

TEST(GiTextStyle, FilledFromTheRecordAndMeasuredByTheSharedMetric) {
  AcDbDatabase db;
  AcGiTextStyle style;
  ASSERT_EQ(fromAcDbTextStyle(style, AddNotes(db)), Acad::eOk);
  EXPECT_EQ(std::u16string(style.styleName()), u"Notes");
  EXPECT_EQ(std::u16string(style.fileName()), u"romans.shx");
  EXPECT_EQ(style.xScale(), 0.8);
  EXPECT_EQ(style.obliquingAngle(), 0.2);
  EXPECT_EQ(style.textSize(), 2.0);
  EXPECT_TRUE(style.isBackward());
  EXPECT_FALSE(style.isUpsideDown() || style.isVertical());
  EXPECT_EQ(style.loadStyleRec(&db), 1);
  EXPECT_EQ(style.loadStyleRec(), 0);  // no working database

  style.setTextSize(5.0);
  style.setObliquingAngle(0.0);  // the slant's share is measured below
  using kvs::standin::TextCodes;
  struct Case {
    const ACHAR* text;
    bool penups;
    int length;
    bool raw;
    std::u16string_view measured;
    TextCodes codes;
  } cases[] = {
      {u"Plan 1", true, -1, false, u"Plan 1", TextCodes::Format},
      {u"Plan  ", true, -1, false, u"Plan  ", TextCodes::Format},
      {u"Plan  ", false, -1, false, u"Plan", TextCodes::Format},
      {u"Plan 1", true, 3, false, u"Pla", TextCodes::Format},
      {u"A\\PBC", true, -1, false, u"A\\PBC", TextCodes::Format},
      {u"A\\PBC", true, -1, true, u"A\\PBC", TextCodes::Plain},
      {u"", true, -1, false, u"", TextCodes::Format},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(std::char_traits<char16_t>::length(c.text)) + " " + std::to_string(c.length));
    const kvs::standin::TextExtents expected = kvs::standin::MeasureText(c.measured, 5.0, 0.8, 1.0, c.codes);
    const AcGePoint2d extents = style.extents(c.text, c.penups, c.length, c.raw);
    EXPECT_DOUBLE_EQ(extents.x, expected.width);
    EXPECT_DOUBLE_EQ(extents.y, expected.height);
  }
  EXPECT_DOUBLE_EQ(style.extents(u"A\\PBC", true, -1, false).y, 10.0);  // two lines
  EXPECT_DOUBLE_EQ(style.extents(u"Plan", true, -1, false).x, 4 * 0.6 * 5.0 * 0.8);
  EXPECT_EQ(style.extents(nullptr, true, -1, false).x, 0.0);

  // The tracking factor, the slant and the lines change the box; a vertical text is a column.
  const AcGePoint2d plain = style.extents(u"Plan", true, -1, false);
  struct Change {
    const char* name;
    void (*change)(AcGiTextStyle&);
    double width, height;
  } changes[] = {
      {"tracking", [](AcGiTextStyle& s) { s.setTrackingPercent(1.5); }, plain.x * 1.5, plain.y},
      {"slant", [](AcGiTextStyle& s) { s.setObliquingAngle(0.2); }, plain.x + 5.0 * std::tan(0.2), plain.y},
      {"underline and overline",
       [](AcGiTextStyle& s) {
         s.setUnderlined(true);
         s.setOverlined(true);
       },
       plain.x, plain.y + 2.0},
      {"vertical", [](AcGiTextStyle& s) { s.setVertical(true); }, 5.0 * 0.8, 4 * 5.0},
      {"backward and upside down",
       [](AcGiTextStyle& s) {
         s.setBackward(false);
         s.setUpsideDown(true);
       },
       plain.x, plain.y},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    AcGiTextStyle changed = style;
    c.change(changed);
    const AcGePoint2d extents = changed.extents(u"Plan", true, -1, false);
    EXPECT_DOUBLE_EQ(extents.x, c.width);
    EXPECT_DOUBLE_EQ(extents.y, c.height);
  }
}

TEST(GiTextStyle, ARecordOfAnotherKindLeavesTheStyleAsItWas) {
  AcDbDatabase db;
  AcGiTextStyle style;
  style.setStyleName(u"Kept");
  EXPECT_EQ(fromAcDbTextStyle(style, db.clayer()), Acad::eNotThatKindOfClass);
  EXPECT_EQ(fromAcDbTextStyle(style, AcDbObjectId::kNull), Acad::eNullObjectId);
  EXPECT_EQ(std::u16string(style.styleName()), u"Kept");
  const AcDbObjectId standard = db.textstyle();
  kvs::testing::host::failOpen(standard, Acad::eWasOpenForWrite);
  EXPECT_EQ(fromAcDbTextStyle(style, standard), Acad::eWasOpenForWrite);
  EXPECT_EQ(std::u16string(style.styleName()), u"Kept");

  const ACHAR* face = nullptr;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  ASSERT_EQ(style.setFont(u"Sans", true, false, 204, 34), Acad::eOk);
  ASSERT_EQ(style.font(face, bold, italic, charset, pitch), Acad::eOk);
  EXPECT_EQ(std::u16string(face), u"Sans");
  EXPECT_TRUE(bold);
  EXPECT_EQ(charset, 204);
  EXPECT_EQ(pitch, 34);
}

class FindFile : public testing::Test {
 public:
  void SetUp() override {
    for (const char* folder : {"first", "second"}) std::filesystem::create_directory(kvs::testing::scratch() / folder);
    Touch("second/romans.shx");
    Touch("first/gost.shx");
    Touch("second/gost.shx");
    Touch("second/plain");
    kvs::testing::host::setSupportPath(Folder("missing") + u";;" + Folder("first") + u";" + Folder("second") + u"/");
  }

  static std::u16string Folder(const char* name) { return Wide((kvs::testing::scratch() / name).string()); }
  static void Touch(const char* name) { std::ofstream(kvs::testing::scratch() / name) << "x"; }

  // The status, and the path found ("" when none).
  static std::pair<Acad::ErrorStatus, std::u16string> Find(const ACHAR* name, int hint, int length = 512) {
    std::vector<ACHAR> buffer(512, u'?');
    const Acad::ErrorStatus status = acdbHostApplicationServices()->findFile(
        buffer.data(), length, name, nullptr, static_cast<AcDbHostApplicationServices::FindFileHint>(hint));
    return {status, status == Acad::eOk ? std::u16string(buffer.data()) : u""};
  }
};

TEST_F(FindFile, LooksThroughTheSupportPathInOrder) {
  const std::u16string first = Folder("first"), second = Folder("second");
  const std::u16string absolute = second + u"/plain";
  struct Case {
    const ACHAR* name;
    int hint;
    Acad::ErrorStatus status;
    std::u16string path;
  } cases[] = {
      {u"romans", 2, Acad::eOk, second + u"/romans.shx"},
      {u"romans.shx", 0, Acad::eOk, second + u"/romans.shx"},
      {u"gost", 2, Acad::eOk, first + u"/gost.shx"},
      {u"romans", 0, Acad::eFileNotFound, u""},
      {u"plain", 0, Acad::eOk, second + u"/plain"},
      {absolute.c_str(), 0, Acad::eOk, absolute},
      {absolute.c_str(), 2, Acad::eFileNotFound, u""},  // the hint adds ".shx"
      {u"first", 0, Acad::eFileNotFound, u""},  // a folder is no file
      {u"txt", 2, Acad::eFileNotFound, u""},
      {u"", 2, Acad::eInvalidInput, u""},
      {nullptr, 2, Acad::eInvalidInput, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "null");
    EXPECT_EQ(Find(c.name, c.hint), std::make_pair(c.status, c.path));
  }
}

TEST_F(FindFile, ShortBufferAndUnreadableSupportPath) {
  const std::u16string found = Folder("first") + u"/gost.shx";
  EXPECT_EQ(Find(u"gost", 2, static_cast<int>(found.size())).first, Acad::eInvalidInput);
  EXPECT_EQ(Find(u"gost", 2, static_cast<int>(found.size()) + 1).second, found);
  kvs::testing::faults().failAlways("host.automation.Files", 0);
  EXPECT_EQ(Find(u"gost", 2).first, Acad::eFileNotFound);
}

TEST(ColorDialog, AnswersFromTheScriptWithWhatItWasShown) {
  AcCmColor chosen;
  chosen.setColorIndex(3);
  AcCmColor layer;
  layer.setColorIndex(1);
  kvs::testing::script().add(kvs::testing::host::ColorDialogAnswer(chosen));
  kvs::testing::script().add(kvs::testing::host::ColorDialogAnswer());

  AcCmColor color;  // by layer
  EXPECT_TRUE(acedSetColorDialogTrueColor(color, true, layer));
  EXPECT_EQ(color, chosen);
  AcCmColor kept(color);
  EXPECT_FALSE(acedSetColorDialogTrueColor(color, false, layer, kACITab));
  EXPECT_EQ(color, kept);
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (std::vector<std::string>{"colorDialog 0xC0000100 meta=1 layer=0xC2000001 tabs=7",
                                      "colorDialog 0xC2000003 meta=0 layer=0xC2000001 tabs=1"}));
}

TEST(StatusBarProgressMeter, EveryCallIsJournaledToTheUiChannel) {
  EXPECT_EQ(acedSetStatusBarProgressMeter(u"Saving drawing", 0, 100), 0);
  EXPECT_EQ(acedSetStatusBarProgressMeterPos(42), 0);
  acedRestoreStatusBar();
  EXPECT_EQ(acedSetStatusBarProgressMeter(nullptr, -5, 5), 0);
  EXPECT_EQ(kvs::testing::journal("host.ui").lines(),
            (std::vector<std::string>{"progressMeter 0 100 Saving drawing", "progressMeterPos 42",
                                      "restoreStatusBar", "progressMeter -5 5"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
