// Tests of the hatch drawer: the direct-fill decision, the host hatches kept in the entity's hatch
// cache, the background hatch of visible and hidden elements, and how host hatches are drawn.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvHatchCache.h"

#include "GateHostFixture.h"
#include "HatchTestShapes.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ViewTesting.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::Contour;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPi = 3.14159265358979323846;
constexpr DWORD kRed = 0x000000FF;  // index colour 1

// A closed regular polygon of n vertices about (5, 5).
kvsPline3d Polygon(int n, double radius = 2.0) {
  kvsPline3d contour;
  for (int i = 0; i < n; ++i)
    contour.addVertex(
        KvGePoint3d(5 + radius * std::cos(2 * kPi * i / n), 5 + radius * std::sin(2 * kPi * i / n), 0));
  contour.setClosed(true);
  return contour;
}
kvsPline3d Square(double low, double high) {
  return Contour({KvGePoint3d(low, low, 0), KvGePoint3d(high, low, 0), KvGePoint3d(high, high, 0),
                  KvGePoint3d(low, high, 0)},
                 {}, true);
}
kvsPline3d Triangle() {
  return Contour({KvGePoint3d(1, 1, 0), KvGePoint3d(3, 1, 0), KvGePoint3d(2, 3, 0)}, {}, true);
}

kvsHatch Solid(std::initializer_list<kvsPline3d> loops) {
  kvsHatch hatch;
  for (const kvsPline3d& loop : loops) hatch.contours.Add(loop);
  hatch.patternType = 1;
  hatch.patternName = KvsStringW(u"SOLID");
  return hatch;
}
// User-defined lines 0.5 apart over the square (0,0)-(4,4).
kvsHatch Lines(DWORD fill = KVS_COLOR_NONE) {
  kvsHatch hatch;
  hatch.contours.Add(Square(0, 4));
  hatch.patternType = 0;
  hatch.patternSpacing = 0.5;
  hatch.origin = KvGePoint2d(0.25, 0.25);
  hatch.fillColor = fill;
  return hatch;
}

std::string Faces(const std::vector<Adesk::Int32>& faces) {
  std::string text;
  for (Adesk::Int32 value : faces) text += (text.empty() ? "" : " ") + std::to_string(value);
  return text;
}

// What the drawer drew: each shell with its face list ("hatch shell" when a host hatch drew it inside a
// nested drawing), and runs of two-point lines as "lines <n>".
std::vector<std::string> Summary(const GiRecorder& recorder) {
  std::vector<std::string> drawn;
  int lines = 0;
  const auto flush = [&] {
    if (lines) drawn.push_back("lines " + std::to_string(lines));
    lines = 0;
  };
  for (const GiRecord* primitive : recorder.primitives()) {
    if (primitive->name == "polyline" && primitive->points.size() == 2) {
      ++lines;
      continue;
    }
    flush();
    drawn.push_back((primitive->depth > 0 ? "hatch " : "") + primitive->name +
                    (primitive->name == "shell" ? " " + Faces(primitive->faceList) : ""));
  }
  flush();
  return drawn;
}

class HatchDrawerTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }
  void TearDown() override {
    kvs::testing::faults().clear();
    delete m_cache;  // the entity's part
    GateHostTest::TearDown();
  }

  // Draws the hatch into the cleared recorder's world draw.
  void Draw(const kvsHatch& hatch, std::int32_t key = -1, KvHatchCache** cache = nullptr,
            const KvElementOverride* record = nullptr, AcDbEntity* entity = nullptr) {
    m_recorder.clear();
    KvDrawHatchGeometry(hatch, &m_recorder.worldDraw(), key, cache, record, m_db, entity);
    EXPECT_TRUE(m_recorder.transformsBalanced());
  }
  std::vector<std::string> Drawn() const { return Summary(m_recorder); }
  // The shells' true colours, in call order.
  std::vector<AcCmEntityColor> ShellColours() const {
    std::vector<AcCmEntityColor> colours;
    for (const GiRecord* shell : m_recorder.primitives("shell")) colours.push_back(shell->traits.trueColor);
    return colours;
  }

  GiRecorder m_recorder;
  KvHatchCache* m_cache = nullptr;
};

