// Geometry values: extended properties and the property mask, equality, transforms and boxes of each
// record kind, the polyline's segments and area, and the complex work id.
#include <KvGeL/KvGeCurveShape.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypGeometry.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Exercises KvsEntityGeometry, a value that holds one record of the kind given by geometryType(),
// together with style words and extended properties, and then the records, arrays and id chains
// used with it. Most tests build an item, copy it, change one of the two and compare, which checks
// both the operation and the independence of copies. Later tests look at texts, meshes and
// polylines directly. In a polyline, parameter i to i + 1 runs along segment i, and a vertex's
// bulge curves the segment that starts there.
constexpr double kPi = 3.14159265358979323846;

// The number goes into the first field and the last byte, so different numbers give different ids
// and none of them is the null id.
kvsWorkID MakeId(unsigned char n) {
  GUID g = {0x7E570000u + n, 0, 0, {1, 2, 3, 4, 5, 6, 7, n}};
  return kvsWorkID(g);
}

void ExpectBox(const kvsBoundBlock& block, const KvGePoint3d& low, const KvGePoint3d& high) {
  // An invalid block has no corners to compare. The assertion leaves only this helper; the calling
  // test carries on.
  ASSERT_TRUE(block.isValid());
  KvGePoint3d lo;
  KvGePoint3d hi;
  block.getMinMaxPoints(lo, hi);
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_NEAR(lo[k], low[k], 1e-9) << "min " << k;
    EXPECT_NEAR(hi[k], high[k], 1e-9) << "max " << k;
  }
}

// A source item with style words and one property of every mask bit.
KvsEntityGeometry StyledSource() {
  KvsEntityGeometry source(KvGePoint3d(1, 2, 3));
  // The style words and the properties of the same name get different values, such as weight 35
  // here and 50 below, so a copy that mixes them up would show.
  source.setColor(0x00112233);
  source.setLinetypeCode(7);
  source.setLineWeight(35);
  source.setIProperty(kGEP_PartKey, 5);
  source.setIProperty(kGEP_Color, 0x00445566);
  source.setIProperty(kGEP_LineWeight, 50);
  source.setIProperty(kGEP_LinetypeCode, 101);
  source.setIProperty(kGEP_KeepOwnProperties, 1);
  source.setRProperty(kGEP_LinetypeScale, 2.5);
  source.setSProperty(kGEP_LayerName, u"Walls");
  source.setSProperty(kGEP_LinetypeName, u"DASHED");
  // The ids 300, 600 and 800 have no mask bit of their own; they are selected as a group by the
  // type of their value.
  source.setIProperty(300, 9);
  source.setRProperty(600, 0.5);
  source.setSProperty(800, u"note");
  return source;
}

TEST(KvsEntityGeometry, SetPropertiesFromCopiesWhatTheMaskSelects) {
  const KvsEntityGeometry source = StyledSource();
  struct Case {
    DWORD mask;
    // The plain colour, linetype and weight bits select style words, and the Prop bits select
    // extended properties. That is why the row with kGPM_Color and kGPM_LineWeight copies no
    // property.
    bool color, linetype, weight;
    std::vector<std::int32_t> copied;
  };
  // These are the eleven ids that StyledSource sets. A property added there has to be listed here
  // too, or the loop below will not look at it.
  const std::vector<std::int32_t> all = {256, 260, 261, 262, 273, 514, 769, 777, 300, 600, 800};
  const Case cases[] = {
      {KVS_GEOM_PROPERTIES_ALL, true, true, true, all},
      {0, false, false, false, {}},
      {kGPM_Color | kGPM_LineWeight, true, false, true, {}},
      {kGPM_PropLayerName | kGPM_PropLinetypeScale, false, false, false, {514, 769}},
      {kGPM_OtherIntegers | kGPM_OtherTexts, false, false, false, {300, 800}},
      {kGPM_PropPartKey | kGPM_PropKeepOwn | kGPM_LinetypeCode, false, true, false, {256, 273}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask 0x" << std::hex << c.mask);
    KvsEntityGeometry target(KvGePoint3d(0, 0, 0));
    // The source has no property 901, so its survival shows that copying merges into the target
    // and does not replace its whole set.
    target.setSProperty(901, u"own");
    target.setPropertiesFrom(source, c.mask);
    // A style word that the mask leaves out stays at its unset value, since the target was never
    // styled.
    EXPECT_EQ(target.color(), c.color ? 0x00112233u : KVS_COLOR_UNSET);
    EXPECT_EQ(target.linetypeCode(), c.linetype ? 7 : 0);
    EXPECT_EQ(target.lineWeight(), c.weight ? 35 : KVS_LINEWEIGHT_UNSET);
    for (std::int32_t id : all) {
      const bool expected = std::find(c.copied.begin(), c.copied.end(), id) != c.copied.end();
      EXPECT_EQ(target.hasProperty(id), expected) << "property " << id;
    }
    EXPECT_TRUE(target.hasProperty(901));                         // the target's own stay
    EXPECT_TRUE(target.point().isEqualTo(KvGePoint3d(0, 0, 0)));  // the payload is not touched
  }
  KvsEntityGeometry full{KvGePoint3d()};
  // Without a mask argument the call copies at least the layer name and the linetype scale checked
  // below.
  full.setPropertiesFrom(source);
  KvsStringW layer;
  double scale = 0.0;
  EXPECT_TRUE(full.getSProperty(kGEP_LayerName, layer));
  EXPECT_EQ(layer, u"Walls");
  EXPECT_TRUE(full.getRProperty(kGEP_LinetypeScale, scale));
  EXPECT_EQ(scale, 2.5);
}

TEST(KvsEntityGeometry, ExtendedPropertiesAreTypedById) {
  KvsEntityGeometry item;
  std::int32_t i = -1;
  double r = -1.0;
  KvsStringW s(u"keep");
  EXPECT_FALSE(item.getIProperty(kGEP_Color, i));
  // An item without properties holds no array, so callers have to expect null here.
  EXPECT_EQ(item.extendedProperties(), nullptr);

  item.setIProperty(kGEP_Color, 0x123);
  EXPECT_TRUE(item.getIProperty(kGEP_Color, i));
  EXPECT_EQ(i, 0x123);
  EXPECT_FALSE(item.getRProperty(kGEP_Color, r));  // another kind: not found, out value kept
  EXPECT_FALSE(item.getSProperty(kGEP_Color, s));
  EXPECT_EQ(r, -1.0);
  EXPECT_EQ(s, u"keep");

  item.setRProperty(kGEP_Color, 1.5);  // replaces value and kind in place
  EXPECT_TRUE(item.getRProperty(kGEP_Color, r));
  EXPECT_FALSE(item.getIProperty(kGEP_Color, i));
  // Changing the kind reuses the entry: the count stays 1, and the id no longer answers as an
  // integer.
  EXPECT_EQ(item.extendedProperties()->count(), 1);
  EXPECT_EQ(item.extendedProperties()->kindOf(kGEP_Color), KvGeomExtendedPropArray::kReal);

  item.setSProperty(kGEP_LayerName, u"0");
  item.removeProperty(kGEP_Color);
  EXPECT_FALSE(item.hasProperty(kGEP_Color));
  item.removeProperty(kGEP_LayerName);
  EXPECT_EQ(item.extendedProperties(), nullptr);  // the last one gone frees the array

  KvGeomExtendedPropArray a;
  KvGeomExtendedPropArray b;
  a.setIProperty(1, 1);
  a.setSProperty(800, u"x");
  b.setSProperty(800, u"x");
  b.setIProperty(1, 1);
  EXPECT_EQ(a, b);  // order does not count
  // The value is still 1, but it is now stored as a real, and that alone makes the arrays unequal.
  b.setRProperty(1, 1.0);
  EXPECT_NE(a, b);  // kind does
}

TEST(KvsEntityGeometry, EqualityComparesKindStylePropertiesAndPayload) {
  KvsEntityGeometry a(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)));
  a.setColor(3);
  a.setSProperty(kGEP_LayerName, u"L");
  const KvsEntityGeometry copy(a);
  EXPECT_EQ(copy, a);
  EXPECT_EQ(KvsEntityGeometry(), KvsEntityGeometry());

  KvsEntityGeometry near(a);
  // The end point is off by 1e-12, so equality cannot be a comparison of raw bytes, and equal
  // items need not hold identical numbers.
  near.setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1 + 1e-12, 0)));
  EXPECT_EQ(near, a);  // within the global tolerance

  // Each copy gets one change: the colour, a property value, the curve's end point, and finally
  // the record kind, as setPoint replaces the line.
  KvsEntityGeometry differs[4] = {a, a, a, a};
  differs[0].setColor(4);
  differs[1].setSProperty(kGEP_LayerName, u"M");
  differs[2].setCurve(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0)));
  differs[3].setPoint(KvGePoint3d(0, 0, 0));
  for (const KvsEntityGeometry& d : differs) EXPECT_NE(d, a);

  kvsHatch h1;
  h1.patternName = u"ANSI31";
  kvsHatch h2 = h1;
  EXPECT_EQ(h1, h2);
  // Even a contour without vertices counts in the comparison.
  h2.contours.Add(kvsPline3d());
  EXPECT_NE(h1, h2);
}

