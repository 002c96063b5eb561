// The painter: a recording's picture opened and checked by an outside reader, a picture of every
// primitive form for a person, damaged recordings painted safely, and the refusals.
#include <Host/AcGi.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include "gi/GiPainter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;
using kvs::testing::host::PixelExpectation;
using kvs::testing::host::writePicture;

constexpr double kPi = std::numbers::pi;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A thick red line (index 1, 2 mm) from (0,90) to (100,90), a filled blue triangle (true colour)
// (10,10) (60,10) (35,60) and a green circle (index 3, 1 mm) of radius 15 about (80,35). The extents
// (0,10)-(100,90) fit a 200 × 200 picture with a 10-pixel margin at 1.8 pixels a unit about (50,50):
// pixel x = 100 + 1.8 (x - 50), pixel y = 100 - 1.8 (y - 50).
void DrawCheckScene(GiRecorder& recorder) {
  AcGiWorldDraw& draw = recorder.worldDraw();
  AcGiSubEntityTraits& traits = draw.subEntityTraits();
  AcGiWorldGeometry& geometry = draw.geometry();

  traits.setColor(1);
  traits.setLineWeight(AcDb::kLnWt200);
  const AcGePoint3d line[] = {{0, 90, 0}, {100, 90, 0}};
  geometry.polyline(2, line);

  traits.setTrueColor(AcCmEntityColor(0, 0, 255));
  traits.setLineWeight(AcDb::kLnWt000);
  traits.setFillType(kAcGiFillAlways);
  const AcGePoint3d triangle[] = {{10, 10, 0}, {60, 10, 0}, {35, 60, 0}};
  const Adesk::Int32 faces[] = {3, 0, 1, 2};
  geometry.shell(3, triangle, 4, faces);

  traits.setFillType(kAcGiFillNever);
  traits.setColor(3);
  traits.setLineWeight(AcDb::kLnWt100);
  geometry.circle(AcGePoint3d(80, 35, 0), 15, AcGeVector3d::kZAxis);
}

TEST(GiPainter, PictureOfARecordingReadsBackInAnOutsideReader) {
  GiRecorder recorder;
  DrawCheckScene(recorder);
  const fs::path file = kvs::testing::scratch() / "scene.png";
  const auto written = writePicture(recorder, file, 200, 200);
  ASSERT_TRUE(written.written) << written.error;

  const std::vector<PixelExpectation> pixels = {
      {100, 28, 0xFF0000},  // on the line, (50,90)
      {73, 142, 0x0000FF},  // inside the triangle, near its centroid (35,26.7)
      {154, 100, 0x00FF00},  // on the circle's top, (80,50)
      {154, 127, 0xFFFFFF},  // the circle's centre: drawn, not filled
      {5, 195, 0xFFFFFF},    // background
  };
  const auto check = kvs::testing::host::checkPictureFile(file, 200, 200, pixels);
  EXPECT_TRUE(check.passed) << check.report;
  ASSERT_FALSE(check.lines.empty()) << check.report;
  EXPECT_EQ(check.lines[0], "size 200 200");
  // The reader tells a wrong colour and a wrong size.
  const auto wrong = kvs::testing::host::checkPictureFile(file, 200, 100, {{73, 142, 0xFF0000}});
  EXPECT_FALSE(wrong.passed) << wrong.report;
  EXPECT_NE(wrong.report.find("FAIL size 200x200, expected 200x100"), std::string::npos) << wrong.report;
  EXPECT_NE(wrong.report.find("FAIL pixel 73,142 is 0000ff"), std::string::npos) << wrong.report;

  // The same picture for a person.
  const auto copy = writePicture(recorder, kvs::testing::picturesFolder() / "GiPainter-check-scene.png", 200, 200);
  EXPECT_TRUE(copy.written) << copy.error;
}

