// Gaps of platform dimensions cut into the lines and arcs of their host dimensions' blocks: one curve
// against a piece built by hand, whole dimensions of the host's own blocks, their refusals, a picture
// for a person and the block read back from DXF.
#include "Dimensions/KvDimensionPieces.h"

#include "DimensionDataRecord.h"
#include "BaseStylesFixture.h"
#include "GateHostFixture.h"

#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/DxfTesting.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

constexpr double kPi = std::numbers::pi;

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", std::fabs(value) < 5e-5 ? 0.0 : value);
  return text;
}
std::string Pt(const AcGePoint3d& p) {
  return "(" + Num(p.x) + "," + Num(p.y) + ")";
}

// A curve of a block as text: "line (x,y)-(x,y)" or "arc (cx,cy) r a1-a2" (angles in degrees).
std::string CurveText(const AcDbEntity* entity) {
  if (const AcDbLine* line = AcDbLine::cast(entity))
    return "line " + Pt(line->startPoint()) + "-" + Pt(line->endPoint());
  if (const AcDbArc* arc = AcDbArc::cast(entity))
    return "arc " + Pt(arc->center()) + " " + Num(arc->radius()) + " " + Num(arc->startAngle() * 180 / kPi) +
           "-" + Num(arc->endAngle() * 180 / kPi);
  return "other";
}

KvDimGap Gap(std::int32_t piece, double position, double width) {
  return {piece, position, width};
}

KvsArray<KvDimGap> Gaps(std::initializer_list<KvDimGap> gaps) {
  KvsArray<KvDimGap> array;
  for (const KvDimGap& gap : gaps) array.Add(gap);
  return array;
}

std::vector<double> Positions(const KvsArray<KvDimGap>& gaps) {
  std::vector<double> positions;
  for (int i = 0; i < gaps.GetSize(); ++i) positions.push_back(gaps[i].position);
  return positions;
}


class DimensionGapsTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }

  // The curves of a block, as text, in block order (erased ones left out); "other" for the rest.
  std::vector<std::string> Curves(const AcDbObjectId& blockId) {
    std::vector<std::string> curves;
    AcDbBlockTableRecord* block = nullptr;
    if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk) return {"block does not open"};
    AcDbBlockTableRecordIterator* iterator = nullptr;
    block->newIterator(iterator);
    for (; iterator && !iterator->done(); iterator->step()) {
      AcDbEntity* entity = nullptr;
      if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk) continue;
      if (AcDbCurve::cast(entity)) curves.push_back(CurveText(entity));
      entity->close();
    }
    delete iterator;
    block->close();
    return curves;
  }

  // A rotated dimension from (0, 0) to (10, 0), its line through (0, 5), moved by `at` with its block
  // position (so its block holds it about the origin); closed.
  AcDbObjectId Rotated(const AcGeVector3d& at = AcGeVector3d()) {
    auto* dim = new AcDbRotatedDimension;
    dim->setDimBlockPosition(AcGePoint3d::kOrigin + at);
    dim->setXLine1Point(AcGePoint3d(0, 0, 0) + at);
    dim->setXLine2Point(AcGePoint3d(10, 0, 0) + at);
    dim->setDimLinePoint(AcGePoint3d(0, 5, 0) + at);
    return Append(dim);
  }
  // A three-point angular dimension about the origin from the x to the y axis, its arc through (7, 7),
  // moved by `at` with its block position; closed.
  AcDbObjectId Angular(const AcGeVector3d& at = AcGeVector3d()) {
    auto* dim = new AcDb3PointAngularDimension;
    dim->setDimBlockPosition(AcGePoint3d::kOrigin + at);
    dim->setCenterPoint(AcGePoint3d(0, 0, 0) + at);
    dim->setXLine1Point(AcGePoint3d(10, 0, 0) + at);
    dim->setXLine2Point(AcGePoint3d(0, 10, 0) + at);
    dim->setArcPoint(AcGePoint3d(7, 7, 0) + at);
    return Append(dim);
  }

  // Cuts the record's gaps into the dimension (opened for read, so its block is not built again).
  HRESULT Apply(const AcDbObjectId& dimId, const KvsArray<KvDimGap>& gaps) {
    kvs::testing::gate::TestDimensionData data;
    data.gaps = gaps;
    AcDbDimension* dim = nullptr;
    if (acdbOpenObject(dim, dimId, AcDb::kForRead) != Acad::eOk) return E_UNEXPECTED;
    const HRESULT hr = KvApplyDimensionGaps(dim, &data);
    dim->close();
    return hr;
  }
  AcDbObjectId BlockOf(const AcDbObjectId& dimId) {
    AcDbDimension* dim = nullptr;
    if (acdbOpenObject(dim, dimId, AcDb::kForRead) != Acad::eOk) return {};
    const AcDbObjectId block = dim->dimBlockId();
    dim->close();
    return block;
  }

  kvs::testing::gate::ScopedBaseStyles m_styles;
};

