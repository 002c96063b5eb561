// The offset dimension's recomputation through the platform's offset dimension, its grips and grip
// moves, its transformation, its drawing over the recording graphics (primitives, colours,
// lineweights, the frame), its explosion into host entities, and one picture for a person to look at.
//
// The fixture's dimension lies in the world's XY plane with its reference axis along x, so its frame is
// the translation to A1 (0,2.5,0): P1 is (0,-2.5,0) and P2 (10,-2.5,0) in the frame, A2 (10,0,0).
#include "GripDataRefusal.h"
#include "OffsetDimensionFixture.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/DimensionMeasurement.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Strings.h>
#include <Windows/Testing/BuildFolders.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using kvs::testing::gate::Grip;
using kvs::testing::gate::OffsetDimensionPtr;
using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPi = std::numbers::pi;

class OffsetDimensionGripTest : public kvs::testing::gate::OffsetDimensionTest {
 protected:
  static kvs::testing::TestOffsetEngineState& Engine() { return kvs::testing::offsetDimensionEngine(); }

  // What the engine answers: a dimension line 3 above, measured over parameters 0.2 to 0.8.
  void SetEngineResult() const {
    kvs::testing::TestOffsetDimensionData& r = Engine().result;
    r.flags = 0x14;
    r.geometry.pieces.RemoveAll();
    r.geometry.pieces.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(2, 3, 0), KvGePoint3d(8, 3, 0))));
    r.geometry.firstReference = Reference(0.2, m_curve->m_ID);
    r.geometry.secondReference = Reference(0.8, m_curve->m_ID);
    r.geometry.startParameter = 0.2;
    r.geometry.stepParameter = 0.2003;
    r.geometry.endParameter = 0.8;
    r.firstTangent = r.secondTangent = KvGeVector3d(1, 0, 0);
    r.firstOrigin = KvGePoint3d(2, 0, 0);
    r.secondOrigin = KvGePoint3d(8, 0, 0);
    r.firstArrowDirection = r.textDirection = r.secondArrowDirection = KvGeVector3d(1, 0, 0);
    r.firstEnd = KvGePoint3d(2, 3, 0);
    r.textBase = KvGePoint3d(5, 3, 0);
    r.secondEnd = KvGePoint3d(8, 3, 0);
    r.offsetDistance = 3.0;
    r.measuredLength = 6.0;
  }

  // A dimension style of the drawing with the values set; its id.
  AcDbObjectId AddStyle(const ACHAR* name, int textMove, double increment) {
    auto* record = new AcDbDimStyleTableRecord;
    record->setDimtmove(textMove);
    record->setDimdli(increment);
    return AddRecord(&AcDbDatabase::getDimStyleTable, record, name);
  }
};

TEST_F(OffsetDimensionGripTest, RecomputeGivesTheValuesInOrderAndTakesTheResult) {
  SetEngineResult();
  for (const int textMove : {0, 1}) {
    SCOPED_TRACE("DIMTMOVE " + std::to_string(textMove));
    Engine().calls.clear();
    OffsetDimensionPtr dim = Filled();
    dim->setFactor(1.5);
    dim->setFlags(KvOffsetDimension::kReverseArrows);
    dim->setDimscale(2.0);
    dim->setDimtmove(textMove);
    ASSERT_EQ(dim->Recompute(), S_OK);
    EXPECT_THAT(Engine().calls, ElementsAre("setScale 2", "setFactor 1.5", "setNormal 0,0,1", "setFlags 0x14",
                                            "setOffsetDistance 2.5", "setGeometry 0 0 0.0003 1", "compute"));
    EXPECT_EQ(Engine().given.geometry.secondReference.m_parameter, 1.0);
    EXPECT_EQ(dim->flags(), 0x4u);
    EXPECT_EQ(dim->offsetDistance(), 3.0);
    EXPECT_EQ(dim->measuredLength(), 6.0);
    EXPECT_EQ(dim->startParameter(), 0.2);
    EXPECT_EQ(dim->endParameter(), 0.8);
    EXPECT_EQ(dim->secondReference().m_parameter, 0.8);
    EXPECT_TRUE(dim->firstOrigin().isEqualTo(KvGePoint3d(2, 0, 0)));
    EXPECT_TRUE(dim->textBasePoint().isEqualTo(KvGePoint3d(5, 3, 0)));
    EXPECT_EQ(dim->dimensionLine().GetSize(), 1);
    EXPECT_TRUE(dim->textPosition().isEqualTo(textMove == 0 ? AcGePoint3d(5, 3, 0) : AcGePoint3d(5, 2.5, 0)));
  }
}

