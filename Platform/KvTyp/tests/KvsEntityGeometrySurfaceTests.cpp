// Geometry items holding surfaces: kinds, copies with their properties, boxes, equality, transforms
// and the stream's refusal.
#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypStream.h>
#include <KvTyp/KvTypSurfaces.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A bilinear NURBS patch over the given four corners.
KvGeNurbSurface Patch(const std::vector<KvGePoint3d>& corners) {
  KvGeNurbSurface patch;
  // The patch has degree 1 and two points in each direction, so each knot vector needs 2 + 1 + 1 =
  // 4 entries. The caller must pass exactly 2 x 2 corners.
  patch.value().set(1, 1, 0, 0, 2, 2, corners, {}, {0, 0, 1, 1}, {0, 0, 1, 1});
  return patch;
}

TEST(KvsEntityGeometrySurface, HoldsEachSurfaceKindWithItsBox) {
  const double r2 = std::sqrt(0.5);
  struct Case {
    // A pointer to the base class lets one table hold the different surface classes, and the item
    // has to find the kind from the object.
    std::shared_ptr<KvGeSurface> surface;
    std::int32_t kind;
    bool boxed;
    // Corners are read only when boxed is set. The sphere at 1 with radius 2 spans -1 to 3, the
    // torus reaches 5 + 1 = 6 in X and Y and 1 in Z, and the cone runs from z = 1 to 1 + 3 = 4
    // with its larger radius 2 on both sides.
    KvGePoint3d low, high;
  };
  const Case cases[] = {
      {std::make_shared<kvsPlane>(KvGePoint3d(1, 2, 3), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                                  KvGeVector3d(0, 0, -1)),
       KvsEntityGeometry::kPlane, false, {}, {}},
      {std::make_shared<kvsSphere>(KvGePoint3d(1, 1, 1), 2.0, true), KvsEntityGeometry::kSphere, true,
       KvGePoint3d(-1, -1, -1), KvGePoint3d(3, 3, 3)},
      {std::make_shared<kvsCylinder>(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0, 5.0, false),
       KvsEntityGeometry::kCylinder, true, KvGePoint3d(-1, -1, 0), KvGePoint3d(1, 1, 5)},
      // Along a diagonal of the XY plane the end circles reach out by r·sin 45° in X and Y.
      {std::make_shared<kvsCylinder>(KvGePoint3d(0, 0, 0), KvGeVector3d(r2, r2, 0), 1.0, 2.0, false),
       KvsEntityGeometry::kCylinder, true, KvGePoint3d(-r2, -r2, -1), KvGePoint3d(2 * r2 + r2, 2 * r2 + r2, 1)},
      {std::make_shared<kvsCone>(kvsCone::Bounded(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1), 2.0, 1.0, 3.0, false)),
       KvsEntityGeometry::kCone, true, KvGePoint3d(-2, -2, 1), KvGePoint3d(2, 2, 4)},
      {std::make_shared<kvsCone>(kvsCone::Unbounded(KvGePoint3d(), KvGeVector3d(0, 0, 1), 2.0, 0.3, false)),
       KvsEntityGeometry::kCone, false, {}, {}},
      {std::make_shared<kvsTorus>(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 5.0), 1.0, false),
       KvsEntityGeometry::kTorus, true, KvGePoint3d(-6, -6, -1), KvGePoint3d(6, 6, 1)},
      {std::make_shared<KvGeNurbSurface>(Patch({{0, 0, 0}, {2, 0, 1}, {0, 3, 0}, {2, 3, -1}})),
       KvsEntityGeometry::kNurbSurface, true, KvGePoint3d(0, 0, -1), KvGePoint3d(2, 3, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    KvsEntityGeometry item(*c.surface);
    // The kind and the pointer are asserted, not just expected, because the lines below
    // dereference asSurface().
    ASSERT_EQ(item.geometryType(), c.kind);
    ASSERT_NE(item.asSurface(), nullptr);
    EXPECT_NE(item.asSurface(), c.surface.get());  // the item's own copy
    EXPECT_EQ(item.asSurface()->type(), c.surface->type());
    // Clearing the surface bits must leave zero, so code that tests an item against kSurfaceKinds
    // recognises this kind.
    EXPECT_EQ(item.geometryType() & ~KvsEntityGeometry::kSurfaceKinds, 0);
    const kvsBoundBlock box = item.getBoundBlock();
    // The plane and the unbounded cone have no finite extent, so their blocks stay invalid.
    ASSERT_EQ(box.isValid(), c.boxed);
    if (!c.boxed) continue;
    KvGePoint3d low, high;
    box.getMinMaxPoints(low, high);
    EXPECT_TRUE(low.isEqualTo(c.low, KvGeTol())) << low.x << "," << low.y << "," << low.z;
    EXPECT_TRUE(high.isEqualTo(c.high, KvGeTol())) << high.x << "," << high.y << "," << high.z;
  }
}

