// The device catalogue through the configuration manager, plot settings changed through the validator,
// copied, and filed with their layout.
#include <Host/AcAp.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcPl.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/PlotTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using Texts = std::vector<std::u16string>;

// Device and medium names are matched exactly: the case table below expects the lower-case
// spelling of this one to give no configuration.
constexpr const ACHAR* kPdf = u"DWG To PDF.pc3";
constexpr const ACHAR* kPrinter = u"Office Laser 2400";
// The device list names this one, yet no configuration can be made for it. It stands for a device
// that can be chosen but has no media, paper size or margins to ask for.
constexpr const ACHAR* kBroken = u"Drafting Plotter.pc3";
constexpr const ACHAR* kA4 = u"ISO_A4_(210.00_x_297.00_MM)";
constexpr const ACHAR* kA3 = u"ISO_A3_(297.00_x_420.00_MM)";

// Takes the host buffers into texts and frees them.
Texts Take(AcArray<ACHAR*>& buffers) {
  // Each name is copied before its buffer is freed, so the result doesn't depend on host memory.
  Texts texts;
  for (int i = 0; i < buffers.length(); ++i) {
    texts.emplace_back(buffers[i]);
    acutDelBuffer(buffers[i]);
  }
  // The pointers left in the array are dangling by now. Dropping them lets the caller hand the
  // same array to another list call, as the style sheet checks do.
  buffers.setLogicalLength(0);
  return texts;
}