// Every primitive form once, with thickness, transparency, holes, edge and face data, transforms and a
// text style.
void DrawEveryForm(AcGiWorldDraw& draw) {
  AcGiSubEntityTraits& traits = draw.subEntityTraits();
  AcGiWorldGeometry& geometry = draw.geometry();

  traits.setColor(5);
  geometry.circle(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 10, 0), AcGePoint3d(20, 0, 0));
  traits.setColor(6);
  geometry.circularArc(AcGePoint3d(40, 0, 0), 8, AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, kPi, kAcGiArcSector);
  geometry.circularArc(AcGePoint3d(55, 0, 0), AcGePoint3d(60, 5, 0), AcGePoint3d(65, 0, 0), kAcGiArcSimple);
  traits.setFillType(kAcGiFillAlways);
  geometry.circularArc(AcGePoint3d(80, 0, 0), 8, AcGeVector3d::kZAxis, AcGeVector3d::kYAxis, kPi, kAcGiArcChord);
  traits.setFillType(kAcGiFillNever);
  traits.setColor(30);
  geometry.ellipticalArc(AcGePoint3d(100, 0, 0), AcGeVector3d::kZAxis, 12, 6, 0, 2 * kPi, kPi / 6);

  traits.setColor(2);
  traits.setThickness(5);
  const AcGeVector3d tilted(0, -1, 1);
  const AcGePoint3d steps[] = {{0, 30, 0}, {10, 40, 0}, {20, 30, 0}, {30, 40, 0}};
  geometry.polyline(4, steps, &tilted);
  traits.setThickness(0);

  traits.setColor(8);
  geometry.xline(AcGePoint3d(0, -20, 0), AcGePoint3d(1, -19, 0));
  geometry.ray(AcGePoint3d(60, -20, 0), AcGePoint3d(60, -21, 0));

  // A filled square with a square hole, half transparent, and its outline of visible edges.
  const AcGePoint3d square[] = {{40, 20, 0}, {60, 20, 0}, {60, 40, 0}, {40, 40, 0},
                                {45, 25, 0}, {55, 25, 0}, {55, 35, 0}, {45, 35, 0}};
  const Adesk::Int32 withHole[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
  traits.setColor(4);
  traits.setTransparency(AcCmTransparency(Adesk::UInt8(128)));
  traits.setFillType(kAcGiFillAlways);
  geometry.shell(8, square, 10, withHole);
  traits.setFillType(kAcGiFillNever);
  traits.setTransparency(AcCmTransparency());
  const short edgeColours[] = {1, 2, 3, 4, 5, 6, 1, 2};
  const Adesk::UInt8 edgeVisibility[] = {1, 1, 1, 1, 0, 1, 0, 1};
  AcGiEdgeData edges;
  edges.setColors(edgeColours);
  edges.setVisibility(edgeVisibility);
  geometry.shell(8, square, 10, withHole, &edges);

  // A 3 × 3 mesh under a pushed transform, filled with face colours, and its grid.
  AcGePoint3d grid[9];
  for (int i = 0; i < 9; ++i) grid[i] = AcGePoint3d(i % 3 * 5, i / 3 * 5, (i % 2) * 2);
  const AcCmEntityColor faceColours[] = {AcCmEntityColor(255, 0, 0), AcCmEntityColor(0, 160, 0),
                                         AcCmEntityColor(0, 0, 255), AcCmEntityColor(200, 200, 0)};
  AcGiFaceData faceData;
  faceData.setTrueColors(faceColours);
  geometry.pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(80, 20, 0)));
  traits.setFillType(kAcGiFillAlways);
  geometry.mesh(3, 3, grid, nullptr, &faceData);
  traits.setFillType(kAcGiFillNever);
  traits.setColor(7);
  geometry.pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(15, 0, 0)));
  geometry.mesh(3, 3, grid);
  geometry.popModelTransform();
  geometry.popModelTransform();

  // Texts: plain, and in a style that is oblique and wide.
  traits.setColor(1);
  geometry.text(AcGePoint3d(0, 55, 0), AcGeVector3d::kZAxis, AcGeVector3d::kXAxis, 4, 1, 0, u"Plain text");
  AcGiTextStyle style;
  style.setTextSize(3);
  style.setXScale(1.5);
  style.setObliquingAngle(0.3);
  geometry.text(AcGePoint3d(50, 55, 0), AcGeVector3d::kZAxis, AcGeVector3d(1, 0.2, 0), u"Styled", -1, false, style);

  traits.setLineWeight(AcDb::kLnWt050);
  const AcGePoint3d dot[] = {{120, 55, 0}};
  geometry.polyline(1, dot);
}

// A drawable whose world drawing is the function given.
struct WorldDrawable : AcGiDrawable {
  explicit WorldDrawable(void (*body)(AcGiWorldDraw&)) : m_body(body) {}
  Adesk::Boolean worldDraw(AcGiWorldDraw* draw) override {
    m_body(*draw);
    return Adesk::kTrue;
  }
  void viewportDraw(AcGiViewportDraw*) override {}
  void (*m_body)(AcGiWorldDraw&);
};

// The picture of every form, for a person to look at in the build tree's pictures folder.
TEST(GiPainter, EveryPrimitiveFormPaints) {
  GiRecorder recorder;
  WorldDrawable drawable(DrawEveryForm);
  recorder.drawPasses(drawable);
  const auto written = writePicture(recorder, kvs::testing::picturesFolder() / "GiPainter-every-primitive.png", 800, 600);
  EXPECT_TRUE(written.written) << written.error;
}

