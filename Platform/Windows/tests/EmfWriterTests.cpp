// The EMF writer: a metafile drawn through the GDI stand-in, written by libEMF plus our bitmap records,
// read back by outside readers (printemf, emf2svg-conv) and walked record by record.
#include <Windows/Gdi.h>
#include <Windows/Testing/GdiTesting.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

const std::filesystem::path kPrintEmf = "/usr/bin/printemf";
const std::filesystem::path kEmf2Svg = "/usr/bin/emf2svg-conv";
constexpr RECT kFrame{0, -2000, 4000, 0};  // 40 x 20 mm

std::uint32_t U32(const std::vector<BYTE>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}
std::int32_t I32(const std::vector<BYTE>& bytes, std::size_t at) { return static_cast<std::int32_t>(U32(bytes, at)); }

std::vector<BYTE> Bits(HENHMETAFILE metafile) {
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

// The drawing the outside readers check: map mode, pen, a line, a polygon, an angle arc, an XOR region
// of two nested squares filled, and a 2x2 bitmap stretched upside down into 1000 x 500.
HENHMETAFILE Drawing(const char16_t* face = u"Arial") {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, u"KVS_EMF");
  SetMapMode(dc, MM_HIMETRIC);
  SetGraphicsMode(dc, GM_COMPATIBLE);
  SaveDC(dc);
  HPEN pen = CreatePen(PS_SOLID, 20, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, 100, -100, nullptr);
  LineTo(dc, 2100, -1100);
  const POINT triangle[] = {{200, -200}, {800, -200}, {500, -700}};
  Polygon(dc, triangle, 3);
  MoveToEx(dc, 3000, -1000, nullptr);
  AngleArc(dc, 2500, -1000, 500, 0.0F, 90.0F);
  const POINT outer[] = {{1000, -1000}, {1800, -1000}, {1800, -1800}, {1000, -1800}};
  const POINT inner[] = {{1200, -1200}, {1600, -1200}, {1600, -1600}, {1200, -1600}};
  HRGN region = CreatePolygonRgn(outer, 4, WINDING);
  HRGN hole = CreatePolygonRgn(inner, 4, WINDING);
  CombineRgn(region, region, hole, RGN_XOR);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  FillRgn(dc, region, brush);
  HFONT font = CreateFontW(-300, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 4, 0, 0, 0, face);
  HGDIOBJ oldFont = SelectObject(dc, font);
  TextOutW(dc, 100, -1900, u"Kv", 2);
  HDC memory = CreateCompatibleDC(dc);
  const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
  SelectObject(memory, bitmap);
  StretchBlt(dc, 3000, -1500, 1000, -500, memory, 0, 0, 2, 2, SRCCOPY);
  DeleteDC(memory);
  DeleteObject(bitmap);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  RestoreDC(dc, -1);
  DeleteObject(pen);
  DeleteObject(font);
  DeleteObject(brush);
  DeleteObject(region);
  DeleteObject(hole);
  return CloseEnhMetaFile(dc);
}

// The record names printemf prints ("*LINETO*" ...), in order.
std::vector<std::string> RecordNames(const std::string& printed) {
  std::vector<std::string> names;
  const std::regex name(R"(^\*([A-Z0-9_]+)\*)");
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, name)) names.push_back(match[1]);
  }
  return names;
}

// The names that are in `wanted`, in order.
std::vector<std::string> Only(const std::vector<std::string>& names, const std::vector<std::string>& wanted) {
  std::vector<std::string> kept;
  for (const std::string& name : names)
    if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) kept.push_back(name);
  return kept;
}

