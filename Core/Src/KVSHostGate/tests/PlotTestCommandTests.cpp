// The developer command "testplot": every sheet frame plotted through one job into the file the
// settings name, read back by poppler's pdfinfo.
#include <KT/Testing/KtTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Programs.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Commands/CKvCommandRegistry.h"
#include "Plotter/PlotTestCommand.h"
#include "PlotterFixture.h"

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

// Checks the "testplot" command from outside: frames are placed in model space, the command runs
// through a registry, and the result is judged by the host's journal and by the PDFs left on disk.
// The helpers are void because gtest's ASSERT macros need that, so results come back through
// reference parameters. A failed ASSERT in a helper leaves only the helper, and the test carries
// on.
class PlotTestCommandTest : public kvs::testing::gate::PlotterTest {
 protected:
  // A sheet frame over the box in the document, known to the object manager and its listing.
  static void AddFrame(IKvDocument* document, double x0, double y0, double x1, double y1) {
    auto* frame = new kvs::testing::TestFormat;
    // The id must be set first: registration and the listing below both use it, and that ties the
    // two entries together.
    frame->m_ID = kvs::testing::gate::NewWorkId();
    frame->setBox(Box(x0, y0, x1, y1));
    frame->setDocument(document->getWorkID());
    ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvEntity*>(frame)), S_OK);
    kvs::testing::kvtyp::objManager().placeObject(frame->m_ID, kvs::testing::CLSID_TestFormat,
                                                  KvGePoint3d(x0, y0, 0), KvGePoint3d(x1, y1, 0));
  }
  // pdfinfo's page count and first page size of a file.
  static void PdfPages(const fs::path& file, int& pages, double& width, double& height) {
    const auto run = kvs::testing::runProgram("/usr/bin/pdfinfo", {file.string()});
    ASSERT_TRUE(run.started) << "pdfinfo is missing (Debian package poppler-utils)";
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
      // Skips the six characters of "Pages:"; stoi passes over the padding before the number.
      if (line.rfind("Pages:", 0) == 0) pages = std::stoi(line.substr(6));
      // Lines that don't match leave width and height as they were, so the caller's zeros survive
      // if no size is found.
      std::sscanf(line.c_str(), "Page size: %lf x %lf", &width, &height);
    }
  }
};

TEST_F(PlotTestCommandTest, PlotsEverySheetFrameThroughOneJobIntoTheSettingsFile) {
  // AddFrame lists its objects under the test class id, so they count as sheet frames only while
  // both ids are equal.
  EXPECT_EQ(CLSID_KvSheetFrame, kvs::testing::CLSID_TestFormat);
  const fs::path folder = kvs::testing::scratch() / "frames";
  kvs::testing::kt::seedSetting(u"HostGate", u"TestPlotFile", (folder / "test.pdf").u16string());
  AddFrame(m_model, 0, 0, 100, 140);
  AddFrame(m_model, 200, 0, 300, 140);

  CKvCommandRegistry registry;
  kvsCmd command(&PlotTestCommand, u"testplot", KVS_PLOT_TEST_COMMAND_FLAGS);
  ASSERT_EQ(registry.RegisterCommand(&command), S_OK);
  kvsCmd* registered = registry.GetCommandAt(0);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->m_dwFlags, KVS_PLOT_TEST_COMMAND_FLAGS);
  // Drops what setup journaled, so the counts below cover this run alone.
  kvs::testing::journal("host.plot").clear();
  EXPECT_EQ(registered->Run(nullptr), S_OK);

  EXPECT_EQ(Entries("host.plot", "beginPlot"), (std::vector<std::string>{"publish"})) << "one job";
  EXPECT_EQ(Entries("host.plot", "beginPage").size(), 2u);
  EXPECT_EQ(Entries("host.plot", "destroy").size(), 1u) << "ended with the command's plotter";
  EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), 0);
  // One job still gives a file per frame, told apart by a time prefix one second on.
  for (const char* name : {"12-00-00 - test.pdf", "12-00-01 - test.pdf"}) {
    SCOPED_TRACE(name);
    int pages = 0;
    double width = 0, height = 0;
    PdfPages(folder / name, pages, width, height);
    EXPECT_EQ(pages, 1);
    // A4 in points: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9.
    EXPECT_NEAR(width, 595.3, 0.5);
    EXPECT_NEAR(height, 841.9, 0.5);
  }
}

TEST_F(PlotTestCommandTest, TheFileIsTestPdfInTheTemporaryFolderUnlessSet) {
  kvs::standin::SetEnvironmentOverlay(u"TMPDIR", kvs::testing::scratch().u16string());
  // EXPECT rather than ASSERT, so a mismatch still reaches the reset of TMPDIR below.
  EXPECT_EQ(std::u16string(PlotTestFile().GetString()), (kvs::testing::scratch() / "test.pdf").u16string());
  kvs::standin::SetEnvironmentOverlay(u"TMPDIR", std::nullopt);
}

}  // namespace KVS_UNITY_ID
}  // namespace