// Records no caller of the geometry interface could make: the painter takes them without a crash.
TEST(GiPainter, DamagedRecordsPaintWithoutHarm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e300;
  auto primitive = [](std::string name) {
    GiRecord record;
    record.kind = GiRecord::Kind::Primitive;
    record.name = std::move(name);
    return record;
  };
  std::vector<GiRecord> records;
  {
    GiRecord shell = primitive("shell");
    shell.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    shell.faceList = {3, 0, 1, 2, 5, 0, 1};  // the second face runs past the end
    shell.edgeData.emplace();
    shell.edgeData->visibility = {1};  // shorter than the edges
    records.push_back(shell);
    shell.faceList = {3, 0, 1, 7};  // a vertex that is not there
    records.push_back(shell);
    shell.faceList = {std::numeric_limits<Adesk::Int32>::min(), 0};
    records.push_back(shell);
    shell.faceList = {0, 3, 0, 1, 2};  // an empty face
    records.push_back(shell);
    shell.traits.fillType = kAcGiFillAlways;
    shell.faceList = {-3, 0, 1, 2, 3, 0, 1, 2};  // a hole before any face
    shell.faceData.emplace();
    shell.faceData->transparency = {AcCmTransparency(Adesk::UInt8(10))};
    records.push_back(shell);
  }
  {
    GiRecord mesh = primitive("mesh");
    mesh.rows = 3;
    mesh.columns = 3;
    mesh.points = {{0, 0, 0}, {1, 0, 0}};  // not rows × columns
    records.push_back(mesh);
    mesh.rows = 0x80000000u;
    mesh.columns = 2;
    records.push_back(mesh);
  }
  {
    GiRecord circle = primitive("circle");
    circle.points = {{nan, 0, 0}};
    circle.vectors = {AcGeVector3d::kZAxis};
    circle.values = {1};
    records.push_back(circle);
    circle.points = {{0, 0, 0}};
    circle.vectors = {AcGeVector3d(0, 0, 0)};
    records.push_back(circle);
    circle.vectors = {};  // the arguments missing
    records.push_back(circle);
    circle.points = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};  // three collinear points
    records.push_back(circle);
  }
  {
    GiRecord arc = primitive("circularArc");
    arc.points = {{0, 0, 0}};
    arc.vectors = {AcGeVector3d::kZAxis, AcGeVector3d::kZAxis};  // the start vector along the normal
    arc.values = {1, 1};
    records.push_back(arc);
    arc.vectors = {AcGeVector3d::kZAxis, AcGeVector3d::kXAxis};
    arc.values = {huge, huge};
    records.push_back(arc);
    GiRecord ellipse = primitive("ellipticalArc");
    ellipse.points = {{0, 0, 0}};
    ellipse.vectors = {AcGeVector3d::kZAxis};
    ellipse.values = {1, 1, nan, 1, 0};
    records.push_back(ellipse);
  }
  {
    GiRecord xline = primitive("xline");
    xline.points = {{0, 0, 0}, {0, 0, 1}};  // seen end on
    records.push_back(xline);
    GiRecord text = primitive("text");
    text.points = {{0, 0, 0}};
    text.vectors = {AcGeVector3d::kZAxis, AcGeVector3d::kXAxis};
    text.values = {huge, huge, kPi / 2};
    text.text = u"x";
    records.push_back(text);
    GiRecord polyline = primitive("polyline");
    polyline.points = {{-huge, -huge, 0}, {huge, huge, 0}};
    records.push_back(polyline);
  }
  const fs::path file = kvs::testing::scratch() / "damaged.png";
  std::string error;
  EXPECT_TRUE(kvs::standin::host::gi::PaintPng(records, file, {64, 48}, error)) << error;
  EXPECT_EQ(ReadFile(file).substr(1, 3), "PNG");
}

TEST(GiPainter, RefusesSizesOutOfRangeAndUnwritablePlacesLeavingFilesAlone) {
  GiRecorder recorder;
  DrawCheckScene(recorder);
  const fs::path file = kvs::testing::scratch() / "kept.png";
  std::ofstream(file) << "before";
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{0, 10}, Case{10, -1}, Case{16385, 10}, Case{10, 100000}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto written = writePicture(recorder, file, c.width, c.height);
    EXPECT_FALSE(written.written);
    EXPECT_NE(written.error.find("outside 1 to 16384"), std::string::npos) << written.error;
    EXPECT_EQ(ReadFile(file), "before");
  }
  // A folder in the way of the file, and a file in the way of the folder.
  fs::create_directories(kvs::testing::scratch() / "folder.png");
  EXPECT_FALSE(writePicture(recorder, kvs::testing::scratch() / "folder.png", 10, 10).written);
  const auto blocked = writePicture(recorder, file / "inside.png", 10, 10);
  EXPECT_FALSE(blocked.written);
  EXPECT_FALSE(blocked.error.empty());
  EXPECT_EQ(ReadFile(file), "before");

  // A good size replaces the file whole.
  ASSERT_TRUE(writePicture(recorder, file, 1, 1).written);
  EXPECT_EQ(ReadFile(file).substr(1, 3), "PNG");
}

}  // namespace KVS_UNITY_ID
}  // namespace