TEST(KvsEntityGeometry, TransformMovesEveryRecordKind) {
  kvsPline3d square;
  square.addVertex(KvGePoint3d(0, 0, 0));
  square.addVertex(KvGePoint3d(1, 0, 0));
  square.addVertex(KvGePoint3d(1, 1, 0));
  square.setClosed(true);
  kvsHatch hatch;
  hatch.contours.Add(square);
  kvsArrow arrow;
  arrow.size = 1.0;
  kvsTriangle triangle;
  triangle.points[1].set(1, 0, 0);
  triangle.points[2].set(0, 1, 0);
  kvsText text(u"ab", KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), u"Standard", 1.0, -10.0, 1.0);
  kvsMesh mesh;
  mesh.vertices.Add(KvGePoint3d(0, 0, 0));
  mesh.vertices.Add(KvGePoint3d(1, 0, 0));
  mesh.vertices.Add(KvGePoint3d(0, 1, 1));
  // A face is stored as its corner count followed by that many vertex indices, so 3, 0, 1, 2 is
  // one triangle over the three vertices.
  for (std::int32_t f : {3, 0, 1, 2}) mesh.faces.Add(f);

  const KvsEntityGeometry items[] = {
      KvsEntityGeometry(mesh),
      KvsEntityGeometry(KvGePoint3d(0, 0, 0)),
      KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0))),
      KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0)),
      KvsEntityGeometry(KvGeEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2,
                                       1, 0, 2 * kPi)),
      KvsEntityGeometry(KvGeNurbCurve3d(1, {0, 0, 1, 1}, {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)})),
      KvsEntityGeometry(square),
      KvsEntityGeometry(triangle),
      KvsEntityGeometry(text),
      KvsEntityGeometry(hatch),
      KvsEntityGeometry(arrow),
  };
  // A pure translation keeps the size of a box, so both corners must shift by exactly this vector.
  // Under a rotation that comparison would not hold.
  const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(10, 20, 30));
  for (const KvsEntityGeometry& item : items) {
    SCOPED_TRACE(testing::Message() << "kind 0x" << std::hex << item.geometryType());
    KvsEntityGeometry moved(item);
    moved.transformBy(move);
    KvGePoint3d lo0, hi0, lo1, hi1;
    item.getBoundBlock().getMinMaxPoints(lo0, hi0);
    moved.getBoundBlock().getMinMaxPoints(lo1, hi1);
    EXPECT_TRUE(lo1.isEqualTo(lo0 + KvGeVector3d(10, 20, 30), KvGeTol()));
    EXPECT_TRUE(hi1.isEqualTo(hi0 + KvGeVector3d(10, 20, 30), KvGeTol()));
    EXPECT_NE(moved, item);
    // Moving back must restore equality for each kind, which fails if a record leaves some of its
    // points or its origin behind.
    moved.transformBy(KvGeMatrix3d::translation(KvGeVector3d(-10, -20, -30)));
    EXPECT_EQ(moved, item);
  }

  // Scaling stretches radii, text height and arrow size; a mirror keeps an arc's points.
  KvsEntityGeometry arc(
      KvGeCircArc3d(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1, 0, kPi / 2));
  // Scaling works about the origin, so the radius grows from 1 to 2 and the centre moves from
  // (1,0,0) to (2,0,0).
  arc.transformBy(KvGeMatrix3d::scaling(2.0));
  EXPECT_DOUBLE_EQ(arc.circarc().radius(), 2.0);
  KvGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  // The point is taken before the mirror is applied. At 45 degrees it is about (3.414, 1.414), and
  // the same parameter must afterwards give (-3.414, 1.414).
  const KvGePoint3d mid = arc.circarc().evalPoint(kPi / 4);
  arc.transformBy(mirror);
  EXPECT_TRUE(arc.circarc().evalPoint(kPi / 4).isEqualTo(KvGePoint3d(-mid.x, mid.y, mid.z)));
  KvsEntityGeometry bigText(text);
  bigText.transformBy(KvGeMatrix3d::scaling(3.0));
  EXPECT_DOUBLE_EQ(bigText.text().height(), 3.0);
}

