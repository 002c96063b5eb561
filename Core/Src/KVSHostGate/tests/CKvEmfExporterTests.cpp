// The metafile exporter's frame and export: the frame and header with and without a window, the
// corner marks, which entities reach the picture, the pens of entities, and Export's handling of the
// entities it opens and the parts it makes.
#include "EmfExporterFixture.h"

#include "CodeEmf/CKvEmfExporter.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::EmfExporterTest;
using kvs::testing::gate::IsClosed;
using kvs::testing::gate::PenOf;
using kvs::testing::gate::Shapes;
using testing::ElementsAre;
using testing::HasSubstr;

class EmfExport : public EmfExporterTest {
 protected:
  // The metafile of the entities through CreateMetafile; its recorded calls and header frame.
  struct Picture {
    std::vector<std::string> calls;
    RECT frame{};
    std::u16string description;
  };
  Picture Draw(std::vector<AcDbEntity*> entities, const KvsEmfParams& options = KvsEmfParams()) {
    CKvEmfExporter exporter;
    exporter.TakeParams(options);
    AcDbVoidPtrArray set;
    for (AcDbEntity* entity : entities) set.append(entity);
    HENHMETAFILE metafile = exporter.CreateMetafile(set);
    Picture picture;
    if (metafile) {
      picture.calls = kvs::testing::gdi::dumpMetafile(metafile);
      ENHMETAHEADER header{};
      GetEnhMetaFileHeader(metafile, sizeof header, &header);
      picture.frame = header.rclFrame;
      std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
      GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
      if (header.offDescription + 14 <= bytes.size())
        picture.description.assign(reinterpret_cast<const char16_t*>(bytes.data() + header.offDescription), 7);
      DeleteEnhMetaFile(metafile);
    }
    for (int i = 0; i < set.length(); ++i) delete static_cast<AcDbEntity*>(set[i]);
    return picture;
  }
  AcDbLine* Line(double x0, double y0, double x1, double y1) {
    return Made(new AcDbLine(AcGePoint3d(x0, y0, 0), AcGePoint3d(x1, y1, 0)));
  }
  static std::vector<int> Frame(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
  // The calls that draw (their first word), in order.
  static std::vector<std::string> DrawingCalls(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls)
      if (call.rfind("LineTo", 0) == 0 || call.rfind("AngleArc", 0) == 0 || call.rfind("Polygon", 0) == 0 ||
          call.rfind("FillRgn", 0) == 0 || call.rfind("TextOutW", 0) == 0 || call.rfind("Polyline", 0) == 0)
        kept.push_back(call.substr(0, call.find(' ')));
    return kept;
  }
};

TEST_F(EmfExport, TakeParamsMakesBackgroundZeroWhite) {
  CKvEmfExporter exporter;
  KvsEmfParams options;
  exporter.TakeParams(options);
  EXPECT_EQ(exporter.m_params.background, 0xFFFFFFu);
  options.background = 0xFF000000;
  exporter.TakeParams(options);
  EXPECT_EQ(exporter.m_params.background, 0xFF000000u) << "no background stays";
}

TEST_F(EmfExport, FrameAndHeader) {
  {
    SCOPED_TRACE("the extents, grown by the tolerance; 1000 units a drawing unit");
    const Picture picture = Draw({Line(1, 1, 3, 2)});
    EXPECT_EQ(Frame(picture.frame), (std::vector<int>{-1000, -2000, 3000, 1000}));
    EXPECT_EQ(picture.description, u"KVS_EMF");
    EXPECT_THAT(picture.calls, testing::IsSupersetOf({"SetMapMode 3", "SetGraphicsMode 1", "SaveDC"}));
    EXPECT_THAT(picture.calls, testing::Contains(HasSubstr("SetBkColor"))) << "0 is white";
    EXPECT_THAT(Shapes(picture.calls), testing::Contains("MoveToEx 0,0")) << "the origin taken from the extents";
    EXPECT_THAT(Shapes(picture.calls), testing::Contains("LineTo 2000,1000"));
  }
  {
    SCOPED_TRACE("a tiny picture is raised to one drawing unit each way");
    const Picture picture = Draw({Line(1, 1, 1.0001, 1)});
    EXPECT_EQ(Frame(picture.frame), (std::vector<int>{-1000, -2000, 2000, 1000}));
  }
  {
    SCOPED_TRACE("a window with a margin; no background colour");
    KvsEmfParams options;
    options.origin = KvGePoint2d(10, 20);
    options.width = 5;
    options.height = 3;
    options.margin = 50;
    options.background = 0xFF000000;
    const Picture picture = Draw({Line(11, 21, 12, 22)}, options);
    EXPECT_EQ(Frame(picture.frame), (std::vector<int>{-1050, -4050, 6050, 1050}));
    EXPECT_THAT(picture.calls, testing::Not(testing::Contains(HasSubstr("SetBkColor"))));
    EXPECT_THAT(Shapes(picture.calls), testing::Contains("MoveToEx 1000,1000")) << "the window's origin at 0";
  }
  {
    SCOPED_TRACE("an empty set makes no metafile");
    EXPECT_TRUE(Draw({}).calls.empty());
  }
}

