// The arc-length dimension's explode: the entities in order with their colours and lineweights, the
// sides the older drawings give the arrow blocks and DIMSE1, the default arrowhead as a solid, DIMDSEP
// in the text, and a symbol that gives no arc.
#include "GateHostFixture.h"

#include "Dimensions/KvArcDimension.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbXdata.h>
#include <Host/AcGe.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

struct ExplodedDeleter {
  void operator()(AcDbObject* object) const { delete object; }
};
using ExplodedPtr = std::unique_ptr<AcDbEntity, ExplodedDeleter>;

AcCmColor ArcDimColour(Adesk::UInt16 index) {
  AcCmColor colour;
  colour.setColorIndex(index);
  return colour;
}

AcGePoint3d AtDegrees(double radius, double degrees) {
  const double a = degrees * kPi / 180.0;
  return AcGePoint3d(radius * std::cos(a), radius * std::sin(a), 0.0);
}

// The class names of the pieces, in order.
std::vector<std::string> NamesOf(const std::vector<ExplodedPtr>& pieces) {
  std::vector<std::string> names;
  for (const ExplodedPtr& piece : pieces) names.push_back(kvs::standin::ToUtf8(piece->isA()->name()));
  return names;
}

class ArcDimExplodeTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    KvArcDimension::rxInit();
    m_dim.reset(new KvArcDimension);
    m_dim->setDatabaseDefaults(m_db);
    m_dim->setCenterPoint(AcGePoint3d(0, 0, 0));
    m_dim->setXLine1Point(AtDegrees(10, 90));
    m_dim->setXLine2Point(AtDegrees(10, 0));
    m_dim->setArcPoint(AtDegrees(10, 45));
    m_dim->setTextPosition(AtDegrees(12, 45));
    m_dim->setDimasz(1.0);
    m_dim->setDimexe(0.5);
    m_dim->setDimtxt(2.0);
    m_dim->setDimclrd(ArcDimColour(2));
    m_dim->setDimclre(ArcDimColour(3));
    m_dim->setDimclrt(ArcDimColour(5));
    m_dim->setDimlwd(AcDb::kLnWt030);
    m_dim->setDimlwe(AcDb::kLnWt050);
  }
  void TearDown() override {
    m_dim.reset();
    GateHostTest::TearDown();
  }

  // Draws (the explode takes the dimension arc the last draw left), then explodes, the text's box
  // failing when asked.
  Acad::ErrorStatus DrawAndExplode(std::vector<ExplodedPtr>& pieces, bool noTextBox = false) {
    kvs::testing::host::GiRecorder recorder;
    recorder.drawPasses(*m_dim);
    if (noTextBox) kvs::testing::faults().failAlways("host.mtext.boundingPoints");
    AcDbVoidPtrArray set;
    const Acad::ErrorStatus status = m_dim->explode(set);
    kvs::testing::faults().clear();
    for (int i = 0; i < set.length(); ++i) pieces.emplace_back(static_cast<AcDbEntity*>(set[i]));
    return status;
  }

  AcDbObjectId CircleBlock(const ACHAR* name) {
    const AcDbObjectId id = AddRecord(&AcDbDatabase::getBlockTable, new AcDbBlockTableRecord, name);
    Append(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0), id);
    return id;
  }

  std::unique_ptr<KvArcDimension, ExplodedDeleter> m_dim;
};