TEST(KvsEntityGeometry, BoundBlocksFollowTheCurves) {
  // A quarter arc from 0 to 90 degrees fills only the first quadrant. A box taken from the full
  // circle would wrongly start at -2.
  ExpectBox(KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1),
                                            KvGeVector3d(1, 0, 0), 2, 0, kPi / 2))
                .getBoundBlock(),
            KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0));
  ExpectBox(KvsEntityGeometry(KvGeEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0),
                                             KvGeVector3d(0, 1, 0), 3, 1, 0, 2 * kPi))
                .getBoundBlock(),
            KvGePoint3d(-3, -1, 0), KvGePoint3d(3, 1, 0));
  kvsPline3d half;  // a semicircle below the chord (-1,0) → (1,0)
  half.addVertex(KvGePoint3d(-1, 0, 0), 1.0);
  half.addVertex(KvGePoint3d(1, 0, 0));
  ExpectBox(KvsEntityGeometry(half).getBoundBlock(), KvGePoint3d(-1, -1, 0), KvGePoint3d(1, 0, 0));

  EXPECT_FALSE(KvsEntityGeometry().getBoundBlock().isValid());
  // A line without ends has no finite box, so its block is invalid just like that of a null item.
  EXPECT_FALSE(KvsEntityGeometry(KvGeLine3d(KvGePoint3d(), KvGeVector3d(1, 0, 0))).getBoundBlock().isValid());

  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(5, 5, 5)));
  list.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(-1, 0, 0), KvGePoint3d(0, 1, 0))));
  ExpectBox(list.getBoundBlock(), KvGePoint3d(-1, 0, 0), KvGePoint3d(5, 5, 5));
  // The point (5,5,5) is about 1.73 away, much nearer than the segment. The next query point lies
  // on the segment itself, at distance 0.
  EXPECT_EQ(list.getNearestEnt(KvGePoint3d(4, 4, 4)), 0);
  EXPECT_EQ(list.getNearestEnt(KvGePoint3d(-0.5, 0.5, 0)), 1);
  // An empty array answers -1, which callers must check before using the result as an index.
  EXPECT_EQ(kvsGeomEntArray().getNearestEnt(KvGePoint3d()), -1);
}

// The nearest item and its distance: segments and straight polylines (closing segment included) exactly,
// so that a marker's distance is the same wherever the point falls along it; the first of equally near
// items wins; a curved polyline falls back to sampling.
TEST(KvsEntityGeometry, NearestItemAnswersItsDistance) {
  kvsPline3d square;
  for (const KvGePoint3d& p :
       {KvGePoint3d(20, 0, 0), KvGePoint3d(22, 0, 0), KvGePoint3d(22, 2, 0), KvGePoint3d(20, 2, 0)})
    square.addVertex(p);
  // Closing adds the side from (20,2) back to (20,0); without it the query inside the square would
  // not find its distance of 0.5.
  square.setClosed(true);
  kvsPline3d half;  // a semicircle below (39,0) → (41,0)
  half.addVertex(KvGePoint3d(39, 0, 0), 1.0);
  half.addVertex(KvGePoint3d(41, 0, 0));
  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  list.Add(KvsEntityGeometry(square));
  list.Add(KvsEntityGeometry(KvGePoint3d(0, 5, 0)));
  list.Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));  // same as 0
  list.Add(KvsEntityGeometry(half));

  // The point (-3,-4) lies beyond the segment's start, so its distance is that to the origin, 5 by
  // the 3-4-5 triangle. The point (40,-3) is 2 below the arc's lowest point (40,-1).
  struct Row {
    KvGePoint3d point;
    int index;
    double distance;
  } rows[] = {
      {{5.3, 3, 0}, 0, 3.0},     // above the segment, off every sample
      {{-3, -4, 0}, 0, 5.0},     // beyond its start
      {{21, -1, 0}, 1, 1.0},     // below the square
      {{20.5, 1.3, 0}, 1, 0.5},  // inside, nearest to the closing side
      {{0, 4.5, 0}, 2, 0.5},     // the point
      {{40, -3, 0}, 4, 2.0},     // below the arc's lowest point
  };
  for (const Row& row : rows) {
    // The preset is no possible distance, so a call that forgets to write the value is caught.
    double distance = -7.0;
    EXPECT_EQ(list.getNearestEnt(row.point, &distance), row.index) << row.point.x;
    // The curved polyline is item 4, and its sampled distance gets the wider tolerance of 1e-3.
    EXPECT_NEAR(distance, row.distance, row.index == 4 ? 1e-3 : 1e-12) << row.point.x;
  }
  double distance = 0.0;
  EXPECT_EQ(kvsGeomEntArray().getNearestEnt(KvGePoint3d(), &distance), -1);
  // With no item to measure, the distance is written as -1 too and not left at the value passed
  // in.
  EXPECT_EQ(distance, -1.0);
}

