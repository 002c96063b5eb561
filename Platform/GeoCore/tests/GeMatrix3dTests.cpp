// The 4x4 matrix: products, transformation of points and vectors, inverse, and the constructions.
#include <GeoCore/Ge.h>

#include <gtest/gtest.h>

#include <numbers>

namespace {
namespace KVS_UNITY_ID {

using Tag = kvs::standin::KvGeTag;
using Point = kvs::standin::GePoint3d<Tag>;
using Vector = kvs::standin::GeVector3d<Tag>;
using Matrix = kvs::standin::GeMatrix3d<Tag>;
using Tol = kvs::standin::GeTol<Tag>;

constexpr double kHalfPi = std::numbers::pi / 2;

// The margin of 1e-12 is needed because the cosine of kHalfPi is not exactly zero in floating
// point.
void ExpectNear(const Point& actual, const Point& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST(GeMatrix3d, TransformsPointsAndVectors) {
  struct Case {
    const char* name;
    Matrix m;
    Point point, movedPoint;
    Vector vector, movedVector;
  };
  // Points and vectors are paired because a translation moves the one and leaves the other alone.
  // For the shifted axis, (3, 1, 2) lies (3, 0, 1) from the centre (0, 1, 1); the turn makes that
  // (3, -1, 0), and adding the centre gives (3, 0, 1).
  const Case cases[] = {
      {"identity", Matrix(), {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"translation", Matrix::translation({10, 0, -1}), {1, 2, 3}, {11, 2, 2}, {1, 2, 3}, {1, 2, 3}},
      {"scaling about a centre", Matrix::scaling(2, {1, 1, 1}), {2, 3, 4}, {3, 5, 7}, {1, 2, 3}, {2, 4, 6}},
      {"quarter turn about Z", Matrix::rotation(kHalfPi, Vector::kZAxis), {1, 0, 5}, {0, 1, 5}, {1, 0, 0}, {0, 1, 0}},
      {"quarter turn about a shifted X axis", Matrix::rotation(kHalfPi, {2, 0, 0}, {0, 1, 1}), {3, 1, 2}, {3, 0, 1},
       {0, 1, 0}, {0, 0, 1}},
      {"translation after turn", Matrix::translation({0, 0, 1}) * Matrix::rotation(kHalfPi, Vector::kZAxis),
       {1, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.m * c.point, c.movedPoint);
    // Repacked as a point so that ExpectNear can compare it.
    const Vector v = c.m * c.vector;
    ExpectNear(Point(v.x, v.y, v.z), Point(c.movedVector.x, c.movedVector.y, c.movedVector.z));
  }
}

TEST(GeMatrix3d, ProjectiveRowDividesThePoint) {
  Matrix m;
  // The fourth coordinate of the product becomes 2 and divides the other three. Halving is exact,
  // so plain equality can be tested.
  m(3, 3) = 2;
  const Point p = m * Point(2, 4, 6);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.y, 2.0);
  EXPECT_EQ(p.z, 3.0);
}

TEST(GeMatrix3d, InverseUndoesTheMatrix) {
  // The last matrix has axes of lengths 2, 1 and about 4.2 that are not all perpendicular, so
  // transposing the axes would not be enough to invert it.
  const Matrix cases[] = {
      Matrix::rotation(0.7, {1, 2, 3}, {4, -5, 6}) * Matrix::scaling(3.5, {1, 1, 0}),
      Matrix::translation({1e3, -2e3, 5}),
      Matrix().setCoordSystem({1, 2, 3}, {0, 2, 0}, {-1, 0, 0}, {1, 1, 4}),
  };
  for (const Matrix& m : cases) {
    Matrix inv;
    ASSERT_TRUE(m.inverse(inv, 1e-12));
    // Tested from both sides, since a wrong order of factors could go unnoticed in one of them.
    EXPECT_TRUE((inv * m).isIdentity());
    EXPECT_TRUE((m * inv).isIdentity());
    EXPECT_NEAR(m.det() * inv.det(), 1.0, 1e-12);
  }
}

TEST(GeMatrix3d, SingularMatrixHasNoInverse) {
  Matrix flat = Matrix::scaling(1);
  flat(2, 2) = 0;  // flattens onto the XY plane
  EXPECT_EQ(flat.det(), 0.0);
  EXPECT_TRUE(flat.isSingular());
  // Starts as a recognisable translation, so that any write by the failing call would show.
  Matrix result = Matrix::translation({1, 1, 1});
  EXPECT_FALSE(flat.inverse(result, 1e-10));
  EXPECT_TRUE(result.isEqualTo(Matrix::translation({1, 1, 1})));  // untouched
  // The form without an output argument has no way to report failure and answers the matrix
  // itself.
  EXPECT_TRUE(flat.inverse().isEqualTo(flat));
}

TEST(GeMatrix3d, UniformlyScaledOrthogonal) {
  EXPECT_TRUE(Matrix().isUniScaledOrtho());
  // A negative factor mirrors the axes but keeps them perpendicular and equally long, and a
  // translation does not matter.
  EXPECT_TRUE((Matrix::rotation(1.1, {1, 1, 0}) * Matrix::scaling(-2) * Matrix::translation({5, 6, 7})).isUniScaledOrtho());
  Matrix stretched;
  stretched(0, 0) = 2;
  EXPECT_FALSE(stretched.isUniScaledOrtho());
  // The second column becomes (0.5, 1, 0), no longer perpendicular to the first.
  Matrix sheared;
  sheared(0, 1) = 0.5;
  EXPECT_FALSE(sheared.isUniScaledOrtho());
  // The upper 3x3 part is still the identity here, so the bottom row has to be looked at as well.
  Matrix projective;
  projective(3, 0) = 1;
  EXPECT_FALSE(projective.isUniScaledOrtho());
}

TEST(GeMatrix3d, CoordinateSystemRoundTrip) {
  Matrix m;
  m.setCoordSystem({1, 2, 3}, Vector::kYAxis, -Vector::kXAxis, Vector::kZAxis);
  // One step along the local x axis, which is the world's Y, from the origin (1, 2, 3).
  ExpectNear(m * Point(1, 0, 0), {1, 3, 3});
  Point origin;
  Vector x, y, z;
  m.getCoordSystem(origin, x, y, z);
  ExpectNear(origin, {1, 2, 3});
  EXPECT_TRUE(y.isEqualTo(-Vector::kXAxis));
}

TEST(GeMatrix3d, EqualityWithinTolerance) {
  Matrix a, b;
  // The deviation lies between the default tolerance and the loosened one. Widening only the
  // vector tolerance is enough to turn the answer.
  b(1, 2) = 1e-6;
  EXPECT_FALSE(a.isEqualTo(b));
  Tol loose;
  loose.setEqualVector(1e-5);
  EXPECT_TRUE(a.isEqualTo(b, loose));
}

}  // namespace KVS_UNITY_ID
}  // namespace
