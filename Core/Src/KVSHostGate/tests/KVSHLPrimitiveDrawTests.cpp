// The hidden-line primitive's viewport drawing: what each kind draws for each direction and colour
// flag, at the glyph-sized lengths of two zooms, with every temporary fill deleted.
#include "GateHostFixture.h"

#include "EntCvt/CEntCvt.h"
#include "kvsBaseObject/KVSHLPrimitive.h"

#include <Host/AcCm.h>
#include <Host/AcDbCurves.h>
#include <Host/AcGe.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/GiTesting.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kTol = 1e-9;
constexpr DWORD kOwnWord = KVS_COLOR_TRUE | 0x204080u;  // rgb 128, 64, 32
constexpr Adesk::UInt16 kEntityIndex = 3;

// What one recorded primitive must be.
struct HlExpected {
  enum class Colour { Index, Own, SameAsNext };  // SameAsNext: the traits' index of the shaft drawn after
  std::string name;  // "polyline", "circle", "shell" (a fill, one level down)
  std::vector<AcGePoint3d> points;  // polyline ends, circle or disc centre, triangle corners
  double radius = 0.0;               // circles and discs
  Colour colour = Colour::Index;
};

bool HlNear(const AcGePoint3d& a, const AcGePoint3d& b) { return a.distanceTo(b) <= kTol; }

// The Part's drawing of a primitive at p, written out independently of the class.
std::vector<HlExpected> HlExpectedDrawing(std::int32_t kind, const AcGeVector3d& d, std::int32_t flags,
                                          const AcGePoint3d& p, double c) {
  using Colour = HlExpected::Colour;
  std::vector<HlExpected> out;
  const bool arrow = kind == 2 || kind == 4 || kind == 0x20000000;
  const bool dot = kind == 1 || kind == 4 || kind == 0x20000000;
  const bool bar = kind == 4 || kind == 0x20000000;
  const bool inPlane = std::fabs(d.z) <= 0.0001;
  const Colour marks = (flags & 0x6) ? Colour::Own : Colour::Index;
  if (arrow) {
    if (inPlane) {
      const double len = d.length();
      const AcGeVector3d u = len > 1e-12 ? d / len : d;
      const AcGePoint3d t = p + u * (5.0 * c);
      const double m = std::atan2(p.y - t.y, p.x - t.x);
      const double g = 1.5 * c / 0.984808;
      out.push_back({"shell",
                     {AcGePoint3d(t.x, t.y, 0.0),
                      AcGePoint3d(t.x + g * std::cos(m + 0.165806), t.y + g * std::sin(m + 0.165806), 0.0),
                      AcGePoint3d(t.x + g * std::cos(m - 0.165806), t.y + g * std::sin(m - 0.165806), 0.0)},
                     0.0,
                     Colour::SameAsNext});
      out.push_back({"polyline", {t, p}, 0.0, marks});
    } else if (d.z < 0.0) {
      out.push_back({"circle", {p}, 0.375 * c, marks});
    } else {
      out.push_back({"shell", {AcGePoint3d(p.x, p.y, 0.0)}, 0.375 * c, marks});
    }
  }
  if (dot && !inPlane) out.push_back({"shell", {AcGePoint3d(p.x, p.y, 0.0)}, c / 3.0, marks});
  if (bar) {
    const Colour all = (flags & 0x4) ? Colour::Own : Colour::Index;
    if (inPlane) {
      AcGeVector3d n = d.perpVector();
      if (n.length() > 1e-12) n /= n.length();
      out.push_back({"polyline", {p + n * (3.0 * c), p - n * (3.0 * c)}, 0.0, all});
    } else {
      const double h = 3.0 * c;
      out.push_back({"polyline", {AcGePoint3d(p.x - h, p.y - h, 0), AcGePoint3d(p.x + h, p.y + h, 0)}, 0.0, all});
      out.push_back({"polyline", {AcGePoint3d(p.x - h, p.y + h, 0), AcGePoint3d(p.x + h, p.y - h, 0)}, 0.0, all});
    }
  }
  return out;
}

class HLPrimitiveDrawTest : public kvs::testing::gate::GateHostTest {};