TEST(PlotCatalogue, DevicesConfigurationsMediaAndStyleSheets) {
  AcArray<const ACHAR*> devices;
  // A leftover entry shows that the call replaces the array's contents: had it appended, the
  // comparison below would find four names instead of three.
  devices.append(u"stale");
  ASSERT_EQ(acdbHostApplicationServices()->plotSettingsValidator()->plotDeviceList(devices), Acad::eOk);
  Texts names;
  // These names are const and are only copied. The media and style sheet names further down are
  // buffers the caller must free.
  for (int i = 0; i < devices.length(); ++i) names.emplace_back(devices[i]);
  EXPECT_EQ(names, (Texts{kPdf, kPrinter, kBroken}));

  // When made is false the loop stops after checking for a null configuration, so the other fields
  // are left empty and not read. The two lists run in parallel: local[i] is the expected display
  // name of canonical[i].
  struct Case {
    const ACHAR* device;
    bool made;
    AcPlPlotConfig::PlotToFileCapability capability;
    std::u16string extension;
    Texts canonical, local;
  };
  const Case cases[] = {
      {kPdf, true, AcPlPlotConfig::kMustPlotToFile, u"pdf",
       {kA4, kA3, u"ISO_A2_(420.00_x_594.00_MM)", u"ISO_A1_(594.00_x_841.00_MM)", u"ISO_A0_(841.00_x_1189.00_MM)"},
       {u"ISO A4 (210.00 x 297.00 mm)", u"ISO A3 (297.00 x 420.00 mm)", u"ISO A2 (420.00 x 594.00 mm)",
        u"ISO A1 (594.00 x 841.00 mm)", u"ISO A0 (841.00 x 1189.00 mm)"}},
      {kPrinter, true, AcPlPlotConfig::kPlotToFileAllowed, u"prn", {kA4, u"LETTER_(215.90_x_279.40_MM)"},
       {u"ISO A4 (210.00 x 297.00 mm)", u"Letter (215.90 x 279.40 mm)"}},
      {kBroken, false, {}, {}, {}, {}},
      {u"dwg to pdf.pc3", false, {}, {}, {}, {}},  // names are exact
      {u"Nowhere", false, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.device));
    AcPlPlotConfig* config = nullptr;
    EXPECT_EQ(acplPlotConfigManagerPtr()->setCurrentConfig(config, c.device), c.made);
    // Ownership is taken before the first ASSERT, which returns from the test when it fails, so
    // the configuration is freed on that path too. The raw pointer stays usable for the checks.
    std::unique_ptr<AcPlPlotConfig> owned(config);
    if (!c.made) {
      EXPECT_EQ(config, nullptr);
      continue;
    }
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->plotToFileCapability(), c.capability);
    EXPECT_EQ(std::u16string(config->getDefaultFileExtension()), c.extension);
    AcArray<ACHAR*> media;
    config->getCanonicalMediaNameList(media);
    // This counts the host buffers not yet freed, so it holds only if the earlier passes released
    // theirs: 5 for the PDF device, 2 for the printer. It must come before the local names are
    // fetched, as each of those is a buffer as well.
    EXPECT_EQ(host::hostBuffersLeft(), static_cast<int>(c.canonical.size()));
    Texts local;
    for (int i = 0; i < media.length(); ++i) {
      ACHAR* name = config->getLocalMediaName(media[i]);
      // A string can't be built from a null pointer, so a missing name becomes a text that fails
      // the comparison and shows up in its message.
      local.emplace_back(name ? name : u"(none)");
      acutDelBuffer(name);
    }
    // The canonical names serve as keys for the local names in the loop above, so they may be
    // freed only now.
    EXPECT_EQ(Take(media), c.canonical);
    EXPECT_EQ(local, c.local);
    EXPECT_EQ(config->getLocalMediaName(u"ISO_B5"), nullptr);
  }

  AcArray<ACHAR*> sheets;
  acplPlotConfigManagerPtr()->getStyleSheetList(sheets, 4);
  EXPECT_EQ(Take(sheets), (Texts{u"Black Ink.ctb", u"Grey Shades.ctb", u"Plain Lines.stb"}));
  // Take left the array empty, so a name found here could only come from this second call.
  acplPlotConfigManagerPtr()->getStyleSheetList(sheets, 1);
  EXPECT_TRUE(sheets.isEmpty());
  // Back at zero, the count shows that the media, local and style sheet names were each released.
  EXPECT_EQ(host::hostBuffersLeft(), 0);

  // Paper size and margins by medium: every ISO A medium has the same margins, different on each side.
  struct Paper {
    const ACHAR* device;
    const ACHAR* medium;
    double width, height;
  };
  const Paper papers[] = {{kPdf, kA4, 210, 297},
                          {kPdf, kA3, 297, 420},
                          {kPdf, u"ISO_A0_(841.00_x_1189.00_MM)", 841, 1189},
                          {kPrinter, u"LETTER_(215.90_x_279.40_MM)", 215.9, 279.4}};
  // One object serves the whole table, so each pass also shows that choosing a medium replaces the
  // size left by the one before.
  AcDbPlotSettings settings(false);
  AcDbPlotSettingsValidator* validator = acdbHostApplicationServices()->plotSettingsValidator();
  for (const Paper& p : papers) {
    SCOPED_TRACE(kvs::standin::ToUtf8(p.medium));
    ASSERT_EQ(validator->setPlotCfgName(&settings, p.device, p.medium), Acad::eOk);
    double w = 0, h = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_EQ(settings.getPlotPaperSize(w, h), Acad::eOk);
    ASSERT_EQ(settings.getPlotPaperMargins(x0, y0, x1, y1), Acad::eOk);
    EXPECT_DOUBLE_EQ(w, p.width);
    EXPECT_DOUBLE_EQ(h, p.height);
    // The order is left, bottom, right, top. Four different values make swapped sides show. On A4
    // they leave a printable area of 210 - 5 - 6 = 199 by 297 - 7 - 9 = 281 mm.
    EXPECT_EQ((std::vector<double>{x0, y0, x1, y1}), (std::vector<double>{5, 7, 6, 9}));
  }
  // A device without a configuration has no paper: the outputs stand as they were.
  ASSERT_EQ(validator->setPlotCfgName(&settings, kBroken), Acad::eOk);
  // The last paper in the loop was Letter, 215.9 by 279.4, so these starting values would also
  // reveal a size remembered from it.
  double w = 210, h = 297;
  EXPECT_NE(settings.getPlotPaperSize(w, h), Acad::eOk);
  EXPECT_EQ(w, 210);
  EXPECT_EQ(h, 297);
}

