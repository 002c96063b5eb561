// GDI: DC state with saves and restores, the "win.gdi" journal lines, text extents, misuse and the
// opt-in handle check.
#include <Windows/Gdi.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gdi::Counts;
using kvs::testing::gdi::liveObjects;

// Everything GetCurrentObject and the colour getters tell of a DC.
struct Snapshot {
  // Handles are compared by identity: two pens with equal properties still make two snapshots
  // differ.
  HGDIOBJ pen, brush, font;
  COLORREF text, bk;
  int mode;
  bool operator==(const Snapshot&) const = default;
};

// Reads the state without changing it, so a snapshot can be taken between any two steps of a test.
Snapshot Take(HDC dc) {
  return {GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH), GetCurrentObject(dc, OBJ_FONT),
          GetTextColor(dc),          GetBkColor(dc),                  GetBkMode(dc)};
}

// Runs all end checks but keeps only the lines about GDI and misuse, so that a failure reported by
// another area does not disturb the exact comparisons below.
std::vector<std::string> GdiEndCheckFailures() {
  std::vector<std::string> failures;
  // Searching backwards from position 0 can match only at the very start of the line, which makes
  // rfind a prefix test.
  for (const std::string& line : kvs::testing::runEndChecks())
    if (line.rfind("win.gdi", 0) == 0 || line.rfind("misuse", 0) == 0) failures.push_back(line);
  return failures;
}

// Builds three saved states, each followed by changes, then goes back by a relative and by an
// absolute level. The two snapshots, initial and middle, are what levels 1 and 2 must give back.
TEST(Gdi, SaveAndRestoreGiveBackTheSavedState) {
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const Snapshot initial = Take(dc);
  // A new DC starts with these stock objects and colours. The later checks on returned previous
  // values rely on them.
  EXPECT_EQ(initial, (Snapshot{GetStockObject(BLACK_PEN), GetStockObject(WHITE_BRUSH), GetStockObject(SYSTEM_FONT),
                               RGB(0, 0, 0), RGB(255, 255, 255), OPAQUE}));
  HPEN pen = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  // One pen, one brush, one font and one DC. The stock objects selected into the DC are not
  // counted.
  EXPECT_EQ(liveObjects(), (Counts{1, 1, 1, 1}));

  // SaveDC returns the level it saved, counting from 1. Level 1 holds the initial state because
  // nothing has been changed yet.
  EXPECT_EQ(SaveDC(dc), 1);
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN)) << "the previous pen";
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0)) << "the previous colour";
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // Taken directly before the second save, so it is exactly the state stored at level 2.
  const Snapshot middle = Take(dc);
  EXPECT_EQ(SaveDC(dc), 2);
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), pen);
  EXPECT_EQ(SetBkColor(dc, RGB(9, 9, 9)), RGB(255, 255, 255));
  // The failure value 0 cannot be mistaken for a previous mode, since TRANSPARENT is 1 and OPAQUE
  // is 2.
  EXPECT_EQ(SetBkMode(dc, 7), 0) << "an unknown mode fails";
  EXPECT_EQ(SaveDC(dc), 3);
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));

  // A negative number counts back from the newest save: with three levels, -1 is level 3 and -2 is
  // level 2. The restore drops level 2 and everything above it, which leaves only level 1.
  EXPECT_TRUE(RestoreDC(dc, -2)) << "back to the state saved at level 2";
  EXPECT_EQ(Take(dc), middle);
  EXPECT_FALSE(RestoreDC(dc, 2)) << "level 2 went with the restore";
  // 0 is neither a level, as those start at 1, nor a step back.
  EXPECT_FALSE(RestoreDC(dc, 0));
  // A positive number names the level itself. Restoring level 1 empties the stack, so the relative
  // restore below has nothing to find.
  EXPECT_TRUE(RestoreDC(dc, 1));
  EXPECT_EQ(Take(dc), initial);
  EXPECT_FALSE(RestoreDC(dc, -1)) << "nothing saved any more";

  // The restore has put the stock objects back into the DC, so the test's own objects are no
  // longer selected and may be deleted. Deleting a selected one counts as misuse.
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN))) << "stock objects are never freed";
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  // The DC is gone as well, and deleting the stock pen has not pushed a count below zero.
  EXPECT_EQ(liveObjects(), Counts{});
}

