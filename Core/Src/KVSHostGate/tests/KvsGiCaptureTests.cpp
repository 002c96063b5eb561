// The capture of host drawing into a platform image, over primitives drawn by hand: traits, context,
// the draw's answers, what each flag records, the images and codes of selection markers, the shell's
// triangles check, the transform stack and what the image's add operations receive.
#include "GateHostFixture.h"
#include "acad3dSrvImpl/KvsGiContext.h"
#include "acad3dSrvImpl/KvsGiSubEntityTraits.h"
#include "acad3dSrvImpl/KvsGiWorldDraw.h"
#include "acad3dSrvImpl/KvsGiWorldGeometry.h"

#include <KVSTypes.h>
#include <KvTyp/KvTypImage.h>

#include <Host/AcCm.h>
#include <Host/AcDb.h>
#include <Host/AcGi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using ::testing::ElementsAre;

// An image that notes what its add operations and colour setters were given, then does their work.
class RecordingImage : public Kv3dImage {
 public:
  struct Add {
    std::int32_t code;
    std::vector<std::int32_t> counts;  // polylines: the count list; triangles: the indices
    std::int32_t points;               // points or vertices
    std::int32_t items;                // polylines or triangles
    bool normals;
    double value;
  };
  HRESULT addTriangles(std::int32_t code, const KvGePoint3d* vertices, const KvGeVector3d* normals,
                       const std::int32_t* indices, std::int32_t numVertices, std::int32_t numTriangles,
                       double value) override {
    triangles.push_back({code, std::vector<std::int32_t>(indices, indices + 3 * numTriangles), numVertices,
                         numTriangles, normals != nullptr, value});
    return Kv3dImage::addTriangles(code, vertices, normals, indices, numVertices, numTriangles, value);
  }
  HRESULT addPolylines(std::int32_t code, const KvGePoint3d* points, const std::int32_t* counts,
                       std::int32_t numPoints, std::int32_t numPolylines, double value) override {
    polylines.push_back({code, std::vector<std::int32_t>(counts, counts + numPolylines), numPoints,
                         numPolylines, false, value});
    return Kv3dImage::addPolylines(code, points, counts, numPoints, numPolylines, value);
  }
  void setFaceColor(DWORD color) override {
    colors.push_back(color);
    Kv3dImage::setFaceColor(color);
  }
  void setEdgeColor(DWORD color) override {
    colors.push_back(color);
    Kv3dImage::setEdgeColor(color);
  }
  std::vector<Add> triangles, polylines;
  std::vector<DWORD> colors;  // in call order
};

// A picture whose new images are recording ones.
class RecordingPicture : public CxImage {
 public:
  Kv3dImage* add3dImage() override {
    auto* image = new RecordingImage;
    CxImage::add3dImage(image);
    return image;
  }
  RecordingImage* at(std::int32_t index) const { return static_cast<RecordingImage*>(get3dImage(index)); }
};

const AcGePoint3d kTriangle[3] = {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)};
const Adesk::Int32 kOneTriangle[4] = {3, 0, 1, 2};

class CaptureTest : public GateHostTest {
 protected:
  KvsGiWorldDraw& Draw(std::uint32_t flags, double deviation = 0.01) {
    m_draw.emplace(kvsWorkID(), m_db, &m_picture, deviation, flags);
    return *m_draw;
  }
  // A polyline, a circle and a one-triangle shell under the marker.
  static void DrawThree(KvsGiWorldDraw& draw, Adesk::LongPtr marker) {
    draw.subEntityTraits().setSelectionMarker(marker);
    EXPECT_TRUE(draw.geometry().polyline(3, kTriangle));
    EXPECT_TRUE(draw.geometry().circle(AcGePoint3d(0, 0, 0), 1.0, AcGeVector3d::kZAxis));
    EXPECT_TRUE(draw.geometry().shell(3, kTriangle, 4, kOneTriangle));
  }

  // The monitor lines after the first `from`.
  std::vector<std::string> LinesSince(std::size_t from) const {
    const std::vector<std::string> all = MonitorLines();
    return from < all.size() ? std::vector<std::string>(all.begin() + static_cast<long>(from), all.end())
                             : std::vector<std::string>();
  }