TEST(KvsEntityGeometry, AsCurveAndCurveConstructors) {
  const KvGeCurve3d* curves[] = {
      new KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)),
      new KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0),
      new KvGeEllipArc3d(KvGeCircArc3d(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0), 100.0)),
      new KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1},
                          {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)}),
      new kvsPline3d(),
      new KvGeLine3d(KvGePoint3d(), KvGeVector3d(0, 1, 0)),
      new KvGeRay3d(KvGePoint3d(), KvGeVector3d(0, 1, 0)),
  };
  // The kinds stand in the same order as the curves above; a new curve needs its entry in both
  // arrays and a higher loop limit.
  const std::int32_t kinds[] = {256, 512, 1024, 2048, 4096, 8192, 16384};
  for (int i = 0; i < 7; ++i) {
    // The pointer takes over the heap object for this round. The item built next keeps its own
    // copy, which is compared with the original.
    std::unique_ptr<const KvGeCurve3d> curve(curves[i]);
    KvsEntityGeometry item(*curve);
    EXPECT_EQ(item.geometryType(), kinds[i]);
    ASSERT_NE(item.asCurve(), nullptr);
    EXPECT_EQ(item.asCurve()->type(), curve->type());
    EXPECT_TRUE(item.asCurve()->isEqualTo(*curve));
  }
  // Points and texts are valid items but not curves, so callers have to expect null.
  EXPECT_EQ(KvsEntityGeometry(KvGePoint3d()).asCurve(), nullptr);
  EXPECT_EQ(KvsEntityGeometry(kvsText()).asCurve(), nullptr);
  KvGeCircArc3d unknownKind;  // a composite or other curve kind is not an item
  KvsEntityGeometry item;
  EXPECT_TRUE(item.setCurve(unknownKind));
  // Accessors of another kind answer an empty record.
  EXPECT_EQ(item.text().text(), u"");
  // Reading with the wrong accessor yields an empty text, whereas the edit accessor gives null and
  // leaves nothing to write into.
  EXPECT_EQ(item.editText(), nullptr);
  // The NURBS evaluates: a quadratic Bézier at its middle.
  const KvGeNurbCurve3d bezier(2, {0, 0, 0, 1, 1, 1},
                               {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(2, 0, 0)});
  // At the middle the three points weigh 1/4, 1/2 and 1/4, so x is 0.5 + 0.5 = 1 and y is 1/2 of
  // 2, which is 1.
  EXPECT_TRUE(bezier.evalPoint(0.5).isEqualTo(KvGePoint3d(1, 1, 0)));
}

// Each edit accessor answers the item's own record (a change through it is the item's) and null for
// every other kind.
TEST(KvsEntityGeometry, EditAccessorsByKind) {
  // The first six items stand in the order of the accessors called below, which is what makes the
  // check k == i work. The text and the null item at the end must get null from all six.
  const KvsEntityGeometry items[] = {
      KvsEntityGeometry(KvGePoint3d(1, 2, 3)),
      KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0))),
      KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0)),
      KvsEntityGeometry(KvGeEllipArc3d(KvGeCircArc3d(KvGePoint3d(), KvGeVector3d(0, 0, 1), 2.0))),
      KvsEntityGeometry(KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1},
                                        {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)})),
      KvsEntityGeometry(kvsPline3d()),
      KvsEntityGeometry(kvsText()),
      KvsEntityGeometry(),
  };
  for (int i = 0; i < 8; ++i) {
    KvsEntityGeometry item(items[i]);
    const void* edits[] = {item.editPoint(),    item.editLine(),   item.editCircArc(),
                           item.editEllipArc(), item.editSpline(), item.editPolyline()};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(edits[k] != nullptr, k == i) << "item " << i << ", accessor " << k;
  }
  KvsEntityGeometry point(KvGePoint3d(1, 2, 3));
  *point.editPoint() = KvGePoint3d(4, 5, 6);
  EXPECT_TRUE(point.point().isEqualTo(KvGePoint3d(4, 5, 6)));
  KvsEntityGeometry line(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0)));
  // The new end point is read back through the item, so editLine() cannot have handed out a
  // temporary copy.
  line.editLine()->set(KvGePoint3d(0, 0, 0), KvGePoint3d(0, 7, 0));
  EXPECT_TRUE(line.line().endPoint().isEqualTo(KvGePoint3d(0, 7, 0)));
  KvsEntityGeometry polyline(kvsPline3d{});
  polyline.editPolyline()->addVertex(KvGePoint3d(3, 3, 0));
  EXPECT_EQ(polyline.polyline().numVerts(), 1);
}

TEST(KvsEntityGeometry, ItemsSurviveRawMovesInArrays) {
  kvsGeomEntArray list;
  // Adding 200 items makes the array grow several times, and each item owns a text and a property
  // that must come along.
  for (int i = 0; i < 200; ++i) {
    kvsText text(u"t", KvGePoint3d(i, 0, 0), KvGeVector3d(1, 0, 0), u"S", 1.0);
    KvsEntityGeometry item(text);
    item.setIProperty(kGEP_PartKey, i);
    list.Add(item);
  }
  // Removing the first item shifts the others down by one, so index i must now carry key and
  // position i + 1.
  list.RemoveAt(0);
  for (int i = 0; i < list.GetSize(); ++i) {
    std::int32_t key = -1;
    ASSERT_TRUE(list[i].getIProperty(kGEP_PartKey, key));
    EXPECT_EQ(key, i + 1);
    EXPECT_DOUBLE_EQ(list[i].text().position().x, i + 1);
  }
}

// Items are freed and made again in runs (a drawing closed, the next one read): each new item holds its
// own record, and the items that stayed keep theirs.
TEST(KvsEntityGeometry, ItemsMadeAgainAfterARunWasFreedHoldTheirOwnRecords) {
  constexpr int kCount = 300;
  // These copies are declared outside the block, so they outlive the 300 originals destroyed at
  // its end.
  std::vector<KvsEntityGeometry> kept;
  {
    std::vector<KvsEntityGeometry> freed;
    for (int i = 0; i < kCount; ++i) freed.emplace_back(KvGeLineSeg3d(KvGePoint3d(i, 0, 0), KvGePoint3d(i, 1, 0)));
    // Every second item is copied, so kept copies lie among the records that are about to be
    // freed.
    for (int i = 0; i < kCount; i += 2) kept.push_back(freed[i]);
  }
  std::vector<KvsEntityGeometry> made;
  for (int i = 0; i < kCount; ++i) {
    // Two kinds with records of different shape are made in turn. If a freed record were given out
    // twice, kinds or values would collide in the checks below.
    if (i % 2)
      made.emplace_back(KvGePoint3d(i, 2, 0));
    else
      made.emplace_back(KvGeCircArc3d(KvGePoint3d(i, 0, 0), KvGeVector3d(0, 0, 1), 0.5 + i));
  }
  for (int i = 0; i < kCount; ++i) {
    if (i % 2) {
      ASSERT_EQ(made[i].geometryType(), KvsEntityGeometry::kPoint) << i;
      EXPECT_TRUE(made[i].point().isEqualTo(KvGePoint3d(i, 2, 0))) << i;
    } else {
      ASSERT_EQ(made[i].geometryType(), KvsEntityGeometry::kCircArc) << i;
      EXPECT_DOUBLE_EQ(made[i].circarc().radius(), 0.5 + i);
    }
  }
  for (std::size_t k = 0; k < kept.size(); ++k) {
    ASSERT_EQ(kept[k].geometryType(), KvsEntityGeometry::kLine) << k;
    // Entry k was copied from item 2k, so its line starts at x = 2k.
    EXPECT_TRUE(kept[k].line().startPoint().isEqualTo(KvGePoint3d(2.0 * k, 0, 0))) << k;
  }
}