TEST_F(OffsetDimensionGripTest, RecomputeFailuresChangeNothing) {
  SetEngineResult();
  OffsetDimensionPtr dim = Filled();
  Engine().computeAnswer = E_FAIL;
  EXPECT_EQ(dim->Recompute(), E_FAIL);
  gpKvObjManager->UnregisterFactory(IID_IKvOffsetDimension);
  EXPECT_EQ(dim->Recompute(), E_ABORT);
  ExpectSameMembers(*Filled(), *dim);
  EXPECT_TRUE(dim->textPosition().isEqualTo(AcGePoint3d(5, 2.5, 0)));
}

TEST_F(OffsetDimensionGripTest, GripsDependOnTheReferencesTargets) {
  OffsetDimensionPtr follows = Filled();
  follows->setTextPosition(AcGePoint3d(5, 4, 1));  // off the dimension's plane
  AcGePoint3dArray grips;
  AcDbIntArray modes, ids;
  ASSERT_EQ(follows->getGripPoints(grips, modes, ids), Acad::eOk);
  ASSERT_EQ(grips.length(), 5);
  const AcGePoint3d expected[] = {{0, 0, 0}, {10, 0, 0}, {0, 2.5, 0}, {10, 2.5, 0}, {5, 4, 0}};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(grips[i].isEqualTo(expected[i])) << "grip " << i;

  OffsetDimensionPtr loose = Filled(kvsWorkID());
  loose->setTextPosition(AcGePoint3d(5, 4, 1));
  AcGePoint3dArray two;
  ASSERT_EQ(loose->getGripPoints(two, modes, ids), Acad::eOk);
  ASSERT_EQ(two.length(), 2);
  EXPECT_TRUE(two[0].isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_TRUE(two[1].isEqualTo(AcGePoint3d(5, 4, 0)));
}

// The grip-data forms answer eNotImplementedYet and move nothing, so the host takes the point and
// index forms.
TEST_F(OffsetDimensionGripTest, GripDataFormsLeaveTheHostToThePointForms) {
  OffsetDimensionPtr dim = Filled();
  AcDbEntity& entity = *dim;
  kvs::testing::gate::ExpectGripDataFormsRefused(entity, dim.get());
  ExpectSameMembers(*dim, *Filled());
  EXPECT_TRUE(dim->textPosition().isEqualTo(AcGePoint3d(5, 2.5, 0)));
  EXPECT_THAT(Engine().calls, IsEmpty());

  AcGePoint3dArray points;
  AcDbIntArray modes, ids;
  EXPECT_EQ(entity.getGripPoints(points, modes, ids), Acad::eOk);
  EXPECT_EQ(points.length(), 5);
}

// Without targets grip 0 moves the whole dimension and grip 1 is the text grip; the text grip projects
// onto the plane through T0 and takes the style's DIMTMOVE while its own is 0.
TEST_F(OffsetDimensionGripTest, LooseGripsAndTheTextGrip) {
  const AcDbObjectId style = AddStyle(u"MOVED", 2, 0.0);
  OffsetDimensionPtr loose = Filled(kvsWorkID());
  ASSERT_EQ(loose->moveGripPointsAt(Grip(0), AcGeVector3d(1, 1, 0)), Acad::eOk);
  EXPECT_TRUE(loose->firstLineEnd().isEqualTo(KvGePoint3d(1, 3.5, 0)));
  EXPECT_TRUE(loose->firstOrigin().isEqualTo(KvGePoint3d(1, 1, 0)));

  struct Row {
    const char* what;
    bool follows;
    int grip;
    int ownMove;
    int expectedMove;
  } rows[] = {{"loose grip 1", false, 1, 0, 2}, {"grip 4", true, 4, 0, 2}, {"own DIMTMOVE kept", true, 4, 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OffsetDimensionPtr dim = row.follows ? Filled() : Filled(kvsWorkID());
    ASSERT_EQ(dim->setDimensionStyle(style), Acad::eOk);
    dim->setDimtmove(row.ownMove);
    ASSERT_EQ(dim->moveGripPointsAt(Grip(row.grip), AcGeVector3d(1, 2, 3)), Acad::eOk);
    EXPECT_TRUE(dim->textPosition().isEqualTo(AcGePoint3d(6, 4.5, 0)));
    EXPECT_EQ(dim->dimtmove(), row.expectedMove);
    EXPECT_THAT(Engine().calls, IsEmpty());
  }
}

// A1 and A2 set the offset from the extension origin across its tangent, negated on the far side,
// snapped to a whole multiple of the style's DIMDLI when within 2 x s of it.
TEST_F(OffsetDimensionGripTest, LineEndsSetTheOffsetWithTheIncrementSnap) {
  struct Row {
    const char* what;
    int grip;
    double moveY;
    double increment;
    double scale;
    double offset;
  } rows[] = {
      {"A1 up, no increment", 2, 1.2, 0.0, 1.0, 3.7},
      {"A2 up, no increment", 3, 1.2, 0.0, 1.0, 3.7},
      {"A1 near a multiple", 2, 1.4, 1.0, 0.1, 4.0},
      {"A1 beyond 2 x s", 2, 1.2, 1.0, 0.1, 3.7},
      {"A1 below the curve", 2, -5.0, 0.0, 1.0, -2.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Engine().calls.clear();
    OffsetDimensionPtr dim = Filled();
    dim->setDimdli(row.increment);
    dim->setDimscale(row.scale);
    ASSERT_EQ(dim->moveGripPointsAt(Grip(row.grip), AcGeVector3d(0.4, row.moveY, 0)), Acad::eOk);
    ASSERT_EQ(Engine().calls.size(), 7u);
    EXPECT_NEAR(Engine().given.offsetDistance, row.offset, 1e-12);
  }
}

// P1 and P2 move along the measured curve; P1's step lies 0.0003 beyond the start on the old step's
// side, wrapped into the parameter interval; a start on the end is refused.
TEST_F(OffsetDimensionGripTest, ExtensionOriginsMoveAlongTheCurve) {
  struct Row {
    const char* what;
    int grip;
    double start, step, end;  // before
    double toX;               // where the origin is moved to, along the segment
    double newStart, newStep, newEnd;
  } rows[] = {
      {"P1 forward", 0, 0.0, 0.0003, 1.0, 3.0, 0.3, 0.3003, 1.0},
      {"P1 step below the interval", 0, 0.5, 0.4997, 1.0, 0.001, 0.0001, 0.9998, 1.0},
      {"P1 step above the interval", 0, 0.2, 0.2003, 0.5, 9.999, 0.9999, 0.0002, 0.5},
      {"P2", 1, 0.0, 0.0003, 1.0, 7.0, 0.0, 0.0003, 0.7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Engine().calls.clear();
    OffsetDimensionPtr dim = Filled();
    dim->setParameters(row.start, row.step, row.end);
    dim->setOrigins(KvGePoint3d(10 * row.start, 0, 0), KvGePoint3d(10 * row.end, 0, 0));
    const double fromX = 10 * (row.grip == 0 ? row.start : row.end);
    // The projection onto the curve needs the dimension in a drawing.
    WithDimension(AddToModel(std::move(dim)), AcDb::kForWrite, [&](KvOffsetDimension* moved) {
      EXPECT_EQ(moved->moveGripPointsAt(Grip(row.grip), AcGeVector3d(row.toX - fromX, 1.5, 0)), Acad::eOk);
    });
    const KvOffsetDimensionGeometry& given = Engine().given.geometry;
    EXPECT_NEAR(given.startParameter, row.newStart, 1e-9);
    EXPECT_NEAR(given.stepParameter, row.newStep, 1e-9);
    EXPECT_NEAR(given.endParameter, row.newEnd, 1e-9);
    EXPECT_NEAR((row.grip == 0 ? given.firstReference : given.secondReference).m_parameter, row.toX / 10, 1e-9);
  }

  // A start on the end, a failing computation and a curve the object manager does not hold: refused,
  // with references, parameters and offset as they were.
  const kvsWorkID missing = kvs::testing::gate::NewWorkId();
  struct Refusal {
    const char* what;
    bool missingCurve;
    HRESULT compute;
    double toX;
  } refusals[] = {{"start on the end", false, S_OK, 9.999},
                  {"failing computation", false, E_FAIL, 3.0},
                  {"curve not held", true, S_OK, 3.0}};
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.what);
    Engine().computeAnswer = refusal.compute;
    const AcDbObjectId id = AddToModel(refusal.missingCurve ? Filled(missing) : Filled());
    WithDimension(id, AcDb::kForWrite, [&](KvOffsetDimension* dim) {
      EXPECT_NE(dim->moveGripPointsAt(Grip(0), AcGeVector3d(refusal.toX, 0, 0)), Acad::eOk);
      OffsetDimensionPtr before = refusal.missingCurve ? Filled(missing) : Filled();
      ExpectSameMembers(*before, *dim);
    });
  }
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pEntGeom "));
}

// Everything but the reference axis follows the matrix.
TEST_F(OffsetDimensionGripTest, TransformMovesListVectorsAndPointsButNotTheAxis) {
  OffsetDimensionPtr dim = Filled();
  const AcGeMatrix3d turn = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis);
  ASSERT_EQ(dim->transformBy(turn), Acad::eOk);
  EXPECT_TRUE(dim->firstLineEnd().isEqualTo(KvGePoint3d(-2.5, 0, 0)));
  EXPECT_TRUE(dim->secondLineEnd().isEqualTo(KvGePoint3d(-2.5, 10, 0)));
  EXPECT_TRUE(dim->textBasePoint().isEqualTo(KvGePoint3d(-2.5, 5, 0)));
  EXPECT_TRUE(dim->secondOrigin().isEqualTo(KvGePoint3d(0, 10, 0)));
  for (const KvGeVector3d& v : {dim->firstArrowDirection(), dim->textDirection(), dim->secondArrowDirection(),
                                dim->firstTangent(), dim->secondTangent()})
    EXPECT_TRUE(v.isEqualTo(KvGeVector3d(0, 1, 0)));
  EXPECT_TRUE(dim->dimensionLine()[0].line().endPoint().isEqualTo(KvGePoint3d(-2.5, 10, 0)));
  EXPECT_TRUE(dim->referenceAxis().isEqualTo(KvGeVector3d(1, 0, 0)));
  EXPECT_TRUE(dim->textPosition().isEqualTo(AcGePoint3d(-2.5, 5, 0)));
}

// ---- Drawing and explosion ----

AcCmColor Rgb(int r, int g, int b) {
  AcCmColor colour;
  colour.setRGB(static_cast<Adesk::UInt8>(r), static_cast<Adesk::UInt8>(g), static_cast<Adesk::UInt8>(b));
  return colour;
}

class OffsetDimensionDrawTest : public kvs::testing::gate::OffsetDimensionTest {
 protected:
  // The fixture's dimension in distinct colours and lineweights.
  OffsetDimensionPtr Coloured() const {
    OffsetDimensionPtr dim = Filled();
    dim->setDimclrd(Rgb(255, 0, 0));
    dim->setDimclre(Rgb(0, 255, 0));
    dim->setDimclrt(Rgb(0, 0, 255));
    dim->setDimlwd(AcDb::kLnWt050);
    dim->setDimlwe(AcDb::kLnWt018);
    dim->setDimexe(1.0);
    return dim;
  }

  // The top-level primitives of the dimension's own drawing (nested drawings left out).
  static std::vector<const GiRecord*> Own(const GiRecorder& recorder, std::string_view name = {}) {
    std::vector<const GiRecord*> own;
    for (const GiRecord* record : recorder.primitives(name))
      if (record->depth == 0) own.push_back(record);
    return own;
  }
  // The two-point polylines drawn at depth 0, as "x0,y0>x1,y1" in the frame.
  static std::vector<std::string> Segments(const GiRecorder& recorder) {
    std::vector<std::string> segments;
    for (const GiRecord* record : Own(recorder, "polyline")) {
      if (record->points.size() != 2) continue;
      const auto text = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
        return std::string(buffer);
      };
      segments.push_back(text(record->points[0].x) + "," + text(record->points[0].y) + ">" +
                         text(record->points[1].x) + "," + text(record->points[1].y));
    }
    return segments;
  }
};