  RecordingPicture m_picture;
  std::optional<KvsGiWorldDraw> m_draw;
};

TEST_F(CaptureTest, TraitsStartValuesAndSetters) {
  KvsGiSubEntityTraits traits;
  AcCmEntityColor blue;
  blue.setRGB(0, 0, 255);
  EXPECT_EQ(traits.selectionMarker(), 0);
  EXPECT_EQ(traits.color(), static_cast<Adesk::UInt16>(blue.colorIndex()));
  EXPECT_EQ(traits.trueColor().color(), blue.color());
  EXPECT_TRUE(traits.trueColor().isByColor());
  EXPECT_TRUE(traits.layerId().isNull());
  EXPECT_TRUE(traits.lineTypeId().isNull());
  EXPECT_EQ(traits.lineWeight(), AcDb::kLnWtByLwDefault);
  EXPECT_EQ(traits.fillType(), kAcGiFillAlways);
  EXPECT_EQ(traits.lineTypeScale(), 1.0);
  EXPECT_EQ(traits.thickness(), 1.0);

  const AcDbObjectId layer = Add(), linetype = Add();
  AcCmEntityColor red;
  red.setRGB(255, 0, 0);
  traits.setColor(3);
  traits.setTrueColor(red);
  traits.setLayer(layer);
  traits.setLineType(linetype);
  traits.setSelectionMarker(9);
  traits.setFillType(kAcGiFillNever);
  traits.setLineWeight(AcDb::kLnWt050);
  traits.setLineTypeScale(2.5);
  traits.setThickness(-4.0);
  EXPECT_EQ(traits.color(), 3);
  EXPECT_EQ(traits.trueColor().color(), red.color());
  EXPECT_EQ(traits.layerId(), layer);
  EXPECT_EQ(traits.lineTypeId(), linetype);
  EXPECT_EQ(traits.selectionMarker(), 9);
  EXPECT_EQ(traits.fillType(), kAcGiFillNever);
  EXPECT_EQ(traits.lineWeight(), AcDb::kLnWt050);
  EXPECT_EQ(traits.lineTypeScale(), 2.5);
  EXPECT_EQ(traits.thickness(), -4.0);
  EXPECT_EQ(traits.transparency().isByLayer(), AcCmTransparency().isByLayer()) << "the host's default";
}

TEST_F(CaptureTest, TheDrawAndTheContextAnswer) {
  KvsGiWorldDraw& draw = Draw(3);
  EXPECT_EQ(draw.regenType(), eAcGiRegenTypeInvalid);
  EXPECT_EQ(draw.numberOfIsolines(), 16u);
  draw.setRegenType(kAcGiShadedDisplay);
  draw.setNumberOfIsolines(6664);
  EXPECT_EQ(draw.regenType(), kAcGiShadedDisplay);
  EXPECT_EQ(draw.numberOfIsolines(), 6664u);
  EXPECT_FALSE(draw.regenAbort());
  EXPECT_FALSE(draw.isDragging());
  EXPECT_FALSE(draw.secondaryCall());
  EXPECT_EQ(draw.rawGeometry(), &draw.geometry());
  EXPECT_EQ(draw.subEntityTraits().isA(), KvsGiSubEntityTraits::desc());
  draw.subEntityTraits().setSelectionMarker(7);
  EXPECT_EQ(draw.currentMarker(), 7);

  AcGiContext* context = draw.context();
  ASSERT_NE(context, nullptr);
  EXPECT_FALSE(context->isPsOut());
  EXPECT_FALSE(context->isPlotGeneration());
  EXPECT_FALSE(context->isBoundaryClipping());
  EXPECT_EQ(context->database(), m_db);
  EXPECT_TRUE(MonitorLines().empty());
  EXPECT_TRUE(context->supportsFillTrait());
  EXPECT_THAT(MonitorLines(), ElementsAre("WARNING 'supportsFillTrait'"));
  const auto records = m_monitor.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].file.find("KvsGiContext.h"), std::string::npos) << records[0].file;
}

