// The simple curve entities and block references: their data through a saved drawing, refused values,
// extents, typed opens, and every damage of their filed records.
#include "HostTestObjects.h"

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcGeNurbCurve.h>
#include <Host/Testing/DrawingDamage.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include "EntityRecordDamage.h"

#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "GeArraySamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Points;
using kvs::testing::host::Doubles;

using kvs::testing::host::AppendClosed;

using Bytes = std::vector<unsigned char>;
constexpr double kPi = std::numbers::pi;

// One sample per class: how it is made in a drawing and what must read back.
struct Sample {
  // Goes into SCOPED_TRACE, so a failure inside a shared check still tells which class it belongs
  // to.
  const char* name;
  // Returns a new entity that belongs to the caller. The round trip hands it over to the drawing,
  // while the damage test keeps it in a unique_ptr and does not append it. The database argument
  // is there for samples that need an id from it, as the block reference does.
  std::function<AcDbEntity*(AcDbDatabase&)> make;
  // Gets the entity open for read in the drawing it was read into, so ids must be compared with
  // those of that drawing and not of the one the sample was made in.
  std::function<void(AcDbEntity&)> check;
};

// Each call builds the same list in the same order. The round trip relies on this: it calls once
// to write and once to check, and pairs the two by index. The lambdas capture nothing, so a list
// does not depend on the database that its entities were made in.
std::vector<Sample> Samples() {
  return {
      {"line", [](AcDbDatabase&) {
         auto* line = new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
         line->setThickness(0.5);
         // Given with length 2 on purpose: the normal is kept as a unit vector, so the check
         // expects (0, 0, -1).
         line->setNormal(AcGeVector3d(0, 0, -2));
         return line;
       },
       [](AcDbEntity& e) {
         auto& line = *AcDbLine::cast(&e);
         EXPECT_EQ(line.startPoint(), AcGePoint3d(1, 2, 3));
         EXPECT_EQ(line.endPoint(), AcGePoint3d(4, 5, 6));
         EXPECT_EQ(line.thickness(), 0.5);
         EXPECT_EQ(line.normal(), AcGeVector3d(0, 0, -1));
       }},
      {"circle", [](AcDbDatabase&) {
         auto* circle = new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1), 2.5);
         circle->setThickness(3);
         return circle;
       },
       [](AcDbEntity& e) {
         auto& circle = *AcDbCircle::cast(&e);
         EXPECT_EQ(circle.center(), AcGePoint3d(1, 1, 0));
         EXPECT_EQ(circle.radius(), 2.5);
         EXPECT_EQ(circle.thickness(), 3);
       }},
      {"arc", [](AcDbDatabase&) { return new AcDbArc(AcGePoint3d(0, 0, 1), AcGeVector3d(0, 0, 1), 4, 0.25, 2.5); },
       [](AcDbEntity& e) {
         auto& arc = *AcDbArc::cast(&e);
         EXPECT_EQ(arc.center(), AcGePoint3d(0, 0, 1));
         EXPECT_EQ(arc.radius(), 4);
         EXPECT_EQ(arc.startAngle(), 0.25);
         EXPECT_EQ(arc.endAngle(), 2.5);
       }},
      {"ellipse", [](AcDbDatabase&) {
         return new AcDbEllipse(AcGePoint3d(5, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(0, 3, 0), 0.5, 1.0, 2.0);
       },
       [](AcDbEntity& e) {
         auto& ellipse = *AcDbEllipse::cast(&e);
         EXPECT_EQ(ellipse.majorAxis(), AcGeVector3d(0, 3, 0));
         // The minor axis is not given but follows from the normal crossed with the major axis,
         // times the ratio: (0, 0, 1) x (0, 3, 0) = (-3, 0, 0), and half of that is (-1.5, 0, 0).
         EXPECT_EQ(ellipse.minorAxis(), AcGeVector3d(-1.5, 0, 0));
         EXPECT_EQ(ellipse.radiusRatio(), 0.5);
         EXPECT_EQ(ellipse.startAngle(), 1.0);
         EXPECT_EQ(ellipse.endAngle(), 2.0);
       }},
      {"fit spline", [](AcDbDatabase&) {
         // The 4 is the order of the spline, one more than its degree, which is why the check
         // reads back degree 3.
         return new AcDbSpline(Points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}), AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0),
                               4, 0.01);
       },
       [](AcDbEntity& e) {
         auto& spline = *AcDbSpline::cast(&e);
         AcGePoint3dArray points;
         int degree = 0;
         double tolerance = 0;
         Adesk::Boolean tangents = false;
         AcGeVector3d start, end;
         // A failed ASSERT leaves just this lambda and not the test around it, so the caller still
         // gets to close the entity.
         ASSERT_EQ(spline.getFitData(points, degree, tolerance, tangents, start, end), Acad::eOk);
         EXPECT_EQ(points, Points({{0, 0, 0}, {1, 2, 0}, {3, 1, 0}}));
         EXPECT_EQ(degree, 3);
         EXPECT_EQ(tolerance, 0.01);
         EXPECT_TRUE(tangents);
         EXPECT_EQ(end, AcGeVector3d(0, 1, 0));
       }},
      {"rational spline", [](AcDbDatabase&) {
         // Three control points at degree 2 take 3 + 2 + 1 = 6 knots when clamped, and one weight
         // per point. The middle weight of 0.5 differs from its neighbours, so lost or reordered
         // weights would show.
         return new AcDbSpline(2, true, false, false, Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}),
                               Doubles({0, 0, 0, 1, 1, 1}), Doubles({1, 0.5, 1}), 1e-6, 1e-9);
       },
       [](AcDbEntity& e) {
         auto& spline = *AcDbSpline::cast(&e);
         int degree = 0;
         // Each flag starts as the opposite of what is expected, so a call that leaves one
         // unwritten fails the checks below.
         Adesk::Boolean rational = false, closed = true, periodic = true;
         AcGePoint3dArray points;
         AcGeDoubleArray knots, weights;
         double pointTol = 0, knotTol = 0;
         ASSERT_EQ(spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol),
                   Acad::eOk);
         EXPECT_EQ(degree, 2);
         EXPECT_TRUE(rational);
         EXPECT_FALSE(closed || periodic);
         EXPECT_EQ(points.length(), 3);
         EXPECT_EQ(knots, Doubles({0, 0, 0, 1, 1, 1}));
         EXPECT_EQ(weights, Doubles({1, 0.5, 1}));
         EXPECT_EQ(knotTol, 1e-9);
       }},
      {"block reference", [](AcDbDatabase& db) {
         // The reference needs the id of an existing block table record, and the paper space of
         // the drawing is one that is there without further setup.
         auto* reference = new AcDbBlockReference(AcGePoint3d(7, 8, 9), db.paperSpaceId());
         reference->kvsSetDynamic(true);
         return reference;
       },
       [](AcDbEntity& e) {
         auto& reference = *AcDbBlockReference::cast(&e);
         EXPECT_EQ(reference.position(), AcGePoint3d(7, 8, 9));
         // The record's id is looked up in the entity's own database: an id from the drawing that
         // was saved would belong to another database, even though it means the same record.
         EXPECT_EQ(reference.blockTableRecord(), e.database()->paperSpaceId());
         // The dynamic mark is asked for by object id, so this check needs an entity that lives in
         // a database. A sample that was not appended has no id to ask with.
         EXPECT_TRUE(AcDbDynBlockReference::isDynamicBlock(e.objectId()));
       }},
  };
}