TEST_F(OffsetDimensionDrawTest, AnEmptyLineDrawsNothing) {
  OffsetDimensionPtr dim = Filled();
  dim->setDimensionLine(KvsArray<KvsEntityGeometry>());
  GiRecorder recorder;
  EXPECT_FALSE(dim->worldDraw(&recorder.worldDraw()));
  EXPECT_THAT(recorder.primitives(), IsEmpty());
}

// Each kind of the dimension line reaches its drawer in the line colour and weight inside the frame; an
// unknown curve kind draws P1-P2 and is reported; an item that is no curve is skipped.
TEST_F(OffsetDimensionDrawTest, EachLineKindReachesItsDrawer) {
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 2.5, 0));
  polyline.addVertex(KvGePoint3d(5, 4, 0));
  polyline.addVertex(KvGePoint3d(10, 2.5, 0));
  const KvGeCircArc3d arc(KvGePoint3d(5, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 5.59, 0.46, 2.68);
  struct Row {
    const char* what;
    KvsEntityGeometry item;
    const char* primitive;
  } rows[] = {
      {"line", KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 2.5, 0), KvGePoint3d(10, 2.5, 0))), "polyline"},
      {"arc", KvsEntityGeometry(arc), "circularArc"},
      {"elliptical arc", KvsEntityGeometry(KvGeEllipArc3d(arc)), "ellipticalArc"},
      {"spline",
       KvsEntityGeometry(KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1},
                                         {KvGePoint3d(0, 2.5, 0), KvGePoint3d(5, 6, 0), KvGePoint3d(10, 2.5, 0)})),
       "polyline"},
      {"polyline", KvsEntityGeometry(polyline), "polyline"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OffsetDimensionPtr dim = Coloured();
    KvsArray<KvsEntityGeometry> line;
    line.Add(KvsEntityGeometry(KvGePoint3d(1, 1, 1)));  // no curve: skipped
    line.Add(row.item);
    dim->setDimensionLine(line);
    GiRecorder recorder;
    ASSERT_TRUE(dim->worldDraw(&recorder.worldDraw()));
    ASSERT_TRUE(recorder.transformsBalanced());
    const std::vector<const GiRecord*> drawn = Own(recorder);
    ASSERT_FALSE(drawn.empty());
    const GiRecord& first = *drawn.front();
    EXPECT_EQ(first.name, row.primitive) << recorder.dump();
    EXPECT_EQ(first.traits.trueColor, Rgb(255, 0, 0).entityColor());
    EXPECT_EQ(first.traits.lineWeight, AcDb::kLnWt050);
    EXPECT_TRUE(first.model.isEqualTo(AcGeMatrix3d::translation(AcGeVector3d(0, 2.5, 0))));
    EXPECT_TRUE(first.points.empty() || std::fabs(first.points.front().y) < 4.0) << "taken into the frame";
  }
  EXPECT_TRUE(Logged("CONTINUEERRIF marco, expr: !pDimCurve "));

  OffsetDimensionPtr unknown = Coloured();
  KvsArray<KvsEntityGeometry> line;
  line.Add(KvsEntityGeometry(KvGeLine3d(KvGePoint3d(0, 2.5, 0), KvGeVector3d(1, 0, 0))));
  unknown->setDimensionLine(line);
  unknown->setDimse1(true);
  unknown->setDimse2(true);
  GiRecorder recorder;
  ASSERT_TRUE(unknown->worldDraw(&recorder.worldDraw()));
  EXPECT_EQ(Segments(recorder).front(), "0,-2.5>10,-2.5");
  EXPECT_TRUE(Logged("KvOffsetDimension::subMethodWorldDraw : Unknown geometry type."));
}

