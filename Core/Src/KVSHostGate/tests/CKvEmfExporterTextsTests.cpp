// The metafile exporter's texts and raster images: GDI text of TrueType styles, outlines of font-file
// styles from the outline service, and images stretched into their extents in two passes.
#include "EmfExporterFixture.h"
#include "StyleManagerScope.h"
#include "TwoByTwoBmp.h"

#include "CodeEmf/CKvEmfExporter.h"

#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypShx.h>
#include <KvTyp/Testing/KvTypShxTesting.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbText.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::EmfExporterTest;
using kvs::testing::gate::PenOf;
using kvs::testing::gate::Shapes;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr double kPi = std::numbers::pi;

using kvs::testing::gate::WriteTwoByTwoBmp;

class EmfTexts : public EmfExporterTest {
 protected:
  void SetUp() override {
    EmfExporterTest::SetUp();
    m_styles.emplace();
  }
  void TearDown() override {
    m_styles.reset();
    EmfExporterTest::TearDown();
  }
  AcDbObjectId Style(const ACHAR* name, const ACHAR* face, bool bold, const ACHAR* file) {
    auto* style = new AcDbTextStyleTableRecord;
    style->setFont(face, bold, false, 1, 0);
    style->setFileName(file);
    return AddRecord(&AcDbDatabase::getTextStyleTable, style, name);
  }
  AcDbText* Text(const AcDbObjectId& style, double rotation = 0.0) {
    auto* text = Made(new AcDbText(AcGePoint3d(1.06, 2.09, 0), u"%%c25", style, 2.5, rotation));
    text->setWidthFactor(0.8);
    text->setOblique(0.2);
    return text;
  }
  std::vector<std::string> DrawnText(AcDbText* text) {
    std::unique_ptr<AcDbText> owned(text);
    return Drawn([&](CKvEmfExporter& exporter) { exporter.DrawEntity(owned.get()); });
  }
  // A font folder on the support path holding "simplex.shx".
  void ShxOnSupportPath() {
    const auto folder = kvs::testing::scratch() / "fonts";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "simplex.shx") << "shapes";
    kvs::testing::host::setSupportPath(kvs::standin::FromUtf8(folder.string()));
  }

  std::optional<kvs::testing::gate::StyleManagerScope> m_styles;
};

TEST_F(EmfTexts, TrueTypeStylesAsGdiText) {
  struct Case {
    const char* name;
    const ACHAR* face;
    bool bold;
    std::string font;
  } cases[] = {
      {"bold, oblique: 700 + 200", u"Arial", true,
       "font(\"Arial\" h=42 w=10 esc=3600 orient=0 weight=900 italic=1 underline=0 strikeout=0 charset=1 out=4 "
       "clip=0 quality=0 pitch=0)"},
      {"not bold, oblique: 100 + 200", u"Arial", false, "font(\"Arial\" h=42 w=10 esc=3600 orient=0 weight=300"},
      {"empty typeface: the default font, weight 400", u"", true,
       "font(\"DU Dizozevi\" h=42 w=10 esc=3600 orient=0 weight=400"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string name = u"Tt" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
    AcDbText* text = Text(Style(name.c_str(), c.face, c.bold, u"arial.ttf"));
    text->setColorIndex(5);
    const std::vector<std::string> calls = DrawnText(text);
    EXPECT_THAT(calls, ElementsAre("SetBkMode transparent", "SetTextColor #0000FF", "SetTextAlign 24",
                                   testing::AllOf(HasSubstr("TextOutW 10,20 \"⌀25\" |"), HasSubstr(c.font)),
                                   "SetBkMode opaque"))
        << "position truncated; the raw text; colour, alignment; the background mode put back";
  }
}

TEST_F(EmfTexts, FontFileStylesAsOutlines) {
  ShxOnSupportPath();
  const AcDbObjectId shx = Style(u"Shx", u"", false, u"simplex.shx");
  {
    AcDbTextStyleTableRecord* record = nullptr;
    ASSERT_EQ(acdbOpenObject(record, shx, AcDb::kForWrite), Acad::eOk);
    record->setIsBackwards(true);
    record->close();
  }
  kvsGeomEntArray outlines;
  outlines.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(100, 0, 0))));
  outlines.Add(KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(50, 50, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 20, 0, kPi / 2)));
  outlines.Add(KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, -1), KvGeVector3d(0, 1, 0), 10, 0, kPi / 2)));
  outlines.Add(KvsEntityGeometry(
      KvGeEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 40, 20, 0, kPi)));
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(10, 0, 0));
  polyline.addVertex(KvGePoint3d(10, 10, 0));
  outlines.Add(KvsEntityGeometry(polyline));
  kvs::testing::kvtyp::setShxTextGeometry(outlines);

  const std::vector<std::string> shapes = Shapes(DrawnText(Text(shx, kPi / 2)));
  // The half ellipse in 10 steps (each chord within half a unit of a radius of 40); the polyline by its
  // vertices.
  ASSERT_EQ(shapes.size(), 2u + 2u + 2u + 11u + 3u);
  EXPECT_THAT(std::vector<std::string>(shapes.begin(), shapes.begin() + 6),
              ElementsAre("MoveToEx 0,0", "LineTo 100,0", "MoveToEx 50,70", "AngleArc 50,50 20 -90 90",
                          "MoveToEx 0,10", "AngleArc 0,0 10 -90 90"))
      << "a counter-clockwise arc from its end; a clockwise one from its start";
  EXPECT_EQ(shapes[6], "MoveToEx 40,0");
  EXPECT_EQ(shapes[16], "LineTo -39,0") << "the half ellipse sampled to its end (-40 plus 0.5, truncated)";
  EXPECT_THAT(std::vector<std::string>(shapes.begin() + 17, shapes.end()),
              ElementsAre("MoveToEx 0,0", "LineTo 10,0", "LineTo 10,10"));

  const auto& calls = kvs::testing::kvtyp::shxTextCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text.text(), KvsStringW(u"%%c25"));
  EXPECT_EQ(calls[0].text.height(), 25.0) << "2.5 scaled by 10";
  EXPECT_EQ(calls[0].text.widthFactor(), 0.8);
  EXPECT_NEAR(calls[0].text.direction().y, 1.0, 1e-12);
  EXPECT_NEAR(calls[0].text.position().x, 10.6, 1e-9) << "shifted and scaled";
  EXPECT_TRUE(calls[0].backward);
  EXPECT_FALSE(calls[0].vertical);
}

