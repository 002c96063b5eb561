// The grip glyphs of the custom entity: the twenty kinds at a known size, the colour rule, the two frames,
// the extra geometry, and a picture sheet of every glyph for a person.
#include "EntCvt/CEntCvt.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"

#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "GripTesting.h"

#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/Testing/GripSamples.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Journal.h>

#include <Host/AcDb.h>
#include <Host/AcDbGripData.h>
#include <Host/AcGi.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestGrip;
using kvs::testing::TestGripRecipe;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPx = 0.1;  // a viewport of 10 pixels per drawing unit
// Together with kPx this gives a half side of 5 * 0.1 = 0.5 units, the d in the table of shapes.
constexpr int kSize = 5;
// Differs from index 3, which the recipes use, so a test can tell whether the host's colour or the
// grip's own was drawn.
constexpr Adesk::UInt16 kHostColor = 11;
// Away from the origin and with unequal X and Y, so a glyph drawn at the origin or with swapped
// axes does not match.
const AcGePoint3d kGripPoint(1, 2, 0);

// What a glyph should draw: a primitive's name and points around p, and whether it is an outline in
// colour 7 (else in the grip colour).
struct Expected {
  std::string name;
  std::vector<AcGePoint3d> points;
  bool seven = false;
};

// Collects the expected primitives in drawing order. The methods return the builder, so a glyph
// made of several pieces reads as one chain.
class GlyphBuilder {
 public:
  std::vector<Expected> shapes;

  // The usual glyph: a filled shell in the grip colour, then its outline in colour 7. The fill
  // reads the vertices before the outline takes them over.
  GlyphBuilder& FillOutline(std::vector<std::pair<double, double>> v) {
    Fill(v);
    return Outline(std::move(v), true);
  }
  // A shell lists each corner once and is not closed, so a square has four points here and five as
  // an outline.
  GlyphBuilder& Fill(const std::vector<std::pair<double, double>>& v) {
    shapes.push_back({"shell", Points(v)});
    return *this;
  }
  // Repeats the first vertex to close the loop. Without the second argument the outline is
  // expected in the grip colour and not in colour 7.
  GlyphBuilder& Outline(std::vector<std::pair<double, double>> v, bool seven = false) {
    v.push_back(v.front());
    shapes.push_back({"polyline", Points(v), seven});
    return *this;
  }
  // For strokes that must stay open; no closing vertex is added.
  GlyphBuilder& Open(const std::vector<std::pair<double, double>>& v) {
    shapes.push_back({"polyline", Points(v), false});
    return *this;
  }

 private:
  // Glyph offsets are relative to the grip point, so this moves them there and keeps the point's
  // Z.
  static std::vector<AcGePoint3d> Points(const std::vector<std::pair<double, double>>& v) {
    std::vector<AcGePoint3d> points;
    for (const auto& [x, y] : v) points.emplace_back(kGripPoint.x + x, kGripPoint.y + y, kGripPoint.z);
    return points;
  }
};

using Pts = std::vector<std::pair<double, double>>;

// Starts at the upper right corner and runs counterclockwise. The order matters, because the test
// compares vertex by vertex.
Pts SquareOf(double h) { return {{h, h}, {-h, h}, {-h, -h}, {h, -h}}; }
Pts RectangleOf(double left, double bottom, double width, double height) {
  return {{left, bottom}, {left + width, bottom}, {left + width, bottom + height}, {left, bottom + height}};
}

