// The multiline text's fragments (lines placed by the attachment and sized by the shared text metric),
// the current UCS, and the AcGe ray.
#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcEd.h>
#include <Host/AcGeCurves.h>
#include <Host/Testing/EditorTesting.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPitch = 5.0 / 3.0;  // line pitch per unit of height

// What the callback saw of one fragment.
struct Seen {
  std::u16string text, font, bigfont, fontname;
  AcGePoint3d location;
  AcGeVector3d direction;
  double width, height, widthFactor, oblique;
  bool bold;
};

struct Collector {
  std::vector<Seen> seen;
  int stopAfter = -1;  // answer 0 at this call (0-based), go on otherwise
};

int Collect(AcDbMTextFragment* f, void* context) {
  auto& collector = *static_cast<Collector*>(context);
  collector.seen.push_back({f->text, f->font, f->bigfont, f->fontname, f->location, f->direction, f->extents.x,
                            f->extents.y, f->widthFactor, f->obliqueAngle, f->bold});
  return static_cast<int>(collector.seen.size()) - 1 == collector.stopAfter ? 0 : 1;
}

std::vector<Seen> Explode(const AcDbMText& mtext, int stopAfter = -1) {
  Collector collector;
  collector.stopAfter = stopAfter;
  mtext.explodeFragments(&Collect, &collector);
  return collector.seen;
}

bool Near(const AcGePoint3d& a, const AcGePoint3d& b) { return a.isEqualTo(b, AcGeTol()); }

// Two lines "AB" and "CDE" at height 2: widths 2.4 and 3.6, block 3.6 wide and 2 + pitch high.
TEST(MTextFragments, OneFragmentPerLinePlacedByTheAttachment) {
  const double h = 2.0;
  const double blockHeight = kPitch * h + h;
  struct Case {
    AcDbMText::AttachmentPoint attachment;
    AcGePoint3d first, second;  // the baselines' left ends, relative to the location (10, 20, 0)
  } cases[] = {
      {AcDbMText::kTopLeft, {0, -h, 0}, {0, -kPitch * h - h, 0}},
      {AcDbMText::kMiddleCenter, {-1.2, blockHeight / 2 - h, 0}, {-1.8, blockHeight / 2 - kPitch * h - h, 0}},
      {AcDbMText::kBottomRight, {-2.4, blockHeight - h, 0}, {-3.6, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attachment));
    AcDbMText mtext;
    mtext.setContents(u"A\\LB\\PCDE");
    mtext.setLocation(AcGePoint3d(10, 20, 0));
    mtext.setTextHeight(h);
    mtext.setAttachment(c.attachment);
    const std::vector<Seen> seen = Explode(mtext);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, u"AB");  // format codes taken out
    EXPECT_EQ(seen[1].text, u"CDE");
    EXPECT_DOUBLE_EQ(seen[0].width, 2 * 0.6 * h);
    EXPECT_DOUBLE_EQ(seen[1].width, 3 * 0.6 * h);
    EXPECT_EQ(seen[0].height, h);
    const AcGeVector3d offset = AcGePoint3d(10, 20, 0) - AcGePoint3d::kOrigin;
    EXPECT_TRUE(Near(seen[0].location, c.first + offset)) << seen[0].location.x << " " << seen[0].location.y;
    EXPECT_TRUE(Near(seen[1].location, c.second + offset)) << seen[1].location.x << " " << seen[1].location.y;
  }
}

TEST(MTextFragments, RotationLineSpacingAndEmptyLines) {
  AcDbMText mtext;
  mtext.setContents(u"A\\P\\PB");  // the empty middle line gives no fragment but keeps its place
  mtext.setTextHeight(1.0);
  mtext.setLineSpacingFactor(2.0);
  mtext.setRotation(1.5707963267948966);  // the text runs along y, its lines step along +x
  const std::vector<Seen> seen = Explode(mtext);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].direction.isEqualTo(AcGeVector3d(0, 1, 0)));
  EXPECT_TRUE(Near(seen[0].location, AcGePoint3d(1, 0, 0)));
  EXPECT_TRUE(Near(seen[1].location, AcGePoint3d(2 * 2 * kPitch + 1, 0, 0)));
}

