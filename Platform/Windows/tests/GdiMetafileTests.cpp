// GDI metafile DCs: their state, the recorded list and its canonical dump, regions and bitmaps, the
// failures and the opt-in handle check.
#include <Windows/Gdi.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gdi::Counts;
using kvs::testing::gdi::dumpMetafile;
using kvs::testing::gdi::liveObjects;

// Draws into metafile and compatible DCs and compares what the test layer recorded with exact
// text. A metafile DC collects calls until CloseEnhMetaFile ends it and returns a metafile handle,
// which dumpMetafile lists and GetEnhMetaFileBits reads as bytes. Calls on a compatible DC are
// read from the win.gdi journal instead. liveObjects and the end checks cover what is left over,
// so the order in which objects are closed, deselected and deleted matters throughout.
constexpr RECT kFrame{-10, -2010, 3010, 10};

// With no file name the metafile stays in memory. The frame is in hundredths of a millimetre: 3020
// by 2020 units, or 30.2 by 20.2 mm.
HDC NewMetafileDc() { return CreateEnhMetaFileW(nullptr, nullptr, &kFrame, u"KVS_EMF"); }

// A 2x2 bitmap: red, green on top; blue, white below.
HBITMAP TwoByTwo() {
  // Pixels hold red in the high colour byte, unlike a COLORREF: red is 0xFF0000 here, but RGB(255,
  // 0, 0) is 0x0000FF.
  const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return CreateBitmap(2, 2, 1, 32, pixels);
}

std::vector<std::string> GdiEndCheckFailures() {
  std::vector<std::string> failures;
  // rfind with position 0 tests for a prefix. Lines from other checks are dropped, so they cannot
  // upset the exact lists expected by the tests.
  for (const std::string& line : kvs::testing::runEndChecks())
    if (line.rfind("win.gdi", 0) == 0 || line.rfind("misuse", 0) == 0) failures.push_back(line);
  return failures;
}

// A snapshot of the DC attributes compared here. Take and the tests fill it by position, so a new
// field must go into the same place in each of them. The brush is not part of it.
struct State {
  int mapMode, graphicsMode;
  COLORREF bk;
  int bkMode;
  COLORREF text;
  UINT align;
  LONG x, y;
  HGDIOBJ pen, font;
  // Compares field by field, so the pen and font must be the same handles, not merely look alike.
  bool operator==(const State&) const = default;
};

State Take(HDC dc) {
  POINT at{};
  GetCurrentPositionEx(dc, &at);
  return {GetMapMode(dc), GetGraphicsMode(dc),           GetBkColor(dc), GetBkMode(dc), GetTextColor(dc),
          GetTextAlign(dc), at.x, at.y, GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_FONT)};
}