// Every setting of the object, in one comparable text.
std::string Settings(const AcDbPlotSettings& s) {
  const ACHAR *device = nullptr, *medium = nullptr, *sheet = nullptr;
  s.getPlotCfgName(device);
  s.getCanonicalMediaName(medium);
  s.getCurrentStyleSheet(sheet);
  // The starting values keep the text the same from call to call even if a getter fails, since the
  // statuses are not looked at.
  double ox = 0, oy = 0, w[4] = {}, n = 0, d = 0;
  s.getPlotOrigin(ox, oy);
  s.getPlotWindowArea(w[0], w[1], w[2], w[3]);
  s.getCustomPrintScale(n, d);
  std::string text = kvs::standin::ToUtf8(device) + "|" + kvs::standin::ToUtf8(medium) + "|" +
                     kvs::standin::ToUtf8(sheet);
  // Numbers are written with six decimals, so a scale of 1 to 50 reads 1.000000|50.000000, and a
  // difference smaller than that goes unseen. The model type is not part of the text; the copy
  // test checks it separately.
  for (double v : {ox, oy, w[0], w[1], w[2], w[3], n, d}) text += "|" + std::to_string(v);
  for (int v : {int(s.plotPaperUnits()), int(s.plotRotation()), int(s.plotCentered()), int(s.plotType()),
                int(s.useStandardScale()), int(s.stdScaleType()), int(s.printLineweights()), int(s.plotHidden())})
    text += "|" + std::to_string(v);
  return text;
}

// Gives each test an opened document with its database and the plot settings validator. The
// pointers are borrowed from the host, so nothing is deleted here. A failed ASSERT in SetUp keeps
// the test body from running.
class PlotSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    host::setDocumentWriteLocks(m_document, 1);
    m_db = m_document->database();
    m_validator = acdbHostApplicationServices()->plotSettingsValidator();
    ASSERT_NE(m_validator, nullptr);
  }
  // Finds the layout by way of the paper space block, which is closed again before returning.
  // EXPECT is used because ASSERT can't return from a function that has a result; on failure the
  // id is null and the caller's own open reports it.
  AcDbObjectId PaperLayout() const {
    AcDbBlockTableRecord* paper = nullptr;
    EXPECT_EQ(acdbOpenObject(paper, m_db->paperSpaceId(), AcDb::kForRead), Acad::eOk);
    const AcDbObjectId id = paper ? paper->getLayoutId() : AcDbObjectId();
    if (paper) paper->close();
    return id;
  }
  // Every setting away from its default.
  void SetEverything(AcDbPlotSettings* s) {
    // An ASSERT that fails here leaves only this helper, and the calling test goes on with the
    // settings made so far.
    ASSERT_EQ(m_validator->setPlotCfgName(s, kPdf, kA3), Acad::eOk);
    ASSERT_EQ(m_validator->setPlotOrigin(s, -5, -7), Acad::eOk);
    ASSERT_EQ(m_validator->setPlotRotation(s, AcDbPlotSettings::k90degrees), Acad::eOk);
    ASSERT_EQ(m_validator->setPlotCentered(s, true), Acad::eOk);
    ASSERT_EQ(m_validator->setPlotType(s, AcDbPlotSettings::kWindow), Acad::eOk);
    ASSERT_EQ(m_validator->setPlotWindowArea(s, 1, 2, 300, 400), Acad::eOk);
    ASSERT_EQ(m_validator->setUseStandardScale(s, false), Acad::eOk);
    ASSERT_EQ(m_validator->setCustomPrintScale(s, 2.5, 1), Acad::eOk);
    ASSERT_EQ(m_validator->setCurrentStyleSheet(s, u"Black Ink.ctb"), Acad::eOk);
    ASSERT_EQ(m_validator->setStdScaleType(s, AcDbPlotSettings::kScaleToFit), Acad::eOk);
    // These two are set on the object itself, not through the validator, so there is no status to
    // check.
    s->setPrintLineweights(true);
    s->setPlotHidden(true);
  }
  AcApDocument* m_document = nullptr;
  AcDbDatabase* m_db = nullptr;
  AcDbPlotSettingsValidator* m_validator = nullptr;
};