// Flag 1 takes shells only, flag 2 curves and polylines only; without flag 4 all in the first image.
TEST_F(CaptureTest, FlagsChooseWhatIsRecorded) {
  struct Row {
    std::uint32_t flags;
    bool faces;
    int polylines;
  } rows[] = {{1, true, 0}, {2, false, 2}, {3, true, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    m_picture.clear();
    KvsGiWorldDraw& draw = Draw(row.flags);
    DrawThree(draw, 5);
    DrawThree(draw, 6);
    ASSERT_EQ(m_picture.get3dImagesCount(), 1);
    const RecordingImage* image = m_picture.at(0);
    EXPECT_EQ(image->hasFaces(), row.faces);
    EXPECT_EQ(image->hasPolylines(), row.polylines > 0);
    EXPECT_EQ(image->polylineCounts().GetSize(), 2 * row.polylines);
    EXPECT_EQ(draw.codeOfMarker(5), -1);
  }
  // A picture that already has images: the first takes everything.
  m_picture.clear();
  m_picture.add3dImage();
  m_picture.add3dImage();
  DrawThree(Draw(3), 1);
  EXPECT_EQ(m_picture.get3dImagesCount(), 2);
  EXPECT_TRUE(m_picture.at(0)->hasFaces());
  EXPECT_FALSE(m_picture.at(1)->hasPolylines());
}

// With flag 4 a positive marker keeps its image and code 4k + (m mod 4); marker 0 or a negative one
// gets a new image each time, in neither map.
TEST_F(CaptureTest, ImagesAndCodesPerMarker) {
  KvsGiWorldDraw& draw = Draw(7);
  EXPECT_EQ(draw.imageForMarker(5, false).p, nullptr) << "nothing made without create";
  EXPECT_EQ(m_picture.get3dImagesCount(), 0);
  struct Row {
    Adesk::LongPtr marker;
    int imageIndex;  // in the picture
    std::int64_t code;
  } rows[] = {{5, 0, 5}, {6, 1, 10}, {5, 0, 5}, {0, 2, -1}, {0, 3, -1}, {-3, 4, -1}, {9, 5, 25}, {6, 1, 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.marker);
    // Under marker 0 or a negative one each primitive makes an image: one primitive there.
    if (row.marker > 0) {
      DrawThree(draw, row.marker);
    } else {
      draw.subEntityTraits().setSelectionMarker(row.marker);
      EXPECT_TRUE(draw.geometry().polyline(3, kTriangle));
    }
    EXPECT_EQ(draw.imageForMarker(row.marker, false).p == m_picture.get3dImage(row.imageIndex), row.marker > 0);
    EXPECT_EQ(draw.codeOfMarker(row.marker), row.code);
  }
  ASSERT_EQ(m_picture.get3dImagesCount(), 6);
  EXPECT_EQ(m_picture.at(0)->polylineCounts().GetSize(), 4) << "marker 5 twice";
  EXPECT_EQ(m_picture.at(1)->polylineCounts().GetSize(), 4) << "marker 6 twice";
  EXPECT_EQ(m_picture.at(2)->polylineCounts().GetSize(), 1) << "marker 0 once per image";
}

// What the image's operations receive: code 8, one count list entry, 1 polyline, 1.0; the triangles
// without normals; both colours unset on a new image.
TEST_F(CaptureTest, WhatTheImageReceives) {
  KvsGiWorldDraw& draw = Draw(3);
  const AcGePoint3d square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  EXPECT_TRUE(draw.geometry().polyline(5, square));
  const Adesk::Int32 faces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
  EXPECT_TRUE(draw.geometry().shell(4, square, 8, faces));
  ASSERT_EQ(m_picture.get3dImagesCount(), 1);
  const RecordingImage* image = m_picture.at(0);
  EXPECT_THAT(image->colors, ElementsAre(0xFC000000u, 0xFC000000u));
  ASSERT_EQ(image->polylines.size(), 1u);
  const RecordingImage::Add& line = image->polylines[0];
  EXPECT_EQ(line.code, 8);
  EXPECT_THAT(line.counts, ElementsAre(5));
  EXPECT_EQ(line.points, 5);
  EXPECT_EQ(line.items, 1);
  EXPECT_EQ(line.value, 1.0);
  ASSERT_EQ(image->triangles.size(), 1u);
  const RecordingImage::Add& mesh = image->triangles[0];
  EXPECT_EQ(mesh.code, 8);
  EXPECT_THAT(mesh.counts, ElementsAre(0, 1, 2, 0, 2, 3));
  EXPECT_EQ(mesh.points, 4);
  EXPECT_EQ(mesh.items, 2);
  EXPECT_FALSE(mesh.normals);
  EXPECT_EQ(mesh.value, 1.0);
  EXPECT_EQ(image->vertices().GetSize(), 4);
}

// A face list that is not all whole triangles records nothing of the shell and warns once; so does one
// that ends inside a face.
TEST_F(CaptureTest, OnlyTrianglesAreTaken) {
  const AcGePoint3d square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const std::vector<std::vector<Adesk::Int32>> lists = {
      {3, 0, 1, 2, 4, 0, 1, 2, 3},
      {4, 0, 1, 2, 3},
      {3, 0, 1, 2, 3, 0, 2},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.size());
    m_picture.clear();
    const std::size_t mark = MonitorLines().size();
    KvsGiWorldDraw& draw = Draw(1);
    EXPECT_TRUE(draw.geometry().shell(4, square, static_cast<Adesk::UInt32>(list.size()), list.data()));
    EXPECT_EQ(m_picture.get3dImagesCount(), 0);
    EXPECT_THAT(LinesSince(mark), ElementsAre("WARNING 'it is not triangulation'"));
  }
  // An index outside the vertices: the image refuses the shell, which is reported.
  m_picture.clear();
  std::size_t mark = MonitorLines().size();
  const Adesk::Int32 outside[4] = {3, 0, 1, 7};
  EXPECT_TRUE(Draw(1).geometry().shell(4, square, 4, outside));
  ASSERT_EQ(m_picture.get3dImagesCount(), 1);
  EXPECT_FALSE(m_picture.at(0)->hasFaces());
  EXPECT_EQ(LinesSince(mark).size(), 1u);
  // A mesh is never recorded; with faces asked for the gap is reported.
  mark = MonitorLines().size();
  const AcGePoint3d grid[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  EXPECT_TRUE(Draw(2).geometry().mesh(2, 2, grid));
  EXPECT_TRUE(LinesSince(mark).empty());
  EXPECT_TRUE(Draw(1).geometry().mesh(2, 2, grid));
  EXPECT_THAT(LinesSince(mark), ElementsAre("ERROR(80004001) 'LOGERR marco'"));
  EXPECT_EQ(m_picture.get3dImagesCount(), 1);
}

TEST_F(CaptureTest, TheTransformStack) {
  KvsGiWorldDraw& draw = Draw(2);
  AcGiWorldGeometry& geometry = draw.geometry();
  auto& own = static_cast<KvsGiWorldGeometry&>(geometry);
  AcGeMatrix3d model, inverse;
  geometry.getModelToWorldTransform(model);
  EXPECT_TRUE(model.isIdentity());
  EXPECT_FALSE(geometry.popModelTransform()) << "nothing to pop";

  const AcGeMatrix3d move = AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0));
  const AcGeMatrix3d turn = AcGeMatrix3d::rotation(std::numbers::pi / 2, AcGeVector3d::kZAxis);
  EXPECT_TRUE(geometry.pushModelTransform(move));
  geometry.getModelToWorldTransform(model);
  EXPECT_TRUE(model.isEqualTo(move)) << "the matrix itself on an empty stack";
  EXPECT_TRUE(geometry.pushModelTransform(turn));
  geometry.getModelToWorldTransform(model);
  EXPECT_TRUE(model.isEqualTo(move * turn));
  geometry.getWorldToModelTransform(inverse);
  EXPECT_TRUE((inverse * model).isIdentity());

  // Points go through the top: (1, 0, 0) turned to (0, 1, 0), moved to (10, 1, 0).
  const AcGePoint3d two[2] = {{1, 0, 0}, {2, 0, 0}};
  EXPECT_TRUE(geometry.polyline(2, two));
  ASSERT_EQ(m_picture.get3dImagesCount(), 1);
  EXPECT_TRUE(m_picture.at(0)->polylinePoints()[0].isEqualTo(KvGePoint3d(10, 1, 0)));

  // The pushes that depend on the screen answer the identity and push nothing.
  EXPECT_TRUE(geometry.pushPositionTransform(kAcGiScreenPosition, AcGePoint3d(1, 2, 3)).isIdentity());
  EXPECT_TRUE(geometry.pushPositionTransform(kAcGiScreenPosition, AcGePoint2d(1, 2)).isIdentity());
  EXPECT_TRUE(geometry.pushScaleTransform(kAcGiScreenScale, AcGePoint3d(2, 2, 2)).isIdentity());
  EXPECT_TRUE(geometry.pushScaleTransform(kAcGiScreenScale, AcGePoint2d(2, 2)).isIdentity());
  EXPECT_TRUE(geometry.pushOrientationTransform(kAcGiScreenOrientation).isIdentity());
  EXPECT_EQ(own.transformDepth(), 2);

  EXPECT_TRUE(geometry.popModelTransform());
  geometry.getModelToWorldTransform(model);
  EXPECT_TRUE(model.isEqualTo(move));
  EXPECT_TRUE(geometry.popModelTransform());
  EXPECT_FALSE(geometry.popModelTransform());

  // A normal pushes its plane-to-world matrix, composed with the top.
  const AcGeVector3d normal(1, 0, 0);
  EXPECT_TRUE(geometry.pushModelTransform(normal));
  geometry.getModelToWorldTransform(model);
  EXPECT_TRUE(model.isEqualTo(AcGeMatrix3d::planeToWorld(normal)));
  EXPECT_TRUE(geometry.pushModelTransform(move));
  EXPECT_TRUE(geometry.pushModelTransform(normal));
  geometry.getModelToWorldTransform(model);
  EXPECT_TRUE(
      model.isEqualTo(AcGeMatrix3d::planeToWorld(normal) * move * AcGeMatrix3d::planeToWorld(normal)));
  EXPECT_EQ(own.transformDepth(), 3);
}

