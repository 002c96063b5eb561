// Tests of the text drawer: what draws nothing, the frame, the background mask and its colours, the
// styled text primitive, the text's own geometry through the renderer, and view alignment.
#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "GateHostFixture.h"
#include "StyleManagerScope.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/ViewTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr KVS_STANDARD kStandard = 0x8000;
constexpr DWORD kFrames = KVS_RENDER_TEXT_FRAMES;
constexpr DWORD kFacing = KVS_RENDER_TEXT_FACING;

// "ab" at (1, 1) along X, 2 high: its box is 4 × 2.
kvsText Text(const char16_t* string = u"ab", double height = 2.0, bool masked = false) {
  kvsText text(string, KvGePoint3d(1, 1, 0), KvGeVector3d(1, 0, 0), u"", height);
  if (masked) text.setFlags(kvsText::kBackground);
  return text;
}

bool Near(const AcGePoint3d& a, const AcGePoint3d& b) { return a.distanceTo(b) < 1e-9; }

class KvTextDrawerTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    m_styles.emplace();
    CEntCvt::ResetCaches();
    auto* record = new AcDbTextStyleTableRecord;
    record->setTextSize(0.0);
    AddRecord(&AcDbDatabase::getTextStyleTable, record, u"KvText");
    kvs::testing::kvtyp::defParams().setRealParam(2009, 0.5);  // the mask offset
    kvs::testing::host::setDisplayColors(0x00030201, 0x00060504);  // model, layout (0x00BBGGRR)
  }
  void TearDown() override {
    CEntCvt::ResetCaches();
    m_styles.reset();
    GateHostTest::TearDown();
  }

  // Draws the text item into the cleared recorder's world draw.
  void Draw(const kvsText& text, DWORD flags = 0) {
    m_gi.clear();
    KvDrawText(KvsEntityGeometry(text), &m_gi.worldDraw(), flags, nullptr, m_db, 1.0, kStandard);
    EXPECT_TRUE(m_gi.transformsBalanced());
  }
  // The trait calls and primitive names in call order.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const GiRecord& record : m_gi.records()) {
      if (record.kind == GiRecord::Kind::Trait) calls.push_back(record.name + " " + record.args);
      if (record.kind == GiRecord::Kind::Primitive) calls.push_back(record.name);
    }
    return calls;
  }

  std::optional<kvs::testing::gate::StyleManagerScope> m_styles;
  GiRecorder m_gi;
};

