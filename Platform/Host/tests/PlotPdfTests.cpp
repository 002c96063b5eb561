// The PDF document a plot job writes, read back by Debian's poppler-utils: its pages' sizes and title
// by pdfinfo, and a page's pixels after pdftoppm by the picture check.
#include <Host/AcPl.h>
#include <Host/Testing/GiPicture.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include "PlotTestScene.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::host::plotscene;
namespace fs = std::filesystem;

class PlotPdf : public PlotScene {
 protected:
  // Runs a poppler program; a missing program fails the test.
  static kvs::testing::ProgramRun Run(const char* program, const std::vector<std::string>& arguments) {
    const kvs::testing::ProgramRun run = kvs::testing::runProgram(program, arguments);
    EXPECT_TRUE(run.started) << program << " is missing (Debian package poppler-utils)";
    EXPECT_EQ(run.exitCode, 0) << program << ": " << run.errors;
    return run;
  }
  void Plot(const fs::path& file, const std::vector<const AcDbPlotSettings*>& pages) {
    ASSERT_EQ(AcPlPlotFactory::createPublishEngine(m_engine), Acad::eOk);
    ASSERT_EQ(m_engine->beginPlot(nullptr), Acad::eOk);
    ASSERT_EQ(PlotDocument(file.u16string(), pages, u"Site plan"), Acad::eOk);
    ASSERT_EQ(m_engine->endPlot(), Acad::eOk);
    ASSERT_TRUE(fs::exists(file));
  }
};

TEST_F(PlotPdf, PagesTakeTheirMediumTurnedByTheRotationAndTheDocumentNameIsTheTitle) {
  const fs::path file = kvs::testing::scratch() / "two pages.pdf";
  auto a3Turned = Settings(kA3, AcDbPlotSettings::k90degrees);
  Plot(file, {nullptr, a3Turned.get()});
  const auto run = Run("/usr/bin/pdfinfo", {"-f", "1", "-l", "2", file.string()});
  std::istringstream lines(run.output);
  std::string line, title;
  std::vector<std::pair<double, double>> sizes;
  int pages = 0;
  while (std::getline(lines, line)) {
    double width = 0, height = 0;
    int number = 0;
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &number, &width, &height) == 3)
      sizes.emplace_back(width, height);
    if (line.rfind("Title:", 0) == 0) title = line.substr(line.find_first_not_of(' ', 6));
    if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
  }
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(title, "Site plan");
  ASSERT_EQ(sizes.size(), 2u) << run.output;
  EXPECT_NEAR(sizes[0].first, 595.3, 0.5);
  EXPECT_NEAR(sizes[0].second, 841.9, 0.5);
  EXPECT_NEAR(sizes[1].first, 1190.6, 0.5);
  EXPECT_NEAR(sizes[1].second, 841.9, 0.5);
}

TEST_F(PlotPdf, EntitiesOfAPaperLayoutAtFullScaleLandWhereTheyBelong) {
  const fs::path file = kvs::testing::scratch() / "scene.pdf";
  Plot(file, {nullptr});
  const fs::path prefix = kvs::testing::scratch() / "scene";
  Run("/usr/bin/pdftoppm", {"-r", "72", "-png", "-singlefile", file.string(), prefix.string()});
  const fs::path picture = prefix.string() + ".png";
  // Paper millimetres: the layout's origin sits on the printable area's corner, 5 mm from the left and
  // 7 mm from the bottom of A4 (210 × 297), so layout (x, y) is at (5 + x, 290 - y) mm from the top left,
  // 72 / 25.4 pixels a millimetre. The 2 mm red line runs at y 100, the blue square covers 150-190 ×
  // 200-240; half a millimetre off the line is red only because its lineweight is printed.
  auto pixel = [](double x, double y) { return std::pair<int, int>((5 + x) * 72 / 25.4, (290 - y) * 72 / 25.4); };
  const auto onLine = pixel(70, 100), nearLine = pixel(70, 100.5), square = pixel(170, 220),
             squareEdge = pixel(151, 201), outside = pixel(195, 220), blank = pixel(100, 150);
  const std::vector<kvs::testing::host::PixelExpectation> expected = {
      {onLine.first, onLine.second, 0xFF0000},  {nearLine.first, nearLine.second, 0xFF0000},
      {square.first, square.second, 0x0000FF},  {squareEdge.first, squareEdge.second, 0x0000FF},
      {outside.first, outside.second, 0xFFFFFF}, {blank.first, blank.second, 0xFFFFFF},
      {2, 2, 0xFFFFFF},
  };
  const auto check = kvs::testing::host::checkPictureFile(picture, 596, 842, expected);
  EXPECT_TRUE(check.passed) << check.report;
  const fs::path pictures = kvs::testing::picturesFolder();
  std::error_code error;
  fs::create_directories(pictures, error);
  fs::copy_file(picture, pictures / "PlotPdf-paper-layout.png", fs::copy_options::overwrite_existing, error);
  EXPECT_FALSE(error) << error.message();
}

}  // namespace KVS_UNITY_ID
}  // namespace