// A height of 0 takes the style's fixed size, else its prior size; the style gives the width factor,
// slant and font names.
TEST(MTextFragments, TheStyleFillsInHeightWidthFactorAndFonts) {
  for (double fixed : {3.0, 0.0}) {
    SCOPED_TRACE(fixed);
    AcDbDatabase db(true, true);
    AcDbTextStyleTable* table = nullptr;
    ASSERT_EQ(db.getTextStyleTable(table, AcDb::kForWrite), Acad::eOk);
    auto* record = new AcDbTextStyleTableRecord;
    record->setName(u"Notes");
    record->setFileName(u"romans.shx");
    record->setBigFontFileName(u"big.shx");
    record->setFont(u"Sans", true, false, 0, 0);
    record->setXScale(0.5);
    record->setObliquingAngle(0.2);
    record->setTextSize(fixed);
    record->setPriorSize(4.0);
    AcDbObjectId style;
    ASSERT_EQ(table->add(style, record), Acad::eOk);
    record->close();
    table->close();

    AcDbMText mtext;
    ASSERT_EQ(mtext.setTextStyle(style), Acad::eOk);
    mtext.setContents(u"ABCD");
    const std::vector<Seen> seen = Explode(mtext);
    ASSERT_EQ(seen.size(), 1u);
    const double height = fixed > 0 ? fixed : 4.0;
    EXPECT_EQ(seen[0].height, height);
    EXPECT_DOUBLE_EQ(seen[0].width, 4 * 0.6 * height * 0.5);
    EXPECT_EQ(seen[0].widthFactor, 0.5);
    EXPECT_EQ(seen[0].oblique, 0.2);
    EXPECT_EQ(seen[0].font, u"romans.shx");
    EXPECT_EQ(seen[0].bigfont, u"big.shx");
    EXPECT_EQ(seen[0].fontname, u"Sans");
    EXPECT_TRUE(seen[0].bold);
  }
}

TEST(MTextFragments, AnAnswerOfZeroStopsTheExplosion) {
  AcDbMText mtext;
  mtext.setContents(u"1\\P2\\P3");
  mtext.setTextHeight(1.0);
  EXPECT_EQ(Explode(mtext).size(), 3u);
  EXPECT_EQ(Explode(mtext, 0).size(), 1u);
  EXPECT_EQ(Explode(mtext, 1).size(), 2u);
  mtext.setContents(u"");
  EXPECT_TRUE(Explode(mtext).empty());
  mtext.explodeFragments(nullptr, nullptr);  // no callback: nothing to do
}

TEST(CurrentUcs, IdentityUntilATestSetsIt) {
  AcGeMatrix3d matrix;
  matrix.setToTranslation(AcGeVector3d(1, 2, 3));
  ASSERT_EQ(acedGetCurrentUCS(matrix), Acad::eOk);
  EXPECT_EQ(matrix, AcGeMatrix3d::kIdentity);
  AcGeMatrix3d moved;
  moved.setToTranslation(AcGeVector3d(1, 2, 3));
  kvs::testing::host::setCurrentUCS(moved);
  acedGetCurrentUCS(matrix);
  EXPECT_EQ(matrix, moved);
}

TEST(AcGeRay, StartsAtItsPointAndHasNoEnd) {
  const AcGeRay3d ray(AcGePoint3d(1, 2, 3), AcGeVector3d(0, 0, 2));
  EXPECT_EQ(ray.type(), AcGe::kRay3d);
  EXPECT_TRUE(ray.isKindOf(AcGe::kLinearEnt3d));
  EXPECT_TRUE(ray.isKindOf(AcGe::kCurve3d));
  EXPECT_FALSE(ray.isKindOf(AcGe::kLine3d));
  AcGePoint3d start, end;
  EXPECT_TRUE(ray.hasStartPoint(start));
  EXPECT_EQ(start, AcGePoint3d(1, 2, 3));
  EXPECT_FALSE(ray.hasEndPoint(end));
  EXPECT_EQ(ray.evalPoint(1.5), AcGePoint3d(1, 2, 6));
  const AcGeRay2d ray2d(AcGePoint2d(1, 1), AcGeVector2d(1, 0));
  EXPECT_EQ(ray2d.type(), AcGe::kRay2d);
  EXPECT_TRUE(ray2d.isKindOf(AcGe::kLinearEnt2d));
}

}  // namespace KVS_UNITY_ID
}  // namespace