// Background fills and small solid single-loop hatches are filled directly; larger, multi-loop and
// patterned hatches go through a host hatch; a hatch without loops is traced and draws nothing.
TEST_F(HatchDrawerTest, DirectFillDecision) {
  kvsHatch background = Solid({Triangle(), Square(5, 6)});
  background.kind = 2;
  background.patternName = KvsStringW(u"NET");
  kvsHatch user = Solid({Triangle()});
  user.patternType = 0;
  user.patternSpacing = 0.00005;
  kvsHatch gradient = Solid({Triangle()});
  gradient.kind = 1;
  struct Row {
    const char* name;
    kvsHatch hatch;
    std::vector<std::string> drawn;
  } rows[] = {
      {"background fill, two loops", background, {"shell 3 0 1 2 4 3 4 5 6"}},
      {"solid triangle", Solid({Triangle()}), {"shell 3 0 1 2"}},
      {"user-defined lines 0.00005 apart", user, {"shell 3 0 1 2"}},
      {"solid of 8 vertices, the closing point dropped", Solid({Polygon(8)}), {"shell 8 0 1 2 3 4 5 6 7"}},
      {"solid of 9 vertices", Solid({Polygon(9)}), {"hatch shell 9 0 1 2 3 4 5 6 7 8"}},
      {"solid of two loops", Solid({Square(0, 4), Triangle()}), {"hatch shell 4 0 1 2 3 -3 4 5 6"}},
      {"gradient", gradient, {"hatch shell 3 0 1 2"}},
      {"pattern", Lines(), {"lines 8"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Draw(row.hatch);
    EXPECT_EQ(Drawn(), row.drawn);
    EXPECT_EQ(m_recorder.traitValues("selectionMarker"), (std::vector<std::string>{"0"}));
    const auto shells = m_recorder.primitives("shell");
    if (!shells.empty()) {
      EXPECT_EQ(shells[0]->traits.fillType, kAcGiFillAlways);
      EXPECT_EQ(m_recorder.traitValues("fillType").back(), "2") << "fill set to never after";
    }
  }

  Draw(kvsHatch());
  EXPECT_TRUE(m_recorder.records().empty());
  EXPECT_TRUE(Logged("Empty _hatch"));
}

// A background fill takes the background colour of model space with TILEMODE 1 and of the layout with
// TILEMODE 0, and puts the traits' colour back after.
TEST_F(HatchDrawerTest, BackgroundFillInTheSpaceBackground) {
  kvs::testing::host::setDisplayColors(0x000080, 0x008000);
  kvsHatch hatch = Solid({Triangle()});
  hatch.kind = 2;
  const AcCmEntityColor before = m_recorder.worldDraw().subEntityTraits().trueColor();
  for (const bool tilemode : {true, false}) {
    SCOPED_TRACE(tilemode);
    ASSERT_EQ(m_db->setTilemode(tilemode), Acad::eOk);
    KvReleaseDrawerState();  // the colours are read afresh
    Draw(hatch);
    EXPECT_EQ(ShellColours(), (std::vector<AcCmEntityColor>{tilemode ? AcCmEntityColor(0x80, 0, 0)
                                                                     : AcCmEntityColor(0, 0x80, 0)}));
    EXPECT_EQ(m_recorder.worldDraw().subEntityTraits().trueColor(), before);
  }
}

// An unchanged hatch is drawn from the cache without building a host hatch (a draw while the host heap
// refuses everything still draws); a changed angle or spacing through the element override rebuilds.
TEST_F(HatchDrawerTest, CacheKeepsHostHatchesWhileTheHatchIsUnchanged) {
  const kvsHatch hatch = Lines(kRed);
  Draw(hatch, 5, &m_cache);
  ASSERT_NE(m_cache, nullptr);
  const std::vector<std::string> first = Drawn();
  EXPECT_EQ(first, (std::vector<std::string>{"shell 4 0 1 2 3", "lines 8"}));
  AcDbHatch* background = nullptr;
  AcDbHatch* host = m_cache->find(5, hatch, &background);
  ASSERT_NE(host, nullptr);
  EXPECT_NE(background, nullptr);

  kvs::testing::faults().failAlways("host.heap");
  Draw(hatch, 5, &m_cache);
  EXPECT_EQ(Drawn(), first) << "drawn from the cache";

  struct Row {
    const char* name;
    DWORD flag;
    double angle, spacing;
  } rows[] = {{"angle", KVS_ELEMENT_OVERRIDE_HATCH_ANGLE, kPi / 2, 0.0},
              {"spacing", KVS_ELEMENT_OVERRIDE_HATCH_SPACING, 0.0, 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KvElementOverride record;
    record.key = 5;
    record.flags = row.flag;
    record.hatchAngle = row.angle;
    record.hatchSpacing = row.spacing;
    kvs::testing::faults().failAlways("host.heap");
    Draw(hatch, 5, &m_cache, &record);
    EXPECT_TRUE(Drawn().empty()) << "a host hatch had to be built";
    kvs::testing::faults().clear();
    Draw(hatch, 5, &m_cache, &record);
    kvsHatch changed = hatch;
    if (row.flag == KVS_ELEMENT_OVERRIDE_HATCH_ANGLE) changed.patternAngle = row.angle;
    if (row.flag == KVS_ELEMENT_OVERRIDE_HATCH_SPACING) changed.patternSpacing = row.spacing;
    EXPECT_NE(m_cache->find(5, changed), nullptr);
    EXPECT_EQ(m_cache->find(5, hatch), nullptr) << "replaced under the key";
    EXPECT_EQ(m_cache->GetCount(), 1);
  }
}

// Key -1 and a draw without a cache slot build the host hatches on every draw and delete both after it.
TEST_F(HatchDrawerTest, UncachedHatchesAreBuiltAndDeletedOnEveryDraw) {
  const kvsHatch hatch = Lines(kRed);
  struct Row {
    const char* name;
    bool slot;
  } rows[] = {{"key -1", true}, {"no cache slot", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto live = kvs::testing::host::liveHeapBlocks();
    for (int i = 0; i < 2; ++i) {
      Draw(hatch, -1, row.slot ? &m_cache : nullptr);
      EXPECT_EQ(Drawn(), (std::vector<std::string>{"shell 4 0 1 2 3", "lines 8"}));
      EXPECT_EQ(kvs::testing::host::liveHeapBlocks(), live) << "both host hatches deleted";
    }
    kvs::testing::faults().failAlways("host.heap");
    Draw(hatch, -1, row.slot ? &m_cache : nullptr);
    EXPECT_TRUE(Drawn().empty()) << "built again";
    kvs::testing::faults().clear();
  }
  ASSERT_NE(m_cache, nullptr) << "the slot still gets its cache";
  EXPECT_EQ(m_cache->GetCount(), 0);
}

// The background hatch is drawn in the background colour word (the entity's colour for an unset word),
// not for a hidden element; the pattern is drawn in every case, in the traits' colour.
TEST_F(HatchDrawerTest, BackgroundHatchColoursAndHiddenElements) {
  AcDbLine entity;
  entity.setColorIndex(3);
  KvElementOverride hidden;
  hidden.visible = 0;
  KvElementOverride shown;
  struct Row {
    const char* name;
    DWORD word;
    const KvElementOverride* record;
    std::vector<AcCmEntityColor> shells;
  } rows[] = {
      {"colour word", kRed, nullptr, {CEntCvt::ColorToAcEntityColor(kRed)}},
      {"unset word: the entity's colour", KVS_COLOR_UNSET, &shown, {entity.entityColor()}},
      {"hidden element", kRed, &hidden, {}},
      {"no background colour", KVS_COLOR_NONE, nullptr, {}},
  };
  AcCmEntityColor traits;
  traits.setRGB(10, 20, 30);
  kvs::testing::host::GiTraits initial;
  initial.trueColor = traits;
  m_recorder.setInitialTraits(initial);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Draw(Lines(row.word), -1, nullptr, row.record, &entity);
    EXPECT_EQ(ShellColours(), row.shells);
    const auto lines = m_recorder.primitives("polyline");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0]->traits.trueColor, traits);
    EXPECT_EQ(m_recorder.worldDraw().subEntityTraits().trueColor(), traits);
  }
}

// A solid host hatch is drawn with the saved true colour (by red, green and blue, or by index), the
// traits' layer, linetype and linetype scale; a pattern as its lines from the last to the first at z 0.
TEST_F(HatchDrawerTest, HostHatchesDrawnWithTheTraitsAndPatternsLastToFirst) {
  kvs::testing::host::GiTraits traits;
  const AcDbObjectId layer = m_db->clayer();
  const AcDbObjectId linetype = m_db->continuousLinetype();
  traits.layer = layer;
  traits.linetype = linetype;
  traits.linetypeScale = 2.5;
  AcCmEntityColor rgb;
  rgb.setRGB(10, 20, 30);
  AcCmEntityColor index;
  index.setColorIndex(5);
  for (const AcCmEntityColor& colour : {rgb, index}) {
    traits.trueColor = colour;
    m_recorder.setInitialTraits(traits);
    Draw(Solid({Square(0, 4), Triangle()}));
    const auto shells = m_recorder.primitives("shell");
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_GT(shells[0]->depth, 0) << "the host hatch drew itself";
    EXPECT_EQ(shells[0]->traits.trueColor, colour);
    EXPECT_EQ(shells[0]->traits.layer, layer);
    EXPECT_EQ(shells[0]->traits.linetype, linetype);
    EXPECT_DOUBLE_EQ(shells[0]->traits.linetypeScale, 2.5);
  }

  AcDbHatch reference;
  ASSERT_EQ(CEntCvt::ConvertHatch(&reference, Lines()), S_OK);
  Draw(Lines());
  const auto lines = m_recorder.primitives("polyline");
  ASSERT_EQ(static_cast<int>(lines.size()), reference.numHatchLines());
  for (int i = 0; i < reference.numHatchLines(); ++i) {
    AcGePoint2d start, end;
    ASSERT_EQ(reference.getHatchLineDataAt(reference.numHatchLines() - 1 - i, start, end), Acad::eOk);
    EXPECT_EQ(lines[static_cast<std::size_t>(i)]->points,
              (std::vector<AcGePoint3d>{AcGePoint3d(start.x, start.y, 0), AcGePoint3d(end.x, end.y, 0)}));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