// The glyph of each kind at grip size 5 and 0.1 units a pixel, from the table of shapes.
std::vector<Expected> ExpectedGlyph(int kind) {
  const double px = kPx, s = kSize, d = s * px;
  // With the sizes above, l is 0.5 + 0.2 = 0.7 and m is 0.2.
  const double l = d + 2 * px, m = 2 * px;  // s div 2 = 2; w = 5
  // One pixel inside and outside the plain square: 0.4 and 0.6.
  const double inner = d - px, outer = d + px;  // s div 3 = 1
  // Points to the right: a head from x = 0 to its tip at 0.8, and a shaft back to -0.5. Kinds 6
  // and 11 share it.
  const Pts arrow = {{0, 0.6 * d}, {0, 1.6 * d}, {1.6 * d, 0}, {0, -1.6 * d}, {0, -0.6 * d}, {-d, -0.6 * d}, {-d, 0.6 * d}};
  GlyphBuilder g;
  switch (kind) {
    case 0:
    case 1: g.FillOutline(SquareOf(d)); break;
    case 3: {
      // The factor 0.866 is about the cosine of 30 degrees, so the radius 0.5 / 0.866 = 0.577 puts
      // the upper corners about 0.5 to each side. The corners lie at 30, 150 and 270 degrees, so
      // the triangle points down.
      const double r = d / 0.866, q = 2 * px / 0.866, pi = std::numbers::pi;
      const auto at = [](double radius, double angle) { return std::pair{radius * std::cos(angle), radius * std::sin(angle)}; };
      const auto right = at(r, pi / 6), left = at(r, 5 * pi / 6);
      g.FillOutline({right, left, at(r, 3 * pi / 2)});
      const auto move = [&](std::pair<double, double> v, double angle, double length) {
        const auto step = at(length, angle);
        return std::pair{v.first + step.first, v.second + step.second};
      };
      // A bar above the triangle's top edge. Moving a corner by q = 0.231 along 60 or 120 degrees
      // raises it by 0.2, and by twice q 0.4. The bar thus starts two pixels above the edge and is
      // two pixels thick.
      g.FillOutline({move(left, 2 * pi / 3, 2 * q), move(right, pi / 3, 2 * q), move(right, pi / 3, q),
                     move(left, 2 * pi / 3, q)});
      break;
    }
    // A triangle pointing down, with its upper corners at 0.5 and its tip at -1.
    case 4: g.FillOutline({{d, d}, {-d, d}, {0, -2 * d}}); break;
    case 6: g.FillOutline(arrow); break;
    case 7:
      // A plus sign of twelve corners: arms 0.4 wide that reach 0.7 from the centre.
      g.FillOutline({{m, m}, {m, l}, {-m, l}, {-m, m}, {-l, m}, {-l, -m}, {-m, -m}, {-m, -l}, {m, -l}, {m, -m}, {l, -m}, {l, m}});
      break;
    case 8: {
      const double u = 4 * px, h = 2 * px;  // k = max(4, 10 div 3 = 3) = 4
      const double widths[] = {1.6 * d, 2 * d, 0.8 * d};
      // Three bars with a common left edge at -0.5. Their lower edges lie at -0.6, -0.2 and 0.2,
      // each is 0.2 high, and the widths are 0.8, 1.0 and 0.4.
      for (int i = 0; i < 3; ++i) g.FillOutline(RectangleOf(-d, -1.5 * u + i * u, widths[i], h));
      break;
    }
    case 9: g.FillOutline({{1.5 * d, 0.75 * d}, {-1.5 * d, 0.75 * d}, {-1.5 * d, -0.75 * d}, {1.5 * d, -0.75 * d}}); break;
    case 10: g.FillOutline({{0, d}, {-2 * d, 0}, {0, -d}, {2 * d, 0}}); break;
    case 11:
      g.FillOutline(arrow);
      // The bar stands right at the arrow's tip, from x = 0.8 to 1.0, and is as tall as the head.
      g.FillOutline({{1.6 * d, 1.6 * d}, {1.6 * d + 2 * px, 1.6 * d}, {1.6 * d + 2 * px, -1.6 * d}, {1.6 * d, -1.6 * d}});
      break;
    case 12: g.FillOutline(SquareOf(outer)); break;
    case 13: g.FillOutline({{-l, m}, {-l, -m}, {l, -m}, {l, m}}); break;
    case 14: g.Fill(SquareOf(inner)).Outline(SquareOf(outer)); break;
    // The fill stops at 0.4 and the outline runs at 0.6, which leaves a ring between them. The
    // outline is in the grip colour, unlike those made by FillOutline.
    case 15: g.Outline(SquareOf(inner)).Outline(SquareOf(outer)); break;
    case 16: {
      const double gap = 1 * px, height = 1 * px;  // n = 11, g = 1, t = 2
      double top = (1 + 1 + 2) * px;
      // Three bars without outlines. The top starts at 0.4 and drops by 0.1 + 0.1 + 0.1 = 0.3 for
      // each bar, so the tops are at 0.4, 0.1 and -0.2 with 0.2 clear between the bars.
      for (int i = 0; i < 3; ++i) {
        g.Fill(RectangleOf(-1.5 * d, top - height, 3 * d, height));
        top -= height + gap + px;
      }
      break;
    }
    case 17:
      // A longer arrow than that of kind 6: the tip lies at 1.1 and the shaft reaches back to -1.
      g.FillOutline({{-d, 0.3 * d}, {-d, 1.05 * d}, {2.2 * d, 0}, {-d, -1.05 * d}, {-d, -0.3 * d}, {-2 * d, -0.3 * d},
                     {-2 * d, 0.3 * d}});
      break;
    case 18: {
      const double w = 3 * px;  // k = max(3, 5 div 2 = 2) = 3
      // An upright stroke from 0.4 down to -0.5; the two strokes that follow add the split ends at
      // its top and bottom.
      g.Open({{0, d - px}, {0, -d}});
      g.Open({{-w, d}, {-px, d}, {-px, d - px}, {px, d - px}, {px, d}, {px + w, d}});
      g.Open({{-w, -d - px}, {-px, -d - px}, {-px, -d}, {px, -d}, {px, -d - px}, {px + w, -d - px}});
      // Three squares of one pixel to the right of the stroke, with their left edges at 0.6, 1.0
      // and 1.4.
      for (const double left : {w + 3 * px, w + 7 * px, w + 11 * px}) g.Outline(RectangleOf(left, -d, px, px));
      // The frame around it all, from -0.5 to 1.7 in X and from -0.8 to 0.7 in Y.
      g.Outline({{w + 14 * px, -d - 3 * px}, {w + 14 * px, d + 2 * px}, {-5 * px, d + 2 * px}, {-5 * px, -d - 3 * px}});
      break;
    }
    case 19:
      g.Fill({{0, 0}, {0, 1.1 * d + px}, {-1.1 * d, 0}, {0, -1.1 * d}});
      // Built by hand because this outline does not close at its first vertex. It goes round the
      // filled shape back to the grip point and then on to (0.6, 0) and (0.6, 0.65), seven points
      // in all.
      g.shapes.push_back({"polyline", {}, true});
      for (const auto& [x, y] : Pts{{0, 0}, {0, 1.1 * d + px}, {-1.1 * d, 0}, {0, -1.1 * d}, {0, 0}, {d + px, 0}, {d + px, 1.1 * d + px}})
        g.shapes.back().points.emplace_back(kGripPoint.x + x, kGripPoint.y + y, 0);
      break;
    default: break;
  }
  return g.shapes;
}

class GripGlyphTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvsDbObject::rxInit();
    // The viewport answers in pixels per unit, so 1 / 0.1 = 10 in each direction gives the pixel
    // size kPx.
    m_recorder.testViewport().area = AcGePoint2d(1.0 / kPx, 1.0 / kPx);
  }
  void TearDown() override {
    // Purges the database's entries while m_db still exists; the base TearDown comes after.
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // Draws a grip of the recipe through the viewport draw callback, the traits in the host's colour.
  void DrawGrip(const TestGripRecipe& recipe, AcDbGripOperations::DrawType type = AcDbGripOperations::kWarmGrip,
                const AcDbObjectId& entity = AcDbObjectId::kNull, Adesk::UInt16 hostColor = kHostColor) {
    auto* grip = new TestGrip(recipe);
    AcDbGripData data(kv2acPoint(recipe.point), grip);
    // The callback finds the host's colour in the traits, so it has to be set before the call. A
    // grip that does not use its own colour is expected in this one.
    m_recorder.viewportDraw().subEntityTraits().setColor(hostColor);
    KvGripViewportDraw(&data, &m_recorder.viewportDraw(), entity, type, nullptr, kSize);
    // The grip lives only for this one call. The tests look at the recorder's records afterwards
    // and never at the grip.
    delete grip;
  }
  static AcGePoint3d kv2acPoint(const KvGePoint3d& p) { return AcGePoint3d(p.x, p.y, p.z); }
  static TestGripRecipe GlyphRecipe(int kind, DWORD flags = 0) {
    TestGripRecipe recipe;
    recipe.name = "glyph" + std::to_string(kind);
    recipe.point = KvGePoint3d(kGripPoint.x, kGripPoint.y, kGripPoint.z);
    recipe.glyph = kind;
    recipe.flags = flags;
    recipe.color = CEntCvt::ColorFromIndex(3);
    return recipe;
  }
  // Includes the transform and trait calls, unlike primitives(), so the pushes and pops can be
  // counted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const GiRecord& record : m_recorder.records()) names.push_back(record.name);
    return names;
  }

  GiRecorder m_recorder;
};