TEST(HostCurves, EveryClassReadsBackFromASavedDrawing) {
  const std::u16string path = (kvs::testing::scratch() / "curves.dwg").u16string();
  // Handles are stored in the drawing and stay the same after a save and a read, while object ids
  // hold for one open database. The entities are therefore found again by handle.
  std::vector<AcDbHandle> handles;
  {
    // The first flag builds a default drawing, which supplies the model and paper space used here.
    // The second says that no document goes with the database.
    AcDbDatabase db(true, true);
    for (const Sample& sample : Samples()) handles.push_back(AppendClosed(db, sample.make(db)).handle());
    ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
  }
  // A database that is to be filled by readDwgFile must start without the default drawing, hence
  // false for the first flag.
  AcDbDatabase copy(false, true);
  ASSERT_EQ(copy.readDwgFile(path.c_str()), Acad::eOk);
  const std::vector<Sample> samples = Samples();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    SCOPED_TRACE(samples[i].name);
    AcDbObjectId id;
    // The false asks for an existing object: a handle that the file did not bring back is reported
    // as an error and no id is created for it.
    ASSERT_EQ(copy.getAcDbObjectId(id, false, handles[i]), Acad::eOk);
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
    samples[i].check(*entity);
    // The entity must be closed before the database goes out of scope, and this line is reached
    // even when a check has failed.
    entity->close();
  }
}