// The text's contour: the box grown by the gap, turned with the text; nothing for an empty text.
TEST(kvsText, ContourIsTheBoxGrownByTheGap) {
  // This is the sine and cosine of 45 degrees, used for the corners of the turned text.
  const double s = std::sqrt(0.5);
  const struct {
    // With height 2 and factor 0.5, "abcd" is 4 x 2 x 0.5 = 4 wide, so its box runs from (1,1) to
    // (5,3) and a gap of 0.5 gives (0.5,0.5) to (5.5,3.5). "ab" is 2 wide. Its direction (2,2,0)
    // is not of unit length, which must not stretch the box.
    const char16_t* text;
    KvGeVector3d direction;
    double gap;
    bool made;
    KvGePoint3d corners[4];
  } cases[] = {
      {u"abcd", KvGeVector3d(1, 0, 0), 0.5, true,
       {KvGePoint3d(0.5, 0.5, 0), KvGePoint3d(5.5, 0.5, 0), KvGePoint3d(5.5, 3.5, 0), KvGePoint3d(0.5, 3.5, 0)}},
      {u"abcd", KvGeVector3d(1, 0, 0), -1.0, true,  // a negative gap counts as none
       {KvGePoint3d(1, 1, 0), KvGePoint3d(5, 1, 0), KvGePoint3d(5, 3, 0), KvGePoint3d(1, 3, 0)}},
      {u"ab", KvGeVector3d(2, 2, 0), 0.0, true,  // turned by 45 degrees
       {KvGePoint3d(1, 1, 0), KvGePoint3d(1 + 2 * s, 1 + 2 * s, 0), KvGePoint3d(1, 1 + 4 * s, 0),
        KvGePoint3d(1 - 2 * s, 1 + 2 * s, 0)}},
      {u"", KvGeVector3d(1, 0, 0), 0.5, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::u16string(c.text).size());
    const kvsText text(c.text, KvGePoint3d(1, 1, 0), c.direction, u"Standard", 2.0, -10.0, 0.5);
    kvsPline3d contour;
    // The stale vertex shows that GetContour clears its output, even when it answers false.
    contour.addVertex(KvGePoint3d(9, 9, 9));
    ASSERT_EQ(text.GetContour(contour, c.gap), c.made);
    if (!c.made) {
      EXPECT_EQ(contour.numVerts(), 0);
      continue;
    }
    ASSERT_EQ(contour.numVerts(), 4);
    EXPECT_TRUE(contour.isClosed());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(contour.vertexAt(i).isEqualTo(c.corners[i])) << i;
  }
  // A height of zero leaves no box, so there is no contour although the text has characters and
  // the gap is positive.
  kvsText flat(u"ab", KvGePoint3d(), KvGeVector3d(1, 0, 0), u"Standard", 0.0);
  kvsPline3d contour;
  EXPECT_FALSE(flat.GetContour(contour, 1.0));
}

// Prepare sizes the box by the bound block's rule: the width field when set, else characters × height ×
// width factor (1 when not above 0); copies carry the box.
TEST(kvsText, PrepareSizesTheBoxAsTheBoundBlock) {
  const struct {
    // The text has four characters and height 2. That gives 4 x 2 x 0.5 = 4, then 4 x 2 x 1 = 8
    // because a factor of 0 counts as 1, and finally the explicit width 3, which overrides the
    // estimate.
    double width, factor, boxWidth;
  } cases[] = {{0.0, 0.5, 4.0}, {0.0, 0.0, 8.0}, {3.0, 0.5, 3.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boxWidth);
    kvsText text(u"abcd", KvGePoint3d(1, 1, 0), KvGeVector3d(0, 1, 0), u"", 2.0, -10.0, c.factor);
    text.setWidth(c.width);
    // The box width is 0 until Prepare has run, so code that needs it must call Prepare first.
    EXPECT_EQ(text.boxWidth(), 0.0);
    kvsBoundBlock bounds;
    text.Prepare(&bounds);
    EXPECT_DOUBLE_EQ(text.boxWidth(), c.boxWidth);
    EXPECT_DOUBLE_EQ(text.boxHeight(), 2.0);
    KvGePoint3d low, high, ruleLow, ruleHigh;
    bounds.getMinMaxPoints(low, high);
    // Both routes to the block must agree, so a change to the size rule has to reach Prepare and
    // boundBlock() alike.
    text.boundBlock().getMinMaxPoints(ruleLow, ruleHigh);
    EXPECT_TRUE(low.isEqualTo(ruleLow) && high.isEqualTo(ruleHigh));
    // The text runs along Y from y = 1, so the box width shows up in Y and not in X.
    EXPECT_DOUBLE_EQ(high.y, 1.0 + c.boxWidth);  // along the direction
    const kvsText copy(text);
    EXPECT_DOUBLE_EQ(copy.boxWidth(), c.boxWidth);
  }
}

// The element override record keeps the platform's 40-byte layout; the last record of a key wins.
TEST(KvElementOverride, LayoutAndLastRecordOfAKey) {
  // Checked at compile time: reordering or resizing a field breaks the build instead of shifting
  // data in stored records.
  static_assert(offsetof(KvElementOverride, color) == 4 && offsetof(KvElementOverride, lineWeight) == 8 &&
                offsetof(KvElementOverride, visible) == 12 && offsetof(KvElementOverride, hatchAngle) == 16 &&
                offsetof(KvElementOverride, hatchSpacing) == 24 && offsetof(KvElementOverride, flags) == 32);
  KvsArray<KvElementOverride> table;
  for (std::int32_t key : {3, 7, 3}) {
    KvElementOverride record;
    record.key = key;
    record.visible = table.GetSize();
    table.Add(record);
  }
  // Key 3 is stored at 0 and 2, and the later index wins. A search from the front that stops at
  // the first match would answer 0.
  EXPECT_EQ(KvFindElementOverride(table, 3), 2);
  EXPECT_EQ(KvFindElementOverride(table, 7), 1);
  EXPECT_EQ(KvFindElementOverride(table, 5), -1);
  EXPECT_EQ(KvFindElementOverride(KvsArray<KvElementOverride>(), 3), -1);
}