// ---- One curve against a piece built by hand ----

// A block holding one line (0, 0)-(10, 0) of colour 3, lineweight 0.5 mm and linetype Continuous, cut
// by the gaps of a straight piece from (-6, 0) to (6, 0) that the block matrix moves by (+5, 0): the
// piece starts 1 before the line, so a gap at position p lands at x = p - 1.
class CutOneCurveTest : public DimensionGapsTest {
 protected:
  // A new block with the line; its line's id.
  AcDbObjectId NewLineBlock() {
    m_block = AddBlock((u"GAPS" + std::u16string(1, char16_t(u'A' + m_blocks++))).c_str());
    AcDbLinetypeTable* table = nullptr;
    EXPECT_EQ(m_db->getLinetypeTable(table, AcDb::kForRead), Acad::eOk);
    table->getAt(u"Continuous", m_continuous);
    table->close();
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    line->setColorIndex(3);
    line->setLineWeight(AcDb::kLnWt050);
    line->setLinetype(m_continuous);
    m_line = Append(line, m_block);
    return m_line;
  }

  // Cuts the gaps of piece 2 into the line; true when it was replaced.
  bool Cut(KvsArray<KvDimGap>& gaps, const KvsEntityGeometry& piece) {
    AcDbBlockTableRecord* block = nullptr;
    AcDbCurve* curve = nullptr;
    EXPECT_EQ(acdbOpenObject(block, m_block, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(acdbOpenObject(curve, m_line, AcDb::kForWrite), Acad::eOk);
    if (!block || !curve) return false;
    const bool cut = KvCutDimensionGaps(KVS_DIMPIECE_DIMENSION_LINE, curve, gaps, block, piece,
                                        AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0)));
    curve->close();
    block->close();
    return cut;
  }

  static KvsEntityGeometry Piece() {
    return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(-6, 0, 0), KvGePoint3d(6, 0, 0)));
  }

  AcDbObjectId m_block, m_line, m_continuous;
  int m_blocks = 0;
};