TEST_F(PlotSettingsTest, ValidatorSetsByRoleAndRefusesWithoutChange) {
  using V = AcDbPlotSettingsValidator;
  using S = AcDbPlotSettings;
  // The setter under test is held as a function, so calls with different arguments run through the
  // same before and after comparison.
  struct Case {
    const char* name;
    std::function<Acad::ErrorStatus(V&, S*)> set;
    bool accepted;
  };
  const Case cases[] = {
      {"device and medium", [](V& v, S* s) { return v.setPlotCfgName(s, kPrinter, kA4); }, true},
      {"canonical medium", [](V& v, S* s) { return v.setCanonicalMediaName(s, kA3); }, true},
      {"unknown medium", [](V& v, S* s) { return v.setCanonicalMediaName(s, u"ISO_B5"); }, false},
      {"medium of another device", [](V& v, S* s) { return v.setPlotCfgName(s, kPrinter, kA3); }, false},
      {"unknown device", [](V& v, S* s) { return v.setPlotCfgName(s, u"Nowhere", kA4); }, false},
      {"plot type 1", [](V& v, S* s) { return v.setPlotType(s, S::kExtents); }, true},
      {"plot type 4", [](V& v, S* s) { return v.setPlotType(s, S::kWindow); }, true},
      {"plot type 2", [](V& v, S* s) { return v.setPlotType(s, S::kLimits); }, false},
      {"rotation 1", [](V& v, S* s) { return v.setPlotRotation(s, S::k90degrees); }, true},
      {"rotation 2", [](V& v, S* s) { return v.setPlotRotation(s, S::k180degrees); }, false},
      {"paper units 0", [](V& v, S* s) { return v.setPlotPaperUnits(s, S::kInches); }, false},
      {"scale type 0", [](V& v, S* s) { return v.setStdScaleType(s, S::kScaleToFit); }, true},
      {"scale type 3", [](V& v, S* s) { return v.setStdScaleType(s, static_cast<S::StdScaleType>(3)); }, false},
      {"custom scale", [](V& v, S* s) { return v.setCustomPrintScale(s, 1, 50); }, true},
      {"custom scale 0", [](V& v, S* s) { return v.setCustomPrintScale(s, 0, 1); }, false},
      {"origin", [](V& v, S* s) { return v.setPlotOrigin(s, 3, 4); }, true},
      {"window", [](V& v, S* s) { return v.setPlotWindowArea(s, 0, 0, 10, 20); }, true},
      {"window not finite", [](V& v, S* s) { return v.setPlotWindowArea(s, 0, 0, std::numeric_limits<double>::infinity(), 20); }, false},
      {"centred", [](V& v, S* s) { return v.setPlotCentered(s, true); }, true},
      {"standard scale off", [](V& v, S* s) { return v.setUseStandardScale(s, false); }, true},
      {"style sheet", [](V& v, S* s) { return v.setCurrentStyleSheet(s, u"Grey Shades.ctb"); }, true},
      {"unknown style sheet", [](V& v, S* s) { return v.setCurrentStyleSheet(s, u"Missing.ctb"); }, false},
  };
  const AcDbObjectId layoutId = PaperLayout();
  // The setters must behave alike on a layout that lives in the database, which has to be opened
  // for write, and on a free-standing settings object.
  for (bool onLayout : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (onLayout ? " on a layout" : " on a copy"));
      AcDbLayout* layout = nullptr;
      std::unique_ptr<AcDbPlotSettings> copy;
      AcDbPlotSettings* target = nullptr;
      if (onLayout) {
        ASSERT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForWrite), Acad::eOk);
        target = layout;
      } else {
        copy = std::make_unique<AcDbPlotSettings>(false);
        target = copy.get();
      }
      // Both targets start from the PDF device on A4. The copy is new in each case, but the layout
      // is the same object throughout, and this call names only device and medium, so values from
      // earlier cases may carry over. An accepted case must therefore set something that differs
      // from what the cases before it left.
      ASSERT_EQ(m_validator->setPlotCfgName(target, kPdf, kA4), Acad::eOk);
      const std::string before = Settings(*target);
      const Acad::ErrorStatus status = c.set(*m_validator, target);
      EXPECT_EQ(status == Acad::eOk, c.accepted) << status;
      if (!c.accepted) {
        EXPECT_EQ(Settings(*target), before);
      } else {
        EXPECT_NE(Settings(*target), before);
      }
      // Closed in each pass, because the next one opens the same layout for write again.
      if (layout) layout->close();
    }
  }
  // A layout open for read is not changed; the fault point fails a setter with its status.
  AcDbLayout* layout = nullptr;
  ASSERT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(m_validator->setPlotCentered(layout, true), Acad::eNotOpenForWrite);
  layout->close();
  AcDbPlotSettings settings(false);
  // Makes the first setPlotRotation call from here fail. The call below uses that up, and the
  // rotation must still read as 0 degrees afterwards.
  kvs::testing::faults().failNth("host.validator", 1, Acad::eOutOfMemory, "setPlotRotation");
  EXPECT_EQ(m_validator->setPlotRotation(&settings, AcDbPlotSettings::k90degrees), Acad::eOutOfMemory);
  EXPECT_EQ(settings.plotRotation(), AcDbPlotSettings::k0degrees);
  EXPECT_EQ(m_validator->setPlotCentered(nullptr, true), Acad::eInvalidInput);

  AcPlPlotInfoValidator infoValidator;
  EXPECT_EQ(infoValidator.setMediaMatchingPolicy(1), Acad::eInvalidInput);
  EXPECT_EQ(infoValidator.setMediaMatchingPolicy(2), Acad::eOk);

  // Comes last because from here on the host services hand out no validator.
  host::setPlotValidatorMissing(true);
  EXPECT_EQ(acdbHostApplicationServices()->plotSettingsValidator(), nullptr);
}

