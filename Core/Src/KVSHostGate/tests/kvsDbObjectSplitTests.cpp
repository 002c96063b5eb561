// kvsDbObject's curve edits: splitting a platform curve into new carriers (all or nothing) and
// extending it to a parameter or a point.
#include "CurveCarrierFixture.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <Host/AcDbCurves.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestShape;

// Arc angles below are in radians. The quarter arc runs from 0 to kPi / 2 on a unit circle, so it
// starts at (1, 0, 0) and ends at (0, 1, 0).
constexpr double kPi = 3.14159265358979323846;
// A GUID the carriers' platform objects hold before a split.
constexpr GUID kSplitSourceGuid = {0x1234ABCD, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class KvsDbObjectSplitTest : public kvs::testing::gate::CurveCarrierTest {};

// The segment lies on the x axis, so a parameter from 0 to 1 maps linearly to x. On the segment
// from 0 to 9, the parameter 1/3 is x = 3.
KvsEntityGeometry SplitSegment(double x0, double x1) {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x0, 0, 0), KvGePoint3d(x1, 0, 0)));
}

// A single point gives a polyline without any segment, which the extension cases use as input that
// cannot be extended.
kvsPline3d SplitPolyline(const std::vector<KvGePoint3d>& points, bool closed = false) {
  kvsPline3d pline;
  for (const KvGePoint3d& point : points) pline.addVertex(point, 0.0);
  pline.setClosed(closed);
  return pline;
}