// A block reference shows an external reference when its record carries the mark; read without
// opening the record, so it answers while the record is open for write too.
TEST(HostCurves, BlockReferenceAnswersItsRecordsExternalReferenceMark) {
  AcDbDatabase db(true, true);
  auto* xref = new AcDbBlockTableRecord;
  xref->kvsSetFromExternalReference(true);
  const AcDbObjectId xrefId = kvs::testing::host::AddRecord(db, &AcDbDatabase::getBlockTable, xref, u"Site");
  // The three references stay on the stack and are not appended, so their answer can come from
  // nothing but the block record id they hold.
  AcDbBlockReference toXref(AcGePoint3d(0, 0, 0), xrefId);
  AcDbBlockReference toModel(AcGePoint3d(0, 0, 0), db.modelSpaceId());
  // Holds no record id at all, and the answer for that is a plain false.
  AcDbBlockReference toNothing;
  EXPECT_TRUE(toXref.kvsShowsExternalReference());
  EXPECT_FALSE(toModel.kvsShowsExternalReference());
  EXPECT_FALSE(toNothing.kvsShowsExternalReference());
  AcDbObject* record = nullptr;
  ASSERT_EQ(acdbOpenObject(record, xrefId, AcDb::kForWrite), Acad::eOk);
  EXPECT_TRUE(toXref.kvsShowsExternalReference());
  record->close();
}

