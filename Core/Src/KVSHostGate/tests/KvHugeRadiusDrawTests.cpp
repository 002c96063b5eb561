// The jogged radius dimension's drawing over the recording graphics, its explosion, grips, snap points
// and extents, and one picture for a person to look at.
#include "HugeRadiusFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Testing/BuildFolders.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::HugeRadiusPtr;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPi = std::numbers::pi;

AcCmColor HugeRgb(int r, int g, int b) {
  AcCmColor colour;
  colour.setRGB(static_cast<Adesk::UInt8>(r), static_cast<Adesk::UInt8>(g), static_cast<Adesk::UInt8>(b));
  return colour;
}

struct HugeArc {
  double start, end;
};

// What a row changes on the sample, and what its drawing and explosion show (frame = world here).
struct HugeDrawRow {
  const char* what;
  double jogAngle = kPi / 4;
  bool oblique = false;
  bool sd2 = false;
  double cen = 2.5;
  bool se1 = false;
  HugeArc arcAngles{0.0, 0.0};
  std::vector<AcGePoint3d> line{};  // the dimension line; empty: none
  int marks = 2;                  // centre mark strokes
  int arrow = 1;                  // 0 none, 1 the default arrowhead, 2 the block
  std::optional<HugeArc> arc{};   // the extension arc piece
};

std::vector<HugeDrawRow> HugeDrawRows() {
  const double d5 = 0.5 / std::tan(5 * kPi / 180);
  const std::vector<AcGePoint3d> line{{9, 0, 0}, {5.5, 0, 0}, {6.5, 1, 0}, {3, 1, 0}};
  std::vector<HugeDrawRow> rows(10);
  rows[0] = {.what = "default", .line = line};
  rows[1] = {.what = "DIMJOGANG 0 draws 5 degrees", .jogAngle = 0.0,
             .line = {{9, 0, 0}, {6 - d5, 0, 0}, {6 + d5, 1, 0}, {3, 1, 0}}};
  rows[2] = {.what = "DIMJOGANG 2 draws 90 degrees", .jogAngle = 2.0,
             .line = {{9, 0, 0}, {6, 0, 0}, {6, 1, 0}, {3, 1, 0}}};
  rows[3] = {.what = "_OBLIQUE reaches the chord point", .oblique = true,
             .line = {{10, 0, 0}, {5.5, 0, 0}, {6.5, 1, 0}, {3, 1, 0}}, .arrow = 2};
  rows[4] = {.what = "DIMSD2", .sd2 = true, .arrow = 0};
  rows[5] = {.what = "DIMCEN 0", .cen = 0.0, .line = line, .marks = 0};
  // Extension 1.25 / 10 and offset 0.625 / 10 (radians) about the chord point at angle 0.
  rows[6] = {.what = "arc after the chord point", .arcAngles = {0.5, 2.0}, .line = line,
             .arc = HugeArc{-0.125, 0.4375}};
  rows[7] = {.what = "arc before the chord point", .arcAngles = {4.0, 6.0}, .line = line,
             .arc = HugeArc{6.0625, 2 * kPi + 0.125}};
  rows[8] = {.what = "DIMSE1", .se1 = true, .arcAngles = {0.5, 2.0}, .line = line};
  rows[9] = {.what = "chord point on the arc", .arcAngles = {5.5, 0.5}, .line = line};
  return rows;
}

class HugeRadiusDrawTest : public kvs::testing::gate::HugeRadiusTest {
 protected:
  // The sample in distinct colours, lineweights and linetypes, changed as the row says.
  HugeRadiusPtr Drawn(const HugeDrawRow& row) {
    HugeRadiusPtr dim = Sample();
    dim->setDimclrd(HugeRgb(255, 0, 0));
    dim->setDimclre(HugeRgb(0, 255, 0));
    dim->setDimclrt(HugeRgb(0, 0, 255));
    dim->setDimlwd(AcDb::kLnWt050);
    dim->setDimlwe(AcDb::kLnWt018);
    dim->setDimjogang(row.jogAngle);
    if (row.oblique) dim->setDimblk2(AddBlock(u"_OBLIQUE"));
    dim->setDimsd2(row.sd2);
    dim->setDimcen(row.cen);
    dim->setDimse1(row.se1);
    dim->setExtArcStartAngle(row.arcAngles.start);
    dim->setExtArcEndAngle(row.arcAngles.end);
    return dim;
  }
  static std::vector<const GiRecord*> Own(const GiRecorder& recorder, std::string_view name) {
    std::vector<const GiRecord*> own;
    for (const GiRecord* record : recorder.primitives(name))
      if (record->depth == 0) own.push_back(record);
    return own;
  }
  static AcGePoint3d OnCircle(double angle) { return AcGePoint3d(10 * std::cos(angle), 10 * std::sin(angle), 0); }
};