// Arrowheads: the default one at each end pointing outwards; a short dimension turns both inwards with
// tail lines of twice the arrow size; a named block is drawn as a block reference; DIMSE1 and DIMSE2
// leave out their extension line (in the extension colour and weight, DIMEXE past the line's end).
TEST_F(OffsetDimensionDrawTest, ArrowheadsTailsAndExtensionLines) {
  const AcDbObjectId block = AddBlock(u"TICK");
  struct Row {
    const char* what;
    double textX;
    bool named, se1, se2;
    std::vector<std::string> segments;  // besides the dimension line
    int shells;
  } rows[] = {
      {"default", 5, false, false, false, {"0,-2.5>0,1", "10,-2.5>10,1"}, 2},
      {"short", 0.5, false, false, false, {"0,0>-2,0", "10,0>12,0", "0,-2.5>0,1", "10,-2.5>10,1"}, 2},
      {"named first block", 5, true, false, false, {"0,-2.5>0,1", "10,-2.5>10,1"}, 1},
      {"DIMSE1", 5, false, true, false, {"10,-2.5>10,1"}, 2},
      {"DIMSE2", 5, false, false, true, {"0,-2.5>0,1"}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OffsetDimensionPtr dim = Coloured();
    dim->setDimtxt(0.0);  // no text box in the way
    dim->setLineEnds(KvGePoint3d(0, 2.5, 0), KvGePoint3d(row.textX, 2.5, 0), KvGePoint3d(10, 2.5, 0));
    if (row.named) dim->setDimblk1(block);
    dim->setDimse1(row.se1);
    dim->setDimse2(row.se2);
    dim->setDimarcsym(2);
    GiRecorder recorder;
    ASSERT_TRUE(dim->worldDraw(&recorder.worldDraw()));
    std::vector<std::string> segments = Segments(recorder);
    segments.erase(segments.begin());  // the dimension line
    EXPECT_EQ(segments, row.segments) << recorder.dump();
    const std::vector<const GiRecord*> shells = Own(recorder, "shell");
    ASSERT_EQ(static_cast<int>(shells.size()), row.shells);
    // The second arrowhead at A2 points along +x (outwards) unless the dimension is short.
    const GiRecord& second = *shells.back();
    EXPECT_TRUE(second.points[0].isEqualTo(AcGePoint3d(10, 0, 0)));
    EXPECT_EQ(second.points[1].x < 10, row.textX > 1) << recorder.dump();
    // Nested drawings: the text, and the named arrowhead's block reference.
    int nested = 0;
    for (const std::string& line : recorder.lines()) nested += line.find("worldDraw new") != std::string::npos;
    EXPECT_EQ(nested, row.named ? 4 : 2) << recorder.dump();  // each begins and ends
    for (const GiRecord* record : Own(recorder, "polyline"))
      if (record->points.size() == 2 && record->points[0].y == -2.5 && record->points[1].y == 1) {
        EXPECT_EQ(record->traits.trueColor, Rgb(0, 255, 0).entityColor());
        EXPECT_EQ(record->traits.lineWeight, AcDb::kLnWt018);
      }
  }
}

// The text and the arc-length symbol by DIMARCSYM, with DIMTMOVE (underline and leader, the text moved
// beside T0) and without (the text along the text direction, turned back past a quarter turn).
TEST_F(OffsetDimensionDrawTest, TextAndArcSymbol) {
  struct Row {
    const char* what;
    int arcSymbol;
    int textMove;
    AcGePoint3d textPosition;
    KvGeVector3d textDirection;
    bool symbol;
    int segments;  // two-point polylines besides the dimension line and extension lines
  } rows[] = {
      {"symbol before, fixed", 0, 0, {5, 2.5, 0}, {1, 0, 0}, true, 0},
      {"symbol above, fixed", 1, 0, {5, 2.5, 0}, {1, 0, 0}, true, 0},
      {"no symbol, fixed", 2, 0, {5, 2.5, 0}, {1, 0, 0}, false, 0},
      {"symbol before, moved right", 0, 1, {14, 6, 0}, {1, 0, 0}, true, 2},
      {"symbol before, moved left", 0, 1, {-4, 6, 0}, {1, 0, 0}, true, 2},
      {"symbol above, moved", 1, 2, {14, 6, 0}, {1, 0, 0}, true, 2},
      {"turned text", 2, 0, {5, 2.5, 0}, {-1, 0, 0}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OffsetDimensionPtr dim = Coloured();
    dim->setDimarcsym(row.arcSymbol);
    dim->setDimtmove(row.textMove);
    dim->setTextPosition(row.textPosition);
    dim->setDirections(KvGeVector3d(1, 0, 0), row.textDirection, KvGeVector3d(1, 0, 0));
    GiRecorder recorder;
    ASSERT_TRUE(dim->worldDraw(&recorder.worldDraw()));
    const std::vector<const GiRecord*> arcs = Own(recorder, "circularArc");
    ASSERT_EQ(arcs.size(), row.symbol ? 1u : 0u) << recorder.dump();
    if (row.symbol) {
      EXPECT_EQ(arcs[0]->traits.trueColor, Rgb(0, 0, 255).entityColor());
    }
    EXPECT_EQ(static_cast<int>(Segments(recorder).size()), 3 + row.segments) << recorder.dump();

    const std::vector<const GiRecord*> texts = recorder.primitives("text");
    ASSERT_FALSE(texts.empty()) << recorder.dump();
    const GiRecord& text = *texts.front();
    EXPECT_NE(text.text.find(u"10.00"), std::u16string::npos);
    // The text's direction (the first vector after the normal) is +x: turned back from -x.
    ASSERT_GE(text.vectors.size(), 2u);
    EXPECT_TRUE(text.vectors[1].isEqualTo(AcGeVector3d(1, 0, 0))) << recorder.dump();
    if (row.textMove) {
      // Beside T0: wholly right of the text position or wholly left of it (frame x of T0 is 5).
      const double x = text.points.front().x;
      EXPECT_TRUE(row.textPosition.x > 5 ? x >= row.textPosition.x - 1e-9 : x < row.textPosition.x)
          << recorder.dump();
    }
  }
}

// A measured length of -1e100 is a negative value, which the measurement answers as 0 with an empty text;
// so the drawing's "no value" mark is never reached through the dimension's own measurement, and the
// symbol and the user text around the empty measurement are drawn.
TEST_F(OffsetDimensionDrawTest, AHugeNegativeLengthDrawsAnEmptyMeasurement) {
  struct Row {
    const char16_t* userText;
    std::u16string shown;
  } rows[] = {{u"", u""}, {u"L=<> m", u"L= m"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::standin::ToUtf8(row.userText));
    OffsetDimensionPtr dim = Coloured();
    dim->setMeasuredLength(-1e100);
    dim->setDimarcsym(0);
    ASSERT_EQ(dim->setDimensionText(row.userText), Acad::eOk);
    EXPECT_EQ(KvGetDimMeasurement(dim.get()), -1e100);
    KvsStringW measurement;
    double value = 1.0;
    KvGetDimMeasurementText(measurement, dim.get(), value);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(measurement.GetLength(), 0);
    KvsStringW text;
    EXPECT_EQ(GetDimensionText(dim.get(), text), 0.0);

    GiRecorder recorder;
    ASSERT_TRUE(dim->worldDraw(&recorder.worldDraw()));
    EXPECT_EQ(Own(recorder, "circularArc").size(), 1u) << recorder.dump();
    std::u16string drawn;
    for (const GiRecord* record : recorder.primitives("text")) drawn += record->text;
    EXPECT_EQ(drawn, row.shown) << recorder.dump();
  }
}

// The pieces of an exploded dimension: the converted line, the arrowheads as solids, the extension
// lines with their linetypes, the symbol and the text, each on the dimension's layer with its scale as
// linetype scale; a named block gives a block reference and DIMTMOVE adds underline and leader.
TEST_F(OffsetDimensionDrawTest, ExplodeMakesTheDrawnPiecesInWorldCoordinates) {
  AcDbLinetypeTableRecord* dashed = new AcDbLinetypeTableRecord;
  const AcDbObjectId dashedId = AddRecord(&AcDbDatabase::getLinetypeTable, dashed, u"DASHED");
  AcDbLayerTableRecord* layer = new AcDbLayerTableRecord;
  const AcDbObjectId layerId = AddRecord(&AcDbDatabase::getLayerTable, layer, u"DIMS");
  const AcDbObjectId block = AddBlock(u"TICK");

  struct Row {
    const char* what;
    bool named;
    int textMove;
    std::vector<std::string> kinds;
  } rows[] = {
      {"default", false, 0, {"AcDbLine", "AcDbSolid", "AcDbSolid", "AcDbLine", "AcDbLine", "AcDbArc", "AcDbMText"}},
      {"named block, moved text", true, 1,
       {"AcDbLine", "AcDbBlockReference", "AcDbSolid", "AcDbLine", "AcDbLine", "AcDbLine", "AcDbLine", "AcDbArc",
        "AcDbMText"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    OffsetDimensionPtr dim = Coloured();
    dim->setDatabaseDefaults(m_db);
    ASSERT_EQ(dim->setLayer(layerId), Acad::eOk);
    dim->setDimscale(2.0);
    dim->setDimltex1(dashedId);
    dim->setDimtmove(row.textMove);
    if (row.named) dim->setDimblk1(block);
    AcDbVoidPtrArray pieces;
    ASSERT_EQ(dim->explode(pieces), Acad::eOk);
    std::vector<std::string> kinds;
    for (int i = 0; i < pieces.length(); ++i) {
      auto* piece = static_cast<AcDbEntity*>(pieces[i]);
      kinds.push_back(piece->isA()->name() ? kvs::standin::ToUtf8(std::u16string(piece->isA()->name())) : "?");
      EXPECT_EQ(piece->layerId(), layerId) << i;
      EXPECT_EQ(piece->linetypeScale(), 2.0) << i;
    }
    EXPECT_EQ(kinds, row.kinds);
    auto* converted = static_cast<AcDbEntity*>(pieces[0]);
    EXPECT_EQ(converted->color(), Rgb(255, 0, 0));
    EXPECT_EQ(converted->lineWeight(), AcDb::kLnWt050);
    // The first extension line, in world coordinates, dashed.
    const int extension = row.named ? 3 : 3;
    auto* first = AcDbLine::cast(static_cast<AcDbEntity*>(pieces[extension]));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->startPoint().isEqualTo(AcGePoint3d(0, 0, 0)));
    EXPECT_TRUE(first->endPoint().isEqualTo(AcGePoint3d(0, 3.5, 0)));
    EXPECT_EQ(first->linetypeId(), dashedId);
    EXPECT_EQ(first->color(), Rgb(0, 255, 0));
    auto* text = AcDbMText::cast(static_cast<AcDbEntity*>(pieces[pieces.length() - 1]));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->color(), Rgb(0, 0, 255));
    for (int i = 0; i < pieces.length(); ++i) delete static_cast<AcDbEntity*>(pieces[i]);
  }

  // A piece that cannot be converted is skipped with its report.
  OffsetDimensionPtr dim = Coloured();
  KvsArray<KvsEntityGeometry> line;
  line.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 2.5, 0), KvGePoint3d(0, 2.5, 0))));
  kvsPline3d empty;
  line.Add(KvsEntityGeometry(empty));
  dim->setDimensionLine(line);
  AcDbVoidPtrArray pieces;
  ASSERT_EQ(dim->explode(pieces), Acad::eOk);
  for (int i = 0; i < pieces.length(); ++i) delete static_cast<AcDbEntity*>(pieces[i]);
  EXPECT_TRUE(Logged("ERRCONTINUE2 marco, expr:CEntCvt::ConvertGeom(pEnt, geom, KVS_STD_CUSTOM) "));
}