TEST(HostCurves, RefusedValuesChangeNothing) {
  AcDbCircle circle;
  // The radius must be positive and finite: zero, a negative value and infinity each stand for one
  // side of that rule.
  for (double radius : {0.0, -1.0, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(circle.setRadius(radius), Acad::eInvalidInput);
  EXPECT_EQ(circle.setNormal(AcGeVector3d(0, 0, 0)), Acad::eInvalidInput);
  // The radius a new circle starts with, so none of the refused calls left a trace on it.
  EXPECT_EQ(circle.radius(), 1.0);

  AcDbEllipse ellipse;
  const AcGePoint3d o(0, 0, 0);
  const AcGeVector3d z(0, 0, 1);
  EXPECT_EQ(ellipse.set(o, z, AcGeVector3d(1, 0, 1), 0.5), Acad::eInvalidInput);  // axis not in the plane
  EXPECT_EQ(ellipse.set(o, z, AcGeVector3d(0, 0, 0), 0.5), Acad::eInvalidInput);
  // The ratio must be above 0 and at most 1. With a major axis of length 2, a ratio of 1.5 would
  // give a minor axis of length 3, longer than the major one.
  for (double ratio : {0.0, 1.5}) EXPECT_EQ(ellipse.set(o, z, AcGeVector3d(2, 0, 0), ratio), Acad::eInvalidInput);
  EXPECT_EQ(ellipse.majorAxis(), AcGeVector3d(1, 0, 0));

  AcDbSpline spline;
  // All the refused sets below share these three valid control points, so the refusal comes from
  // the degree, the knots or the weights.
  const AcGePoint3dArray three = Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  // Each row breaks one rule and keeps the others, so that it cannot be refused for the wrong
  // reason. Degree 0 still has its 3 + 0 + 1 = 4 knots and degree 3 its 7, whereas the knot count
  // row gives 4 knots where degree 2 needs 6. The decreasing row has the right 6 knots but steps
  // from 1 back to 0.5.
  struct Nurbs {
    const char* what;
    int degree;
    bool rational;
    AcGeDoubleArray knots, weights;
  } refused[] = {
      {"degree 0", 0, false, Doubles({0, 0, 1, 1}), {}},
      {"too few points for the degree", 3, false, Doubles({0, 0, 0, 0, 1, 1, 1}), {}},
      {"knot count", 2, false, Doubles({0, 0, 1, 1}), {}},
      {"decreasing knots", 2, false, Doubles({0, 0, 1, 0.5, 1, 1}), {}},
      {"weight count", 2, true, Doubles({0, 0, 0, 1, 1, 1}), Doubles({1, 1})},
      {"zero weight", 2, true, Doubles({0, 0, 0, 1, 1, 1}), Doubles({1, 0, 1})},
  };
  for (const Nurbs& n : refused)
    EXPECT_EQ(spline.setNurbsData(n.degree, n.rational, false, false, three, n.knots, n.weights), Acad::eInvalidInput)
        << n.what;
  // One point spans no curve, and in the next call a negative tolerance is refused although its
  // three points are fine.
  EXPECT_EQ(spline.setFitData(Points({{0, 0, 0}}), 3, 0, {}, {}), Acad::eInvalidInput);
  EXPECT_EQ(spline.setFitData(three, 3, -1, {}, {}), Acad::eInvalidInput);
  // Neither the NURBS sets nor the fit sets left anything behind: the spline is as empty as when
  // it was made.
  EXPECT_EQ(spline.numControlPoints(), 0);

  // Fit data is not derived from NURBS data (the other way round is: SplineFitDataAnswersItsControlData).
  AcGePoint3dArray points;
  int degree = 0;
  double tolerance = 0;
  Adesk::Boolean tangents = false;
  AcGeVector3d start, end;
  EXPECT_EQ(spline.getFitData(points, degree, tolerance, tangents, start, end), Acad::eNotApplicable);

  AcDbBlockReference reference;
  EXPECT_EQ(reference.setBlockTableRecord(AcDbObjectId::kNull), Acad::eInvalidInput);
}

// A fit spline answers the control data fitted through its points: a curve through every fit point;
// fit points that fit no curve (coincident neighbours) answer none.
TEST(HostCurves, SplineFitDataAnswersItsControlData) {
  // The third point is lifted to z = 1, so the fit has to work in space and not just in the xy
  // plane.
  const AcGePoint3dArray fit = Points({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 0}});
  AcDbSpline spline(fit, 4, 0.0);
  int degree = 0;
  // Seeded with true because false is expected, and the tolerances below with -1, so values that
  // the call leaves unwritten are noticed.
  Adesk::Boolean rational = true, closed = true, periodic = true;
  AcGePoint3dArray points;
  AcGeDoubleArray knots, weights;
  double pointTol = -1, knotTol = -1;
  ASSERT_EQ(spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol), Acad::eOk);
  EXPECT_EQ(degree, 3);
  EXPECT_FALSE(rational || closed || periodic);
  EXPECT_EQ(spline.numControlPoints(), points.length());
  // The count for a clamped knot vector: one knot per control point plus degree plus one.
  EXPECT_EQ(knots.length(), points.length() + degree + 1);
  EXPECT_EQ(pointTol, 0.0);
  EXPECT_EQ(knotTol, AcGeKnotVector::kGlobalTolerance);
  // The curve is built anew from the answered data alone, so the check that follows proves that
  // data complete and does not lean on the spline's own geometry.
  const AcGeNurbCurve3d curve(degree, AcGeKnotVector(knots), points);
  for (const AcGePoint3d& p : fit.items()) EXPECT_LT(curve.closestPointTo(p).distanceTo(p), 1e-9);

  // The first two points coincide. The spline can still be made from them, and it is the request
  // for control data that reports that there is no curve.
  AcDbSpline none(Points({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}), 4, 0.0);
  EXPECT_EQ(none.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol),
            Acad::eNotApplicable);
}