// The primitives the capture leaves out answer true and add nothing; so does a curve or polyline in a
// faces-only capture and a shell in an edges-only one.
TEST_F(CaptureTest, LeftOutPrimitivesAnswerTrue) {
  KvsGiWorldDraw& draw = Draw(7);
  AcGiWorldGeometry& g = draw.geometry();
  const AcGePoint3d p(0, 0, 0), q(1, 1, 0);
  const AcGeVector3d z = AcGeVector3d::kZAxis, x = AcGeVector3d::kXAxis;
  const AcGePoint3d points[3] = {p, q, AcGePoint3d(2, 0, 0)};
  const AcGiPolyline object(3, points);
  const Adesk::UInt32 one = 1, three = 3;
  AcArray<AcGeCurve2d*> noCurves;
  EXPECT_TRUE(g.xline(p, q));
  EXPECT_TRUE(g.ray(p, q));
  EXPECT_TRUE(g.polyline(object));
  EXPECT_TRUE(g.polyPolyline(1, &object));
  EXPECT_TRUE(g.polygon(3, points));
  EXPECT_TRUE(g.polyPolygon(1, &one, &p, &three, points));
  EXPECT_TRUE(g.text(p, z, x, 1.0, 1.0, 0.0, u"kv"));
  EXPECT_TRUE(g.draw(nullptr));
  EXPECT_TRUE(g.rowOfDots(3, p, x));
  EXPECT_TRUE(g.pushClipBoundary(nullptr));
  g.popClipBoundary();
  EXPECT_TRUE(g.polypoint(3, points));
  EXPECT_TRUE(g.edge(noCurves));
  AcGePoint3d extents[2] = {p, q};
  g.setExtents(extents);
  EXPECT_EQ(m_picture.get3dImagesCount(), 0);

  struct Row {
    std::uint32_t flags;
    const char* what;
  } rows[] = {{1, "curves"}, {2, "shell"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    KvsGiWorldDraw& only = Draw(row.flags);
    if (row.flags == 1) {
      EXPECT_TRUE(only.geometry().polyline(3, points));
      EXPECT_TRUE(only.geometry().circle(p, 2.0, z));
      EXPECT_TRUE(only.geometry().circle(p, q, AcGePoint3d(2, 0, 0)));
      EXPECT_TRUE(only.geometry().circularArc(p, 2.0, z, x, 1.0));
      EXPECT_TRUE(only.geometry().circularArc(p, q, AcGePoint3d(2, 0, 0)));
      EXPECT_TRUE(only.geometry().ellipticalArc(p, z, 2.0, 1.0, 0.0, 1.0, 0.0));
    } else {
      EXPECT_TRUE(only.geometry().shell(3, kTriangle, 4, kOneTriangle));
    }
    EXPECT_EQ(m_picture.get3dImagesCount(), 0);
  }
  // Three points on one line make no circle or arc: nothing recorded.
  KvsGiWorldDraw& straight = Draw(2);
  EXPECT_TRUE(straight.geometry().circle(p, AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0)));
  EXPECT_TRUE(straight.geometry().circularArc(p, AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0)));
  EXPECT_EQ(m_picture.get3dImagesCount(), 0);
  // The host's world line goes through the capture's own polyline.
  KvsGiWorldDraw& edges = Draw(2);
  const AcGePoint3d ends[2] = {p, q};
  EXPECT_TRUE(edges.geometry().worldLine(ends));
  ASSERT_EQ(m_picture.get3dImagesCount(), 1);
  EXPECT_EQ(m_picture.at(0)->polylinePoints().GetSize(), 2);
}