TEST_F(CutOneCurveTest, GapsOfThePieceOnTheLine) {
  const auto line = [](double from, double to) {
    return "line (" + Num(from) + ",0.0000)-(" + Num(to) + ",0.0000)";
  };
  struct Row {
    const char* name;
    KvsArray<KvDimGap> gaps;
    bool cut;
    std::vector<std::string> curves;  // the block's curves afterwards
    std::vector<double> left;         // positions of the gaps left in the working list
  } rows[] = {
      {"one gap cut out", Gaps({Gap(2, 5, 2)}), true, {line(0, 3), line(5, 10)}, {}},
      {"two gaps and one of another piece",
       Gaps({Gap(2, 3, 2), Gap(0, 9, 1), Gap(2, 9, 1)}),
       true,
       {line(0, 1), line(3, 7.5), line(8.5, 10)},
       {9}},
      {"overlapping gaps: one hole", Gaps({Gap(2, 5, 2), Gap(2, 6, 2)}), true, {line(0, 3), line(6, 10)}, {}},
      {"over the line's start", Gaps({Gap(2, 1, 2)}), true, {line(1, 10)}, {}},
      {"over the line's end, its middle on it", Gaps({Gap(2, 10.5, 2)}), true, {line(0, 8.5)}, {}},
      {"narrower than 1e-4: never cut", Gaps({Gap(2, 5, 0.9e-4)}), false, {line(0, 10)}, {5}},
      {"its middle off the line: kept for the next curve",
       Gaps({Gap(2, 11.5, 2)}),
       false,
       {line(0, 10)},
       {11.5}},
      {"positions or widths that are no numbers",
       Gaps({Gap(2, std::nan(""), 2), Gap(2, 5, INFINITY)}),
       false,
       {line(0, 10)},
       {std::nan(""), 5}},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    NewLineBlock();
    EXPECT_EQ(Cut(row.gaps, Piece()), row.cut);
    EXPECT_EQ(Curves(m_block), row.curves);
    const std::vector<double> left = Positions(row.gaps);
    ASSERT_EQ(left.size(), row.left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
      EXPECT_TRUE(left[i] == row.left[i] || (std::isnan(left[i]) && std::isnan(row.left[i]))) << i;
  }
}

// The pieces take the split line's colour, lineweight and linetype; the line itself is erased.
TEST_F(CutOneCurveTest, PiecesKeepTheLinesLookAndTheLineIsErased) {
  NewLineBlock();
  KvsArray<KvDimGap> gaps = Gaps({Gap(2, 5, 2)});
  ASSERT_TRUE(Cut(gaps, Piece()));
  AcDbEntity* entity = nullptr;
  EXPECT_EQ(acdbOpenObject(entity, m_line, AcDb::kForRead), Acad::eWasErased);
  AcDbBlockTableRecord* block = nullptr;
  ASSERT_EQ(acdbOpenObject(block, m_block, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecordIterator* iterator = nullptr;
  ASSERT_EQ(block->newIterator(iterator), Acad::eOk);
  int pieces = 0;
  for (; !iterator->done(); iterator->step(), ++pieces) {
    ASSERT_EQ(iterator->getEntity(entity, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(entity->colorIndex(), 3);
    EXPECT_EQ(entity->lineWeight(), AcDb::kLnWt050);
    EXPECT_EQ(entity->linetypeId(), m_continuous);
    entity->close();
  }
  delete iterator;
  block->close();
  EXPECT_EQ(pieces, 2);
}

// A curve that does not match the piece is left alone: a parallel line beside it, a piece at an angle
// through it, an arc piece, no piece at all.
TEST_F(CutOneCurveTest, CurvesThatAreNotThePiece) {
  NewLineBlock();
  const struct Row {
    const char* name;
    KvsEntityGeometry piece;
  } rows[] = {
      {"parallel, beside it",
       KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(-6, 0.01, 0), KvGePoint3d(6, 0.01, 0)))},
      {"at an angle through it",
       KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(-6, 0, 0), KvGePoint3d(6, 1, 0)))},
      {"an arc", KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(-5, 0, 0), KvGeVector3d(0, 0, 1), 5.0))},
      {"no curve", KvsEntityGeometry()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    KvsArray<KvDimGap> gaps = Gaps({Gap(2, 5, 2)});
    EXPECT_FALSE(Cut(gaps, row.piece));
    EXPECT_EQ(gaps.GetSize(), 1);
  }
  EXPECT_THAT(Curves(m_block), ElementsAre("line (0.0000,0.0000)-(10.0000,0.0000)"));
}

// ---- Whole dimensions, on the host's own blocks ----

// The curves of the block with `gone` replaced by `pieces`, in any order.
std::vector<std::string> Replaced(std::vector<std::string> curves, const std::vector<std::string>& gone,
                                  const std::vector<std::string>& pieces) {
  for (const std::string& curve : gone) {
    const auto at = std::find(curves.begin(), curves.end(), curve);
    EXPECT_NE(at, curves.end()) << curve << " is not in the block";
    if (at != curves.end()) curves.erase(at);
  }
  curves.insert(curves.end(), pieces.begin(), pieces.end());
  return curves;
}