// Outline curves are sampled by the deviation, not at fixed counts: a large text's ellipse gets more
// steps than a small one's, a bulged polyline segment is subdivided and its vertices stay.
TEST_F(EmfTexts, OutlineCurvesSampledBySize) {
  ShxOnSupportPath();
  const AcDbObjectId shx = Style(u"Shx", u"", false, u"simplex.shx");
  struct Case {
    double radius;
    std::size_t arcSteps;
  };
  for (const Case& c : {Case{4, 4}, Case{4000, 100}}) {
    SCOPED_TRACE(c.radius);
    kvsGeomEntArray outlines;
    outlines.Add(KvsEntityGeometry(KvGeEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                                                  c.radius, c.radius / 2, 0, kPi)));
    kvsPline3d polyline;
    polyline.addVertex(KvGePoint3d(0, 0, 0));
    polyline.addVertex(KvGePoint3d(c.radius, 0, 0));
    polyline.setBulgeAt(0, 1.0);  // a half circle
    polyline.addVertex(KvGePoint3d(c.radius, c.radius, 0));
    outlines.Add(KvsEntityGeometry(polyline));
    kvs::testing::kvtyp::setShxTextGeometry(outlines);
    const std::vector<std::string> shapes = Shapes(DrawnText(Text(shx)));
    ASSERT_GE(shapes.size(), 1 + c.arcSteps + 3);
    EXPECT_EQ(shapes[c.arcSteps + 1], "MoveToEx 0,0") << "the arc in " << c.arcSteps << " steps";
    const std::size_t polylineSteps = shapes.size() - c.arcSteps - 2;
    EXPECT_GT(polylineSteps, c.radius > 100 ? 50u : 2u) << "the bulge subdivided";
    EXPECT_EQ(shapes.back(), "LineTo " + std::to_string(static_cast<int>(c.radius)) + "," +
                                 std::to_string(static_cast<int>(c.radius)));
    EXPECT_NE(std::find(shapes.begin(), shapes.end(),
                        "LineTo " + std::to_string(static_cast<int>(c.radius)) + ",0"),
              shapes.end())
        << "the vertex between the segments kept";
  }
}

TEST_F(EmfTexts, TextsNotDrawn) {
  ShxOnSupportPath();
  kvsGeomEntArray outlines;
  outlines.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(100, 0, 0))));
  kvs::testing::kvtyp::setShxTextGeometry(outlines);
  const AcDbObjectId shx = Style(u"Shx", u"", false, u"simplex.shx");
  const AcDbObjectId unreadable = Style(u"Unreadable", u"Arial", false, u"arial.ttf");

  kvs::testing::makeExportMissing(u"KvTyp.dll", KVS_SHX_TEXT_GEOMETRY_EXPORT);
  EXPECT_THAT(DrawnText(Text(shx)), testing::IsEmpty()) << "the outline export missing";
  kvs::testing::faults().clear();
  kvs::testing::host::failOpen(unreadable, Acad::eWasErased);
  EXPECT_THAT(DrawnText(Text(unreadable)), testing::IsEmpty()) << "a style that cannot be built";
  kvs::testing::faults().clear();

  kvs::testing::kvtyp::setShxTextGeometry(outlines, E_FAIL);
  EXPECT_THAT(DrawnText(Text(shx)), testing::IsEmpty()) << "the outline service failed";
  kvs::testing::host::setSupportPath(u"");
  EXPECT_THAT(Shapes(DrawnText(Text(shx))), testing::Contains(HasSubstr("TextOutW")))
      << "a font file not found: GDI text in the default face";
}