TEST(EmfWriter, OutsideReaderListsTheDrawingInOrder) {
  HENHMETAFILE metafile = Drawing();
  const std::filesystem::path file = kvs::testing::scratch() / "drawing.emf";
  ASSERT_TRUE(kvs::testing::gdi::writeMetafile(metafile, file));
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(kPrintEmf, {file.string()});
  ASSERT_TRUE(run.started) << kPrintEmf << " is missing";
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_THAT(run.output, testing::HasSubstr("rclFrame"));
  EXPECT_THAT(run.output, testing::ContainsRegex("rclFrame[^\n]*0[^\n]*-2000[^\n]*4000"));
  EXPECT_THAT(run.output, testing::HasSubstr("KVS_EMF"));
  EXPECT_THAT(run.output, testing::HasSubstr("MM_HIMETRIC"));
  const std::vector<std::string> names = RecordNames(run.output);
  EXPECT_THAT(Only(names, {"SETMAPMODE", "SAVEDC", "MOVETOEX", "LINETO", "POLYGON16", "POLYGON", "ARCTO",
                           "SETPOLYFILLMODE", "BEGINPATH", "ENDPATH", "FILLPATH", "EXTTEXTOUTW", "RESTOREDC", "EOF"}),
              testing::ElementsAre("SETMAPMODE", "SAVEDC", "MOVETOEX", "LINETO", testing::AnyOf("POLYGON16", "POLYGON"),
                                   "MOVETOEX", "LINETO", "ARCTO", "SETPOLYFILLMODE", "BEGINPATH",
                                   testing::AnyOf("POLYGON16", "POLYGON"), testing::AnyOf("POLYGON16", "POLYGON"),
                                   "ENDPATH", "FILLPATH", "EXTTEXTOUTW", "RESTOREDC", "EOF"));
  EXPECT_THAT(run.output, testing::ContainsRegex("iMode[^\n]*ALTERNATE"));
  DeleteEnhMetaFile(metafile);
}

TEST(EmfWriter, RecordsWalkToTheHeadersCountsWithOurBitmapRecord) {
  HENHMETAFILE metafile = Drawing();
  const std::vector<BYTE> bytes = Bits(metafile);
  ASSERT_GE(bytes.size(), 88u);
  EXPECT_EQ(U32(bytes, 0), 1u) << "EMR_HEADER first";
  EXPECT_EQ(U32(bytes, 48), bytes.size()) << "the header's byte count";
  std::size_t at = 0;
  std::uint32_t records = 0;
  std::uint32_t last = 0;
  std::vector<std::size_t> bitmaps;
  while (at < bytes.size()) {
    ASSERT_LE(at + 8, bytes.size());
    const std::uint32_t size = U32(bytes, at + 4);
    ASSERT_EQ(size % 4, 0u) << "record " << records;
    ASSERT_GE(size, 8u);
    ASSERT_LE(size, bytes.size() - at);
    last = U32(bytes, at);
    if (last == 81) bitmaps.push_back(at);
    ++records;
    at += size;
  }
  EXPECT_EQ(records, U32(bytes, 52)) << "the header's record count";
  EXPECT_EQ(last, 14u) << "EMR_EOF last";
  ASSERT_EQ(bitmaps.size(), 1u);
  const std::size_t r = bitmaps[0];
  EXPECT_EQ(I32(bytes, r + 24), 3000) << "xDest";
  EXPECT_EQ(I32(bytes, r + 28), -1500) << "yDest";
  EXPECT_EQ(I32(bytes, r + 40), 2) << "cxSrc";
  EXPECT_EQ(I32(bytes, r + 44), 2) << "cySrc";
  EXPECT_EQ(U32(bytes, r + 68), 0xCC0020u) << "SRCCOPY";
  EXPECT_EQ(I32(bytes, r + 72), 1000) << "cxDest";
  EXPECT_EQ(I32(bytes, r + 76), -500) << "cyDest, mirrored as drawn";
  const std::size_t info = r + U32(bytes, r + 48);
  EXPECT_EQ(I32(bytes, info + 4), 2);
  EXPECT_EQ(I32(bytes, info + 8), 2) << "a bottom-up DIB";
  const std::size_t bits = r + U32(bytes, r + 56);
  EXPECT_EQ(U32(bytes, bits), 0x0000FFu) << "the bottom row first: blue";
  EXPECT_EQ(U32(bytes, bits + 8), 0xFF0000u) << "then the top row: red";
  DeleteEnhMetaFile(metafile);
}