// A rotated dimension placed at (100, 50), its block there too: the gaps on its dimension line, given out of
// order, and on its second extension line (piece 0, from (10, 0) up) are cut where they lie along their
// pieces; the dimension is drawn once and no block is left open.
TEST_F(DimensionGapsTest, RotatedDimensionLineAndExtensionLine) {
  const AcDbObjectId dim = Rotated(AcGeVector3d(100, 50, 0));
  const AcDbObjectId block = BlockOf(dim);
  const std::vector<std::string> before = Curves(block);
  kvs::testing::journal("host.gfx").clear();

  EXPECT_EQ(Apply(dim, Gaps({Gap(2, 7, 1), Gap(0, 2, 1), Gap(2, 3, 1)})), S_OK);

  EXPECT_THAT(Curves(block),
              UnorderedElementsAreArray(Replaced(
                  before, {"line (0.0000,5.0000)-(10.0000,5.0000)", "line (10.0000,0.6250)-(10.0000,6.2500)"},
                  {"line (0.0000,5.0000)-(2.5000,5.0000)", "line (3.5000,5.0000)-(6.5000,5.0000)",
                   "line (7.5000,5.0000)-(10.0000,5.0000)", "line (10.0000,0.6250)-(10.0000,1.5000)",
                   "line (10.0000,2.5000)-(10.0000,6.2500)"})));
  EXPECT_THAT(kvs::testing::journal("host.gfx").lines(),
              ElementsAre("draw " + kvs::testing::host::idName(dim)));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(block));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(dim));
}

// A three-point angular dimension about the origin from the x to the y axis through (7, 7): a gap of
// width 2 in the middle of its arc leaves the two arcs either side of it.
TEST_F(DimensionGapsTest, ThreePointAngularArc) {
  const AcDbObjectId dim = Angular();
  const AcDbObjectId block = BlockOf(dim);
  const std::vector<std::string> before = Curves(block);
  const double radius = std::sqrt(98.0), half = 1.0 / radius * 180 / kPi;
  const std::string center = "arc (0.0000,0.0000) " + Num(radius) + " ";

  EXPECT_EQ(Apply(dim, Gaps({Gap(2, radius * kPi / 4, 2)})), S_OK);

  EXPECT_THAT(Curves(block), UnorderedElementsAreArray(Replaced(before, {center + "0.0000-90.0000"},
                                                                {center + "0.0000-" + Num(45 - half),
                                                                 center + Num(45 + half) + "-90.0000"})));
  EXPECT_TRUE(kvs::testing::gate::IsClosed(block));
}