TEST_F(HugeRadiusDrawTest, DrawingFollowsTheStyle) {
  for (const HugeDrawRow& row : HugeDrawRows()) {
    SCOPED_TRACE(row.what);
    HugeRadiusPtr dim = Drawn(row);
    GiRecorder recorder;
    ASSERT_TRUE(dim->worldDraw(&recorder.worldDraw()));
    ASSERT_TRUE(recorder.transformsBalanced());

    std::vector<const GiRecord*> lines, marks;
    for (const GiRecord* record : Own(recorder, "polyline")) (record->points.size() == 4 ? lines : marks).push_back(record);
    ASSERT_EQ(lines.size(), row.line.empty() ? 0u : 1u) << recorder.dump();
    for (std::size_t i = 0; i < row.line.size(); ++i)
      EXPECT_TRUE(lines[0]->points[i].isEqualTo(row.line[i])) << i << "\n" << recorder.dump();
    if (!lines.empty()) {
      EXPECT_EQ(lines[0]->traits.trueColor, HugeRgb(255, 0, 0).entityColor());
      EXPECT_EQ(lines[0]->traits.lineWeight, AcDb::kLnWt050);
    }
    ASSERT_EQ(static_cast<int>(marks.size()), row.marks) << recorder.dump();
    if (row.marks) {
      EXPECT_TRUE(marks[0]->points[0].isEqualTo(AcGePoint3d(1.75, 1, 0)));
      EXPECT_TRUE(marks[1]->points[1].isEqualTo(AcGePoint3d(3, 2.25, 0)));
      EXPECT_EQ(marks[0]->traits.trueColor, HugeRgb(0, 255, 0).entityColor());
      EXPECT_EQ(marks[0]->traits.lineWeight, AcDb::kLnWt018);
    }

    const std::vector<const GiRecord*> shells = Own(recorder, "shell");
    EXPECT_EQ(shells.size(), row.arrow == 1 ? 1u : 0u) << recorder.dump();
    if (row.arrow == 1) {
      EXPECT_TRUE(shells[0]->points[0].isEqualTo(AcGePoint3d(10, 0, 0)));
      EXPECT_LT(shells[0]->points[1].x, 10.0) << "points back from the arc";
    }
    int nested = 0;
    for (const std::string& line : recorder.lines()) nested += line.find("worldDraw new") != std::string::npos;
    EXPECT_EQ(nested, row.arrow == 2 ? 4 : 2) << recorder.dump();  // the text, and the block reference

    const std::vector<const GiRecord*> arcs = Own(recorder, "circularArc");
    ASSERT_EQ(arcs.size(), row.arc ? 1u : 0u) << recorder.dump();
    if (row.arc) {
      EXPECT_TRUE(arcs[0]->points[0].isEqualTo(OnCircle(row.arc->start))) << recorder.dump();
      EXPECT_TRUE(arcs[0]->points[2].isEqualTo(OnCircle(row.arc->end))) << recorder.dump();
      EXPECT_EQ(arcs[0]->traits.trueColor, HugeRgb(0, 255, 0).entityColor());
    }

    const std::vector<const GiRecord*> texts = recorder.primitives("text");
    ASSERT_FALSE(texts.empty()) << recorder.dump();
    EXPECT_NE(texts[0]->text.find(u"R10"), std::u16string::npos);
    EXPECT_EQ(texts[0]->traits.trueColor, HugeRgb(0, 0, 255).entityColor());
  }
}