// One table over what a text draws: nothing, its frame, its mask in the colours of the draw, its text.
TEST_F(KvTextDrawerTest, DrawsMaskFrameAndText) {
  const std::vector<std::string> white = {"fillType 1", "trueColor rgb:255,255,255", "shell", "trueColor byLayer",
                                          "fillType 2", "text"};
  struct Row {
    const char* name;
    kvsText text;
    DWORD flags;
    std::function<void(GiRecorder&, AcDbDatabase*)> context;
    std::vector<std::string> calls;
  };
  auto none = [](GiRecorder&, AcDbDatabase*) {};
  const std::vector<Row> rows = {
      {"empty string", Text(u"", 2.0, true), 0, none, {}},
      {"height 0.00005", Text(u"ab", 0.00005, true), 0, none, {}},
      {"frame display: no mask", Text(u"ab", 2.0, true), kFrames, none, {"polyline"}},
      {"plain text", Text(), 0, none, {"text"}},
      {"plotting: white", Text(u"ab", 2.0, true), 0, [](GiRecorder& gi, AcDbDatabase*) { gi.setPlotGeneration(true); },
       white},
      {"proxy graphics: white", Text(u"ab", 2.0, true), 0,
       [](GiRecorder& gi, AcDbDatabase*) { gi.setRegenType(kAcGiSaveWorldDrawForProxy); }, white},
      {"TILEMODE 1: model background", Text(u"ab", 2.0, true), 0, none,
       {"fillType 1", "trueColor rgb:1,2,3", "shell", "trueColor byLayer", "fillType 2", "text"}},
      {"TILEMODE 0: layout background", Text(u"ab", 2.0, true), 0,
       [](GiRecorder&, AcDbDatabase* db) { db->setTilemode(false); },
       {"fillType 1", "trueColor rgb:4,5,6", "shell", "trueColor byLayer", "fillType 2", "text"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_gi.setPlotGeneration(false);
    m_gi.setRegenType(kAcGiStandardDisplay);
    m_db->setTilemode(true);
    row.context(m_gi, m_db);
    Draw(row.text, row.flags);
    EXPECT_EQ(Calls(), row.calls);
  }

  // The frame: the box from the position, closed.
  Draw(Text(), kFrames);
  ASSERT_EQ(m_gi.primitives("polyline").size(), 1u);
  const std::vector<AcGePoint3d> frame = {{1, 1, 0}, {5, 1, 0}, {5, 3, 0}, {1, 3, 0}, {1, 1, 0}};
  const auto& framePoints = m_gi.primitives("polyline")[0]->points;
  ASSERT_EQ(framePoints.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(Near(framePoints[i], frame[i])) << i;

  // The mask: the box grown by the offset, its four corners and the first again as one face.
  Draw(Text(u"ab", 2.0, true));
  ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
  const GiRecord& shell = *m_gi.primitives("shell")[0];
  EXPECT_EQ(shell.faceList, (std::vector<Adesk::Int32>{5, 0, 1, 2, 3, 4}));
  const std::vector<AcGePoint3d> mask = {{0.5, 0.5, 0}, {5.5, 0.5, 0}, {5.5, 3.5, 0}, {0.5, 3.5, 0}, {0.5, 0.5, 0}};
  ASSERT_EQ(shell.points.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(Near(shell.points[i], mask[i])) << i;
  EXPECT_EQ(shell.traits.fillType, kAcGiFillAlways);

  // The text primitive: at the position, normal Z, the text's direction, the whole string, not raw, in
  // the current text style with the text's height.
  kvsText turned = Text();
  turned.setDirection(KvGeVector3d(0, 2, 0));
  Draw(turned);
  ASSERT_EQ(m_gi.primitives("text").size(), 1u);
  const GiRecord& text = *m_gi.primitives("text")[0];
  EXPECT_TRUE(Near(text.points.at(0), AcGePoint3d(1, 1, 0)));
  ASSERT_EQ(text.vectors.size(), 2u);
  EXPECT_EQ(text.vectors[0], AcGeVector3d(0, 0, 1));
  EXPECT_EQ(text.vectors[1], AcGeVector3d(0, 2, 0));
  EXPECT_EQ(text.text, u"ab");
  EXPECT_EQ(text.number, -1);
  EXPECT_FALSE(text.raw);
  ASSERT_TRUE(text.textStyle);
  EXPECT_EQ(std::u16string(text.textStyle->styleName()), u"KvText");
  EXPECT_DOUBLE_EQ(text.textStyle->textSize(), 2.0);
  EXPECT_DOUBLE_EQ(text.textStyle->obliquingAngle(), 0.0) << "-10: the style's";
  EXPECT_DOUBLE_EQ(text.textStyle->xScale(), 1.0) << "0: the style's";
  turned.setOblique(0.3);
  turned.setWidthFactor(0.7);
  Draw(turned);
  ASSERT_EQ(m_gi.primitives("text").size(), 1u);
  EXPECT_DOUBLE_EQ(m_gi.primitives("text")[0]->textStyle->obliquingAngle(), 0.3);
  EXPECT_DOUBLE_EQ(m_gi.primitives("text")[0]->textStyle->xScale(), 0.7);
}

// A text with its own geometry draws that list through the renderer in keep-traits mode (the glyphs
// keep the text's traits: no setter runs for them), unless frames are shown.
TEST_F(KvTextDrawerTest, OwnGeometryThroughTheRenderer) {
  kvsGeomEntArray glyphs;
  KvsEntityGeometry stroke(KvGeLineSeg3d(KvGePoint3d(1, 1, 0), KvGePoint3d(2, 3, 0)));
  stroke.setColor(0x0000FF);
  glyphs.Add(stroke);
  glyphs.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(2, 3, 0), KvGePoint3d(3, 1, 0))));
  kvsText text = Text();
  text.setGeometry(glyphs);

  Draw(text);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"polyline", "polyline"}));
  Draw(text, kFrames);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"polyline"}));
  EXPECT_EQ(m_gi.primitives("polyline")[0]->points.size(), 5u) << "the frame, not the glyphs";

  // Handed over by the renderer: the glyphs in the text item's colour, set once for the item.
  KvsEntityGeometry item(text);
  item.setColor(0x00FF00);
  kvsGeomEntArray list;
  list.Add(item);
  m_gi.clear();
  drawEntityGeometry(&m_gi.worldDraw(), list, 0, kStandard, nullptr, nullptr, nullptr, m_db, nullptr, 1.0);
  ASSERT_EQ(m_gi.primitives("polyline").size(), 2u);
  EXPECT_EQ(m_gi.primitives("text").size(), 0u);
  EXPECT_EQ(m_gi.traitCalls("trueColor"), 1u);
  EXPECT_EQ(m_gi.primitives("polyline")[1]->traits.trueColor, CEntCvt::ColorToAcEntityColor(0x00FF00));
}