TEST(kvsMesh, ValidityOfTheFaceList) {
  struct Case {
    std::vector<std::int32_t> faces;
    int normals;
    bool valid;
  };
  // The second row holds two faces, a triangle and a quad, read by hopping from count to count.
  // With four vertices the only valid numbers of normals are 0 and 4.
  const Case cases[] = {
      {{3, 0, 1, 2}, 0, true},
      {{3, 0, 1, 2, 4, 0, 1, 2, 3}, 4, true},
      {{}, 0, false},            // no face
      {{2, 0, 1}, 0, false},     // fewer than three corners
      {{3, 0, 1, 4}, 0, false},  // index beyond the vertices
      {{3, 0, 1, -1}, 0, false},
      {{4, 0, 1, 2}, 0, false},  // count runs past the list
      {{3, 0, 1, 2}, 2, false},  // normals neither none nor one per vertex
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.faces.size() << " entries, " << c.normals << " normals");
    kvsMesh mesh;
    // The vertices lie on a parabola, (0,0), (1,1), (2,4), (3,9), so no three are on one line and
    // a rejection has to come from the face list or the normals.
    for (int i = 0; i < 4; ++i) mesh.vertices.Add(KvGePoint3d(i, i * i, 0));
    for (std::int32_t f : c.faces) mesh.faces.Add(f);
    for (int i = 0; i < c.normals; ++i) mesh.normals.Add(KvGeVector3d(0, 0, 1));
    EXPECT_EQ(mesh.isValid(), c.valid);
  }
}

// ---- Polyline ----------------------------------------------------------------------------------

kvsPline3d Pline(std::initializer_list<std::pair<KvGePoint3d, double>> vertices, bool closed) {
  kvsPline3d p;
  // The second value of a pair is the bulge of the segment that leaves the vertex; 0 makes it
  // straight.
  for (const auto& v : vertices) p.addVertex(v.first, v.second);
  p.setClosed(closed);
  return p;
}