TEST_F(HLPrimitiveDrawTest, KindsDirectionsFlagsAndZooms) {
  using Colour = HlExpected::Colour;
  const AcCmEntityColor own = CEntCvt::ColorToAcEntityColor(kOwnWord);
  AcDbLine probe;
  probe.setColor(CEntCvt::ColorToAc(kOwnWord));
  const Adesk::UInt16 ownIndex = probe.colorIndex();
  kvs::testing::kvtyp::defParams().setParam(5, static_cast<std::int32_t>(kOwnWord));
  kvs::testing::host::setOsnapGlyphSize(10);
  const std::int32_t kinds[] = {0, 1, 2, 3, 4, 0x20000000};
  const struct {
    const char* what;
    AcGeVector3d d;
  } directions[] = {{"in plane", AcGeVector3d(3, 4, 0.00005)},
                    {"zero", AcGeVector3d(0, 0, 0)},
                    {"down", AcGeVector3d(1, 0, -2)},
                    {"up", AcGeVector3d(0, 1, 3)}};
  const std::int32_t flagSets[] = {0, 0x2, 0x4};
  const double zooms[] = {4.0, 8.0};  // pixels in y of a unit square: c = 2.5, then 1.25
  const AcGePoint3d p(10, 20, 5);
  int drawn = 0;
  for (double zoom : zooms) {
    for (std::int32_t kind : kinds) {
      for (const auto& dir : directions) {
        for (std::int32_t flags : flagSets) {
          SCOPED_TRACE("kind " + std::to_string(kind) + " " + dir.what + " flags " + std::to_string(flags) +
                       " zoom " + std::to_string(zoom));
          std::unique_ptr<KVSHLPrimitive> prim(new KVSHLPrimitive);
          prim->AcDbEntity::setColorIndex(kEntityIndex);
          prim->setPosition(p);
          prim->setDirection(dir.d);
          prim->setKind(kind);
          prim->setFlags(flags);
          ASSERT_EQ(prim->colorWord(), kOwnWord);
          kvs::testing::host::TestViewportDraw draw;
          draw.testViewport().area = AcGePoint2d(1.0, zoom);
          const std::size_t heapBefore = kvs::testing::host::liveHeapBlocks().size();
          draw.drawPasses(*prim);
          EXPECT_EQ(kvs::testing::host::liveHeapBlocks().size(), heapBefore) << "every fill deleted";

          const double c = 10.0 / zoom;
          const std::vector<HlExpected> expected = HlExpectedDrawing(kind, dir.d, flags, p, c);
          const auto got = draw.primitives();
          ASSERT_EQ(got.size(), expected.size()) << draw.dump();
          drawn += expected.empty() ? 0 : 1;
          for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const HlExpected& e = expected[i];
            const auto& r = *got[i];
            ASSERT_EQ(r.name, e.name) << draw.dump();
            if (e.name == "polyline") {
              ASSERT_EQ(r.points.size(), 2u);
              EXPECT_TRUE(HlNear(r.points[0], e.points[0]) && HlNear(r.points[1], e.points[1])) << draw.dump();
              EXPECT_EQ(r.depth, 0);
            } else if (e.name == "circle") {
              ASSERT_EQ(r.points.size(), 1u);
              EXPECT_TRUE(HlNear(r.points[0], e.points[0]));
              ASSERT_FALSE(r.values.empty());
              EXPECT_NEAR(r.values[0], e.radius, kTol);
              ASSERT_FALSE(r.vectors.empty());
              EXPECT_EQ(r.vectors[0], AcGeVector3d::kZAxis);
            } else {
              EXPECT_EQ(r.depth, 1) << "a fill is a drawable drawn through the viewport's geometry";
              EXPECT_EQ(r.traits.fillType, kAcGiFillAlways);
              if (e.radius == 0.0) {
                ASSERT_EQ(r.points.size(), 3u);
                for (const AcGePoint3d& corner : e.points) {
                  bool found = false;
                  for (const AcGePoint3d& q : r.points) found = found || HlNear(q, corner);
                  EXPECT_TRUE(found) << corner.x << "," << corner.y;
                }
              } else {
                ASSERT_GE(r.points.size(), 8u);
                for (const AcGePoint3d& q : r.points) EXPECT_NEAR(q.distanceTo(e.points[0]), e.radius, kTol);
              }
            }
            switch (e.colour) {
              case Colour::Index: EXPECT_EQ(r.traits.color, kEntityIndex); break;
              case Colour::Own:
                // A fill is an entity: drawn in the index nearest to its true colour.
                if (e.name == "shell")
                  EXPECT_EQ(r.traits.color, ownIndex) << draw.dump();
                else
                  EXPECT_EQ(r.traits.trueColor, own) << draw.dump();
                break;
              case Colour::SameAsNext:
                ASSERT_LT(i + 1, got.size());
                EXPECT_EQ(r.traits.color, got[i + 1]->traits.color);
                if (!(flags & 0x6)) {
                  EXPECT_EQ(r.traits.color, kEntityIndex);
                }
                break;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(drawn, 0);
}

// Halving the zoom doubles every length: the ring's radius and the cross's size follow c.
TEST_F(HLPrimitiveDrawTest, HalvingTheZoomDoublesTheSizeInDrawingUnits) {
  kvs::testing::host::setOsnapGlyphSize(7);
  std::unique_ptr<KVSHLPrimitive> prim(new KVSHLPrimitive);
  prim->setKind(4);
  prim->setDirection(AcGeVector3d(0, 0, -1));
  double radii[2] = {};
  double crossLengths[2] = {};
  for (int i = 0; i < 2; ++i) {
    kvs::testing::host::TestViewportDraw draw;
    draw.testViewport().area = AcGePoint2d(1.0, i == 0 ? 2.0 : 1.0);
    draw.drawPasses(*prim);
    const auto circles = draw.primitives("circle");
    ASSERT_EQ(circles.size(), 1u);
    radii[i] = circles[0]->values[0];
    const auto lines = draw.primitives("polyline");
    ASSERT_EQ(lines.size(), 2u);
    crossLengths[i] = lines[0]->points[0].distanceTo(lines[0]->points[1]);
  }
  EXPECT_NEAR(radii[1], 2.0 * radii[0], kTol);
  EXPECT_NEAR(crossLengths[1], 2.0 * crossLengths[0], kTol);
  EXPECT_NEAR(radii[0], 0.375 * 3.5, kTol);
}

}  // namespace KVS_UNITY_ID
}  // namespace