// The pieces in order with their colours and lineweights: the arc, two solids for the default arrows
// (tip, two back corners at ±0.165 rad, tip), the extension lines from P1 then P2, the symbol arc and
// the text.
TEST_F(ArcDimExplodeTest, PiecesInOrderWithTheirProperties) {
  std::vector<ExplodedPtr> pieces;
  ASSERT_EQ(DrawAndExplode(pieces), Acad::eOk);
  ASSERT_EQ(NamesOf(pieces), (std::vector<std::string>{"AcDbArc", "AcDbSolid", "AcDbSolid", "AcDbLine", "AcDbLine",
                                                        "AcDbArc", "AcDbMText"}));
  auto* arc = AcDbArc::cast(pieces[0].get());
  EXPECT_NEAR(arc->radius(), 10.0, 1e-9);
  EXPECT_TRUE(arc->center().isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_NEAR(arc->startAngle(), 0.0, 1e-9);
  EXPECT_NEAR(arc->endAngle(), kPi / 2, 1e-9);
  EXPECT_EQ(arc->colorIndex(), 2);
  EXPECT_EQ(arc->lineWeight(), AcDb::kLnWt030);

  // The solid at E2 (the start): tip, back corners along the arc, tip again.
  const double w = 0.8 / 10.0;
  const double rho = -kPi / 2 + w;
  auto* solid = AcDbSolid::cast(pieces[1].get());
  AcGePoint3d corners[4];
  for (Adesk::UInt16 i = 0; i < 4; ++i) ASSERT_EQ(solid->getPointAt(i, corners[i]), Acad::eOk);
  const AcGePoint3d tip = AtDegrees(10, 0);
  EXPECT_TRUE(corners[0].isEqualTo(tip));
  EXPECT_TRUE(corners[1].isEqualTo(tip + AcGeVector3d(std::cos(rho + kPi + 0.165), std::sin(rho + kPi + 0.165), 0)));
  EXPECT_TRUE(corners[2].isEqualTo(tip + AcGeVector3d(std::cos(rho + kPi - 0.165), std::sin(rho + kPi - 0.165), 0)));
  EXPECT_TRUE(corners[3].isEqualTo(tip));
  EXPECT_EQ(solid->colorIndex(), 2);

  auto* fromP1 = AcDbLine::cast(pieces[3].get());
  auto* fromP2 = AcDbLine::cast(pieces[4].get());
  const AcGeVector3d past(0.5 * std::cos(kPi / 4), 0.5 * std::sin(kPi / 4), 0);
  EXPECT_TRUE(fromP1->startPoint().isEqualTo(AtDegrees(10, 90)));
  EXPECT_TRUE(fromP1->endPoint().isEqualTo(AtDegrees(10, 90) + past));
  EXPECT_TRUE(fromP2->startPoint().isEqualTo(AtDegrees(10, 0)));
  EXPECT_TRUE(fromP2->endPoint().isEqualTo(AtDegrees(10, 0) + past));
  EXPECT_EQ(fromP1->colorIndex(), 3);
  EXPECT_EQ(fromP1->lineWeight(), AcDb::kLnWt050);
  EXPECT_EQ(fromP1->layerId(), m_db->clayer()) << "the database defaults";

  EXPECT_EQ(pieces[5]->colorIndex(), 5);
  auto* text = AcDbMText::cast(pieces[6].get());
  EXPECT_EQ(text->colorIndex(), 5);
  EXPECT_TRUE(text->location().isEqualTo(AtDegrees(12, 45))) << "no gap offset";
  EXPECT_EQ(text->attachment(), AcDbMText::kBottomCenter);
  // Turned readable: the text position lies above the centre, alpha - pi/2.
  EXPECT_TRUE(text->direction().normal().isEqualTo(AcGeVector3d(std::cos(-kPi / 4), std::sin(-kPi / 4), 0)));
}

// The older form: DIMBLK1 goes to E2 and DIMBLK2 to E1 (the drawing has them the other way), DIMSE1
// hides the line from P1 (the drawing hides the one from P2), and below the centre with DIMGAP 0 the
// text is turned readable (the drawing leaves it upside down).
TEST_F(ArcDimExplodeTest, OlderFormSwapsBlocksDimse1AndTurnsTextReadable) {
  const AcDbObjectId one = CircleBlock(u"ONE");
  m_dim->setDimblk1(one);
  m_dim->setDimse1(true);
  m_dim->setDimgap(0.0);
  m_dim->setTextPosition(AcGePoint3d(5, -8, 0));
  std::vector<ExplodedPtr> pieces;
  ASSERT_EQ(DrawAndExplode(pieces), Acad::eOk);
  ASSERT_EQ(NamesOf(pieces), (std::vector<std::string>{"AcDbArc", "AcDbBlockReference", "AcDbSolid", "AcDbLine",
                                                        "AcDbArc", "AcDbMText"}));
  auto* reference = AcDbBlockReference::cast(pieces[1].get());
  EXPECT_EQ(reference->blockTableRecord(), one);
  EXPECT_TRUE(reference->position().isEqualTo(AtDegrees(10, 0))) << "DIMBLK1 at E2";
  EXPECT_NEAR(reference->scaleFactors().sx, 1.0, 1e-12);
  EXPECT_EQ(reference->colorIndex(), 2);
  AcGePoint3d tip;
  ASSERT_EQ(AcDbSolid::cast(pieces[2].get())->getPointAt(0, tip), Acad::eOk);
  EXPECT_TRUE(tip.isEqualTo(AtDegrees(10, 90))) << "the null DIMBLK2 at E1";
  EXPECT_TRUE(AcDbLine::cast(pieces[3].get())->startPoint().isEqualTo(AtDegrees(10, 0))) << "only the line from P2";

  const double alpha = std::atan2(-8.0, 5.0);
  auto* text = AcDbMText::cast(pieces[5].get());
  EXPECT_TRUE(text->direction().normal().isEqualTo(AcGeVector3d(std::cos(alpha + kPi / 2), std::sin(alpha + kPi / 2), 0)));
}

// DIMDSEP replaces the locale's decimal character in the exploded text only; DIMTMOVE adds the underline
// and the leader in DIMCLRD and keeps the text horizontal.
TEST_F(ArcDimExplodeTest, DecimalSeparatorAndMovedText) {
  m_dim->setDimensionText(u"1.5 <>");
  m_dim->setDimdsep(u',');
  m_dim->setDimtmove(1);
  std::vector<ExplodedPtr> pieces;
  ASSERT_EQ(DrawAndExplode(pieces), Acad::eOk);
  ASSERT_EQ(NamesOf(pieces), (std::vector<std::string>{"AcDbArc", "AcDbSolid", "AcDbSolid", "AcDbLine", "AcDbLine",
                                                        "AcDbLine", "AcDbLine", "AcDbArc", "AcDbMText"}));
  auto* text = AcDbMText::cast(pieces[8].get());
  ACHAR* contents = text->contents();
  const std::u16string shown(contents);
  acutDelString(contents);
  EXPECT_EQ(shown.rfind(u"1,5 ", 0), 0u) << kvs::standin::ToUtf8(shown);
  EXPECT_EQ(shown.find(u'.'), std::u16string::npos);
  EXPECT_TRUE(text->direction().normal().isEqualTo(AcGeVector3d::kXAxis));
  auto* underline = AcDbLine::cast(pieces[5].get());
  auto* leader = AcDbLine::cast(pieces[6].get());
  EXPECT_EQ(underline->colorIndex(), 2);
  EXPECT_EQ(underline->lineWeight(), AcDb::kLnWt030);
  EXPECT_NEAR(underline->startPoint().y, underline->endPoint().y, 1e-12);
  EXPECT_TRUE(leader->startPoint().isEqualTo(AtDegrees(10, 45)));
  EXPECT_TRUE(leader->endPoint().isEqualTo(underline->endPoint()));
}

// A DIMDSEP that would read as part of the number (a digit, a sign, an exponent letter) leaves the
// decimal points of the user text and the measurement as they are.
TEST_F(ArcDimExplodeTest, ADecimalSeparatorThatReadsAsANumberKeepsThePoint) {
  for (const ACHAR separator : {u'5', u'-', u'e'}) {
    SCOPED_TRACE(static_cast<char>(separator));
    m_dim->setDimensionText(u"1.5 <>");
    m_dim->setDimadec(2);
    m_dim->setDimdsep(separator);
    std::vector<ExplodedPtr> pieces;
    ASSERT_EQ(DrawAndExplode(pieces), Acad::eOk);
    auto* text = AcDbMText::cast(pieces.back().get());
    ASSERT_NE(text, nullptr);
    ACHAR* contents = text->contents();
    const std::u16string shown(contents);
    acutDelString(contents);
    EXPECT_EQ(shown.rfind(u"1.5 15.71", 0), 0u) << kvs::standin::ToUtf8(shown);
  }
}

// A text without a box gives a symbol of three equal points: no arc; the pieces of the first five steps
// stay appended and the answer is eNotApplicable.
TEST_F(ArcDimExplodeTest, ASymbolWithoutAnArcKeepsTheFirstPieces) {
  std::vector<ExplodedPtr> pieces;
  ASSERT_EQ(DrawAndExplode(pieces, true), Acad::eNotApplicable);
  EXPECT_EQ(NamesOf(pieces), (std::vector<std::string>{"AcDbArc", "AcDbSolid", "AcDbSolid", "AcDbLine", "AcDbLine"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