TEST_F(GripGlyphTest, EachKindDrawsItsShapeFromTheGripSizeAndThePixelSize) {
  const AcCmEntityColor gripColor = CEntCvt::ColorToAcEntityColor(CEntCvt::ColorFromIndex(3));
  // Runs one past the known kinds at each end, so that -1 and 20 show that an unknown kind draws
  // nothing and still leaves the transforms balanced.
  for (int kind = -1; kind <= 20; ++kind) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    m_recorder.clear();
    DrawGrip(GlyphRecipe(kind));
    ASSERT_FALSE(m_recorder.testViewport().asked.empty());
    EXPECT_FALSE(m_recorder.testViewport().asked.back().perspective) << "perspective not included";
    const std::vector<const GiRecord*> drawn = m_recorder.primitives();
    // A filled circle in the grip colour, then an unfilled one in colour 7, both of radius 5 * 0.1
    // = 0.5. The recorder keeps a circle as a centre and a radius and not as vertices, so the
    // comparison further down does not fit it.
    if (kind == 2) {
      ASSERT_EQ(drawn.size(), 2u);
      for (const GiRecord* circle : drawn) {
        EXPECT_EQ(circle->name, "circle");
        EXPECT_TRUE(circle->points.at(0).isEqualTo(kGripPoint));
        EXPECT_NEAR(circle->values.at(0), kSize * kPx, 1e-9);
      }
      EXPECT_EQ(drawn[0]->traits.fillType, kAcGiFillAlways);
      EXPECT_EQ(drawn[0]->traits.trueColor, gripColor);
      EXPECT_EQ(drawn[1]->traits.fillType, kAcGiFillNever);
      EXPECT_EQ(drawn[1]->traits.color, 7);
      continue;
    }
    const std::vector<Expected> expected = ExpectedGlyph(kind);
    // Asserted and not just expected, since the loop uses one index for both lists.
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(drawn[i]->name, expected[i].name);
      ASSERT_EQ(drawn[i]->points.size(), expected[i].points.size());
      for (std::size_t k = 0; k < drawn[i]->points.size(); ++k)
        EXPECT_LT(drawn[i]->points[k].distanceTo(expected[i].points[k]), 1e-9) << "vertex " << k;
      if (drawn[i]->name == "shell") {
        EXPECT_EQ(drawn[i]->traits.fillType, kAcGiFillAlways);
        EXPECT_EQ(drawn[i]->traits.trueColor, gripColor);
        ASSERT_FALSE(drawn[i]->faceList.empty());
        // A face list starts with the number of corners and then gives their indexes. A square as
        // one face is 4, 0, 1, 2, 3: five entries for four points.
        EXPECT_EQ(drawn[i]->faceList.front(), static_cast<Adesk::Int32>(expected[i].points.size())) << "one face";
        EXPECT_EQ(drawn[i]->faceList.size(), expected[i].points.size() + 1);
      } else {
        EXPECT_EQ(drawn[i]->traits.fillType, kAcGiFillNever) << "fill mode never after each fill";
        if (expected[i].seven) {
          EXPECT_EQ(drawn[i]->traits.color, 7);
        } else {
          EXPECT_EQ(drawn[i]->traits.trueColor, gripColor);
        }
      }
    }
    // Every draw pushes one transform and pops it, glyph or not.
    EXPECT_EQ(m_recorder.traitCalls("fillType") % 2, 0u);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "pushModelTransform"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "popModelTransform"), 1);
    EXPECT_TRUE(m_recorder.transformsBalanced());
  }
}

// At grip size 5 the square of kind 0 spans ten pixels.
TEST_F(GripGlyphTest, TheKindZeroSquareIsTenPixelsWide) {
  // A second pixel size shows that the glyph follows the viewport. Half a side is 5 * 0.025 =
  // 0.125, so the square is 0.25 wide, which is ten pixels.
  m_recorder.testViewport().area = AcGePoint2d(40, 40);  // 0.025 units a pixel
  DrawGrip(GlyphRecipe(0));
  const std::vector<const GiRecord*> drawn = m_recorder.primitives("shell");
  ASSERT_EQ(drawn.size(), 1u);
  // The first two vertices are the upper right and upper left corners, so their X difference is
  // the width.
  EXPECT_NEAR(drawn[0]->points[0].x - drawn[0]->points[1].x, 10 * 0.025, 1e-12);
}