TEST(KvsEntityGeometrySurface, CopiesCarryTheSurfaceAndTheProperties) {
  KvsEntityGeometry item(kvsSphere(KvGePoint3d(), 1.5, true));
  item.setIProperty(256, 9);
  const KvsEntityGeometry copy = item;
  // Emptying the source after the copy was made shows that the two share neither the surface nor
  // the property storage.
  item.setNull();
  EXPECT_TRUE(item.isNull());
  EXPECT_EQ(item.asSurface(), nullptr);
  std::int32_t key = 0;
  EXPECT_FALSE(item.getIProperty(256, key));
  ASSERT_EQ(copy.geometryType(), KvsEntityGeometry::kSphere);
  EXPECT_TRUE(copy.getIProperty(256, key));
  EXPECT_EQ(key, 9);
  // The cast is valid only because the kind was asserted to be kSphere just before.
  const auto& sphere = static_cast<const kvsSphere&>(*copy.asSurface());
  EXPECT_DOUBLE_EQ(sphere.radius(), 1.5);
  EXPECT_TRUE(sphere.isInner());

  // A surface kind no item holds changes nothing.
  struct Unknown final : KvGeSurface {
    std::int32_t type() const override { return 28; }
    KvGeSurface* copy() const override { return new Unknown(*this); }
    KvGeSurface& transformBy(const KvGeMatrix3d&) override { return *this; }
    bool isEqualTo(const KvGeSurface& other, const KvGeTol&) const override { return other.type() == 28; }
  };
  KvsEntityGeometry kept = copy;
  // Type 28 maps to no item kind, so setSurface answers false and the sphere already held stays in
  // place.
  EXPECT_FALSE(kept.setSurface(Unknown()));
  EXPECT_EQ(kept.geometryType(), KvsEntityGeometry::kSphere);
  EXPECT_EQ(KvsEntityGeometry::SurfaceKindOf(Unknown()), KvsEntityGeometry::kNull);
}

// Equality compares the surfaces' data; a transform moves points, turns directions and scales lengths;
// the platform stream has no record for a surface and refuses it.
TEST(KvsEntityGeometrySurface, ComparesTransformsAndIsNotStreamed) {
  const kvsCylinder cylinder(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 0, 1), 1.0, 2.0, false);
  KvsEntityGeometry item(cylinder);
  EXPECT_EQ(item, KvsEntityGeometry(cylinder));
  // This cylinder differs only in its last flag; the lines after it differ in surface kind and in
  // record kind.
  EXPECT_NE(item, KvsEntityGeometry(kvsCylinder(KvGePoint3d(1, 0, 0), KvGeVector3d(0, 0, 1), 1.0, 2.0, true)));
  EXPECT_NE(item, KvsEntityGeometry(kvsSphere(KvGePoint3d(1, 0, 0), 1.0, false)));
  EXPECT_NE(item, KvsEntityGeometry(KvGePoint3d(1, 0, 0)));

  // The product applies from right to left: scale, turn about Y, then move. The base point goes
  // (1,0,0), (2,0,0), (0,0,-2), (0,5,-2); the axis Z turns to X, and radius and height double to 2
  // and 4.
  const KvGeMatrix3d move = KvGeMatrix3d::translation(KvGeVector3d(0, 5, 0)) *
                            KvGeMatrix3d::rotation(M_PI / 2, KvGeVector3d(0, 1, 0)) * KvGeMatrix3d::scaling(2.0);
  item.transformBy(move);
  // The quarter turn leaves tiny rounding residues where exact zeros are expected, hence an
  // explicit tolerance of 1e-9.
  KvGeTol tol;
  tol.setEqualPoint(1e-9);
  tol.setEqualVector(1e-9);
  const auto& moved = static_cast<const kvsCylinder&>(*item.asSurface());
  EXPECT_TRUE(moved.basePoint().isEqualTo(KvGePoint3d(0, 5, -2), tol));
  EXPECT_TRUE(moved.axis().isEqualTo(KvGeVector3d(1, 0, 0), tol));
  EXPECT_NEAR(moved.radius(), 2.0, 1e-12);
  EXPECT_NEAR(moved.height(), 4.0, 1e-12);

  KvGeNurbSurface patch = Patch({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  KvsEntityGeometry nurbs(patch);
  // The transform works on the item's own copy, so the local patch stays at z = 0 and no longer
  // equals it.
  nurbs.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 3)));
  EXPECT_TRUE(nurbs.asSurface()->isEqualTo(Patch({{0, 0, 3}, {1, 0, 3}, {0, 1, 3}, {1, 1, 3}})));
  EXPECT_FALSE(nurbs.asSurface()->isEqualTo(patch));

  KvsStreamPtr stream;
  // Creating the stream has to succeed first, so that the error below can come only from writing
  // the surface.
  ASSERT_EQ(kvsCreateStream(stream), S_OK);
  EXPECT_EQ(stream->writeGeometry(item), E_INVALIDARG);
}

}  // namespace KVS_UNITY_ID
}  // namespace