// View alignment in a viewport draw: the text turns about its centre, which stays where the model
// transform puts it, so that its frame lies on the view frame; the transforms are balanced. A world
// draw ignores the flag.
TEST_F(KvTextDrawerTest, ViewAlignmentTurnsTheTextAboutItsCentre) {
  auto& viewport = m_gi.testViewport();
  viewport.direction = AcGeVector3d(0, -3, 0);  // looking from the front, not normalised
  viewport.up = AcGeVector3d(0, 0, 1);
  AcGiViewportDraw& draw = m_gi.viewportDraw();
  AcGeMatrix3d outer;
  outer.setToTranslation(AcGeVector3d(10, 20, 0));
  m_gi.clear();
  ASSERT_TRUE(draw.geometry().pushModelTransform(outer));
  KvDrawText(KvsEntityGeometry(Text()), &draw, kFacing, nullptr, m_db, 1.0, kStandard);
  draw.geometry().popModelTransform();
  EXPECT_TRUE(m_gi.transformsBalanced());
  AcGeMatrix3d after;
  draw.geometry().getModelToWorldTransform(after);
  EXPECT_TRUE(after.isEqualTo(AcGeMatrix3d()));

  ASSERT_EQ(m_gi.primitives("text").size(), 1u);
  const AcGeMatrix3d& model = m_gi.primitives("text")[0]->model;
  const AcGePoint3d centre(3, 2, 0);  // position + half the box along and across
  EXPECT_TRUE(Near(AcGePoint3d(centre).transformBy(model), AcGePoint3d(13, 22, 0)));
  const AcGePoint3d along = AcGePoint3d(4, 2, 0).transformBy(model);
  const AcGePoint3d across = AcGePoint3d(3, 3, 0).transformBy(model);
  EXPECT_TRUE(Near(along, AcGePoint3d(14, 22, 0))) << "X onto up × view direction";
  EXPECT_TRUE(Near(across, AcGePoint3d(13, 22, 1))) << "Y onto the up vector";

  m_gi.clear();
  KvDrawText(KvsEntityGeometry(Text()), &m_gi.worldDraw(), kFacing, nullptr, m_db, 1.0, kStandard);
  for (const GiRecord& record : m_gi.records()) EXPECT_NE(record.kind, GiRecord::Kind::Push);
  ASSERT_EQ(m_gi.primitives("text").size(), 1u);
  EXPECT_TRUE(m_gi.primitives("text")[0]->model.isEqualTo(AcGeMatrix3d()));
}

}  // namespace KVS_UNITY_ID
}  // namespace