// Each curve primitive becomes one polyline sampled at the deviation: every point on the curve, the
// ends where the primitive puts them.
TEST_F(CaptureTest, CurvesAreSampledAtTheDeviation) {
  KvsGiWorldDraw& draw = Draw(2, 0.01);
  AcGiWorldGeometry& g = draw.geometry();
  const AcGePoint3d o(0, 0, 0);
  const AcGeVector3d z = AcGeVector3d::kZAxis;
  EXPECT_TRUE(g.circle(o, 2.0, z));
  EXPECT_TRUE(g.circle(AcGePoint3d(2, 0, 0), AcGePoint3d(0, 2, 0), AcGePoint3d(-2, 0, 0)));
  EXPECT_TRUE(g.circularArc(o, 2.0, z, AcGeVector3d(0, 1, 0), std::numbers::pi / 2));
  EXPECT_TRUE(g.circularArc(AcGePoint3d(2, 0, 0), AcGePoint3d(0, 2, 0), AcGePoint3d(-2, 0, 0)));
  EXPECT_TRUE(g.ellipticalArc(o, z, 2.0, 2.0, 0.0, std::numbers::pi, std::numbers::pi / 2));
  ASSERT_EQ(m_picture.get3dImagesCount(), 1);
  const RecordingImage* image = m_picture.at(0);
  ASSERT_EQ(image->polylineCounts().GetSize(), 5);
  const auto& points = image->polylinePoints();
  for (int i = 0; i < points.GetSize(); ++i)
    EXPECT_NEAR(points[i].distanceTo(KvGePoint3d(0, 0, 0)), 2.0, 1e-9);
  // The quarter arc from (0, 2) ends at (-2, 0); the half ellipse turned a quarter starts at (0, 2).
  const int quarterStart = image->polylineCounts()[0] + image->polylineCounts()[1];
  const int quarterEnd = quarterStart + image->polylineCounts()[2] - 1;
  EXPECT_TRUE(points[quarterStart].isEqualTo(KvGePoint3d(0, 2, 0)));
  EXPECT_TRUE(points[quarterEnd].isEqualTo(KvGePoint3d(-2, 0, 0)));
  const int ellipseStart = points.GetSize() - image->polylineCounts()[4];
  EXPECT_TRUE(points[ellipseStart].isEqualTo(KvGePoint3d(0, 2, 0)));
  // Fine enough for the deviation and no finer: a full circle of radius 2 at 0.01 takes 32 steps.
  EXPECT_EQ(image->polylineCounts()[0], 33);
}

}  // namespace KVS_UNITY_ID
}  // namespace