// Each journal line holds the call with its arguments, a bar, and the DC state at the time of the
// call. Selecting objects and setting colours write no line of their own; they show only in the
// state of the drawing calls that follow.
TEST(Gdi, DrawingIsJournaledWithResolvedArgumentsAndState) {
  HDC dc = CreateCompatibleDC(nullptr);
  // The sixth argument, 1, asks for italics, which is why the journal describes this font as
  // italic.
  HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 1, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
  const RECT item{0, 0, 200, 20};
  FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
  // FillRect also takes a system colour index plus one in place of a brush handle. The journal has
  // to resolve it to the colour's name and value.
  FillRect(dc, &item, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  // The previous font is kept because it must be selected again before the new one can be deleted.
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT textRect{62, 0, 200, 20};
  // Centring puts the 12 high line into the 20 high rectangle at (20 - 12) / 2 = 4, hence "at
  // 62,4" in the journal. The result is the text height alone, without that offset.
  EXPECT_EQ(DrawTextW(dc, u"ByLayer", -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX), 12);
  // Without DT_NOPREFIX a single & is dropped and && becomes one &, leaving the 9 characters "Save
  // & go". They are 9 × 7.2 = 64.8 wide, rounded to 65, so right-aligned text starts at 200 - 65 =
  // 135.
  EXPECT_EQ(DrawTextW(dc, u"&Save && go", 11, &textRect, DT_RIGHT), 12);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Sets the current position, from which LineTo starts. That is why the LineTo line in the
  // journal shows both end points.
  MoveToEx(dc, 2, 10, nullptr);
  LineTo(dc, 60, 10);
  const POINT corner[] = {{0, 0}, {5, 0}, {5, 5}};
  Polyline(dc, corner, 3);
  Rectangle(dc, 1, 2, 3, 4);
  // The count of 2 limits the output to "ab", whatever the string holds after that.
  TextOutW(dc, 3, 4, u"abcdef", 2);
  // With ETO_OPAQUE and no text the call only fills the rectangle with the background colour; it
  // must still be journaled, with an empty string.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &item, nullptr, 0, nullptr);

  // The part of the state shared by every line after the font and both colours were set. Colours
  // are written as red, green, blue.
  const std::string highlighted = "font(\"Arial\" -12 italic) text=#FFFFFF bk=#0078D7";
  // The state from MoveToEx onwards, when the pen has been selected and the background mode is
  // transparent.
  const std::string lined = "pen(solid 1 #000080) brush(#FFFFFF) " + highlighted + " transparent";
  EXPECT_THAT(kvs::testing::journal("win.gdi").lines(),
              testing::ElementsAre(
                  "FillRect 0,0,200,20 brush(COLOR_HIGHLIGHT #0078D7) | pen(solid 1 #000000) brush(#FFFFFF) "
                  "font(\"System\" 16) text=#000000 bk=#FFFFFF opaque",
                  "FillRect 0,0,200,20 brush(COLOR_WINDOW #FFFFFF) | pen(solid 1 #000000) brush(#FFFFFF) "
                  "font(\"System\" 16) text=#000000 bk=#FFFFFF opaque",
                  "DrawTextW 62,0,200,20 0x824 \"ByLayer\" at 62,4 | pen(solid 1 #000000) brush(#FFFFFF) " +
                      highlighted + " opaque",
                  "DrawTextW 62,0,200,20 0x2 \"Save & go\" at 135,0 | pen(solid 1 #000000) brush(#FFFFFF) " +
                      highlighted + " opaque",
                  "MoveToEx 2,10 | " + lined, "LineTo 2,10 60,10 | " + lined, "Polyline 0,0 5,0 5,5 | " + lined,
                  "Rectangle 1,2,3,4 | " + lined, "TextOutW 3,4 \"ab\" | " + lined,
                  "ExtTextOutW 0,0 0x2 0,0,200,20 \"\" | " + lined));

  // Only left and top matter on input; DT_CALCRECT fills in the rest from them: right = 10 + 22
  // (21.6 rounded) and bottom = 10 + 12.
  RECT measured{10, 10, 0, 0};
  EXPECT_EQ(DrawTextW(dc, u"abc", 3, &measured, DT_CALCRECT | DT_SINGLELINE), 12);
  EXPECT_EQ(measured.right, 32) << "3 characters of 7.2";
  EXPECT_EQ(measured.bottom, 22);
  EXPECT_EQ(kvs::testing::journal("win.gdi").size(), 10u) << "DT_CALCRECT draws nothing";

  // Both old objects go back first, because deleting a font or pen that is still selected is
  // misuse.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  DeleteObject(font);
  DeleteObject(pen);
  DeleteDC(dc);
}

// A character is 0.6 of the font height wide, whatever the character or face. The width is the
// count times that, rounded: at height 12 seven characters give 7 × 7.2 = 50.4, so 50. The height
// is the font height without its sign.
TEST(Gdi, TextExtentIsTheMetricAtTheSelectedFontsHeight) {
  struct Case {
    LONG fontHeight;
    const char16_t* text;
    int count;
    SIZE expected;
  };
  const Case cases[] = {
      {-12, u"ByLayer", 7, {50, 12}},      // 7 × 7.2 = 50.4
      {-12, u"ByLayer", 2, {14, 12}},      // only the counted units
      {15, u"abc", 3, {27, 15}},           // a positive height counts the same
      {0, u"abcd", 4, {38, 16}},           // height 0 measures at 16: 4 × 9.6 = 38.4
      {-10, u"C:\\Program", 10, {60, 10}}, // no format codes in GDI: "\P" is two characters
      {-10, u"", 0, {0, 0}},
  };
  HDC dc = CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontHeight);
    HFONT font = CreateFontW(c.fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    // Starts at -1 so that an untouched result is noticed, above all in the empty case, which
    // expects 0 by 0.
    SIZE size{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, c.text, c.count, &size));
    EXPECT_EQ(size.cx, c.expected.cx);
    EXPECT_EQ(size.cy, c.expected.cy);
    SelectObject(dc, old);
    DeleteObject(font);
  }
  SIZE size{};
  // A negative count is refused here; it does not mean "up to the terminator" as it does for
  // DrawTextW.
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"abc", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32W(dc, nullptr, 3, &size));
  DeleteDC(dc);
}