TEST_F(PlotSettingsTest, CopyTakesEverySettingAndTheLayoutFilesThem) {
  const AcDbObjectId layoutId = PaperLayout();
  AcDbLayout* layout = nullptr;
  ASSERT_EQ(acdbOpenObject(layout, layoutId, AcDb::kForWrite), Acad::eOk);
  const std::string defaults = Settings(*layout);
  SetEverything(layout);
  const std::string changed = Settings(*layout);
  EXPECT_NE(changed, defaults);
  // Built as a model type while the source is a paper layout, so the checks below can tell that
  // copyFrom takes the settings but leaves the target's own type alone.
  AcDbPlotSettings copy(true);
  EXPECT_EQ(copy.copyFrom(layout), Acad::eOk);
  EXPECT_EQ(Settings(copy), changed);
  EXPECT_TRUE(copy.modelType());
  EXPECT_FALSE(layout->modelType());
  EXPECT_EQ(copy.copyFrom(nullptr), Acad::eInvalidInput);
  layout->close();

  const std::u16string file = (kvs::testing::scratch() / "plotted.dwg").u16string();
  ASSERT_EQ(m_db->saveAs(file.c_str()), Acad::eOk);
  // Made without a default drawing and without a document, as a database must be empty to have a
  // file read into it.
  AcDbDatabase reopened(false, true);
  ASSERT_EQ(reopened.readDwgFile(file.c_str()), Acad::eOk);
  AcDbBlockTableRecord* paper = nullptr;
  ASSERT_EQ(acdbOpenObject(paper, reopened.paperSpaceId(), AcDb::kForRead), Acad::eOk);
  // Object ids belong to their database, so the layout is looked up afresh here; the id found at
  // the start would lead to the original drawing.
  const AcDbObjectId readId = paper->getLayoutId();
  paper->close();
  ASSERT_EQ(acdbOpenObject(layout, readId, AcDb::kForRead), Acad::eOk);
  // The same text as before saving shows that the settings survived the trip through the file.
  EXPECT_EQ(Settings(*layout), changed);
  layout->close();
  // The model space's layout is read as well, to show that the reopened drawing still marks it as
  // the model type.
  AcDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(acdbOpenObject(model, reopened.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  const AcDbObjectId modelLayout = model->getLayoutId();
  model->close();
  ASSERT_EQ(acdbOpenObject(layout, modelLayout, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(layout->modelType());
  layout->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