TEST(kvsPline3d, SegmentCountsAndSegmentCurves) {
  struct Case {
    kvsPline3d pline;
    int segments;
  };
  // An open polyline has one segment fewer than vertices and a closed one as many, except that a
  // single vertex has none even when closed.
  const Case cases[] = {
      {Pline({}, false), 0},
      {Pline({{KvGePoint3d(0, 0, 0), 0}}, true), 0},
      {Pline({{KvGePoint3d(0, 0, 0), 0}, {KvGePoint3d(1, 0, 0), 0}}, false), 1},
      {Pline({{KvGePoint3d(0, 0, 0), 0}, {KvGePoint3d(1, 0, 0), 0}, {KvGePoint3d(1, 1, 0), 0}}, false), 2},
      {Pline({{KvGePoint3d(0, 0, 0), 0}, {KvGePoint3d(1, 0, 0), 0}, {KvGePoint3d(1, 1, 0), 0}}, true), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.segments);
    EXPECT_EQ(c.pline.numSegments(), c.segments);
    KvGeInterval interval;
    c.pline.getInterval(interval);
    EXPECT_EQ(interval.upperBound(), c.segments);
    // The count itself is one past the last valid index and must give null, not wrap round to the
    // first segment.
    EXPECT_EQ(c.pline.getSegmentCurve(c.segments), nullptr);
  }

  // A bulge of 1 from (-1,0) to (1,0) about +Z is the lower half circle; about -Z the upper one.
  const kvsPline3d p =
      Pline({{KvGePoint3d(-1, 0, 0), 1.0}, {KvGePoint3d(1, 0, 0), 0.0}, {KvGePoint3d(1, 2, 0), 0}}, true);
  // getSegmentCurve makes a new curve that the caller has to delete, hence the smart pointer.
  std::unique_ptr<KvGeCurve3d> arc(p.getSegmentCurve(0));
  ASSERT_EQ(arc->type(), KvGe::kCircArc3d);
  KvGePoint3d start, end;
  ASSERT_TRUE(arc->hasStartPoint(start) && arc->hasEndPoint(end));
  EXPECT_TRUE(start.isEqualTo(KvGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(end.isEqualTo(KvGePoint3d(1, 0, 0)));
  // Parameter 0.5 is the middle of segment 0, the lowest point of the half circle.
  EXPECT_TRUE(p.evalPoint(0.5).isEqualTo(KvGePoint3d(0, -1, 0)));
  EXPECT_TRUE(p.evalPoint(1e300).isEqualTo(KvGePoint3d(-1, 0, 0)));  // far parameters stop at the ends
  EXPECT_TRUE(p.evalPoint(-1e300).isEqualTo(KvGePoint3d(-1, 0, 0)));
  // Whole parameters fall on vertices: 2.0 is vertex 2, where the closing segment starts.
  EXPECT_TRUE(p.evalPoint(2.0).isEqualTo(KvGePoint3d(1, 2, 0)));
  EXPECT_EQ(p.segmentType(0), kvsPline3d::kArcSeg);
  EXPECT_EQ(p.segmentType(1), kvsPline3d::kLineSeg);
  std::unique_ptr<KvGeCurve3d> closing(p.getSegmentCurve(2));
  ASSERT_EQ(closing->type(), KvGe::kLineSeg3d);
  EXPECT_TRUE(static_cast<KvGeLineSeg3d&>(*closing).endPoint().isEqualTo(KvGePoint3d(-1, 0, 0)));
  // Seen from the opposite side the same arc turns the other way, so the bulge changes its sign.
  EXPECT_EQ(p.bulgeAt(0, KvGeVector3d(0, 0, -1)), -1.0);
  // The query lies 0.1 outside the arc but 1.1 from its chord, so the curve itself has to be
  // measured.
  EXPECT_EQ(p.getNearestSegment(KvGePoint3d(0, -1.1, 0)), 0);
  EXPECT_EQ(p.getNearestSegment(KvGePoint3d(1.2, 1, 0)), 1);

  // An elliptical segment stays a curve of its own.
  kvsPline3d e = Pline({{KvGePoint3d(2, 0, 0), 0}, {KvGePoint3d(0, 1, 0), 0}}, false);
  // The quarter ellipse runs from (2,0) to (0,1), the two vertices. A bulge can describe only
  // circular arcs, so this segment has to be stored as a curve.
  ASSERT_TRUE(e.setSegmentCurve(
      0, KvGeEllipArc3d(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1, 0, kPi / 2)));
  EXPECT_TRUE(e.hasEllipses());
  EXPECT_FALSE(e.hasSplines());
  std::unique_ptr<KvGeCurve3d> ellipse(e.getSegmentCurve(0));
  EXPECT_EQ(ellipse->type(), KvGe::kEllipArc3d);
}

TEST(kvsPline3d, AreaOrientationAndReverse) {
  // Two half circles make the unit circle, counter-clockwise.
  const kvsPline3d circle = Pline({{KvGePoint3d(-1, 0, 0), 1.0}, {KvGePoint3d(1, 0, 0), 1.0}}, true);
  double area = 0.0;
  ASSERT_TRUE(circle.getArea(area));
  // The polygon of the two vertices has no area; the whole of pi comes from the two half discs
  // that the bulges add.
  EXPECT_NEAR(area, kPi, 1e-12);
  EXPECT_FALSE(circle.isClockWise());

  // The corners go up, right and down, which is clockwise seen from +Z, so the orientation flips
  // with reverse() while the area stays 4.
  kvsPline3d square = Pline({{KvGePoint3d(0, 0, 0), 0},
                             {KvGePoint3d(0, 2, 0), 0},
                             {KvGePoint3d(2, 2, 0), 0},
                             {KvGePoint3d(2, 0, 0), 0}},
                            true);
  ASSERT_TRUE(square.getArea(area));
  EXPECT_NEAR(area, 4.0, 1e-12);
  EXPECT_TRUE(square.isClockWise());
  square.setVertexPersistentData(0, 42);
  const kvsPline3d before = square;
  square.reverse();
  EXPECT_FALSE(square.isClockWise());
  EXPECT_EQ(square.vertexPersistentData(0), 42);  // a closed one keeps its first vertex
  square.reverse();
  // Reversing twice must give back an equal polyline.
  EXPECT_EQ(square, before);

  kvsPline3d bulged =
      Pline({{KvGePoint3d(-1, 0, 0), 0.5}, {KvGePoint3d(1, 0, 0), 0}, {KvGePoint3d(0, 3, 0), 0}}, true);
  const kvsPline3d original = bulged;
  bulged.reverse();
  EXPECT_NEAR(bulged.signedArea(), -original.signedArea(), 1e-12);
  // Reversing a closed polyline of three segments sends parameter t to 3 - t, for instance 0.25 to
  // 2.75. This holds only if bulges move to the right segment and change sign.
  for (double t : {0.25, 0.5, 1.5, 2.9})
    EXPECT_TRUE(bulged.evalPoint(3.0 - t).isEqualTo(original.evalPoint(t))) << t;
  kvsPline3d open =
      Pline({{KvGePoint3d(0, 0, 0), -0.3}, {KvGePoint3d(2, 0, 0), 0}, {KvGePoint3d(2, 2, 0), 0}}, false);
  ASSERT_TRUE(open.setSegmentCurve(1, KvGeEllipArc3d(KvGePoint3d(2, 1, 0), KvGeVector3d(0, 1, 0),
                                                     KvGeVector3d(-1, 0, 0), 1, 0.5, -kPi / 2, kPi / 2)));
  const kvsPline3d openBefore = open;
  open.reverse();
  // With two segments the mapping is t to 2 - t, which covers the bulged segment and the
  // elliptical one.
  for (double t : {0.3, 1.25, 1.8})
    EXPECT_TRUE(open.evalPoint(2.0 - t).isEqualTo(openBefore.evalPoint(t))) << t;

  kvsPline3d skew = Pline({{KvGePoint3d(0, 0, 0), 0},
                           {KvGePoint3d(1, 0, 0), 0},
                           {KvGePoint3d(1, 1, 1), 0},
                           {KvGePoint3d(0, 1, 5), 0}},
                          true);
  // The four corners do not lie in one plane, so neither an area nor a plane can be given.
  EXPECT_FALSE(skew.getArea(area));
  KvGePoint3d origin;
  KvGeVector3d normal;
  EXPECT_FALSE(skew.isPlanar(origin, normal));
}

// The plane answered holds every point: the polyline's own when it fits, else one spanned by the
// points; points on one line lie in the plane through it nearest the polyline's own.
TEST(kvsPline3d, IsPlanarAnswersAPlaneHoldingThePoints) {
  // The tilted triangle has edges (1,0,1) and (0,1,0), whose cross product is (-1,0,1). For the
  // slanted line along (1,0,1), taking that direction out of (0,0,1) leaves (-0.5,0,0.5), the same
  // normal after scaling.
  struct Case {
    const char* name;
    std::vector<KvGePoint3d> points;
    KvGeVector3d own;
    bool planar;
    KvGeVector3d normal;  // the normal expected (up to its sign when not the polyline's own)
  } cases[] = {
      {"in its own plane", {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}}, {0, 0, 1}, true, {0, 0, 1}},
      {"in a tilted plane", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}}, {0, 0, 1}, true, {-1, 0, 1}},
      {"a line along the normal", {{0, 0, 0}, {0, 0, 5}}, {0, 0, 1}, true, {}},
      {"a slanted line", {{0, 0, 0}, {1, 0, 1}, {3, 0, 3}}, {0, 0, 1}, true, {-1, 0, 1}},
      {"a line in its own plane", {{0, 0, 0}, {4, 3, 0}}, {0, 0, 1}, true, {0, 0, 1}},
      {"one point", {{2, 2, 2}}, {0, 0, 1}, true, {0, 0, 1}},
      {"skew", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 5}}, {0, 0, 1}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvsPline3d p;
    for (const KvGePoint3d& point : c.points) p.addVertex(point, 0.0);
    p.setNormal(c.own);
    KvGePoint3d origin;
    KvGeVector3d normal;
    ASSERT_EQ(p.isPlanar(origin, normal), c.planar);
    if (!c.planar) continue;
    EXPECT_NEAR(normal.length(), 1.0, 1e-12);
    for (const KvGePoint3d& point : c.points) EXPECT_NEAR((point - origin).dotProduct(normal), 0.0, 1e-12);
    // A zero vector in the table means that no particular normal is expected, as for the line
    // along the normal, where several would do equally well.
    if (!c.normal.isZeroLength()) {
      EXPECT_NEAR(std::fabs(normal.dotProduct(c.normal.normal())), 1.0, 1e-12);
    }
  }

  // Many points on one line off the polyline's plane are answered in linear time (pairs of them would
  // take hours).
  kvsPline3d line;
  for (int i = 0; i < 100000; ++i) line.addVertex(KvGePoint3d(1, 2, i), 0.0);
  KvGePoint3d origin;
  KvGeVector3d normal;
  ASSERT_TRUE(line.isPlanar(origin, normal));
  // The line runs along Z, so the normal of any plane that holds it has no Z part.
  EXPECT_NEAR(normal.z, 0.0, 1e-12);
}