// Each case makes one handle mistake and expects it to show in three places: as an exception, in
// the misuse log and as a failure of the end check.
TEST(Gdi, MisuseIsLoggedAndFailsTheEndCheck) {
  struct Case {
    const char* name;
    // Gets a fresh memory DC and brush, which it may delete. The last call in it is the one
    // expected to throw.
    std::function<void(HDC, HBRUSH)> provoke;
    const char* message;
  };
  const Case cases[] = {
      {"a deleted brush used",
       [](HDC dc, HBRUSH brush) {
         DeleteObject(brush);
         const RECT rect{0, 0, 1, 1};
         FillRect(dc, &rect, brush);
       },
       "GDI: FillRect with a deleted brush handle"},
      {"a selected brush deleted",
       [](HDC dc, HBRUSH brush) {
         // The brush stays selected, so the deletion that follows is the mistake.
         SelectObject(dc, brush);
         DeleteObject(brush);
       },
       "GDI: DeleteObject of a brush still selected into a DC"},
      {"a deleted DC used",
       [](HDC dc, HBRUSH) {
         // The handle value is still at hand after the deletion, and using it again must be
         // recognised.
         DeleteDC(dc);
         SetTextColor(dc, 0);
       },
       "GDI: SetTextColor with a deleted DC handle"},
      {"a window DC deleted", [](HDC, HBRUSH) { DeleteDC(GetDC(nullptr)); },
       "GDI: DeleteDC of a DC that GetDC gave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
    // Throwing stops the code at the mistake, so nothing after it in the case could add a second
    // log entry.
    EXPECT_THROW(c.provoke(dc, brush), kvs::testing::StandInMisuse);
    EXPECT_THAT(kvs::testing::misuseLog(), testing::ElementsAre(c.message));
    EXPECT_THAT(GdiEndCheckFailures(), testing::ElementsAre(std::string("misuse: ") + c.message));
    // Every case expects exactly one log entry, so the misuse provoked on purpose has to be
    // cleared before the next one starts.
    kvs::testing::acknowledgeMisuse();
    kvs::testing::resetAll();  // forgets what the case left
  }
}

TEST(Gdi, OptInHandleCheckReportsWhatTheTestLeft) {
  // Created before the check is switched on, yet reported further down: the check looks at
  // everything alive, not only at what was made after opting in.
  HPEN pen = CreatePen(PS_DASH, 2, RGB(255, 0, 0));
  EXPECT_THAT(GdiEndCheckFailures(), testing::IsEmpty()) << "the check is opt-in";

  kvs::testing::gdi::checkHandlesAtEnd();
  HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
  // A window DC is given back with ReleaseDC and a compatible one with DeleteDC. The report words
  // the two differently, so one of each is left open.
  HDC window = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(window);
  // A brush that is still selected gets an extra note in its failure line.
  HGDIOBJ old = SelectObject(memory, brush);
  // Neither the stock brush nor the system colour brush below belongs to the caller, so they must
  // appear neither in the report nor in the counts.
  GetStockObject(GRAY_BRUSH);
  GetSysColorBrush(COLOR_BTNFACE);
  // ElementsAre also fixes the order: pen, brush, then the DCs in the order they were made.
  EXPECT_THAT(GdiEndCheckFailures(),
              testing::ElementsAre("win.gdi: pen(dash 2 #FF0000) not deleted",
                                   "win.gdi: brush(#00FF00) not deleted, still selected",
                                   "win.gdi: window DC not released", "win.gdi: compatible DC not deleted"));
  // One pen, one brush, no font and two DCs. Running the check has not freed anything.
  EXPECT_EQ(liveObjects(), (Counts{1, 1, 0, 2}));

  // The brush has to leave the DC before it is deleted, otherwise the clean-up itself would be
  // misuse.
  SelectObject(memory, old);
  DeleteObject(brush);
  DeleteObject(pen);
  DeleteDC(memory);
  ReleaseDC(nullptr, window);
  EXPECT_THAT(GdiEndCheckFailures(), testing::IsEmpty());

  // The reset also withdraws the opt-in, so the brush left on purpose in the next line goes
  // unreported.
  kvs::testing::resetAll();
  CreateSolidBrush(RGB(0, 0, 1));
  EXPECT_THAT(GdiEndCheckFailures(), testing::IsEmpty()) << "the next test has not opted in";
  // Drops the brush that was just left behind.
  kvs::testing::resetAll();
}

TEST(Gdi, SystemColoursAndStockObjects) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
  EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), RGB(109, 109, 109));
  // 0 is also the value of black, so the colour alone does not tell a missing index from a black
  // one. The null brush in the next line does.
  EXPECT_EQ(GetSysColor(25), 0u) << "no colour at 25";
  EXPECT_EQ(GetSysColorBrush(25), nullptr);
  // Asking twice gives the same handle, so repeated calls do not pile up brushes.
  EXPECT_EQ(GetSysColorBrush(COLOR_WINDOW), GetSysColorBrush(COLOR_WINDOW)) << "one brush per colour";
  EXPECT_EQ(GetStockObject(15), nullptr) << "no palettes";
  HGDIOBJ stock = GetStockObject(WHITE_BRUSH);
  kvs::testing::resetAll();
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), stock) << "stock objects outlive the reset";
}

}  // namespace KVS_UNITY_ID
}  // namespace