class EmfImages : public EmfExporterTest {
 protected:
  // An image of the file (a definition in the drawing) over (x, y) to (x + 4, y + 2).
  AcDbRasterImage* Image(const std::u16string& file, double x, double y, bool transparent, bool shown = true) {
    auto* definition = new AcDbRasterImageDef;
    definition->setSourceFileName(file.c_str());
    AcDbObjectId definitionId;
    EXPECT_EQ(m_db->addAcDbObject(definitionId, definition), Acad::eOk);
    definition->close();
    auto* image = Made(new AcDbRasterImage);
    image->setImageDefId(definitionId);
    image->setOrientation(AcGePoint3d(x, y, 0), AcGeVector3d(4, 0, 0), AcGeVector3d(0, 2, 0));
    image->setDisplayOpt(AcDbRasterImage::kTransparent, transparent);
    image->setDisplayOpt(AcDbRasterImage::kShow, shown);
    return image;
  }
  // The metafile calls of CreateMetafile over the entities at ten units a drawing unit, the frame's
  // origin at 0; the set (with the parts added) is deleted.
  std::vector<std::string> Pictured(std::vector<AcDbEntity*> entities) {
    CKvEmfExporter exporter;
    KvsEmfParams options = TenUnits();
    options.origin = KvGePoint2d(0, 0);
    options.width = 100;
    options.height = 100;
    exporter.TakeParams(options);
    AcDbVoidPtrArray set;
    for (AcDbEntity* entity : entities) set.append(entity);
    HENHMETAFILE metafile = exporter.CreateMetafile(set);
    std::vector<std::string> calls = kvs::testing::gdi::dumpMetafile(metafile);
    DeleteEnhMetaFile(metafile);
    for (int i = 0; i < set.length(); ++i) delete static_cast<AcDbEntity*>(set[i]);
    return calls;
  }
};

TEST_F(EmfImages, TwoPassesAndTheImagesParts) {
  kvs::testing::gdi::checkHandlesAtEnd();
  const std::filesystem::path file = kvs::testing::scratch() / "two.bmp";
  WriteTwoByTwoBmp(file);
  AcDbRasterImage* opaque = Image(file.u16string(), 1, 1, false);
  opaque->setColorIndex(5);
  AcDbRasterImage* transparent = Image(file.u16string(), 10, 10, true);
  AcDbRasterImage* hidden = Image(file.u16string(), 20, 20, true, false);
  AcDbRasterImage* noFile = Image(u"", 30, 30, false);
  auto* line = Made(new AcDbLine(AcGePoint3d(2, 2, 0), AcGePoint3d(3, 3, 0)));
  std::vector<std::string> drawing;
  for (const std::string& call : Pictured({opaque, line, transparent, hidden, noFile}))
    if (call.rfind("StretchBlt", 0) == 0 || call.rfind("LineTo", 0) == 0 || call.rfind("Polyline", 0) == 0)
      drawing.push_back(call);
  // An image's part is its outline, exploded down to lines.
  ASSERT_EQ(Shapes(drawing), (std::vector<std::string>{
                                 "StretchBlt 100,120,40,-20 bitmap(2x2) 0,0,2,2",
                                 "LineTo 30,30",
                                 "LineTo 140,100", "LineTo 140,120", "LineTo 100,120", "LineTo 100,100",
                                 "LineTo 240,200", "LineTo 240,220", "LineTo 200,220", "LineTo 200,200",
                                 "StretchBlt 10,30,40,-20 bitmap(2x2) 0,0,2,2",
                                 "LineTo 50,10", "LineTo 50,30", "LineTo 10,30", "LineTo 10,10",
                                 "LineTo 340,300", "LineTo 340,320", "LineTo 300,320", "LineTo 300,300",
                             }))
      << "transparent images first, then the entities with their parts, then the opaque images and "
         "theirs; a hidden image and one without a file draw no bitmap";
  EXPECT_EQ(PenOf(drawing[11]), "pen(solid 1 #0000FF)") << "the part takes the image's colour";
}

}  // namespace KVS_UNITY_ID
}  // namespace