// The drawing is made in the frame (origin the true centre, x the reference axis) under its transform.
TEST_F(HugeRadiusDrawTest, DrawingRunsInTheDimensionsFrame) {
  HugeRadiusPtr dim = Sample();
  dim->setCenter(AcGePoint3d(5, 5, 0));
  dim->setChordPoint(AcGePoint3d(5, 15, 0));
  Load(*dim, AcGePoint3d(4, 8, 0), AcGePoint3d(4.5, 11, 0), AcGeVector3d(0, 1, 0));
  GiRecorder recorder;
  ASSERT_TRUE(dim->worldDraw(&recorder.worldDraw()));
  const std::vector<const GiRecord*> lines = Own(recorder, "polyline");
  ASSERT_FALSE(lines.empty());
  AcGeMatrix3d frame;
  frame.setCoordSystem(AcGePoint3d(5, 5, 0), AcGeVector3d(0, 1, 0), AcGeVector3d(-1, 0, 0), AcGeVector3d(0, 0, 1));
  EXPECT_TRUE(lines[0]->model.isEqualTo(frame));
  EXPECT_TRUE(lines[0]->points[3].isEqualTo(AcGePoint3d(3, 1, 0))) << "the override centre in the frame";
}

// The pieces of the same fixtures: three lines, two centre-mark lines, the arrowhead (a solid tip, or
// the block's entities), the extension arc and the text, with their colours, linetypes, lineweights,
// the overall scale as linetype scale and the dimension's layer.
TEST_F(HugeRadiusDrawTest, ExplodeMakesThePiecesOnTheLayer) {
  const AcDbObjectId dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"DASHED");
  const AcDbObjectId hidden = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"HIDDEN");
  const AcDbObjectId layer = AddRecord(&AcDbDatabase::getLayerTable, new AcDbLayerTableRecord, u"RADII");
  for (const HugeDrawRow& row : HugeDrawRows()) {
    SCOPED_TRACE(row.what);
    HugeRadiusPtr dim = Drawn(row);
    if (row.oblique) {
      // The arrow block holds one line.
      AcDbBlockTableRecord* record = nullptr;
      AcDbBlockTable* table = nullptr;
      ASSERT_EQ(m_db->getBlockTable(table, AcDb::kForRead), Acad::eOk);
      AcDbObjectId id;
      ASSERT_EQ(table->getAt(u"_OBLIQUE", id), Acad::eOk);
      table->close();
      ASSERT_EQ(acdbOpenObject(record, id, AcDb::kForWrite), Acad::eOk);
      auto* tick = new AcDbLine(AcGePoint3d(-0.5, -0.5, 0), AcGePoint3d(0.5, 0.5, 0));
      ASSERT_EQ(record->appendAcDbEntity(tick), Acad::eOk);
      tick->close();
      record->close();
    }
    dim->setDatabaseDefaults(m_db);
    ASSERT_EQ(dim->setLayer(layer), Acad::eOk);
    dim->setDimltype(dashed);
    dim->setDimltex1(hidden);
    dim->setDimscale(2.0);
    dim->setDimasz(0.5);  // the arrow stays one unit long
    dim->setDimgap(0.25);
    dim->setDimtxt(0.5);
    dim->setDimexe(0.625);
    dim->setDimexo(0.3125);
    dim->setDimcen(row.cen / 2);

    AcDbVoidPtrArray pieces;
    ASSERT_EQ(dim->explode(pieces), Acad::eOk);
    std::vector<std::string> kinds;
    std::vector<AcDbEntity*> entities;
    for (int i = 0; i < pieces.length(); ++i) {
      auto* piece = static_cast<AcDbEntity*>(pieces[i]);
      entities.push_back(piece);
      kinds.push_back(kvs::standin::ToUtf8(std::u16string(piece->isA()->name())));
      EXPECT_EQ(piece->layerId(), layer) << i;
    }
    std::vector<std::string> expected;
    if (!row.line.empty()) expected.insert(expected.end(), 3, "AcDbLine");
    expected.insert(expected.end(), row.marks, "AcDbLine");
    if (row.arrow) expected.push_back(row.arrow == 1 ? "AcDbSolid" : "AcDbLine");
    if (row.arc) expected.push_back("AcDbArc");
    expected.push_back("AcDbMText");
    ASSERT_EQ(kinds, expected);

    std::size_t at = 0;
    for (std::size_t i = 0; i < (row.line.empty() ? 0 : 3); ++i, ++at) {
      auto* line = AcDbLine::cast(entities[at]);
      EXPECT_TRUE(line->startPoint().isEqualTo(row.line[i]));
      EXPECT_TRUE(line->endPoint().isEqualTo(row.line[i + 1]));
      EXPECT_EQ(line->color(), HugeRgb(255, 0, 0));
      EXPECT_EQ(line->linetypeId(), dashed);
      EXPECT_EQ(line->lineWeight(), AcDb::kLnWt050);
      EXPECT_EQ(line->linetypeScale(), 2.0);
    }
    for (int i = 0; i < row.marks; ++i, ++at) {
      EXPECT_EQ(entities[at]->color(), HugeRgb(0, 255, 0));
      EXPECT_EQ(entities[at]->linetypeId(), hidden);
      EXPECT_EQ(entities[at]->lineWeight(), AcDb::kLnWt018);
    }
    if (row.arrow == 1) {
      AcGePoint3d tip, side;
      auto* solid = AcDbSolid::cast(entities[at]);
      solid->getPointAt(0, tip);
      solid->getPointAt(1, side);
      EXPECT_TRUE(tip.isEqualTo(AcGePoint3d(10, 0, 0)));
      EXPECT_NEAR(side.distanceTo(tip), 1.0, 1e-9);
      EXPECT_EQ(solid->color(), HugeRgb(255, 0, 0));
    }
    if (row.arrow) ++at;
    if (row.arc) {
      auto* arc = AcDbArc::cast(entities[at++]);
      EXPECT_NEAR(arc->radius(), 10.0, 1e-9);
      EXPECT_TRUE(arc->center().isEqualTo(AcGePoint3d::kOrigin));
      EXPECT_EQ(arc->color(), HugeRgb(0, 255, 0));
      EXPECT_EQ(arc->linetypeId(), hidden);
    }
    auto* text = AcDbMText::cast(entities[at]);
    EXPECT_EQ(std::u16string(text->kvsContents()), u"R10");
    EXPECT_EQ(text->color(), HugeRgb(0, 0, 255));
    EXPECT_EQ(text->linetypeScale(), 2.0);
    for (AcDbEntity* entity : entities) delete entity;
  }
}