TEST_F(GripGlyphTest, ColourFrameAndPositionFollowTheGripsFlags) {
  const AcCmEntityColor own = CEntCvt::ColorToAcEntityColor(CEntCvt::ColorFromIndex(3));
  AcCmEntityColor host;
  host.setColorIndex(kHostColor);
  struct Row {
    const char* name;
    DWORD flags;
    DWORD color;
    AcDbGripOperations::DrawType type;
    bool ownColor;
  };
  // A warm grip uses its own colour. Hover and hot grips use the host's unless the grip tracks the
  // drag. A grip without a colour takes the host's in either case.
  const Row rows[] = {
      {"warm grip", 0, CEntCvt::ColorFromIndex(3), AcDbGripOperations::kWarmGrip, true},
      {"warm grip without a colour", 0, KVS_GRIP_NO_COLOR, AcDbGripOperations::kWarmGrip, false},
      {"hover", 0, CEntCvt::ColorFromIndex(3), AcDbGripOperations::kHoverGrip, false},
      {"hot", 0, CEntCvt::ColorFromIndex(3), AcDbGripOperations::kHotGrip, false},
      {"hover tracking the drag", KVS_GRIP_TRACKS_DRAG, CEntCvt::ColorFromIndex(3), AcDbGripOperations::kHoverGrip, true},
      {"hot tracking the drag", KVS_GRIP_TRACKS_DRAG, CEntCvt::ColorFromIndex(3), AcDbGripOperations::kHotGrip, true},
      {"hot tracking without a colour", KVS_GRIP_TRACKS_DRAG, KVS_GRIP_NO_COLOR, AcDbGripOperations::kHotGrip, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_recorder.clear();
    TestGripRecipe recipe = GlyphRecipe(1, row.flags);
    recipe.color = row.color;
    DrawGrip(recipe, row.type);
    const std::vector<const GiRecord*> shells = m_recorder.primitives("shell");
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(shells[0]->traits.trueColor, row.ownColor ? own : host);
  }

  // The drag image of a grip that tracks the drag is drawn at the platform grip's position.
  for (const DWORD flags : {DWORD{0}, KVS_GRIP_TRACKS_DRAG}) {
    SCOPED_TRACE(flags);
    m_recorder.clear();
    TestGripRecipe recipe = GlyphRecipe(1, flags);
    // Set apart from the grip point (1, 2), so the two possible places for the drag image cannot
    // be confused. Without the flag the glyph stays at the grip point.
    recipe.position = KvGePoint3d(5, 6, 0);
    DrawGrip(recipe, AcDbGripOperations::kDragImageGrip);
    const std::vector<const GiRecord*> shells = m_recorder.primitives("shell");
    ASSERT_EQ(shells.size(), 1u);
    // Recorded points come before the model transform, so it has to be applied to get the place on
    // the drawing. The first corner of kind 1 lies 0.5 up and to the right of the centre.
    const AcGePoint3d corner = shells[0]->model * shells[0]->points[0];
    const AcGePoint3d centre = flags ? AcGePoint3d(5, 6, 0) : kGripPoint;
    EXPECT_TRUE(corner.isEqualTo(centre + AcGeVector3d(0.5, 0.5, 0))) << corner.x << "," << corner.y;
  }
}

TEST_F(GripGlyphTest, TheGlyphLiesInTheGripsPlaneOrFacesTheViewer) {
  // A view from +X with Z up: the screen's right is world Y.
  m_recorder.testViewport().direction = AcGeVector3d(1, 0, 0);
  m_recorder.testViewport().up = AcGeVector3d(0, 0, 1);
  struct Row {
    const char* name;
    int kind;
    DWORD flags;
    KvGeVector3d xDirection, normal;
    AcGeVector3d x, y;  // where the glyph's X and Y go
  };
  // The own plane takes X from the given direction and Y from normal times X: -Z cross Y is X. The
  // lengths 2 and 3 must not scale the glyph, which the unit vectors expected here check.
  const Row rows[] = {
      {"zero axes: world XY", 1, 0, {}, {}, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis},
      {"kind 0 faces the viewer", 0, 0, {}, {}, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis},
      {"flag 0x40 faces the viewer", 9, KVS_GRIP_FACES_VIEWER, {}, {}, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis},
      {"own plane", 1, 0, KvGeVector3d(0, 2, 0), KvGeVector3d(0, 0, -3), AcGeVector3d::kYAxis, AcGeVector3d::kXAxis},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_recorder.clear();
    TestGripRecipe recipe = GlyphRecipe(row.kind, row.flags);
    recipe.xDirection = row.xDirection;
    recipe.normal = row.normal;
    DrawGrip(recipe);
    const std::vector<const GiRecord*> shells = m_recorder.primitives("shell");
    ASSERT_FALSE(shells.empty());
    const AcGeMatrix3d& model = shells[0]->model;
    EXPECT_TRUE((model * kGripPoint).isEqualTo(kGripPoint)) << "around p";
    // Subtracting the grip point leaves just the direction the glyph's X axis was turned to.
    EXPECT_TRUE((model * (kGripPoint + AcGeVector3d::kXAxis) - kGripPoint).isEqualTo(row.x));
    EXPECT_TRUE((model * (kGripPoint + AcGeVector3d::kYAxis) - kGripPoint).isEqualTo(row.y));
  }

  // A normal parallel to the X direction still draws, X made a perpendicular of the normal.
  m_recorder.clear();
  TestGripRecipe parallel = GlyphRecipe(1);
  parallel.xDirection = KvGeVector3d(0, 0, 1);
  parallel.normal = KvGeVector3d(0, 0, 2);
  DrawGrip(parallel);
  const std::vector<const GiRecord*> shells = m_recorder.primitives("shell");
  ASSERT_EQ(shells.size(), 1u);
  // Only the unit length and a zero Z are checked. Any X perpendicular to the normal will do, and
  // the test leaves open which one is picked.
  const AcGeVector3d x = shells[0]->model * (kGripPoint + AcGeVector3d::kXAxis) - kGripPoint;
  EXPECT_NEAR(x.length(), 1.0, 1e-9);
  EXPECT_NEAR(x.z, 0.0, 1e-9);
}

TEST_F(GripGlyphTest, MissingPiecesAreReportedAndNothingIsPushed) {
  TestGrip grip(GlyphRecipe(1));
  AcDbGripData bare;
  AcDbGripData withGrip(kGripPoint, &grip);
  struct Row {
    const char* name;
    AcDbGripData* data;
    bool context;
  };
  // Each row takes away one of the three things the first check asks for, and the other arguments
  // stay valid.
  const Row rows[] = {{"null grip data", nullptr, true}, {"no application data", &bare, true}, {"no draw context", &withGrip, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_recorder.clear();
    // Counted anew for each row because the monitor keeps the earlier reports. The count proves
    // that this very call reported once, which the text alone could not.
    const std::size_t reports = m_monitor.texts().size();
    KvGripViewportDraw(row.data, row.context ? &m_recorder.viewportDraw() : nullptr, AcDbObjectId::kNull,
                       AcDbGripOperations::kWarmGrip, nullptr, kSize);
    // An early return must come before the transform is pushed, or the host would be left with a
    // push that has no pop.
    EXPECT_TRUE(m_recorder.records().empty());
    ASSERT_EQ(m_monitor.texts().size(), reports + 1);
    EXPECT_TRUE(Logged("RETERRIF3VOID marco, expr: !pThis || !pThis->appData() || !pVD "));
  }
}

// A line item of the extra geometry list. Its linetype scale of 2 is kept as its own and multiplied by
// the drawing scale the renderer is given, so the drawn linetype scale shows that scale.
kvsGeomEntArray ExtraLine() {
  KvsEntityGeometry line(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(3, 0, 0)));
  line.setRProperty(kGEP_LinetypeScale, 2.0);
  line.setIProperty(kGEP_KeepOwnProperties, 1);
  kvsGeomEntArray list;
  list.Add(line);
  return list;
}

TEST_F(GripGlyphTest, ExtraGeometryFollowsTheGlyphWhileTheEntityOpens) {
  MObjPtr<kvs::testing::gate::GripNotedEntity> platform = kvs::testing::gate::NewGripPlatform();
  const AcDbObjectId id = kvs::testing::gate::AppendCarrier(m_db, platform.p);
  // A carrier without a platform object has no scale to give, so the extra line is drawn at
  // drawing scale 1.
  const AcDbObjectId bare = kvs::testing::gate::AppendCarrier(m_db, nullptr);
  // The platform entity's "Scale" is the drawing scale of its grips' extra geometry.
  ASSERT_EQ(platform->setScale(3.0), S_OK);
  struct Row {
    const char* name;
    int kind;
    AcDbObjectId entity;
    bool fails;
    bool extra;
    double linetypeScale;  // the extra line's: 2 times the drawing scale
  };
  // The line's own linetype scale of 2 is multiplied by the drawing scale: 2 * 3 = 6 with the
  // platform object and 2 * 1 = 2 without. Kinds 5 and 20 have no glyph but still draw the line.
  // When the entity does not open, the glyph is drawn and the line is left out.
  const Row rows[] = {
      {"square and line", 1, id, false, true, 6.0},
      {"kind 5: the line only", 5, id, false, true, 6.0},
      {"kind 20: the line only", 20, id, false, true, 6.0},
      {"no platform object: scale 1", 1, bare, false, true, 2.0},
      {"the entity does not open", 1, id, true, false, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_recorder.clear();
    TestGripRecipe recipe = GlyphRecipe(row.kind, KVS_GRIP_EXTRA_GEOMETRY);
    recipe.extraGeometry = ExtraLine();
    if (row.fails) kvs::testing::host::failOpen(row.entity, Acad::eWasErased);
    DrawGrip(recipe, AcDbGripOperations::kWarmGrip, row.entity);
    // Cleared right after the draw, so the forced failure reaches neither the next row nor the
    // check that the entity is closed.
    kvs::testing::faults().clear();
    // The transform is pushed before the first primitive and popped after the last.
    std::vector<std::string> names;
    // Trait calls are left out because they may come before the push; only the transforms and
    // primitives have a fixed order here.
    for (const GiRecord& record : m_recorder.records())
      if (record.kind != GiRecord::Kind::Trait) names.push_back(record.name);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "pushModelTransform");
    EXPECT_EQ(names.back(), "popModelTransform");
    const std::vector<const GiRecord*> lines = m_recorder.primitives("polyline");
    const bool glyph = row.kind == 1;
    // The glyph of kind 1 adds one polyline, its outline, and the extra geometry adds one more.
    // The extra line comes last, which is why back() is used below.
    EXPECT_EQ(lines.size(), (glyph ? 1u : 0u) + (row.extra ? 1u : 0u));
    if (row.extra) {
      ASSERT_FALSE(lines.empty());
      // The line keeps its own coordinates: its end stays at (3, 0, 0) and is not moved to the
      // grip point (1, 2, 0).
      EXPECT_TRUE(lines.back()->points.back().isEqualTo(AcGePoint3d(3, 0, 0)));
      EXPECT_DOUBLE_EQ(lines.back()->traits.linetypeScale, row.linetypeScale);
    }
    EXPECT_TRUE(kvs::testing::gate::IsClosed(row.entity)) << "closed again";
  }
}

// A sheet of the twenty glyphs for a person: warm in the first row, hot in the second, on a grey on
// which both the warm and the hot colour show.
TEST_F(GripGlyphTest, PictureSheetOfTheTwentyGlyphs) {
  for (int row = 0; row < 2; ++row) {
    const auto type = row == 0 ? AcDbGripOperations::kWarmGrip : AcDbGripOperations::kHotGrip;
    for (int kind = 0; kind < 20; ++kind) {
      TestGripRecipe recipe = GlyphRecipe(kind);
      // Without a colour of its own each glyph takes the host colour passed to DrawGrip, 150 in
      // the warm row and 12 in the hot one.
      recipe.color = KVS_GRIP_NO_COLOR;
      recipe.point = KvGePoint3d(kind * 2.0, -row * 2.5, 0);
      // The recorder is not cleared between draws, so all forty glyphs end up in one picture. They
      // are 2 units apart in X, and the second row lies 2.5 units lower.
      DrawGrip(recipe, type, AcDbObjectId::kNull, row == 0 ? 150 : 12);
    }
  }
  const auto written = kvs::testing::host::writePicture(m_recorder, kvs::testing::picturesFolder() / "grip-glyphs.png",
                                                        1600, 260, 0x808080);
  // Only the writing of the file is checked. The shapes are compared in the tests above, and the
  // look of the sheet is left to the person.
  EXPECT_TRUE(written.written) << written.error;
}

}  // namespace KVS_UNITY_ID
}  // namespace
