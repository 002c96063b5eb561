// A drawing for the plot engine's tests: a paper layout set up for the PDF device with a thick red line
// and a filled blue square at known places, and helpers that run a job through an engine.
#pragma once

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcPl.h>
#include <Host/Testing/HostTesting.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::host::plotscene {

inline constexpr const ACHAR* kPdf = u"DWG To PDF.pc3";
inline constexpr const ACHAR* kPrinter = u"Office Laser 2400";
inline constexpr const ACHAR* kA4 = u"ISO_A4_(210.00_x_297.00_MM)";
inline constexpr const ACHAR* kA3 = u"ISO_A3_(297.00_x_420.00_MM)";

class PlotScene : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = openDocument();
    ASSERT_NE(m_document, nullptr);
    setDocumentWriteLocks(m_document, 1);
    m_db = m_document->database();
    m_validator = acdbHostApplicationServices()->plotSettingsValidator();
    AcDbBlockTableRecord* paper = nullptr;
    ASSERT_EQ(acdbOpenObject(paper, m_db->paperSpaceId(), AcDb::kForWrite), Acad::eOk);
    m_layout = paper->getLayoutId();
    auto* line = new AcDbLine(AcGePoint3d(20, 100, 0), AcGePoint3d(120, 100, 0));
    line->setColorIndex(1);
    line->setLineWeight(AcDb::kLnWt200);
    auto* square = new AcDbSolid(AcGePoint3d(150, 200, 0), AcGePoint3d(190, 200, 0), AcGePoint3d(150, 240, 0),
                                 AcGePoint3d(190, 240, 0));
    square->setColorIndex(5);
    for (AcDbEntity* entity : {static_cast<AcDbEntity*>(line), static_cast<AcDbEntity*>(square)}) {
      EXPECT_EQ(paper->appendAcDbEntity(entity), Acad::eOk);
      entity->close();
    }
    paper->close();
    SetUpLayout(kPdf, kA4, AcDbPlotSettings::k0degrees);
  }
  void TearDown() override {
    if (m_engine) m_engine->destroy();
  }

  // The paper layout plots its layout at 1:1 from the printable area's corner, lineweights printed.
  void SetUpLayout(const ACHAR* device, const ACHAR* medium, AcDbPlotSettings::PlotRotation rotation) {
    AcDbLayout* layout = nullptr;
    ASSERT_EQ(acdbOpenObject(layout, m_layout, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(m_validator->setPlotCfgName(layout, device, medium), Acad::eOk);
    EXPECT_EQ(m_validator->setPlotRotation(layout, rotation), Acad::eOk);
    EXPECT_EQ(m_validator->setPlotType(layout, AcDbPlotSettings::kLayout), Acad::eOk);
    EXPECT_EQ(m_validator->setUseStandardScale(layout, true), Acad::eOk);
    EXPECT_EQ(m_validator->setStdScaleType(layout, AcDbPlotSettings::k1_1), Acad::eOk);
    layout->setPrintLineweights(true);
    layout->close();
  }

  // One page of the layout (with the settings given as overrides, when any).
  Acad::ErrorStatus PlotPage(const AcDbPlotSettings* overrides = nullptr, bool lastPage = false) {
    AcPlPlotInfo info;
    info.setLayout(m_layout);
    info.setOverrideSettings(overrides);
    AcPlPlotPageInfo page;
    if (Acad::ErrorStatus status = m_engine->beginPage(page, info, lastPage); status != Acad::eOk) return status;
    m_entities = page.entityCount();
    m_engine->beginGenerateGraphics();
    m_engine->endGenerateGraphics();
    return m_engine->endPage();
  }

  // A document of the given layouts' settings, each a page, into the file (none when empty).
  Acad::ErrorStatus PlotDocument(const std::u16string& file, const std::vector<const AcDbPlotSettings*>& pages,
                                 const ACHAR* name = u"Drawing1") {
    AcPlPlotInfo info;
    info.setLayout(m_layout);
    if (Acad::ErrorStatus status = m_engine->beginDocument(info, name, nullptr, 1, !file.empty(), file.c_str());
        status != Acad::eOk)
      return status;
    for (const AcDbPlotSettings* settings : pages) PlotPage(settings, settings == pages.back());
    return m_engine->endDocument();
  }

  // A copy of the layout's settings turned onto another medium.
  std::unique_ptr<AcDbPlotSettings> Settings(const ACHAR* medium, AcDbPlotSettings::PlotRotation rotation) {
    auto settings = std::make_unique<AcDbPlotSettings>(false);
    AcDbLayout* layout = nullptr;
    EXPECT_EQ(acdbOpenObject(layout, m_layout, AcDb::kForRead), Acad::eOk);
    settings->copyFrom(layout);
    layout->close();
    EXPECT_EQ(m_validator->setCanonicalMediaName(settings.get(), medium), Acad::eOk);
    EXPECT_EQ(m_validator->setPlotRotation(settings.get(), rotation), Acad::eOk);
    return settings;
  }

  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_db = nullptr;
  AcDbPlotSettingsValidator* m_validator = nullptr;
  AcDbObjectId m_layout;
  AcPlPlotEngine* m_engine = nullptr;
  int m_entities = -1;
};

}  // namespace kvs::testing::host::plotscene