// A split gives every piece its own carrier: a host clone with a new work id, no GUID or extra pair,
// the piece as its curve and an update of its own; nothing is made when any step fails.
TEST_F(KvsDbObjectSplitTest, SplitIsAllOrNothing) {
  // With a length of 9, the points at 3 and 6 and the parameters 1/3 and 2/3 name the same cuts.
  // Both overloads of getSplitCurves can therefore be held to the same three pieces.
  const KvsEntityGeometry whole = SplitSegment(0, 9);
  struct Case {
    const char* name;
    std::vector<AcGePoint3d> points;
    std::optional<std::vector<double>> params;  // the parameter form, in place of the points
    // Runs after the source entity is built and just before the split, so an armed failure counts
    // only the calls made by the split itself. Null means nothing to arrange.
    std::function<void()> arrange;
    Acad::ErrorStatus status;
    // Listed in order along the curve, as the results are compared index by index. Empty for a
    // failing case, where the output array must stay empty too.
    std::vector<KvsEntityGeometry> pieces;
    std::size_t updates = 0;  // clones updated (a clone is updated once it has taken its piece)
  } cases[] = {
      {"no points", {}, std::nullopt, nullptr, Acad::eOk, {}},
      {"two points", {{3, 0, 0}, {6, 0, 0}}, std::nullopt, nullptr, Acad::eOk,
       {SplitSegment(0, 3), SplitSegment(3, 6), SplitSegment(6, 9)}, 3},
      {"two parameters", {}, std::vector<double>{1.0 / 3.0, 2.0 / 3.0}, nullptr, Acad::eOk,
       {SplitSegment(0, 3), SplitSegment(3, 6), SplitSegment(6, 9)}, 3},
      {"a point off the curve", {{3, 0, 0}, {6, 1, 0}}, std::nullopt, nullptr, Acad::eNotApplicable, {}},
      {"a point past the end", {{12, 0, 0}}, std::nullopt, nullptr, Acad::eNotApplicable, {}},
      {"the second piece refused", {{3, 0, 0}, {6, 0, 0}}, std::nullopt,
       [] { kvs::testing::faults().failNth("kvxctl.setCurveItem", 2, E_FAIL); }, Acad::eNotApplicable, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestShape* shape = nullptr;
    const AcDbObjectId id = AppendCurve(whole, &shape);
    kvsWorkID sourceId;
    kvs::testing::gate::WithObject(id, AcDb::kForWrite, [&](kvsDbObject* carrier) {
      // The source gets a GUID and an extra pair of its own, so a clone that simply kept them
      // would fail the null checks on the pieces further down.
      carrier->prototype()->m_guid = kSplitSourceGuid;
      carrier->prototype()->m_pExtra = new KvDbObjectExtra{kSplitSourceGuid, 7};
      sourceId = carrier->dbObject()->m_ID;
    });
    // Building the source may have noted updates as well; from here on the list holds only those
    // of the split.
    kvs::testing::kvxctl::prototypeAnswers().updates.clear();
    if (c.arrange) c.arrange();
    AcDbVoidPtrArray pieces;
    // Opened for read only, because a split leaves the source as it was and must not need write
    // access to it.
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      if (c.params) {
        AcGeDoubleArray params;
        for (double param : *c.params) params.append(param);
        EXPECT_EQ(carrier->getSplitCurves(params, pieces), c.status);
      } else {
        AcGePoint3dArray points;
        for (const AcGePoint3d& point : c.points) points.append(point);
        EXPECT_EQ(carrier->getSplitCurves(points, pieces), c.status);
      }
      EXPECT_EQ(carrier->dbObject()->m_ID, sourceId) << "the entity itself keeps its id";
    });
    // Disarmed before the checks, so that a failure that was armed but not used up cannot hit a
    // later call.
    kvs::testing::faults().clear();
    EXPECT_TRUE(shape->curveItem == whole) << "the entity itself keeps its curve";
    // The count also catches a curve that was set and then put back, which comparing the curve
    // alone would miss.
    EXPECT_EQ(shape->curveSets, 0);
    // Stops the test on a mismatch, since the loop below uses the same index for c.pieces. When
    // the second piece is refused the array must be empty, although the first clone had already
    // been updated once.
    ASSERT_EQ(pieces.length(), static_cast<int>(c.pieces.size()));
    EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size(), c.updates);
    // Starts with the source's id and grows by one for each piece, so each new id is compared with
    // the source and with the pieces before it: one, two and then three comparisons for three
    // pieces.
    std::vector<kvsWorkID> seen{sourceId};
    for (int i = 0; i < pieces.length(); ++i) {
      // The array holds untyped pointers, so each is first taken back to AcRxObject; the class
      // check of cast then yields null for anything but a carrier.
      auto* piece = kvsDbObject::cast(static_cast<AcRxObject*>(pieces[i]));
      ASSERT_NE(piece, nullptr);
      EXPECT_TRUE(piece->objectId().isNull()) << "not resident";
      IKvDbObject* platform = piece->dbObject();
      ASSERT_NE(platform, nullptr);
      for (const kvsWorkID& other : seen) EXPECT_NE(platform->m_ID, other) << "piece " << i;
      seen.push_back(platform->m_ID);
      EXPECT_EQ(piece->prototype()->m_guid, GUID_NULL);
      // A clone may have no extra pair at all or one that was reset; both count as carrying
      // nothing over from the source.
      if (const KvDbObjectExtra* extra = piece->prototype()->m_pExtra) {
        EXPECT_EQ(extra->id, GUID_NULL);
        EXPECT_EQ(extra->value, 0);
      }
      const TestShape* pieceShape = kvs::testing::testShapeOf(platform);
      ASSERT_NE(pieceShape, nullptr);
      EXPECT_TRUE(pieceShape->curveItem == c.pieces[static_cast<std::size_t>(i)]) << "piece " << i;
      // The piece belongs to no database, so the caller of getSplitCurves has to delete it.
      delete piece;
    }
  }
}