TEST(EmfWriter, SvgConverterDrawsTheLineAndTheImage) {
  HENHMETAFILE metafile = Drawing();
  const std::filesystem::path file = kvs::testing::scratch() / "drawing.emf";
  const std::filesystem::path svg = kvs::testing::scratch() / "drawing.svg";
  ASSERT_TRUE(kvs::testing::gdi::writeMetafile(metafile, file));
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(kEmf2Svg, {"-i", file.string(), "-o", svg.string()});
  ASSERT_TRUE(run.started) << kEmf2Svg << " is missing";
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::ifstream in(svg);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch width;
  ASSERT_TRUE(std::regex_search(text, width, std::regex(R"(<svg[^>]*width="([0-9.]+))"))) << text.substr(0, 400);
  const double scale = std::stod(width[1]) / 4000.0;  // the SVG's width over the frame's
  char line[96];
  // MM_HIMETRIC's upward y: the converter writes it negated.
  std::snprintf(line, sizeof line, "M %.4f,%.4f L %.4f,%.4f", 100 * scale, 100 * scale, 2100 * scale, 1100 * scale);
  EXPECT_THAT(text, testing::HasSubstr(line));
  char image[96];
  std::snprintf(image, sizeof image, "<image width=\"%.4f\" height=\"%.4f\"", 1000 * scale, 500 * scale);
  EXPECT_THAT(text, testing::HasSubstr(image));
  const std::regex imageTag("<image");
  EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), imageTag), std::sregex_iterator()), 1);
  DeleteEnhMetaFile(metafile);
}

