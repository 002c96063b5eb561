// The renderer's sample sheet: one list holding every kind the renderer draws itself, drawn through
// drawEntityGeometry and painted into the build tree's pictures folder for a person to look at. Nothing
// is asserted on the picture; the test only makes sure it was written.
#include "GateHostFixture.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSEntity/KvHatchCache.h"
#include "KVSHostGate/CParamsManager.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypImage.h>
#include <Windows/Strings.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Testing.h>

#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Host/Testing/ViewTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

constexpr DWORD kMarkers = 0x4;
constexpr KVS_STANDARD kStandard = 0x8000;
constexpr double kPi = 3.14159265358979323846;

// Platform colour words: red in the low byte.
constexpr DWORD kBlue = 0xC00000;
constexpr DWORD kRed = 0x0000C0;
constexpr DWORD kGreen = 0x008000;
constexpr DWORD kPurple = 0x800080;

// The fourteen arrowhead kinds in a row, tips on y = 0 pointing along a slanted direction; kinds 3, 8
// and 13 with a second size.
void AddArrowheads(kvsGeomEntArray& list) {
  for (int kind = 0; kind < 14; ++kind) {
    kvsArrow arrow;
    arrow.position = KvGePoint3d(kind * 3.0, 0.0, 0.0);
    arrow.direction = KvGeVector3d(1.0, 0.4, 0.0);
    arrow.kind = kind;
    arrow.size = 1.2;
    arrow.size2 = (kind == 3 || kind == 8 || kind == 13) ? 0.3 : 0.0;
    KvsEntityGeometry item(arrow);
    item.setColor(kBlue);
    list.Add(item);
  }
}

// A wide polyline with a mitred corner, a square (sharp) corner and an arc segment.
KvsEntityGeometry WidePolyline(double y) {
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, y, 0));
  polyline.addVertex(KvGePoint3d(6, y, 0));
  polyline.addVertex(KvGePoint3d(10, y + 3, 0));   // mitred: an obtuse corner
  polyline.addVertex(KvGePoint3d(4, y + 3.5, 0), 0.6);  // square: a corner within 30° of turning back
  polyline.addVertex(KvGePoint3d(0, y + 6, 0));
  polyline.setConstantWidth(0.6);
  KvsEntityGeometry item(polyline);
  item.setColor(kRed);
  return item;
}

