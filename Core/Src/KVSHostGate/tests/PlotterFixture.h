// Plotter test fixture: the plot lock made, a host document whose drawing has its paper layout and
// model space as platform documents, and a plotter on the PDF device with A4 paper. After each test the
// lock is not held, no plot engine is left and every host buffer is freed.
#pragma once

#include "DocumentTestFixture.h"
#include "Graphics/ModelingRows.h"
#include "Plotter/KvPlotHelper.h"

#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/PlotTesting.h>
#include <KvsPtr.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

inline constexpr const WCHAR* kPdfDevice = u"DWG To PDF.pc3";
inline constexpr const WCHAR* kPrinterDevice = u"Office Laser 2400";
inline constexpr const WCHAR* kBrokenDevice = u"Drafting Plotter.pc3";
inline constexpr const WCHAR* kA4 = u"ISO_A4_(210.00_x_297.00_MM)";
inline constexpr const WCHAR* kA3 = u"ISO_A3_(297.00_x_420.00_MM)";

class PlotterTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    CreatePlotLock();
    ForgetLastPlotFileTick();
    m_hostDoc = kvs::testing::host::openDocument();
    ASSERT_NE(m_hostDoc, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_hostDoc, 1);
    m_drawing = m_hostDoc->database();
    m_top = gKvDocManager.GetOrCreateDocument(m_drawing, true);
    m_paper = gKvDocManager.GetSpaceDocument(m_drawing->paperSpaceId(), false);
    m_model = gKvDocManager.GetSpaceDocument(m_drawing->modelSpaceId(), false);
    ASSERT_TRUE(m_top && m_paper && m_model);
    m_plotter = new KvPlotHelper;
    ASSERT_EQ(m_plotter->SetDevice(kPdfDevice), S_OK);
    ASSERT_EQ(m_plotter->SetMedia(kA4), S_OK);
  }
  void TearDown() override {
    m_plotter.Release();
    EXPECT_EQ(PlotLockDepth(), 0);
    EXPECT_EQ(kvs::testing::host::plotEnginesLeft(), 0);
    EXPECT_EQ(kvs::testing::host::hostBuffersLeft(), 0);
    m_top.Release();
    m_paper.Release();
    m_model.Release();
    DeletePlotLock();
    Forget();
    gIdsManager.PurgeDatabase(m_drawing);
    DocumentTest::TearDown();
  }

  // The lines of a channel whose kind is the given one, without the kind.
  static std::vector<std::string> Entries(const char* channel, const std::string& kind) {
    std::vector<std::string> texts;
    for (const auto& entry : kvs::testing::journal(channel).entries())
      if (entry.kind == kind) texts.push_back(entry.text);
    return texts;
  }
  // One setting of a "beginPage" settings text ("rotation", "type", "window", "scale", "origin", ...).
  static std::string Setting(const std::string& page, const std::string& key) {
    static const std::vector<std::string> keys = {"device", "media",  "units",   "rotation",   "type",
                                                  "window", "scale",  "origin",  "centred",    "styleSheet",
                                                  "lineweights", "file"};
    const std::size_t at = page.find(key + "=");
    if (at == std::string::npos) return "<none>";
    const std::size_t from = at + key.size() + 1;
    std::size_t to = page.size();
    for (const std::string& other : keys)
      if (std::size_t next = page.find(" " + other + "=", from); next != std::string::npos && next < to) to = next;
    return page.substr(from, to - from);
  }
  // The text of the last page the engine began.
  static std::string LastPage() {
    const auto pages = Entries("host.plot", "beginPage");
    return pages.empty() ? std::string() : pages.back();
  }
  // A window from (x0, y0) to (x1, y1).
  static kvsBoundBlock Box(double x0, double y0, double x1, double y1) {
    return kvsBoundBlock(KvGePoint3d(x0, y0, 0), KvGePoint3d(x1, y1, 0));
  }

  AcApDocument* m_hostDoc = nullptr;
  AcDbDatabase* m_drawing = nullptr;
  IKvDocumentPtr m_top, m_paper, m_model;
  MObjPtr<KvPlotHelper> m_plotter;
};

}  // namespace kvs::testing::gate