// Without a window a drawing in map coordinates, far from the origin, keeps every entity: those on its
// extents too (the frame's growth is not lost to rounding there).
TEST_F(EmfExport, AFarPlacedDrawingKeepsTheEntitiesOnItsExtents) {
  const double x = 500000, y = 5500000;
  const Picture picture =
      Draw({Line(x, y, x + 100, y), Line(x + 100, y, x + 100, y + 70), Line(x + 100, y + 70, x, y + 70),
            Line(x, y + 70, x, y), Line(x + 10, y + 10, x + 20, y + 20)});
  EXPECT_EQ(DrawingCalls(picture.calls).size(), 5u);
  EXPECT_THAT(Shapes(picture.calls), testing::Contains("LineTo 100000,0"));
  EXPECT_THAT(Shapes(picture.calls), testing::Contains("LineTo 0,0"));
}

// A margin or a square frame marks the frame's corners with zero-length lines in the background colour.
TEST_F(EmfExport, CornerMarks) {
  struct Case {
    const char* name;
    DWORD margin;
    bool square;
    std::vector<std::string> corners;
  } cases[] = {
      {"no margin, not square", 0, false, {}},
      {"margin 2", 2, false, {"-1999,-1999", "4000,-1999", "4000,3000", "-1999,3000"}},
      {"margin 2, square: padded upwards and downwards", 2, true,
       {"-1999,-2499", "4000,-2499", "4000,3500", "-1999,3500"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvsEmfParams options;
    options.margin = c.margin;
    options.squareFrame = c.square;
    const std::vector<std::string> calls = Draw({Line(1, 1, 3, 2)}, options).calls;
    std::vector<std::string> corners;
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
      const std::string move = calls[i], line = Shapes({calls[i + 1]})[0];
      if (move.rfind("MoveToEx ", 0) == 0 && line == "LineTo " + move.substr(9)) {
        corners.push_back(move.substr(9));
        EXPECT_EQ(PenOf(calls[i + 1]), "pen(solid 1 #FFFFFF)");
      }
    }
    EXPECT_EQ(corners, c.corners);
  }
}

TEST_F(EmfExport, WhatReachesThePicture) {
  auto* hiddenLayer = new AcDbLayerTableRecord;
  const AcDbObjectId hidden = AddRecord(&AcDbDatabase::getLayerTable, hiddenLayer, u"qx_Invisible");
  AcDbLine* onHiddenLayer = Line(2, 2, 3, 3);
  onHiddenLayer->setLayer(hidden);
  AcDbLine* invisible = Line(2, 2, 4, 4);
  invisible->setVisibility(AcDb::kInvisible);
  KvsEmfParams window;
  window.origin = KvGePoint2d(0, 0);
  window.width = 10;
  window.height = 10;
  const double edge = 10.0 + 2 * AcGeContext::gTol.equalPoint();
  const Picture picture =
      Draw({Line(1, 1, 9, 9), onHiddenLayer, invisible, Line(5, 5, 12, 5), Line(5, 6, edge, 6)}, window);
  EXPECT_THAT(DrawingCalls(picture.calls), ElementsAre("LineTo")) << "only the line inside the window";
  EXPECT_THAT(Shapes(picture.calls), testing::Contains("LineTo 9000,9000"));
}

TEST_F(EmfExport, PenFromEntity) {
  auto* byBlockLayer = new AcDbLayerTableRecord;
  const AcDbObjectId unreadable = AddRecord(&AcDbDatabase::getLayerTable, byBlockLayer, u"Unreadable");
  struct Case {
    const char* name;
    std::function<void(AcDbEntity&)> set;
    bool colours, weights;
    std::int32_t width;
    COLORREF colour;
  };
  const AcDbObjectId heavy = m_heavyLayer;
  const Case cases[] = {
      {"own lineweight and colour", [](AcDbEntity& e) { e.setLineWeight(AcDb::kLnWt050); e.setColorIndex(3); },
       true, true, 50, RGB(0, 255, 0)},
      {"by layer", [&](AcDbEntity& e) { e.setLayer(heavy); }, true, true, 35, RGB(255, 0, 0)},
      {"by block takes the layer's",
       [&](AcDbEntity& e) {
         e.setLayer(heavy);
         e.setLineWeight(AcDb::kLnWtByBlock);
         e.setColorIndex(0);
       },
       true, true, 35, RGB(255, 0, 0)},
      {"default lineweight counts as by layer",
       [&](AcDbEntity& e) { e.setLayer(heavy); e.setLineWeight(AcDb::kLnWtByLwDefault); }, true, true, 35,
       RGB(255, 0, 0)},
      {"layer 0: white drawn black, default lineweight", [](AcDbEntity&) {}, true, true, 1, 0},
      {"true colour", [](AcDbEntity& e) { AcCmColor c; c.setRGB(10, 20, 30); e.setColor(c); }, true, true, 1,
       RGB(10, 20, 30)},
      {"white by entity", [](AcDbEntity& e) { e.setColorIndex(7); }, true, true, 1, 0},
      {"options off", [&](AcDbEntity& e) { e.setLayer(heavy); e.setColorIndex(3); }, false, false, 1, 0},
      {"layer that cannot be opened", [&](AcDbEntity& e) {
         e.setLayer(unreadable);
         kvs::testing::host::failOpen(unreadable, Acad::eWasErased);
       },
       true, true, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcDbLine line;
    line.setDatabaseDefaults(m_db);
    c.set(line);
    CKvEmfExporter exporter;
    KvsEmfParams options;
    options.useColors = c.colours;
    options.useLineWeights = c.weights;
    exporter.TakeParams(options);
    exporter.SetPenFromEntity(&line);
    EXPECT_EQ(exporter.m_penWidth, c.width);
    EXPECT_EQ(exporter.m_penColor, c.colour);
    kvs::testing::faults().clear();
  }

  AcDbLine dashed;
  dashed.setDatabaseDefaults(m_db);
  dashed.setLinetype(m_dashed);
  CKvEmfExporter exporter;
  exporter.SetPenFromEntity(&dashed);
  ASSERT_EQ(exporter.m_nDashes, 2u);
  EXPECT_EQ(exporter.m_pDashes[0], 2.0);
  EXPECT_EQ(exporter.m_pDashes[1], -1.0);
  AcDbLine free;
  exporter.SetPenFromEntity(&free);
  EXPECT_EQ(exporter.m_nDashes, 0u) << "no linetype record: no dashes";
  EXPECT_EQ(exporter.m_penWidth, 1) << "no layer";
}

// Export opens what it is given, draws parts in place of entities that explode, and leaves nothing open,
// no part alive and no GDI object behind; the caller deletes the metafile.
TEST_F(EmfExport, ExportOpensDrawsAndCleansUp) {
  kvs::testing::gdi::checkHandlesAtEnd();
  kvs::testing::host::checkHeapBlocksAtEnd();
  const AcDbObjectId block = AddBlock(u"PART");
  Append(Line(0, 0, 1, 0), block);
  Append(Made(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1)), block);
  const AcDbObjectId reference = Append(Made(new AcDbBlockReference(AcGePoint3d(5, 5, 0), block)));
  const AcDbObjectId line = Append(Line(1, 1, 2, 2));
  const AcDbObjectId unreadable = Append(Line(3, 3, 4, 4));
  const AcDbObjectId point = Append(Made(new AcDbPoint(AcGePoint3d(2, 2, 0))));
  kvs::testing::host::failOpen(unreadable, Acad::eWasErased);
  AcDbObjectIdArray ids;
  for (const AcDbObjectId& id : {reference, line, unreadable, point}) ids.append(id);

  CKvEmfExporter exporter;
  exporter.TakeParams(KvsEmfParams());
  HENHMETAFILE metafile = nullptr;
  ASSERT_TRUE(exporter.Export(ids, metafile));
  ASSERT_NE(metafile, nullptr);
  const std::vector<std::string> calls = kvs::testing::gdi::dumpMetafile(metafile);
  EXPECT_THAT(DrawingCalls(calls), ElementsAre("LineTo", "AngleArc", "LineTo"))
      << "the reference's parts in its place, then the plain line; the point and the unreadable line left out";
  EXPECT_TRUE(DeleteEnhMetaFile(metafile));
  kvs::testing::faults().clear();
  for (const AcDbObjectId& id : {reference, line, unreadable, point}) EXPECT_TRUE(IsClosed(id));

  ids.setLogicalLength(0);
  EXPECT_FALSE(exporter.Export(ids, metafile)) << "nothing to draw";
  EXPECT_EQ(metafile, nullptr);
  ids.append(line);
  kvs::testing::faults().failNth("win.createEnhMetaFile", 1);
  EXPECT_FALSE(exporter.Export(ids, metafile));
  EXPECT_EQ(metafile, nullptr);
  EXPECT_TRUE(IsClosed(line));
}

// A solid hatch whose loop has a spline edge is drawn as the lines of a "NET" copy of it; the drawing's
// hatch keeps its pattern and scale and is never opened for write. A picture wider than about 140 mm
// gets a pattern scale ≤ 0, which the copy refuses, keeping the hatch's own scale.
TEST_F(EmfExport, SplineEdgedHatchThroughTheNetPattern) {
  const auto folder = kvs::testing::scratch() / "patterns";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "NET.pat") << "*NET,Horizontal / vertical grid\n0, 0,0, 0,.125\n90, 0,0, 0,.125\n";
  kvs::testing::host::setSupportPath(kvs::standin::FromUtf8(folder.string()));

  auto hatchWithSplineEdge = [&](double size) {
    auto* hatch = Made(new AcDbHatch);
    hatch->setPattern(AcDbHatch::kPreDefined, u"SOLID");
    hatch->setPatternScale(1.0);
    AcGePoint2dArray through;
    for (const AcGePoint2d& p : {AcGePoint2d(size, 0), AcGePoint2d(size * 1.1, size / 2), AcGePoint2d(size, size)})
      through.append(p);
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    edges.append(new AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(size, 0)));
    types.append(AcDbHatch::kLine);
    edges.append(new AcGeNurbCurve2d(2, AcGeKnotVector(6, std::array<double, 6>{0, 0, 0, 1, 1, 1}.data()), through));
    types.append(AcDbHatch::kSpline);
    edges.append(new AcGeLineSeg2d(AcGePoint2d(size, size), AcGePoint2d(0, size)));
    types.append(AcDbHatch::kLine);
    edges.append(new AcGeLineSeg2d(AcGePoint2d(0, size), AcGePoint2d(0, 0)));
    types.append(AcDbHatch::kLine);
    EXPECT_EQ(hatch->appendLoop(AcDbHatch::kExternal, edges, types), Acad::eOk);
    return Append(hatch);
  };
  // NET lines lie 1/8 × the pattern scale apart, both ways, over about 1.05 × size.
  struct Case {
    const char* name;
    double size;  // drawing units at scale 10: 1 unit is 10 mm
    long fewest, most;
  } cases[] = {
      {"11 mm wide: scale 0.1 - (1100/10000 - 1) × 0.25 = 0.32, about 52 lines", 1.0, 35, 75},
      {"220 mm wide: scale -0.2 refused, the hatch's own 1.0, about 336 lines", 20.0, 280, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId hatch = hatchWithSplineEdge(c.size);
    kvs::testing::journal("host.undo").clear();
    CKvEmfExporter exporter;
    exporter.TakeParams(KvsEmfParams());
    AcDbObjectIdArray ids;
    ids.append(hatch);
    HENHMETAFILE metafile = nullptr;
    ASSERT_TRUE(exporter.Export(ids, metafile));
    const std::vector<std::string> drawing = DrawingCalls(kvs::testing::gdi::dumpMetafile(metafile));
    DeleteEnhMetaFile(metafile);
    const auto lines = std::count(drawing.begin(), drawing.end(), "LineTo");
    EXPECT_GE(lines, c.fewest);
    EXPECT_LE(lines, c.most);
    EXPECT_EQ(lines, static_cast<long>(drawing.size())) << "only lines";
    const std::string name = kvs::testing::host::idName(hatch);
    for (const std::string& entry : kvs::testing::journal("host.undo").lines())
      EXPECT_THAT(entry, testing::Not(HasSubstr(name)));
    AcDbHatch* opened = nullptr;
    ASSERT_EQ(acdbOpenObject(opened, hatch, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(std::u16string(opened->patternName()), u"SOLID");
    EXPECT_EQ(opened->patternScale(), 1.0);
    opened->close();
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