// Extending moves one end of the curve (a polyline's first or last segment) and hands the curve back
// to the sink after a sync made while the entity is held open; what cannot be extended changes nothing.
TEST_F(KvsDbObjectSplitTest, ExtendByParameterOrToAPoint) {
  // Parameter t lies at x = 4t, so -0.5 extends the start to x = -2 and 1.5 extends the end to x =
  // 6, while 0.5 falls inside and is refused.
  const KvsEntityGeometry line = SplitSegment(0, 4);
  const KvGeCircArc3d quarter(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1, 0, kPi / 2);
  // The last segment runs up from (4, 0, 0) to (4, 3, 0), so (4, 5, 0) is on its continuation;
  // (-2, 0, 0) continues the first segment backwards. In both cases the other two vertices keep
  // their places.
  const kvsPline3d open = SplitPolyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}});
  struct Case {
    const char* name;
    KvsEntityGeometry item;
    // In the point form the flag picks the end to move: kTrue the start, kFalse the end. A point
    // beyond the opposite end is invalid input.
    std::function<Acad::ErrorStatus(kvsDbObject*)> extend;
    Acad::ErrorStatus status;
    std::optional<KvsEntityGeometry> result;  // the sink's curve afterwards; unchanged when none
    // The sink's answer to the setter; a failure code makes it refuse a curve that was extended
    // correctly.
    HRESULT setAnswer = S_OK;
  } cases[] = {
      {"parameter below", line, [](kvsDbObject* e) { return e->extend(-0.5); }, Acad::eOk, SplitSegment(-2, 4)},
      {"parameter above", line, [](kvsDbObject* e) { return e->extend(1.5); }, Acad::eOk, SplitSegment(0, 6)},
      {"parameter inside", line, [](kvsDbObject* e) { return e->extend(0.5); }, Acad::eInvalidInput, std::nullopt},
      {"line to a point beyond its end", line,
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(6, 0, 0)); }, Acad::eOk, SplitSegment(0, 6)},
      {"line to a point beyond its start", line,
       [](kvsDbObject* e) { return e->extend(Adesk::kTrue, AcGePoint3d(-1, 0, 0)); }, Acad::eOk, SplitSegment(-1, 4)},
      {"line to a point off its line", line,
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(6, 1, 0)); }, Acad::eInvalidInput,
       std::nullopt},
      {"line's end to a point before its start", line,
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(-1, 0, 0)); }, Acad::eInvalidInput,
       std::nullopt},
      {"arc to a point beyond its end", KvsEntityGeometry(quarter),
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(-1, 0, 0)); }, Acad::eOk,
       KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1, 0, kPi))},
      {"arc to a point beyond its start", KvsEntityGeometry(quarter),
       [](kvsDbObject* e) { return e->extend(Adesk::kTrue, AcGePoint3d(0, -1, 0)); }, Acad::eOk,
       KvsEntityGeometry(
           KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1, -kPi / 2, kPi / 2))},
      {"arc to a point off its circle", KvsEntityGeometry(quarter),
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(-2, 0, 0)); }, Acad::eInvalidInput,
       std::nullopt},
      {"closed polyline", KvsEntityGeometry(SplitPolyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, true)),
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(5, 0, 0)); }, Acad::eNotApplicable,
       std::nullopt},
      {"polyline without segments", KvsEntityGeometry(SplitPolyline({{1, 1, 0}})),
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(5, 0, 0)); }, Acad::eNotApplicable,
       std::nullopt},
      {"polyline's last segment", KvsEntityGeometry(open),
       [](kvsDbObject* e) { return e->extend(Adesk::kFalse, AcGePoint3d(4, 5, 0)); }, Acad::eOk,
       KvsEntityGeometry(SplitPolyline({{0, 0, 0}, {4, 0, 0}, {4, 5, 0}}))},
      {"polyline's first segment", KvsEntityGeometry(open),
       [](kvsDbObject* e) { return e->extend(Adesk::kTrue, AcGePoint3d(-2, 0, 0)); }, Acad::eOk,
       KvsEntityGeometry(SplitPolyline({{-2, 0, 0}, {4, 0, 0}, {4, 3, 0}}))},
      {"the sink refuses the curve", line, [](kvsDbObject* e) { return e->extend(1.5); }, Acad::eNotApplicable,
       std::nullopt, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestShape* shape = nullptr;
    const AcDbObjectId id = AppendCurve(c.item, &shape);
    shape->setCurveAnswer = c.setAnswer;
    kvs::testing::gate::CurveSyncNotes().clear();
    kvs::testing::kvxctl::prototypeAnswers().updates.clear();
    With(id, AcDb::kForWrite, [&](kvsDbObject* carrier) { EXPECT_EQ(c.extend(carrier), c.status); });
    // A refused curve has no result but was still handed over, so the refusal case expects one
    // setter call and one sync as well. Input rejected earlier expects neither.
    const bool reachedSink = c.result || c.setAnswer != S_OK;
    EXPECT_EQ(shape->curveSets, reachedSink ? 1 : 0);
    const std::vector<std::string> syncs = kvs::testing::gate::CurveSyncNotes();
    // The note records the setter count at the time of the sync, so sets=0 proves that the sync
    // came first.
    EXPECT_EQ(syncs, reachedSink ? std::vector<std::string>{"sync held=1 sets=0"} : std::vector<std::string>{})
        << "synced before the setter, the entity held open";
    EXPECT_TRUE(shape->curveItem == (c.result ? *c.result : c.item));
    // The update follows only a curve the sink has accepted: the refusal case counts one setter
    // call but no update.
    EXPECT_EQ(kvs::testing::kvxctl::prototypeAnswers().updates.size(), c.result ? 1u : 0u);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