// A value the host refuses (an arrow block scaled by 0) gives up every piece the explode made, is
// reported and answered; what the array held before stays.
TEST_F(OffsetDimensionDrawTest, RefusedExplodeGivesUpOnlyItsOwnPieces) {
  OffsetDimensionPtr dim = Coloured();
  dim->setDatabaseDefaults(m_db);
  dim->setDimblk1(AddBlock(u"TICK"));
  dim->setDimasz(0.0);
  AcDbVoidPtrArray pieces;
  auto* held = new AcDbLine;
  pieces.append(held);
  EXPECT_EQ(dim->explode(pieces), Acad::eInvalidInput);
  ASSERT_EQ(pieces.length(), 1);
  EXPECT_EQ(pieces[0], held);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: pieces.refusal() != Acad::eOk "));
  delete held;
}

// A picture for a person: an offset dimension along an arc with its symbol above the text, and a
// straight one with the text moved beside it. Nothing is asserted on what it shows.
TEST_F(OffsetDimensionDrawTest, PictureOfOffsetDimensions) {
  OffsetDimensionPtr straight = Coloured();
  straight->setDimtmove(1);
  straight->setTextPosition(AcGePoint3d(13, 5, 0));

  OffsetDimensionPtr curved = Coloured();
  KvsArray<KvsEntityGeometry> line;
  line.Add(KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(5, -20, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 8.0, kPi / 4, 3 * kPi / 4)));
  curved->setDimensionLine(line);
  const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
  curved->setOrigins(KvGePoint3d(5 + 5 * c, -20 + 5 * s, 0), KvGePoint3d(5 - 5 * c, -20 + 5 * s, 0));
  curved->setLineEnds(KvGePoint3d(5 + 8 * c, -20 + 8 * s, 0), KvGePoint3d(5, -12, 0), KvGePoint3d(5 - 8 * c, -20 + 8 * s, 0));
  curved->setDirections(KvGeVector3d(-s, c, 0), KvGeVector3d(-1, 0, 0), KvGeVector3d(-s, c, 0));
  curved->setReferenceAxis(KvGeVector3d(1, 0, 0));
  curved->setTextPosition(AcGePoint3d(5, -12, 0));
  curved->setDimarcsym(1);

  GiRecorder recorder;
  straight->worldDraw(&recorder.worldDraw());
  curved->worldDraw(&recorder.worldDraw());
  const auto written =
      kvs::testing::host::writePicture(recorder, kvs::testing::picturesFolder() / "offset-dimensions.png", 900, 700);
  EXPECT_TRUE(written.written) << written.error;
}

}  // namespace KVS_UNITY_ID
}  // namespace