// A value the host refuses (an arrow block scaled by 0) gives up every piece the explode made and
// answers the refusal; what the array held before stays.
TEST_F(HugeRadiusDrawTest, RefusedExplodeGivesUpOnlyItsOwnPieces) {
  HugeRadiusPtr dim = Drawn(HugeDrawRows()[3]);
  dim->setDatabaseDefaults(m_db);
  dim->setDimasz(0.0);
  AcDbVoidPtrArray pieces;
  auto* held = new AcDbLine;
  pieces.append(held);
  EXPECT_EQ(dim->explode(pieces), Acad::eInvalidInput);
  ASSERT_EQ(pieces.length(), 1);
  EXPECT_EQ(pieces[0], held);
  delete held;
}

// Grips are the override centre and the jog point, each moved through its setter; snap points append
// both for every mode; extents hold the text, the three points and the extension arc.
TEST_F(HugeRadiusDrawTest, GripsSnapsAndExtents) {
  HugeRadiusPtr dim = Sample();
  AcGePoint3dArray grips;
  AcDbIntArray modes, ids;
  ASSERT_EQ(dim->getGripPoints(grips, modes, ids), Acad::eOk);
  ASSERT_EQ(grips.length(), 2);
  EXPECT_TRUE(grips[0].isEqualTo(AcGePoint3d(3, 1, 0)));
  EXPECT_TRUE(grips[1].isEqualTo(AcGePoint3d(6, 0.5, 0)));

  const AcGeVector3d offset(0, 24, 0);
  HugeRadiusPtr moved = Sample(), set = Sample();
  AcDbIntArray both;
  both.append(0);
  both.append(1);
  ASSERT_EQ(moved->moveGripPointsAt(both, offset), Acad::eOk);
  ASSERT_EQ(set->setOverrideCenter(AcGePoint3d(3, 25, 0)), Acad::eOk);
  ASSERT_EQ(set->setJogPoint(set->jogPoint() + offset), Acad::eOk);
  EXPECT_TRUE(moved->overrideCenter().isEqualTo(set->overrideCenter()));
  EXPECT_TRUE(moved->jogPoint().isEqualTo(set->jogPoint()));
  EXPECT_NEAR(moved->overrideCenter().asVector().length(), 20.0, 1e-9) << "pulled to twice the radius";

  for (const AcDb::OsnapMode mode : {AcDb::kOsModeEnd, AcDb::kOsModeCen, AcDb::kOsModeNear}) {
    AcGePoint3dArray snaps;
    AcGeIntArray geomIds;
    ASSERT_EQ(dim->getOsnapPoints(mode, 0, AcGePoint3d(), AcGePoint3d(), AcGeMatrix3d(), snaps, geomIds), Acad::eOk);
    ASSERT_GE(snaps.length(), 2);
    EXPECT_TRUE(snaps[snaps.length() - 2].isEqualTo(AcGePoint3d(3, 1, 0)));
    EXPECT_TRUE(snaps[snaps.length() - 1].isEqualTo(AcGePoint3d(6, 0.5, 0)));
  }

  dim->setExtArcStartAngle(0.5);
  dim->setExtArcEndAngle(2.0);
  AcDbExtents extents;
  ASSERT_EQ(dim->getGeomExtents(extents), Acad::eOk);
  AcGePoint3dArray corners;
  dim->scratchText().getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4);
  std::vector<AcGePoint3d> inside{AcGePoint3d(3, 1, 0), AcGePoint3d(6, 0.5, 0), AcGePoint3d(10, 0, 0),
                                  OnCircle(-0.125), OnCircle(0.4375)};
  for (int i = 0; i < 4; ++i) inside.push_back(corners[i]);
  for (const AcGePoint3d& p : inside) {
    EXPECT_GE(p.x, extents.minPoint().x - 1e-9);
    EXPECT_GE(p.y, extents.minPoint().y - 1e-9);
    EXPECT_LE(p.x, extents.maxPoint().x + 1e-9);
    EXPECT_LE(p.y, extents.maxPoint().y + 1e-9);
  }
  EXPECT_NEAR(extents.maxPoint().x, 10.0, 1e-9) << "the arc's box reaches angle 0";
  EXPECT_NEAR(extents.minPoint().y, 10 * std::sin(-0.125), 1e-9);
}