// Runs the SVG converter on the metafile; its SVG text, empty when it failed.
std::string Svg(HENHMETAFILE metafile, const char* name) {
  const std::filesystem::path file = kvs::testing::scratch() / (std::string(name) + ".emf");
  const std::filesystem::path svg = kvs::testing::scratch() / (std::string(name) + ".svg");
  if (!kvs::testing::gdi::writeMetafile(metafile, file)) return {};
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(kEmf2Svg, {"-i", file.string(), "-o", svg.string()});
  if (!run.started || run.exitCode != 0) return {};
  std::ifstream in(svg);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Rectangles, a filled rectangle and texts drawn on a metafile DC reach the bytes as their records, in
// order: the filled rectangle as a rectangle of its brush, DrawTextW's text as an ExtTextOutW.
TEST(EmfWriter, RectanglesAndTextsReachTheBytes) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, u"KVS_EMF");
  SetMapMode(dc, MM_HIMETRIC);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  Rectangle(dc, 100, -100, 900, -600);
  const RECT filled{1000, -100, 1800, -600};
  ASSERT_NE(FillRect(dc, &filled, green), 0);
  HFONT font = CreateFontW(-300, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 4, 0, 0, 0, u"Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  const RECT box{100, -1000, 1500, -1400};
  ASSERT_TRUE(ExtTextOutW(dc, 100, -1300, ETO_CLIPPED, &box, u"Ext", 3, nullptr));
  RECT drawn{2000, -1000, 3500, -1400};
  ASSERT_GT(DrawTextW(dc, u"Drawn", -1, &drawn, DT_SINGLELINE), 0);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  DeleteObject(red);
  DeleteObject(green);
  DeleteObject(font);

  const std::filesystem::path file = kvs::testing::scratch() / "shapes.emf";
  ASSERT_TRUE(kvs::testing::gdi::writeMetafile(metafile, file));
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(kPrintEmf, {file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_THAT(Only(RecordNames(run.output), {"RECTANGLE", "EXTTEXTOUTW"}),
              testing::ElementsAre("RECTANGLE", "RECTANGLE", "EXTTEXTOUTW", "EXTTEXTOUTW"));
  const std::string svg = Svg(metafile, "shapes");
  EXPECT_THAT(svg, testing::HasSubstr("fill=\"#FF0000\""));
  EXPECT_THAT(svg, testing::HasSubstr("fill=\"#00FF00\""));
  EXPECT_THAT(svg, testing::HasSubstr("[CDATA[Ext]]"));
  EXPECT_THAT(svg, testing::HasSubstr("[CDATA[Drawn]]"));
  DeleteEnhMetaFile(metafile);
}

// A bitmap stretched mirrored in both directions: its record's bounds are normalised and the header's
// bounds (device units, as libEMF keeps them for its own records) take them in.
TEST(EmfWriter, BitmapBoundsReachTheHeader) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &kFrame, u"KVS_EMF");
  SetMapMode(dc, MM_HIMETRIC);
  HDC memory = CreateCompatibleDC(dc);
  const std::uint32_t pixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
  SelectObject(memory, bitmap);
  ASSERT_TRUE(StretchBlt(dc, 3500, -1500, -1000, 500, memory, 0, 0, 2, 2, SRCCOPY));
  DeleteDC(memory);
  DeleteObject(bitmap);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  const std::vector<BYTE> bytes = Bits(metafile);
  std::size_t at = 0, found = 0;
  while (at + 8 <= bytes.size() && U32(bytes, at + 4) >= 8) {
    if (U32(bytes, at) == 81) found = at;
    at += U32(bytes, at + 4);
  }
  ASSERT_NE(found, 0u);
  const std::int32_t left = I32(bytes, found + 8), top = I32(bytes, found + 12);
  const std::int32_t right = I32(bytes, found + 16), bottom = I32(bytes, found + 20);
  EXPECT_LT(left, right);
  EXPECT_LT(top, bottom);
  EXPECT_LE(I32(bytes, 8), left);
  EXPECT_LE(I32(bytes, 12), top);
  EXPECT_GE(I32(bytes, 16), right);
  EXPECT_GE(I32(bytes, 20), bottom);
  EXPECT_THAT(Svg(metafile, "bitmap"), testing::HasSubstr("<image"));
  DeleteEnhMetaFile(metafile);
}

TEST(EmfWriter, LongFontFaceIsWrittenCut) {
  const std::u16string face = u"Abcdefghijklmnopqrstuvwxyz0123456789WXYZ";  // 40 units
  ASSERT_EQ(face.size(), 40u);
  HENHMETAFILE metafile = Drawing(face.c_str());
  const std::string cut = "Abcdefghijklmnopqrstuvwxyz01234";
  EXPECT_THAT(kvs::testing::gdi::dumpMetafile(metafile),
              testing::Contains(testing::HasSubstr("font(\"" + cut + "\" h=-300")));
  const std::filesystem::path file = kvs::testing::scratch() / "face.emf";
  ASSERT_TRUE(kvs::testing::gdi::writeMetafile(metafile, file));
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(kPrintEmf, {file.string()});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::smatch written;
  ASSERT_TRUE(std::regex_search(run.output, written, std::regex(R"(lfFaceName\s*:\s*'?([^'\s]*))"))) << run.output;
  EXPECT_EQ(written[1], cut);
  DeleteEnhMetaFile(metafile);
}

TEST(EmfWriter, OutsideReaderRefusesWhatIsNoMetafile) {
  const std::filesystem::path file = kvs::testing::scratch() / "not.emf";
  std::ofstream(file) << "not a metafile at all, only text that is long enough to hold a header";
  const kvs::testing::ProgramRun run = kvs::testing::runProgram(kPrintEmf, {file.string()});
  EXPECT_EQ(run.exitCode, 1) << "the reader tells bad input apart, so its passes above mean something";
}

}  // namespace KVS_UNITY_ID
}  // namespace