// Knots that are not clamped are NURBS data too: as many as the control points, or one more for a
// periodic spline; they read back as given.
TEST(HostCurves, SplineTakesKnotsThatAreNotClamped) {
  // With four points at degree 2 a clamped vector would have 4 + 2 + 1 = 7 knots. The rows give 4
  // or 5 instead: 4 fit the open spline and 5 the periodic one, and swapping the two counts makes
  // both refused.
  const AcGePoint3dArray four = Points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
  const struct {
    bool periodic;
    AcGeDoubleArray knots;
    Acad::ErrorStatus expected;
  } cases[] = {
      {false, Doubles({0, 1, 2, 3}), Acad::eOk},
      {true, Doubles({0, 1, 2, 3, 4}), Acad::eOk},
      {false, Doubles({0, 1, 2, 3, 4}), Acad::eInvalidInput},
      {true, Doubles({0, 1, 2, 3}), Acad::eInvalidInput},
  };
  for (const auto& c : cases) {
    AcDbSpline spline;
    // The periodic flag is passed for closed as well, so a periodic row describes a spline that is
    // also closed.
    ASSERT_EQ(spline.setNurbsData(2, false, c.periodic, c.periodic, four, c.knots, {}), c.expected)
        << c.periodic << " " << c.knots.length();
    // A refused set leaves nothing to read back.
    if (c.expected != Acad::eOk) continue;
    int degree = 0;
    Adesk::Boolean rational, closed, periodic;
    AcGePoint3dArray points;
    AcGeDoubleArray knots, weights;
    double pointTol = 0, knotTol = 0;
    ASSERT_EQ(spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol), Acad::eOk);
    EXPECT_EQ(knots, c.knots);
    EXPECT_EQ(periodic, c.periodic);
  }
}

TEST(HostCurves, ExtentsHoldTheCurve) {
  // The rows pick boxes that the end points alone would miss. The arc from -pi/2 to pi/2 has both
  // ends at x = 0, yet its box must reach x = 1 at angle 0. The spline's box holds its control
  // points and not just the curve: the middle one lies at y = 4, while the curve rises no higher
  // than y = 2, halfway along.
  struct Case {
    const char* what;
    std::function<AcDbEntity*()> make;
    AcGePoint3d min, max;
  } cases[] = {
      {"line", [] { return new AcDbLine(AcGePoint3d(3, -1, 0), AcGePoint3d(1, 2, 5)); }, {1, -1, 0}, {3, 2, 5}},
      {"circle", [] { return new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d(0, 0, 1), 2); }, {-1, -1, 0}, {3, 3, 0}},
      {"arc in the first quadrant", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 2, 0, kPi / 2); },
       {0, 0, 0}, {2, 2, 0}},
      {"arc over the x axis", [] { return new AcDbArc(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), 1, -kPi / 2, kPi / 2); },
       {0, -1, 0}, {1, 1, 0}},
      {"upper half ellipse",
       [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(2, 0, 0), 0.5, 0, kPi); },
       {-2, 0, 0}, {2, 1, 0}},
      // Angles from the major axis: the ends lie on the diagonals, at x^2 = 16/5, the top at (0, 2).
      {"elliptical arc off the axes",
       [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(4, 0, 0), 0.5, kPi / 4, 3 * kPi / 4); },
       {-std::sqrt(3.2), std::sqrt(3.2), 0}, {std::sqrt(3.2), 2, 0}},
      {"spline control points",
       [] { return new AcDbSpline(2, false, false, false, Points({{0, 0, 0}, {1, 4, 0}, {2, 0, 1}}), Doubles({0, 0, 0, 1, 1, 1}), {}); },
       {0, 0, 0}, {2, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbEntity> entity(c.make());
    AcDbExtents extents;
    ASSERT_EQ(entity->getGeomExtents(extents), Acad::eOk);
    // Compared within the default tolerance, because corners that come from sines, cosines and
    // roots carry rounding errors.
    EXPECT_TRUE(extents.minPoint().isEqualTo(c.min, AcGeTol())) << extents.minPoint().x << " " << extents.minPoint().y;
    EXPECT_TRUE(extents.maxPoint().isEqualTo(c.max, AcGeTol())) << extents.maxPoint().x << " " << extents.maxPoint().y;
  }
  // A spline without points and a reference without a block record have nothing to measure, which
  // is an error status and not an empty box with eOk.
  AcDbExtents empty;
  EXPECT_EQ(AcDbSpline().getGeomExtents(empty), Acad::eInvalidExtents);
  EXPECT_EQ(AcDbBlockReference().getGeomExtents(empty), Acad::eInvalidExtents);
}