// A picture for a person: a jogged radius on a far arc, its override centre near the arc, with an
// extension arc, the text along the last segment and the centre mark. Nothing is asserted on what it shows.
TEST_F(HugeRadiusDrawTest, PictureOfAJoggedRadius) {
  HugeRadiusPtr dim = Sample();
  dim->setCenter(AcGePoint3d(0, -40, 0));
  dim->setChordPoint(AcGePoint3d(0, 10, 0));
  dim->setExtArcStartAngle(0.15);  // from the reference axis (+y here), left of the chord point
  dim->setExtArcEndAngle(0.5);
  Load(*dim, AcGePoint3d(1, 1, 0), AcGePoint3d(1, 2, 0), AcGeVector3d(0, 1, 0));
  ASSERT_EQ(dim->placeOverrideCenter(AcGePoint3d(3, -5, 0)), Acad::eOk);
  GiRecorder recorder;
  dim->worldDraw(&recorder.worldDraw());
  dim->worldDraw(&recorder.worldDraw());  // the text direction settled by the first pass
  const auto written =
      kvs::testing::host::writePicture(recorder, kvs::testing::picturesFolder() / "jogged-radius.png", 700, 900);
  EXPECT_TRUE(written.written) << written.error;
}

}  // namespace KVS_UNITY_ID
}  // namespace