// A thin polyline of a line, an elliptical arc and a NURBS segment.
KvsEntityGeometry ThinCurvedPolyline(double x, double y) {
  kvsPline3d polyline;
  polyline.appendSegment(KvGeLineSeg3d(KvGePoint3d(x, y, 0), KvGePoint3d(x + 3, y, 0)));
  const KvGeEllipArc3d ellipse(KvGePoint3d(x + 5, y, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0, kPi,
                               2 * kPi);
  polyline.appendSegment(ellipse);
  const KvGeNurbCurve3d spline(3, {0, 0, 0, 0, 1, 1, 1, 1},
                               {KvGePoint3d(x + 7, y, 0), KvGePoint3d(x + 8, y + 4, 0), KvGePoint3d(x + 10, y - 2, 0),
                                KvGePoint3d(x + 11, y + 2, 0)});
  polyline.appendSegment(spline);
  KvsEntityGeometry item(polyline);
  item.setColor(kPurple);
  return item;
}

// A 4 × 5 grid mesh, gently waved, each face in a colour of its own.
KvsEntityGeometry GridMesh(double x, double y) {
  kvsMesh mesh;
  mesh.rows = 4;
  mesh.columns = 5;
  for (int r = 0; r < mesh.rows; ++r)
    for (int c = 0; c < mesh.columns; ++c)
      mesh.vertices.Add(KvGePoint3d(x + c * 1.5 + 0.3 * std::sin(r), y + r * 1.2, 0.0));
  for (int f = 0; f < (mesh.rows - 1) * (mesh.columns - 1); ++f)
    mesh.faceColors.Add(static_cast<DWORD>((40 + f * 17) | ((200 - f * 11) << 8) | ((90 + f * 13) << 16)));
  return KvsEntityGeometry(mesh);
}

// A 3D image of a notched square made of triangles: its boundary edges show, the inner ones do not.
KvsEntityGeometry Image(double x, double y) {
  MObjPtr<Kv3dImage, &IID_Kv3dImage> image(new Kv3dImage);
  const KvGePoint3d vertices[] = {KvGePoint3d(x, y, 0),         KvGePoint3d(x + 4, y, 0),
                                  KvGePoint3d(x + 4, y + 4, 0), KvGePoint3d(x, y + 4, 0),
                                  KvGePoint3d(x + 2, y + 2, 0)};
  const std::int32_t triangles[] = {0, 1, 4, 1, 2, 4, 2, 3, 4};
  EXPECT_EQ(image->addTriangles(0, vertices, nullptr, triangles, 5, 3, 0.0), S_OK);
  KvsEntityGeometry item(image.p);
  item.setColor(kGreen);
  return item;
}

// ---- Hatches: a solid triangle filled directly, a solid hatch of two loops, a patterned hatch ("NET"
// from a pattern file) on a background colour, and the same hatch as a hidden element shown: its
// pattern without the background. Drawn with a hatch cache and an element table of their own.
kvsPline3d HatchLoop(std::initializer_list<KvGePoint3d> points) {
  kvsPline3d loop;
  for (const KvGePoint3d& point : points) loop.addVertex(point);
  loop.setClosed(true);
  return loop;
}

kvsPline3d HatchSquare(double x, double y, double size) {
  return HatchLoop({KvGePoint3d(x, y, 0), KvGePoint3d(x + size, y, 0), KvGePoint3d(x + size, y + size, 0),
                    KvGePoint3d(x, y + size, 0)});
}

KvsEntityGeometry HatchItem(const kvsHatch& hatch, DWORD colour, std::int32_t key) {
  KvsEntityGeometry item(hatch);
  item.setColor(colour);
  item.setIProperty(256, key);
  return item;
}

void DrawHatchRow(kvs::testing::host::GiRecorder& recorder, AcDbDatabase* database) {
  const auto folder = kvs::testing::scratch() / "patterns";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "NET.pat") << "*NET,Horizontal / vertical grid\n0, 0,0, 0,.125\n90, 0,0, 0,.125\n";
  kvs::testing::host::setSupportPath(kvs::standin::FromUtf8(folder.string()));

  constexpr double y = -9.0;
  kvsHatch triangle;
  triangle.contours.Add(HatchLoop({KvGePoint3d(0, y, 0), KvGePoint3d(6, y, 0), KvGePoint3d(3, y + 6, 0)}));
  triangle.patternName = KvsStringW(u"SOLID");
  kvsHatch holed = triangle;
  holed.contours.RemoveAll();
  holed.contours.Add(HatchSquare(9, y, 6));
  holed.contours.Add(HatchLoop({KvGePoint3d(10.5, y + 1.5, 0), KvGePoint3d(13.5, y + 1.5, 0),
                                KvGePoint3d(12, y + 4.5, 0)}));
  kvsHatch net;
  net.contours.Add(HatchSquare(18, y, 6));
  net.contours.Add(HatchSquare(20, y + 2, 2));
  net.patternName = KvsStringW(u"NET");
  net.patternScale = 4.0;
  net.fillColor = 0x80E0FF;  // light orange
  kvsHatch hidden = net;
  hidden.contours.RemoveAll();
  hidden.contours.Add(HatchSquare(27, y, 6));

  kvsGeomEntArray list;
  list.Add(HatchItem(triangle, kGreen, 1));
  list.Add(HatchItem(holed, kBlue, 2));
  list.Add(HatchItem(net, kRed, 3));
  list.Add(HatchItem(hidden, kPurple, 4));
  KvsArray<KvElementOverride> table;
  KvElementOverride record;
  record.key = 4;
  record.visible = 0;
  table.Add(record);
  KvHatchCache* cache = nullptr;
  gbShowHiddenElements = true;
  drawEntityGeometry(&recorder.worldDraw(), list, kMarkers, kStandard, &table, &cache, nullptr, database, nullptr,
                     1.0);
  gbShowHiddenElements = false;
  delete cache;
}