// What is refused or has nothing to cut leaves the block as it was, draws nothing and leaves no block
// open; an ordinate dimension has no pieces, so its gaps are never cut.
TEST_F(DimensionGapsTest, RefusalsAndNothingToCut) {
  const AcDbObjectId dim = Rotated();
  const AcDbObjectId block = BlockOf(dim);
  auto* ordinate = new AcDbOrdinateDimension;
  ordinate->setDefiningPoint(AcGePoint3d(20, 0, 0));
  ordinate->setLeaderEndPoint(AcGePoint3d(20, 8, 0));
  const AcDbObjectId ordinateId = Append(ordinate);
  const std::vector<std::string> before = Curves(block), ordinateBefore = Curves(BlockOf(ordinateId));
  const KvsArray<KvDimGap> gaps = Gaps({Gap(2, 5, 2), Gap(0, 2, 1), Gap(1, 2, 1)});
  struct Row {
    const char* name;
    std::function<void()> arrange;
    AcDbObjectId dim;
    KvsArray<KvDimGap> gaps;
    HRESULT result;
  } rows[] = {
      {"no gaps", [] {}, dim, KvsArray<KvDimGap>(), S_FALSE},
      {"object manager mode 0x10", [] { gpKvObjManager->SetMode(0x10); }, dim, gaps, E_ACCESSDENIED},
      {"block not opened for write", [&] { kvs::testing::host::failOpen(block, Acad::eWasOpenForRead); }, dim,
       gaps, E_ACCESSDENIED},
      {"no iterator", [&] { kvs::testing::faults().failAlways("host.space.iterator"); }, dim, gaps, E_FAIL},
      {"ordinate", [] {}, ordinateId, gaps, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DWORD mode = gpKvObjManager->GetMode();
    row.arrange();
    kvs::testing::journal("host.gfx").clear();
    EXPECT_EQ(Apply(row.dim, row.gaps), row.result);
    kvs::testing::faults().clear();
    gpKvObjManager->SetMode(mode);
    EXPECT_TRUE(kvs::testing::journal("host.gfx").lines().empty());
    EXPECT_EQ(Curves(block), before);
    EXPECT_EQ(Curves(BlockOf(ordinateId)), ordinateBefore);
    EXPECT_TRUE(kvs::testing::gate::IsClosed(block));
  }

  // Null arguments; a block id that names no block.
  kvs::testing::gate::TestDimensionData data;
  data.gaps = gaps;
  AcDbDimension* open = nullptr;
  ASSERT_EQ(acdbOpenObject(open, dim, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(KvApplyDimensionGaps(open, nullptr), E_INVALIDARG);
  open->close();
  EXPECT_EQ(KvApplyDimensionGaps(nullptr, &data), E_INVALIDARG);
  AcDbRotatedDimension loose;
  loose.setDimBlockId(dim);
  EXPECT_EQ(KvApplyDimensionGaps(&loose, &data), E_NOINTERFACE);
  EXPECT_TRUE(kvs::testing::gate::IsClosed(dim));
}

// A picture for a person: a rotated and a three-point angular dimension as built (above) and with
// their gaps cut (below). Nothing is asserted on what it shows.
TEST_F(DimensionGapsTest, PictureBeforeAndAfter) {
  const std::vector<AcDbObjectId> dims = {Rotated(), Angular(AcGeVector3d(20, -2, 0)),
                                          Rotated(AcGeVector3d(0, -20, 0)),
                                          Angular(AcGeVector3d(20, -22, 0))};
  EXPECT_EQ(Apply(dims[2], Gaps({Gap(2, 4, 1), Gap(2, 6.5, 1.5), Gap(0, 2.5, 1), Gap(1, 1.5, 0.8)})), S_OK);
  EXPECT_EQ(Apply(dims[3], Gaps({Gap(2, 4, 1), Gap(2, 11, 2), Gap(0, 4, 1)})), S_OK);
  kvs::testing::host::GiRecorder recorder;
  for (const AcDbObjectId& id : dims) {
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    entity->worldDraw(&recorder.worldDraw());
    entity->close();
  }
  const auto written = kvs::testing::host::writePicture(
      recorder, kvs::testing::picturesFolder() / "dimension-gaps.png", 1000, 900);
  EXPECT_TRUE(written.written) << written.error;
}

// A rotated dimension whose block had a gap cut, written to DXF: ezdxf reads and audits the file and
// finds the dimension line in its block in two pieces ending at the gap, nothing across it.
TEST_F(DimensionGapsTest, CutBlockReadBackFromDxf) {
  const AcDbObjectId dim = Rotated();
  ASSERT_EQ(Apply(dim, Gaps({Gap(2, 5, 2)})), S_OK);

  const std::filesystem::path file = kvs::testing::scratch() / "dimension-gaps.dxf";
  ASSERT_EQ(m_db->dxfOut(file.u16string().c_str()), Acad::eOk);
  const kvs::testing::host::DxfCheck check = kvs::testing::host::checkDxfFile(file);
  ASSERT_TRUE(check.passed) << check.report;
  std::vector<std::string> onDimensionLine;
  for (const std::string& line : check.lines)
    if (line.rfind("blockentity *D", 0) == 0 && line.find(" LINE start=(") != std::string::npos &&
        line.find(",5,0) end=(") != std::string::npos &&
        line.find(",5,0)", line.find("end=")) != std::string::npos)
      onDimensionLine.push_back(line.substr(line.find(" LINE ")));
  EXPECT_THAT(onDimensionLine,
              UnorderedElementsAre(" LINE start=(0,5,0) end=(4,5,0) color=0 ltscale=1",
                                   " LINE start=(6,5,0) end=(10,5,0) color=0 ltscale=1"))
      << check.report;
}

}  // namespace KVS_UNITY_ID
}  // namespace