// Closure through the curve base: a circle and a full ellipse close, an arc, a partial ellipse and a
// line do not.
TEST(HostCurves, ClosureThroughTheCurveBase) {
  const AcGeVector3d z(0, 0, 1), major(2, 0, 0);
  // What decides is the angle swept, not where it starts: from pi/2 to 5 pi/2 is a full 2 pi and
  // closes, while the arc's 3 pi/2 leaves a gap.
  struct Case {
    const char* what;
    std::function<AcDbCurve*()> make;
    bool closed;
  } cases[] = {
      {"circle", [&] { return new AcDbCircle(AcGePoint3d(), z, 2); }, true},
      {"full ellipse", [&] { return new AcDbEllipse(AcGePoint3d(), z, major, 0.5); }, true},
      {"full ellipse from a quarter", [&] { return new AcDbEllipse(AcGePoint3d(), z, major, 0.5, kPi / 2, 5 * kPi / 2); },
       true},
      {"half ellipse", [&] { return new AcDbEllipse(AcGePoint3d(), z, major, 0.5, 0, kPi); }, false},
      {"arc", [&] { return new AcDbArc(AcGePoint3d(), z, 1, 0, 3 * kPi / 2); }, false},
      {"line", [] { return new AcDbLine(AcGePoint3d(), AcGePoint3d(1, 0, 0)); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbCurve> curve(c.make());
    EXPECT_EQ(curve->isClosed(), c.closed);
  }
}

TEST(HostCurves, TypedOpenRefusesAnotherClass) {
  AcDbDatabase db(true, true);
  // The circle has to be closed after it is appended, so that the opens below meet an object that
  // nobody holds.
  const AcDbObjectId circleId = AppendClosed(db, new AcDbCircle);
  AcDbLine* line = nullptr;
  // The class is checked as part of the open: on a mismatch the pointer stays null, and there is
  // nothing to close.
  EXPECT_EQ(acdbOpenObject(line, circleId, AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(line, nullptr);
  AcDbCurve* curve = nullptr;
  // A base class is accepted for a derived object, so one typed open can serve all kinds of
  // curves.
  ASSERT_EQ(acdbOpenObject(curve, circleId, AcDb::kForRead), Acad::eOk);
  // isA answers the class of the object itself, not that of the pointer it was opened through.
  EXPECT_EQ(curve->isA(), AcDbCircle::desc());
  // Wrapped in a string so that the characters are compared and not two pointers.
  EXPECT_EQ(curve->isA()->dxfName(), std::u16string(u"CIRCLE"));
  curve->close();
}

// Every truncation, byte flip and huge value of each class's filed record: a refused read leaves the
// object as it was, and nothing reads past its record.
TEST(HostCurves, DamagedRecordsAreRefusedWithoutChange) {
  AcDbDatabase db(true, true);
  for (const Sample& sample : Samples()) {
    SCOPED_TRACE(sample.name);
    // Not appended to the drawing, so the unique_ptr remains its owner. The database is declared
    // outside the loop and outlives every sample that refers to one of its records.
    std::unique_ptr<AcDbEntity> source(sample.make(db));
    kvs::testing::host::ExpectDamagedRecordRefusedWithoutChange(db, *source);
  }
}


// Points along the spline's curve (its NURBS data, fitted for a fit spline), evenly in parameter.
std::vector<AcGePoint3d> SplineSamples(const AcDbSpline& spline) {
  int degree = 0;
  Adesk::Boolean rational, closed, periodic;
  AcGePoint3dArray points;
  AcGeDoubleArray knots, weights;
  double pointTol = 0, knotTol = 0;
  // No samples stands for no curve. Callers must check the count, since a loop over an empty list
  // would pass without comparing anything.
  if (spline.getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol) != Acad::eOk)
    return {};
  // The weights are empty for a spline that is not rational, and the periodic flag is handed on so
  // that the knots are read the way the spline means them.
  const AcGeNurbCurve3d curve(degree, AcGeKnotVector(knots), points, weights, periodic);
  AcGeInterval interval;
  curve.getInterval(interval);
  std::vector<AcGePoint3d> samples;
  // Eleven points, both ends included, at tenths of the parameter range: over 0 to 1, i = 5 gives
  // 0.5. Working in fractions of the range keeps samples of two curves comparable even when their
  // knots run over different ranges.
  for (int i = 0; i <= 10; ++i) samples.push_back(curve.evalPoint(interval.lowerBound() + interval.length() * i / 10));
  return samples;
}


// transformBy moves the curve: control points under any affine matrix, fit points (and tangents) under a
// similarity; a fit spline under a stretch, and any spline under a projective matrix, stay as they were.
TEST(HostCurves, SplineTransformMovesTheCurve) {
  AcGeMatrix3d turnAndScale = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d(1, 1, 1).normal());
  // The rightmost factor acts first: turn, then scale, then move. The shift is therefore not
  // doubled, and the origin lands on (1, -2, 3) and not on (2, -4, 6).
  turnAndScale = AcGeMatrix3d::translation(AcGeVector3d(1, -2, 3)) * AcGeMatrix3d::scaling(2.0) * turnAndScale;
  AcGeMatrix3d stretch;
  // The rest is the identity, so just x is tripled: (1, 1, 0) goes to (3, 1, 0). This is affine
  // but not a similarity, as lengths along x and y change by different factors.
  stretch(0, 0) = 3.0;
  AcGeMatrix3d projective;
  // An entry in the bottom row makes the divisor depend on the point: 1 + 0.5 x, which is 1.5 at x
  // = 1. Such a matrix is no longer affine.
  projective(3, 0) = 0.5;
  // Uneven weights are used because an affine map has to move the control points and leave the
  // weights alone. If they were touched, the curve between its ends would change.
  const auto nurbs = [] {
    return new AcDbSpline(2, true, false, false, Points({{1, 0, 0}, {1, 1, 0}, {0, 1, 2}}),
                          Doubles({0, 0, 0, 1, 1, 1}), Doubles({1, 0.5, 1}));
  };
  // End tangents are given so that they have to be turned together with the points: left as they
  // were, they would bend the curve away from the expected samples.
  const auto fit = [] {
    return new AcDbSpline(Points({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 0, 0}}), AcGeVector3d(1, 0, 0),
                          AcGeVector3d(0, -1, 0));
  };
  const struct {
    const char* what;
    std::function<AcDbSpline*()> make;
    AcGeMatrix3d xform;
    Acad::ErrorStatus expected;
  } cases[] = {
      {"rational spline turned and scaled", nurbs, turnAndScale, Acad::eOk},
      {"rational spline stretched", nurbs, stretch, Acad::eOk},
      {"rational spline, projective matrix", nurbs, projective, Acad::eCannotScaleNonUniformly},
      {"fit spline turned and scaled", fit, turnAndScale, Acad::eOk},
      {"fit spline stretched", fit, stretch, Acad::eCannotScaleNonUniformly},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<AcDbSpline> spline(c.make());
    // A transform must neither drop the fit data nor make a plain NURBS spline into a fitted one,
    // whether it succeeds or is refused.
    const bool hadFit = spline->hasFitData();
    const std::vector<AcGePoint3d> before = SplineSamples(*spline);
    // Guards the comparison below: with no samples before and after, the loop would have nothing
    // to test.
    ASSERT_EQ(before.size(), 11u);
    EXPECT_EQ(spline->transformBy(c.xform), c.expected);
    EXPECT_EQ(spline->hasFitData(), hadFit);
    const std::vector<AcGePoint3d> after = SplineSamples(*spline);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      // A moved spline must match the mapped samples and a refused one its old samples. Under the
      // stretch, the rational spline's first point (1, 0, 0) must come out as (3, 0, 0). Points
      // are compared at equal fractions of the range, so the pace along the curve has to survive
      // as well as its shape.
      const AcGePoint3d expected = c.expected == Acad::eOk ? c.xform * before[i] : before[i];
      EXPECT_LT(after[i].distanceTo(expected), 1e-9) << i;
    }
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