TEST(GdiMetafile, DcStateIsSavedAndRestoredWhole) {
  HDC dc = NewMetafileDc();
  ASSERT_NE(dc, nullptr);
  const State initial = Take(dc);
  EXPECT_EQ(initial, (State{MM_TEXT, GM_COMPATIBLE, RGB(255, 255, 255), OPAQUE, RGB(0, 0, 0), TA_TOP | TA_LEFT, 0,
                            0, GetStockObject(BLACK_PEN), GetStockObject(SYSTEM_FONT)}));
  // The result is the save level, 1 for the first save. The pen and font are selected after it, so
  // the restore also deselects them.
  EXPECT_EQ(SaveDC(dc), 1);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
  HFONT font = CreateFontW(100, 0, 0, 0, FW_BOLD, 0, 0, 0, 1, 4, 0, 0, 0, u"Arial");
  EXPECT_EQ(SetMapMode(dc, MM_HIMETRIC), MM_TEXT);
  // The failed call must leave MM_HIMETRIC in force, which the drawn state below confirms.
  EXPECT_EQ(SetMapMode(dc, 99), 0) << "an unknown map mode fails";
  EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
  EXPECT_EQ(SetBkColor(dc, RGB(1, 2, 3)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextAlign(dc, TA_BASELINE), TA_TOP | TA_LEFT);
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
  // Starts at -1 so that a 0 afterwards proves the old position was written.
  POINT previous{-1, -1};
  MoveToEx(dc, 10, 20, &previous);
  EXPECT_EQ(previous.x, 0);
  LineTo(dc, 110, 20);
  EXPECT_EQ(Take(dc).x, 110);
  // A quarter arc from 0 degrees: GDI turns counter-clockwise with y downwards, so it ends above.
  AngleArc(dc, 100, 100, 50, 0.0F, 90.0F);
  const State drawn = Take(dc);
  // The arc moves the current position to its end: x = 100 + 50 cos 90 = 100, y = 100 - 50 sin 90
  // = 50.
  EXPECT_EQ(drawn, (State{MM_HIMETRIC, GM_ADVANCED, RGB(1, 2, 3), TRANSPARENT, RGB(4, 5, 6), TA_BASELINE, 100, 50,
                          pen, font}));
  // 90 - 135 = -45 degrees, so x = 10 cos 45 = 7.07 and y = 0 + 7.07, both rounded to 7.
  AngleArc(dc, 0, 0, 10, 90.0F, -135.0F);
  EXPECT_EQ(Take(dc).x, 7) << "a clockwise sweep ends at -45 degrees, rounded";
  EXPECT_EQ(Take(dc).y, 7);

  // -1 means the most recent save. The current position is restored with the rest and returns to
  // 0,0.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(Take(dc), initial);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  ASSERT_NE(metafile, nullptr);
  ENHMETAHEADER header{};
  ASSERT_EQ(GetEnhMetaFileHeader(metafile, sizeof header, &header), sizeof header);
  EXPECT_EQ(header.rclFrame.left, kFrame.left);
  EXPECT_EQ(header.rclFrame.top, kFrame.top);
  EXPECT_EQ(header.rclFrame.right, kFrame.right);
  EXPECT_EQ(header.rclFrame.bottom, kFrame.bottom);
  EXPECT_EQ(header.dSignature, 0x464D4520u) << "\" EMF\"";
  // Without a buffer the call only reports the size needed, which must agree with the header's own
  // count.
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  EXPECT_EQ(header.nBytes, size);
  std::vector<BYTE> bytes(size);
  ASSERT_EQ(GetEnhMetaFileBits(metafile, size, bytes.data()), size);
  EXPECT_EQ(GetEnhMetaFileBits(metafile, size - 1, bytes.data()), 0u) << "a short buffer gets nothing";
  // The description is UTF-16 text at a byte offset from the start of the metafile; 7 is the
  // length of the name passed at creation.
  const std::u16string description(reinterpret_cast<const char16_t*>(bytes.data() + header.offDescription), 7);
  EXPECT_EQ(description, u"KVS_EMF");
  // The first and third counts are the pen and the font, the last is the metafile. The fourth
  // counts DCs and is 0 after the close.
  EXPECT_EQ(liveObjects(), (Counts{1, 0, 1, 0, 0, 0, 1})) << "the DC ended; the metafile counts";
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  DeleteObject(pen);
  DeleteObject(font);
  EXPECT_EQ(liveObjects(), Counts{});
}

// SelectObject leaves no line of its own in the dump. Each drawing line instead names the pen,
// brush and font in force when it was recorded, which is why the expected text repeats them.
TEST(GdiMetafile, RecordedListDumpsWithResolvedObjects) {
  const std::string stockFont = "font(\"System\" h=16 w=0 esc=0 orient=0 weight=400 italic=0 underline=0 "
                                "strikeout=0 charset=0 out=0 clip=0 quality=0 pitch=0)";
  // What a drawing line shows when a case selects nothing: the default pen, brush and font.
  const std::string stock = "pen(solid 1 #000000) brush(#FFFFFF) " + stockFont;
  const std::string fontText = "font(\"Arial\" h=-170 w=51 esc=3150 orient=0 weight=300 italic=1 underline=0 "
                               "strikeout=0 charset=1 out=4 clip=0 quality=0 pitch=0)";
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    std::vector<std::string> lines;  // after "SaveDC"
  };
  const POINT square[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const POINT inner[] = {{25, 25}, {75, 25}, {75, 75}, {25, 75}};
  const Case cases[] = {
      {"line",
       [](HDC dc) {
         HPEN pen = CreatePen(PS_DASH, 4, RGB(0, 0, 255));
         SelectObject(dc, pen);
         MoveToEx(dc, 1, 2, nullptr);
         LineTo(dc, 3, 4);
       },
       {"MoveToEx 1,2", "LineTo 3,4 | pen(dash 4 #0000FF) brush(#FFFFFF) " + stockFont}},
      {"polyline", [&](HDC dc) { Polyline(dc, square, 3); }, {"Polyline 0,0 100,0 100,100 | " + stock}},
      {"polygon",
       [&](HDC dc) {
         SelectObject(dc, CreateSolidBrush(RGB(9, 8, 7)));
         Polygon(dc, square, 4);
       },
       {"Polygon 0,0 100,0 100,100 0,100 | pen(solid 1 #000000) brush(#090807) " + stockFont}},
      {"angle arc", [](HDC dc) { AngleArc(dc, 5, 6, 70, 270.0F, 45.5F); }, {"AngleArc 5,6 70 270 45.5 | " + stock}},
      {"text",
       [](HDC dc) {
         // Escapement is in tenths of a degree, so 3150 is 315 degrees. The negative height asks
         // for character height rather than cell height.
         SelectObject(dc, CreateFontW(-170, 51, 3150, 0, 300, 1, 0, 0, 1, 4, 0, 0, 0, u"Arial"));
         // Recorded as a line with the numeric value, 24 for TA_BASELINE.
         SetTextAlign(dc, TA_BASELINE);
         TextOutW(dc, 7, 8, u"Ab", 2);
       },
       {"SetTextAlign 24", "TextOutW 7,8 \"Ab\" | pen(solid 1 #000000) brush(#FFFFFF) " + fontText}},
      {"xor region",
       [&](HDC dc) {
         HRGN outer = CreatePolygonRgn(square, 4, WINDING);
         HRGN hole = CreatePolygonRgn(inner, 4, WINDING);
         // The inner square lies wholly inside the outer one, so XOR cuts a hole. The result
         // replaces outer, itself a source, and the dump lists both outlines.
         EXPECT_EQ(CombineRgn(outer, outer, hole, RGN_XOR), COMPLEXREGION);
         FillRgn(dc, outer, CreateSolidBrush(RGB(0, 128, 0)));
       },
       {"FillRgn (0,0 100,0 100,100 0,100) (25,25 75,25 75,75 25,75) brush(#008000)"}},
      {"stretched bitmap",
       [](HDC dc) {
         HDC memory = CreateCompatibleDC(dc);
         EXPECT_EQ(SelectObject(memory, TwoByTwo()), nullptr) << "no bitmap before";
         // The negative height mirrors the image vertically, running from y 300 up to 100; the
         // dump keeps the sign.
         EXPECT_TRUE(StretchBlt(dc, 10, 300, 200, -200, memory, 0, 0, 2, 2, SRCCOPY));
       },
       {"StretchBlt 10,300,200,-200 bitmap(2x2) 0,0,2,2 | " + stock}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC dc = NewMetafileDc();
    SaveDC(dc);
    c.draw(dc);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    // The save made before each draw is recorded too, so it is put in front here and left out of
    // the cases.
    std::vector<std::string> expected{"SaveDC"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(dumpMetafile(metafile), expected);
    EXPECT_GT(GetEnhMetaFileBits(metafile, 0, nullptr), 0u) << "written";
    // The cases delete none of the objects they create and leave that to this reset. It must
    // follow the dump and the size query, which still need the metafile.
    kvs::testing::resetAll();
  }
}

TEST(GdiMetafile, JournalCarriesTheNewDrawingCalls) {
  HDC dc = CreateCompatibleDC(nullptr);
  const POINT square[] = {{0, 0}, {4, 0}, {4, 4}};
  HRGN region = CreatePolygonRgn(square, 3, ALTERNATE);
  HRGN other = CreatePolygonRgn(square, 3, WINDING);
  // The region is both target and first source, yet the journal still shows its original polygon
  // inside the xor expression. The alternate fill mode is spelled out there, the winding one is
  // not.
  CombineRgn(region, region, other, RGN_XOR);
  HBRUSH brush = CreateSolidBrush(RGB(1, 1, 1));
  FillRgn(dc, region, brush);
  Polygon(dc, square, 3);
  // A full turn is journalled as 360, not reduced to 0.
  AngleArc(dc, 1, 1, 2, 0.0F, 360.0F);
  EXPECT_THAT(kvs::testing::journal("win.gdi").lines(),
              testing::ElementsAre(testing::StartsWith("FillRgn xor(poly(0,0 4,0 4,4 alternate), poly(0,0 4,0 4,4)) "
                                                       "brush(#010101) | pen(solid 1 #000000)"),
                                   testing::StartsWith("Polygon 0,0 4,0 4,4 | "),
                                   testing::StartsWith("AngleArc 1,1 2 0 360 | ")));
  DeleteObject(region);
  DeleteObject(other);
  DeleteObject(brush);
  DeleteDC(dc);
}

TEST(GdiMetafile, Failures) {
  const POINT square[] = {{0, 0}, {4, 0}, {4, 4}};
  // Fires once only, so the call without a frame below fails for its own reason.
  kvs::testing::faults().failNth("win.createEnhMetaFile", 1);
  EXPECT_EQ(NewMetafileDc(), nullptr);
  EXPECT_EQ(CreateEnhMetaFileW(nullptr, nullptr, nullptr, u"x"), nullptr) << "no frame";

  HRGN a = CreatePolygonRgn(square, 3, WINDING);
  HRGN b = CreatePolygonRgn(square, 3, WINDING);
  // RGN_XOR is the only mode that combines; the others, and the invalid 0, give ERROR.
  for (int mode : {RGN_AND, RGN_OR, RGN_DIFF, RGN_COPY, 0}) EXPECT_EQ(CombineRgn(a, a, b, mode), ERROR) << mode;
  EXPECT_EQ(CreatePolygonRgn(square, 2, WINDING), nullptr);
  EXPECT_EQ(CreateBitmap(2, 2, 1, 24, square), nullptr) << "only 32 bits a pixel";

  HDC dc = NewMetafileDc();
  MoveToEx(dc, 1, 1, nullptr);
  HDC window = GetDC(nullptr);
  HBITMAP bitmap = TwoByTwo();
  EXPECT_EQ(SelectObject(window, bitmap), nullptr) << "bitmaps go into compatible DCs only";
  // The refused selection above left the window DC without a bitmap, so there is nothing to copy.
  EXPECT_FALSE(StretchBlt(dc, 0, 0, 2, 2, window, 0, 0, 2, 2, SRCCOPY)) << "no bitmap in the source";
  ReleaseDC(nullptr, window);
  HENHMETAFILE closed = CloseEnhMetaFile(dc);
  // Using an ended DC throws and is also logged. Each expected misuse is acknowledged straight
  // away, before the next one is provoked.
  EXPECT_THROW(LineTo(dc, 2, 2), kvs::testing::StandInMisuse) << "the DC ended with the close";
  EXPECT_THAT(kvs::testing::misuseLog(), testing::ElementsAre("GDI: LineTo with a deleted DC handle"));
  kvs::testing::acknowledgeMisuse();
  // A metafile is deleted by DeleteEnhMetaFile only. The refused call leaves it alive, and it is
  // deleted properly further down.
  EXPECT_THROW(DeleteObject(closed), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();

  // When the writer fails, the close still returns a handle, but its bytes and header read as size
  // 0 while the recorded list can be dumped.
  kvs::testing::faults().failNth("win.emfWriter", 1);
  HDC failing = NewMetafileDc();
  MoveToEx(failing, 5, 6, nullptr);
  HENHMETAFILE unwritten = CloseEnhMetaFile(failing);
  ASSERT_NE(unwritten, nullptr);
  EXPECT_EQ(GetEnhMetaFileBits(unwritten, 0, nullptr), 0u);
  ENHMETAHEADER header{};
  EXPECT_EQ(GetEnhMetaFileHeader(unwritten, sizeof header, &header), 0u);
  EXPECT_THAT(dumpMetafile(unwritten), testing::ElementsAre("MoveToEx 5,6")) << "the list stays";
  EXPECT_TRUE(DeleteEnhMetaFile(unwritten));
  EXPECT_TRUE(DeleteEnhMetaFile(closed));

  // A file that cannot be written fails the close; the DC ends all the same.
  const std::u16string nowhere = u"/nonexistent-folder/plan.emf";
  // Taken while the regions and the bitmap are alive, so equality after the close shows that
  // neither the DC nor a metafile was left over.
  const Counts before = liveObjects();
  HDC toFile = CreateEnhMetaFileW(nullptr, nowhere.c_str(), &kFrame, u"x");
  // Creation succeeds even with an unusable path; the failure appears only at the close.
  ASSERT_NE(toFile, nullptr);
  MoveToEx(toFile, 1, 2, nullptr);
  EXPECT_EQ(CloseEnhMetaFile(toFile), nullptr);
  EXPECT_EQ(liveObjects(), before);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(bitmap);
}

TEST(GdiMetafile, HandleCheckReportsMetafilesRegionsAndBitmaps) {
  kvs::testing::gdi::checkHandlesAtEnd();
  const POINT square[] = {{0, 0}, {4, 0}, {4, 4}};
  HRGN region = CreatePolygonRgn(square, 3, WINDING);
  HBITMAP bitmap = TwoByTwo();
  HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, bitmap);
  HDC open = NewMetafileDc();
  // Opened and closed at once, so this leaves a metafile and no DC, while the DC above stays open.
  HENHMETAFILE metafile = CloseEnhMetaFile(NewMetafileDc());
  // The 2 counts the memory DC and the open metafile DC; the region, the bitmap and the metafile
  // are one each.
  EXPECT_EQ(liveObjects(), (Counts{0, 0, 0, 2, 1, 1, 1}));
  EXPECT_THAT(GdiEndCheckFailures(),
              testing::UnorderedElementsAre("win.gdi: poly(0,0 4,0 4,4) not deleted",
                                            "win.gdi: bitmap(2x2) not deleted, still selected",
                                            "win.gdi: metafile not deleted", "win.gdi: compatible DC not deleted",
                                            "win.gdi: metafile DC not closed"));
  // The refused delete leaves the DC open, so it can still be closed below.
  EXPECT_THROW(DeleteDC(open), kvs::testing::StandInMisuse) << "a metafile DC ends by its close";
  kvs::testing::acknowledgeMisuse();

  // Goes before the bitmap, which is still selected into it and should not be deleted in that
  // state.
  DeleteDC(memory);
  DeleteObject(bitmap);
  DeleteObject(region);
  DeleteEnhMetaFile(metafile);
  DeleteEnhMetaFile(CloseEnhMetaFile(open));
  EXPECT_THAT(GdiEndCheckFailures(), testing::IsEmpty());
}

}  // namespace KVS_UNITY_ID
}  // namespace
