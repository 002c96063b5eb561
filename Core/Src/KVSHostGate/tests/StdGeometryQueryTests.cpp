// The standard geometry object's query, kind ids and view lifetimes: which views each kind answers,
// that each answer is a new view of the kind's own class, what unknown ids reach, and that releasing
// every view gives back every reference and block.
#include "StdGeometryFixture.h"

#include "KVSEntity/CKvCurveViews.h"

#include <functional>

namespace kvs::testing::gate {
namespace {
namespace KVS_UNITY_ID {

struct NamedId {
  const char* name;
  IID id;
};
const NamedId kProbes[] = {
    {"Line", IID_IKvLine},       {"XLine", IID_IKvXLine},     {"Ray", IID_IKvRay},
    {"Arc", IID_IKvArc},         {"Circle", IID_IKvCircle},   {"Polyline", IID_IKvPolyline},
    {"Point", IID_IKvPoint},     {"Hatch", IID_IKvHatch},     {"Text", IID_IKvText},
    {"Ellipse", IID_IKvEllipticArc}, {"Spline", IID_IKvSpline}, {"Curve", IID_IKvCurve},
    {"Geometry", IID_IKvGeometry}, {"Cd", IID_IKvCdEntity},
};

// Without an owner object: the names of the probed ids the object answers. A view must be a new object
// whose type id is the id asked for; IKvCdEntity must be the object's own part.
std::string Answers(CBaseStdGeometry* geometry) {
  std::string names;
  for (const NamedId& probe : kProbes) {
    void* answer = nullptr;
    const HRESULT hr = geometry->QueryInterface(probe.id, &answer);
    if (FAILED(hr)) {
      EXPECT_EQ(hr, E_NOINTERFACE) << probe.name;
      EXPECT_EQ(answer, nullptr) << probe.name;
      continue;
    }
    names += names.empty() ? probe.name : std::string(" ") + probe.name;
    IKvObject* object = nullptr;
    if (probe.id == IID_IKvCdEntity) {
      EXPECT_EQ(answer, static_cast<IKvCdEntity*>(geometry));
      object = static_cast<IKvCdEntity*>(answer);
    } else if (probe.id == IID_IKvCurve) {
      object = static_cast<IKvCurve*>(answer);
    } else {
      object = static_cast<IKvGeometry*>(answer);
    }
    if (probe.id != IID_IKvCdEntity) {
      EXPECT_EQ(*object->getTypeID(), probe.id) << probe.name;
      EXPECT_EQ(object->GetKtRefCount(), 1) << probe.name << ": handed over with its first reference";
    }
    object->Release();
  }
  return names;
}

TEST_F(StdGeometryTest, QueryAnswersByKind) {
  const struct {
    const char* kind;
    std::function<KvsEntityGeometry()> item;
    const char* answers;
  } rows[] = {
      {"line", LineItem, "Line Curve Geometry Cd"},
      {"open arc", OpenArcItem, "Arc Curve Geometry Cd"},
      {"closed arc", CircleItem, "Arc Circle Curve Geometry Cd"},
      {"point", PointItem, "Point Geometry"},
      {"text", TextItem, "Text Geometry"},
      {"hatch", [] { return HatchItem(); }, "Hatch Geometry Cd"},
      {"polyline", PolylineItem, "Polyline Curve Geometry Cd"},
      {"elliptical arc", EllipseItem, "Ellipse Curve Geometry Cd"},
      {"spline", SplineItem, "Spline Curve Geometry Cd"},
      {"construction line", XLineItem, "XLine Curve Geometry"},
      {"ray", RayItem, "Ray Curve Geometry"},
      {"empty", [] { return KvsEntityGeometry(); }, "Geometry Cd"},
  };
  for (const auto& row : rows) {
    Bound bound = Make(row.item(), false);
    EXPECT_EQ(Answers(bound.geometry.p), row.answers) << row.kind;
    EXPECT_EQ(bound.geometry->GetKtRefCount(), 1) << row.kind << ": every view released its owner";
  }
}

// The class id answers the object; the entity ids its parts; an unknown id reaches the owner object,
// which answers its own interfaces; without an answer E_NOINTERFACE. Views answer their own id, then
// the owner object (IKvObject's id included), then IKvObject alone: a circle's view does not answer
// IKvArc itself.
TEST_F(StdGeometryTest, QueryPassesUnknownIdsOnThroughTheOwner) {
  Bound bound = Make(CircleItem());
  CBaseStdGeometry* geometry = bound.geometry.p;
  void* answer = nullptr;
  ASSERT_EQ(geometry->QueryInterface(CLSID_CBaseStdGeometry, &answer), S_OK);
  EXPECT_EQ(answer, geometry);
  geometry->Release();
  ASSERT_EQ(geometry->QueryInterface(IID_IKvEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvEntity*>(geometry));
  geometry->Release();
  ASSERT_EQ(geometry->QueryInterface(IID_IKvDbEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvDbEntity*>(bound.owner.p));
  bound.owner->Release();
  const IID unknown = KvsPlatformGuid(0x00000077, 0x7E57);
  EXPECT_EQ(geometry->QueryInterface(unknown, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);

  View<IKvCircle> circle(Query<IKvCircle>(geometry, IID_IKvCircle));
  // A kind object answers only its own interface itself; IKvArc takes the path through the owner
  // object, which hands it to its entity part: a new arc view over the same item.
  ASSERT_EQ(circle->QueryInterface(IID_IKvArc, &answer), S_OK);
  EXPECT_NE(answer, static_cast<void*>(circle.get()));
  static_cast<IKvArc*>(answer)->Release();
  ASSERT_EQ(circle->QueryInterface(IID_IKvCircle, &answer), S_OK);
  EXPECT_EQ(answer, circle.get());
  circle->Release();
  ASSERT_EQ(circle->QueryInterface(IID_IKvDbEntity, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvDbEntity*>(bound.owner.p));
  bound.owner->Release();
  ASSERT_EQ(circle->QueryInterface(IID_IKvObject, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvObject*>(bound.owner.p)) << "the owner object answers before the view";
  bound.owner->Release();
  EXPECT_EQ(circle->QueryInterface(unknown, &answer), E_NOINTERFACE);

  // A point is not curve-like: its IKvCdEntity entry does not answer, only the owner object could.
  Bound point = Make(PointItem());
  EXPECT_EQ(point.geometry->QueryInterface(IID_IKvCdEntity, &answer), E_NOINTERFACE);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(point.geometry->GetKtRefCount(), 2) << "the test's reference and the owner's";
}

// Each query makes a new view; both views work on the one item; releasing them gives back their
// references to the object, and nothing stays allocated.
TEST_F(StdGeometryTest, EveryQueryMakesANewViewOverTheOneItem) {
  Bound bound = Make(LineItem());
  CBaseStdGeometry* geometry = bound.geometry.p;
  {
    View<IKvLine> first(Query<IKvLine>(geometry, IID_IKvLine));
    View<IKvLine> second(Query<IKvLine>(geometry, IID_IKvLine));
    View<IKvGeometry> plain(Query<IKvGeometry>(geometry, IID_IKvGeometry));
    View<IKvGeometry> plain2(Query<IKvGeometry>(geometry, IID_IKvGeometry));
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(plain.get(), plain2.get());
    EXPECT_EQ(geometry->GetKtRefCount(), 6);
    EXPECT_EQ(first->setEndPoint(KvGePoint3d(0, 9, 0)), S_OK);
    EXPECT_TRUE(second->endPoint().isEqualTo(KvGePoint3d(0, 9, 0)));
    EXPECT_TRUE(plain2->getGeometry().line().endPoint().isEqualTo(KvGePoint3d(0, 9, 0)));
  }
  EXPECT_EQ(geometry->GetKtRefCount(), 2);
}

// The class-id slot and isKindOf by kind: the wipeout id for a hatch of hatch kind 2; IKvCdEntity and
// the curve-like id exactly for curve-like kinds.
TEST_F(StdGeometryTest, KindIdsAndIsKindOf) {
  const struct {
    const char* kind;
    std::function<KvsEntityGeometry()> item;
    IID typeId;
    bool curveLike;
    bool curve;
  } rows[] = {
      {"wipeout", [] { return HatchItem(2); }, CLSID_KvsWipeout, true, false},
      {"hatch", [] { return HatchItem(1); }, IID_IKvHatch, true, false},
      {"empty", [] { return KvsEntityGeometry(); }, IID_IKvGeometry, true, false},
      {"line", LineItem, IID_IKvLine, true, true},
      {"open arc", OpenArcItem, IID_IKvArc, true, true},
      {"closed arc", CircleItem, IID_IKvCircle, true, true},
      {"polyline", PolylineItem, IID_IKvPolyline, true, true},
      {"point", PointItem, IID_IKvPoint, false, false},
      {"text", TextItem, IID_IKvText, false, false},
      {"construction line", XLineItem, IID_IKvXLine, false, true},
      {"ray", RayItem, IID_IKvRay, false, true},
  };
  for (const auto& row : rows) {
    Bound bound = Make(row.item(), false);
    CBaseStdGeometry* geometry = bound.geometry.p;
    EXPECT_EQ(*geometry->getTypeID(), row.typeId) << row.kind;
    EXPECT_TRUE(geometry->isKindOf(row.typeId)) << row.kind;
    EXPECT_TRUE(geometry->isKindOf(IID_IKvGeometry)) << row.kind;
    EXPECT_TRUE(geometry->isKindOf(CLSID_CBaseStdGeometry)) << row.kind;
    EXPECT_TRUE(geometry->isKindOf(IID_IKvEntity)) << row.kind;
    EXPECT_EQ(geometry->isKindOf(IID_IKvCdEntity), row.curveLike) << row.kind;
    EXPECT_EQ(geometry->isKindOf(IID_KvsCurveLikeEntity), row.curveLike) << row.kind;
    EXPECT_EQ(geometry->isKindOf(IID_IKvCurve), row.curve) << row.kind;
    EXPECT_FALSE(geometry->isKindOf(IID_IKvBlockRef)) << row.kind;
  }
}

// Views: their type id, isKindOf through the owner object, the owner object's work id (IKvCurve keeps
// the null id), and the database entity they reach.
TEST_F(StdGeometryTest, ViewsReachTheOwnerObject) {
  Bound bound = Make(LineItem());
  bound.owner->m_ID = NewWorkId();
  View<IKvLine> line(Query<IKvLine>(bound.geometry.p, IID_IKvLine));
  View<IKvCurve> curve(Query<IKvCurve>(bound.geometry.p, IID_IKvCurve));
  EXPECT_TRUE(line->isKindOf(IID_IKvLine));
  EXPECT_TRUE(line->isKindOf(IID_IKvDbEntity)) << "the owner object's";
  EXPECT_FALSE(line->isKindOf(IID_IKvArc));
  EXPECT_FALSE(curve->isKindOf(IID_IKvDbEntity)) << "the curve view asks nobody else";
  EXPECT_EQ(line->getWorkID(), bound.owner->m_ID);
  EXPECT_EQ(curve->getWorkID(), kvsWorkID()) << "the curve view keeps the null id";
  ASSERT_NE(curve->getCurve(), nullptr);
  EXPECT_EQ(curve->getCurve(), bound.geometry->item().asCurve());
  kvs::gate::DbEntityPtr entity;
  EXPECT_EQ(line->getDbEntity(entity).p, static_cast<IKvDbEntity*>(bound.owner.p));
  EXPECT_EQ(curve->getDbEntity(entity).p, static_cast<IKvDbEntity*>(bound.owner.p));

  Bound alone = Make(LineItem(), false);
  View<IKvLine> lone(Query<IKvLine>(alone.geometry.p, IID_IKvLine));
  EXPECT_EQ(lone->getDbEntity(entity).p, nullptr);
  void* answer = nullptr;
  ASSERT_EQ(lone->QueryInterface(IID_IKvObject, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<IKvObject*>(lone.get()));
  lone->Release();
  EXPECT_EQ(lone->QueryInterface(IID_IKvArc, &answer), E_NOINTERFACE);
  EXPECT_EQ(lone->getWorkID(), kvsWorkID());
  EXPECT_FALSE(lone->isKindOf(IID_IKvDbEntity));
}

// A view's invalidate releases its owner; the object's own empties its lists and keeps one null item.
TEST_F(StdGeometryTest, Invalidate) {
  Bound bound = Make(LineItem());
  CBaseStdGeometry* geometry = bound.geometry.p;
  View<IKvLine> line(Query<IKvLine>(geometry, IID_IKvLine));
  View<IKvCurve> curve(Query<IKvCurve>(geometry, IID_IKvCurve));
  EXPECT_EQ(geometry->GetKtRefCount(), 4);
  line->invalidate();
  curve->invalidate();
  EXPECT_EQ(geometry->GetKtRefCount(), 2);
  geometry->m_coveringItems.Add(LineItem());
  geometry->invalidate();
  EXPECT_EQ(geometry->m_2dOriginalCache.GetSize(), 1);
  EXPECT_TRUE(geometry->item().isNull());
  EXPECT_EQ(geometry->m_coveringItems.GetSize(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
}  // namespace kvs::testing::gate