// As a curve (its vertices and points along curved segments), a straight polyline is linear rather
// than planar, a polyline at one point neither, and a flat one planar in the plane its points span.
TEST(kvsPline3d, PlanarAsACurveOnlyWhenItSpansAPlane) {
  // At most one of planar and linear is true in a row: a straight polyline lies in many planes, so
  // it is reported as linear only.
  struct Case {
    const char* name;
    std::vector<KvGePoint3d> points;
    bool planar;
    bool linear;
  } cases[] = {
      {"straight, off the XY plane", {{1, 2, 3}, {1, 2, 5}, {1, 2, 9}}, false, true},
      {"tilted triangle", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}}, true, false},
      {"one point", {{2, 2, 2}, {2, 2, 2}}, false, false},
      {"skew", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 5}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvsPline3d p;
    for (const KvGePoint3d& point : c.points) p.addVertex(point, 0.0);
    KvGePlane plane;
    KvGeLine3d line;
    EXPECT_EQ(KvGeIsPlanar(p, plane), c.planar);
    EXPECT_EQ(KvGeIsLinear(p, line), c.linear);
    for (const KvGePoint3d& point : c.points) {
      if (c.planar) {
        EXPECT_NEAR(plane.distanceTo(point), 0.0, 1e-12);
      }
      if (c.linear) {
        // The cross product vanishes exactly when the offset from the line's base point is
        // parallel to its direction, that is, when the point lies on the line.
        EXPECT_NEAR((point - line.pointOnLine()).crossProduct(line.direction()).length(), 0.0, 1e-12);
      }
    }
  }
  kvsPline3d arc;  // a straight chord with a bulge is no line
  // The two vertices alone would pass as a line; the bulge of 1 makes a half circle between them,
  // which spans the XY plane.
  arc.addVertex(KvGePoint3d(0, 0, 0), 1.0);
  arc.addVertex(KvGePoint3d(2, 0, 0), 0.0);
  KvGePlane plane;
  KvGeLine3d line;
  EXPECT_FALSE(KvGeIsLinear(arc, line));
  ASSERT_TRUE(KvGeIsPlanar(arc, plane));
  EXPECT_NEAR(std::fabs(plane.normal().z), 1.0, 1e-12);
}

TEST(kvsPline3d, AppendAndPrependSegments) {
  kvsPline3d p;
  ASSERT_TRUE(p.appendSegment(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0))));
  // The arc starts at (1,0), where the line ended, and turns 90 degrees to (2,1). Its bulge is the
  // tangent of a quarter of the turn, tan(22.5 degrees), about 0.414.
  ASSERT_TRUE(p.appendSegment(
      KvGeCircArc3d(KvGePoint3d(1, 1, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(0, -1, 0), 1, 0, kPi / 2)));
  EXPECT_EQ(p.numVerts(), 3);
  EXPECT_NEAR(p.bulgeAt(1), std::tan(kPi / 8), 1e-12);
  EXPECT_TRUE(p.vertexAt(2).isEqualTo(KvGePoint3d(2, 1, 0)));
  EXPECT_FALSE(p.appendSegment(KvGeLineSeg3d(KvGePoint3d(5, 5, 0), KvGePoint3d(6, 5, 0))));  // does not meet
  EXPECT_EQ(p.numVerts(), 3);
  // A prepended segment must end at the current first vertex. It pushes the others up by one, so
  // the arc moves from index 1 to 2.
  ASSERT_TRUE(p.prependSegment(KvGeLineSeg3d(KvGePoint3d(0, -1, 0), KvGePoint3d(0, 0, 0))));
  EXPECT_EQ(p.numSegments(), 3);
  EXPECT_TRUE(p.vertexAt(0).isEqualTo(KvGePoint3d(0, -1, 0)));
  EXPECT_EQ(p.segmentType(2), kvsPline3d::kArcSeg);
  EXPECT_FALSE(p.isClosed());
}

// ---- Complex ids ------------------------------------------------------------------------------------

TEST(kvsComplexWorkID, ChainSubentityAndTransform) {
  // The chain runs from topId(), the first id appended, to getTargetId(), the last. On an empty
  // chain both answer the null id and do not fail.
  kvsComplexWorkID id;
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(id.topId().isNull());
  EXPECT_TRUE(id.getTargetId().isNull());
  EXPECT_FALSE(id.append(kvsWorkID()));  // the null id is not a link
  EXPECT_TRUE(id.append(MakeId(1)));
  EXPECT_TRUE(id.append(MakeId(2)));
  EXPECT_FALSE(id.append(MakeId(1)));  // no duplicates
  EXPECT_EQ(id.length(), 2);
  EXPECT_EQ(id.topId(), MakeId(1));
  EXPECT_EQ(id.getTargetId(), MakeId(2));
  // An index beyond the chain answers the null id, so callers can probe without checking the
  // length first.
  EXPECT_TRUE(id.at(5).isNull());

  kvsComplexWorkID copy(id);
  EXPECT_EQ(copy, id);
  // Equal ids must hash alike, or a hash map could not find an entry by an equal key.
  EXPECT_EQ(KvsHashKey(copy), KvsHashKey(id));
  KvSubentIdData edge;
  edge.type = 11;
  edge.index = 3;
  copy.setSubentId(edge);
  // The subentity takes part in the comparison, so an edge of an object differs from the object
  // itself.
  EXPECT_NE(copy, id);
  EXPECT_EQ(id.subentId().type, 0);  // copies are independent

  const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(1, 2, 3));
  copy.setOverallTfm(move);
  EXPECT_TRUE(copy.getOverallTfm().isEqualTo(move));
  EXPECT_TRUE(id.getOverallTfm().isIdentity());

  // Swapping hands over the edge as well as the chain, so the lines below continue with id, whose
  // chain still has two links.
  copy.swap(id);
  EXPECT_EQ(id.subentId(), edge);
  EXPECT_TRUE(id.removeLast());
  EXPECT_EQ(id.getTargetId(), MakeId(1));
  // setNull() also resets the subentity, whose index goes from 3 back to 0; removing from the
  // empty chain then answers false.
  id.setNull();
  EXPECT_TRUE(id.isNull());
  EXPECT_FALSE(id.removeLast());
  EXPECT_EQ(id.subentId().index, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