// ---- Texts and a dashed linetype with shapes ----
// A row of texts below the hatches: one drawn, one framed (frame display) and one masked over a line it
// hides; the mask takes the model-space background, set to the picture's white.
void DrawTextRow(kvs::testing::host::GiRecorder& recorder, AcDbDatabase* database) {
  kvs::testing::host::setDisplayColors(0x00FFFFFF, 0x00FFFFFF);
  auto text = [](const char16_t* string, double x, bool masked) {
    kvsText text(string, KvGePoint3d(x, -15.0, 0.0), KvGeVector3d(1.0, 0.1, 0.0), u"", 1.5);
    if (masked) text.setFlags(kvsText::kBackground);
    KvsEntityGeometry item(text);
    item.setColor(kPurple);
    return item;
  };
  kvsGeomEntArray drawn;
  drawn.Add(text(u"Drawn", 0.0, false));
  KvsEntityGeometry hidden(KvGeLineSeg3d(KvGePoint3d(22.0, -14.0, 0.0), KvGePoint3d(32.0, -13.0, 0.0)));
  hidden.setColor(kRed);
  drawn.Add(hidden);
  drawn.Add(text(u"Masked", 23.0, true));
  drawEntityGeometry(&recorder.worldDraw(), drawn, kMarkers, kStandard, nullptr, nullptr, nullptr, database, nullptr,
                     1.0);
  kvsGeomEntArray framed;
  framed.Add(text(u"Framed", 11.0, false));
  drawEntityGeometry(&recorder.worldDraw(), framed, kMarkers | KVS_RENDER_TEXT_FRAMES, kStandard, nullptr, nullptr,
                     nullptr, database, nullptr, 1.0);
}

// A half circle dashed 1.5 on, 0.8 off, with a small triangle every period, starting 0.4 in.
void AddDashedArc(kvsGeomEntArray& list) {
  kvsRepeatedShape shape;
  shape.base = KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(42.0, -8.0, 0.0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 6.0, 0.0, kPi));
  shape.rLineLength = 1.5;
  shape.rSpaceLength = 0.8;
  shape.rShapeOffset = 0.4;
  kvsPline3d triangle;
  triangle.addVertex(KvGePoint3d(0.0, -0.3, 0.0));
  triangle.addVertex(KvGePoint3d(0.5, 0.0, 0.0));
  triangle.addVertex(KvGePoint3d(0.0, 0.3, 0.0));
  triangle.setClosed(true);
  KvsEntityGeometry mark(triangle);
  mark.setColor(kBlue);
  shape.shape.Add(mark);
  KvsEntityGeometry item(shape);
  item.setColor(kGreen);
  list.Add(item);
}

class RendererSampleSheetTest : public GateHostTest {};

TEST_F(RendererSampleSheetTest, PaintsEveryKindTheRendererDrawsItself) {
  kvsGeomEntArray list;
  AddArrowheads(list);
  list.Add(WidePolyline(4.0));
  list.Add(ThinCurvedPolyline(14.0, 6.0));
  list.Add(GridMesh(28.0, 4.0));
  list.Add(Image(36.0, 4.0));
  // The same wide polyline at half opacity, and a line highlighted whatever the flags.
  KvsEntityGeometry faded = WidePolyline(12.0);
  faded.setIProperty(259, 50);
  list.Add(faded);
  KvsEntityGeometry highlighted(KvGeLineSeg3d(KvGePoint3d(14, 14, 0), KvGePoint3d(26, 16, 0)));
  highlighted.setColor(kBlue);
  highlighted.setIProperty(269, 2);
  list.Add(highlighted);
  AddDashedArc(list);

  kvs::testing::host::GiRecorder recorder;
  drawEntityGeometry(&recorder.worldDraw(), list, kMarkers, kStandard, nullptr, nullptr, nullptr, m_db, nullptr, 1.0);
  DrawHatchRow(recorder, m_db);
  DrawTextRow(recorder, m_db);
  const auto written = kvs::testing::host::writePicture(
      recorder, kvs::testing::picturesFolder() / "renderer-sample-sheet.png", 1600, 800);
  EXPECT_TRUE(written.written) << written.error;
}

}  // namespace KVS_UNITY_ID
}  // namespace
