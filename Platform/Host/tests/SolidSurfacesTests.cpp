// The geometry of solids' faces and edges: each face's surface classified under an external bounded
// surface, the face's orientation to it, its NURBS form, and each edge's curve under an external curve.
#include <Host/AcBr.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbRegion.h>
#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeSurfaces.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

std::unique_ptr<AcDbRegion> RegionFrom(std::vector<AcDbCurve*> curves) {
  AcDbVoidPtrArray segments, made;
  for (AcDbCurve* curve : curves) segments.append(curve);
  EXPECT_EQ(AcDbRegion::createFromCurves(segments, made), Acad::eOk);
  for (AcDbCurve* curve : curves) delete curve;
  EXPECT_EQ(made.length(), 1);
  std::unique_ptr<AcDbRegion> first(made.length() > 0 ? static_cast<AcDbRegion*>(made[0]) : nullptr);
  for (int i = 1; i < made.length(); ++i) delete static_cast<AcDbRegion*>(made[i]);
  return first;
}

// One face of a solid: its base surface, its bounded surface and its orientation.
struct FaceGeometry {
  std::unique_ptr<AcGeExternalBoundedSurface> bounded;
  std::unique_ptr<AcGeSurface> base;
  bool same = true;
};

std::vector<FaceGeometry> FacesOf(const AcDb3dSolid& solid) {
  std::vector<FaceGeometry> out;
  AcBrBrep brep;
  EXPECT_EQ(brep.set(solid), AcBr::eOk);
  AcBrBrepFaceTraverser faces;
  EXPECT_EQ(faces.setBrep(brep), AcBr::eOk);
  for (; !faces.done(); faces.next()) {
    AcBrFace face;
    EXPECT_EQ(faces.getFace(face), AcBr::eOk);
    AcGeSurface* surface = nullptr;
    EXPECT_EQ(face.getSurface(surface), AcBr::eOk);
    FaceGeometry g;
    if (!surface) {
      out.push_back(std::move(g));
      continue;
    }
    EXPECT_EQ(surface->type(), AcGe::kExternalBoundedSurface);
    g.bounded.reset(static_cast<AcGeExternalBoundedSurface*>(surface));
    AcGeSurface* base = nullptr;
    g.bounded->getBaseSurface(base);
    g.base.reset(base);
    Adesk::Boolean same = true;
    EXPECT_EQ(face.getOrientToSurface(same), AcBr::eOk);
    g.same = same;
    out.push_back(std::move(g));
  }
  return out;
}

// Every face's normal, turned by its orientation, points out of the solid: a point a little along it
// from the middle of the face's parameter box is farther from the solid's core (its centre, or the
// point core gives for the face point) than the face point.
void ExpectOutwardFaces(const std::vector<FaceGeometry>& faces, const AcGePoint3d& centre,
                        const std::function<AcGePoint3d(const AcGePoint3d&)>& core = nullptr) {
  for (const FaceGeometry& f : faces) {
    ASSERT_TRUE(f.bounded);
    AcGeInterval u, v;
    f.bounded->getEnvelope(u, v);
    ASSERT_TRUE(u.isBounded() && v.isBounded());
    const AcGePoint2d mid((u.lowerBound() + u.upperBound()) / 2, (v.lowerBound() + v.upperBound()) / 2);
    AcGeVector3dArray derivatives;
    AcGeVector3d normal;
    const AcGePoint3d p = f.bounded->evalPoint(mid, 0, derivatives, normal);
    const AcGeVector3d out = f.same ? normal : -normal;
    const AcGePoint3d inner = core ? core(p) : centre;
    EXPECT_GT((p + out * 1e-3).distanceTo(inner), p.distanceTo(inner)) << "face of kind " << f.base->type();
  }
}

std::map<int, int> KindCount(const std::vector<FaceGeometry>& faces) {
  std::map<int, int> kinds;
  for (const FaceGeometry& f : faces) ++kinds[f.base ? static_cast<int>(f.base->type()) : -1];
  return kinds;
}

TEST(SolidSurfaces, ABoxHasSixPlanesFacingOut) {
  AcDb3dSolid box;
  ASSERT_EQ(box.kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 2)), Acad::eOk);
  const auto faces = FacesOf(box);
  ASSERT_EQ(faces.size(), 6u);
  EXPECT_EQ(KindCount(faces), (std::map<int, int>{{AcGe::kPlane, 6}}));
  ExpectOutwardFaces(faces, AcGePoint3d(1, 1, 1));
  for (const FaceGeometry& f : faces) {
    // The face's plane holds one of the box's faces: its closest point to the centre is a face centre.
    const AcGePoint3d foot = f.bounded->closestPointTo(AcGePoint3d(1, 1, 1));
    EXPECT_NEAR(foot.distanceTo(AcGePoint3d(1, 1, 1)), 1.0, 1e-9);
  }

  // Edges: twelve segments of length 2 under external curves.
  AcBrBrep brep;
  ASSERT_EQ(brep.set(box), AcBr::eOk);
  AcBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(brep), AcBr::eOk);
  int segments = 0;
  for (; !edges.done(); edges.next()) {
    AcBrEdge edge;
    ASSERT_EQ(edges.getEdge(edge), AcBr::eOk);
    AcGeCurve3d* curve = nullptr;
    ASSERT_EQ(edge.getCurve(curve), AcBr::eOk);
    const std::unique_ptr<AcGeCurve3d> external(curve);
    ASSERT_EQ(external->type(), AcGe::kExternalCurve3d);
    AcGeCurve3d* native = nullptr;
    ASSERT_TRUE(static_cast<AcGeExternalCurve3d&>(*external).isNativeCurve(native));
    const std::unique_ptr<AcGeCurve3d> owned(native);
    if (owned->type() == AcGe::kLineSeg3d &&
        std::fabs(static_cast<AcGeLineSeg3d&>(*owned).length() - 2) < 1e-9)
      ++segments;
  }
  EXPECT_EQ(segments, 12);

  // A null face and edge answer eInvalidInput.
  AcBrFace none;
  AcGeSurface* surface = nullptr;
  EXPECT_EQ(none.getSurface(surface), AcBr::eInvalidInput);
  AcGeNurbSurface nurbs;
  EXPECT_EQ(none.getSurfaceAsNurb(nurbs), AcBr::eInvalidInput);
  AcGeCurve3d* curve = nullptr;
  EXPECT_EQ(AcBrEdge().getCurve(curve), AcBr::eInvalidInput);
}

TEST(SolidSurfaces, ACylindersSideAndCircularEdgesReadBack) {
  auto disc = RegionFrom({new AcDbCircle(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 0.5)});
  ASSERT_TRUE(disc);
  AcDb3dSolid solid;
  ASSERT_EQ(solid.extrude(disc.get(), 3.0), Acad::eOk);
  const auto faces = FacesOf(solid);
  EXPECT_EQ(KindCount(faces), (std::map<int, int>{{AcGe::kPlane, 2}, {AcGe::kCylinder, 1}}));
  ExpectOutwardFaces(faces, AcGePoint3d(1, 1, 1.5));
  for (const FaceGeometry& f : faces) {
    if (f.base->type() != AcGe::kCylinder) continue;
    const auto& cylinder = static_cast<const AcGeCylinder&>(*f.base);
    EXPECT_NEAR(cylinder.radius(), 0.5, 1e-9);
    EXPECT_TRUE(cylinder.axisOfSymmetry().isParallelTo(AcGeVector3d::kZAxis));
    AcGeInterval height;
    cylinder.getHeight(height);
    EXPECT_NEAR(std::fabs(cylinder.heightAt(height.upperBound()) - cylinder.heightAt(height.lowerBound())),
                3.0, 1e-9);
    // The point at the lower height and start angle lies on the base circle.
    double start = 0, end = 0;
    cylinder.getAngles(start, end);
    const AcGePoint3d corner = cylinder.evalPoint(AcGePoint2d(height.lowerBound(), start));
    EXPECT_NEAR(std::hypot(corner.x - 1, corner.y - 1), 0.5, 1e-9);
  }

  AcBrBrep brep;
  ASSERT_EQ(brep.set(solid), AcBr::eOk);
  AcBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(brep), AcBr::eOk);
  int circles = 0;
  for (; !edges.done(); edges.next()) {
    AcBrEdge edge;
    ASSERT_EQ(edges.getEdge(edge), AcBr::eOk);
    AcGeCurve3d* curve = nullptr;
    ASSERT_EQ(edge.getCurve(curve), AcBr::eOk);
    const std::unique_ptr<AcGeCurve3d> external(curve);
    AcGeCurve3d* native = nullptr;
    if (!static_cast<AcGeExternalCurve3d&>(*external).isNativeCurve(native)) continue;
    const std::unique_ptr<AcGeCurve3d> owned(native);
    if (owned->type() != AcGe::kCircArc3d) continue;
    ++circles;
    const auto& arc = static_cast<const AcGeCircArc3d&>(*owned);
    EXPECT_NEAR(arc.radius(), 0.5, 1e-9);
    EXPECT_NEAR(arc.endAng() - arc.startAng(), 2 * kPi, 1e-9);
    EXPECT_TRUE(arc.center().isEqualTo(AcGePoint3d(1, 1, 0)) || arc.center().isEqualTo(AcGePoint3d(1, 1, 3)));
  }
  EXPECT_EQ(circles, 2);
}

TEST(SolidSurfaces, RevolvedProfilesGiveConesSpheresAndNurbsSurfaces) {
  // A right triangle with its upright on the y axis, revolved a full turn: a cone (radius 1 at y = 0
  // to the apex at y = 2) and a disc.
  {
    auto* triangle = new AcDbPolyline;
    triangle->addVertexAt(0, AcGePoint2d(0, 0));
    triangle->addVertexAt(1, AcGePoint2d(1, 0));
    triangle->addVertexAt(2, AcGePoint2d(0, 2));
    triangle->setClosed(true);
    auto region = RegionFrom({triangle});
    ASSERT_TRUE(region);
    AcDb3dSolid cone;
    ASSERT_EQ(cone.revolve(region.get(), AcGePoint3d::kOrigin, AcGeVector3d::kYAxis, 2 * kPi), Acad::eOk);
    const auto faces = FacesOf(cone);
    EXPECT_EQ(KindCount(faces), (std::map<int, int>{{AcGe::kPlane, 1}, {AcGe::kCone, 1}}));
    ExpectOutwardFaces(faces, AcGePoint3d(0, 0.5, 0));
    for (const FaceGeometry& f : faces) {
      if (f.base->type() != AcGe::kCone) continue;
      const auto& surface = static_cast<const AcGeCone&>(*f.base);
      EXPECT_NEAR(std::fabs(surface.halfAngle()), std::atan(0.5), 1e-9);
      EXPECT_TRUE(surface.axisOfSymmetry().isParallelTo(AcGeVector3d::kYAxis));
      // The envelope's corners: radius 1 at y = 0 and 0 at y = 2, in whichever order.
      AcGeInterval u, v;
      f.bounded->getEnvelope(u, v);
      const AcGePoint3d a = f.bounded->evalPoint(AcGePoint2d(u.lowerBound(), v.lowerBound()));
      const AcGePoint3d b = f.bounded->evalPoint(AcGePoint2d(u.upperBound(), v.upperBound()));
      EXPECT_NEAR(std::hypot(a.x, a.z) + std::hypot(b.x, b.z), 1.0, 1e-9);
      EXPECT_NEAR(std::fabs(a.y - b.y), 2.0, 1e-9);
    }
  }
  // A half disc on the y axis revolved a full turn: a sphere of radius 1.5.
  {
    auto region = RegionFrom({new AcDbArc(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis, 1.5, -kPi / 2, kPi / 2),
                              new AcDbLine(AcGePoint3d(0, 1.5, 0), AcGePoint3d(0, -1.5, 0))});
    ASSERT_TRUE(region);
    AcDb3dSolid ball;
    ASSERT_EQ(ball.revolve(region.get(), AcGePoint3d::kOrigin, AcGeVector3d::kYAxis, 2 * kPi), Acad::eOk);
    const auto faces = FacesOf(ball);
    EXPECT_EQ(KindCount(faces), (std::map<int, int>{{AcGe::kSphere, 1}}));
    ExpectOutwardFaces(faces, AcGePoint3d::kOrigin);
    ASSERT_EQ(faces.size(), 1u);
    const auto& sphere = static_cast<const AcGeSphere&>(*faces[0].base);
    EXPECT_NEAR(sphere.radius(), 1.5, 1e-9);
    EXPECT_TRUE(sphere.center().isEqualTo(AcGePoint3d::kOrigin));
    EXPECT_NEAR(faces[0].bounded->closestPointTo(AcGePoint3d(0, 0, 4)).distanceTo(AcGePoint3d(0, 0, 1.5)), 0,
                1e-9);
  }
  // A disc off the axis: a torus; an ellipse off the axis: a general surface of revolution, a NURBS
  // surface.
  {
    auto disc = RegionFrom({new AcDbCircle(AcGePoint3d(3, 0, 0), AcGeVector3d::kZAxis, 1)});
    ASSERT_TRUE(disc);
    AcDb3dSolid ring;
    ASSERT_EQ(ring.revolve(disc.get(), AcGePoint3d::kOrigin, AcGeVector3d::kYAxis, 2 * kPi), Acad::eOk);
    const auto faces = FacesOf(ring);
    EXPECT_EQ(KindCount(faces), (std::map<int, int>{{AcGe::kTorus, 1}}));
    // Outwards: away from the tube's centre circle (radius 3 about the y axis).
    ExpectOutwardFaces(faces, AcGePoint3d::kOrigin, [](const AcGePoint3d& p) {
      const double r = std::hypot(p.x, p.z);
      return AcGePoint3d(3 * p.x / r, 0, 3 * p.z / r);
    });
    ASSERT_EQ(faces.size(), 1u);
    const auto& torus = static_cast<const AcGeTorus&>(*faces[0].base);
    EXPECT_NEAR(torus.majorRadius(), 3, 1e-9);
    EXPECT_NEAR(torus.minorRadius(), 1, 1e-9);
  }
  {
    auto oval =
        RegionFrom({new AcDbEllipse(AcGePoint3d(3, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(0, 1, 0), 0.5)});
    ASSERT_TRUE(oval);
    AcDb3dSolid solid;
    ASSERT_EQ(solid.revolve(oval.get(), AcGePoint3d::kOrigin, AcGeVector3d::kYAxis, kPi / 2), Acad::eOk);
    const auto faces = FacesOf(solid);
    EXPECT_EQ(KindCount(faces), (std::map<int, int>{{AcGe::kPlane, 2}, {AcGe::kNurbSurface, 1}}));
    for (const FaceGeometry& f : faces) {
      if (f.base->type() != AcGe::kNurbSurface) continue;
      // The NURBS surface passes through the ellipse's far point (3.5, 0, 0) at the start of the turn.
      EXPECT_NEAR(f.bounded->closestPointTo(AcGePoint3d(4, 0, 0)).distanceTo(AcGePoint3d(3.5, 0, 0)), 0,
                  1e-6);
    }
  }
}

TEST(SolidSurfaces, AnyFaceComesAsAnExactNurbsSurface) {
  auto disc = RegionFrom({new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1)});
  ASSERT_TRUE(disc);
  AcDb3dSolid solid;
  ASSERT_EQ(solid.extrude(disc.get(), 2.0), Acad::eOk);
  AcBrBrep brep;
  ASSERT_EQ(brep.set(solid), AcBr::eOk);
  AcBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep), AcBr::eOk);
  int count = 0;
  for (; !faces.done(); faces.next(), ++count) {
    AcBrFace face;
    ASSERT_EQ(faces.getFace(face), AcBr::eOk);
    AcGeNurbSurface nurbs;
    double achieved = -1;
    ASSERT_EQ(face.getSurfaceAsNurb(nurbs, nullptr, nullptr, &achieved), AcBr::eOk);
    EXPECT_EQ(achieved, 0);
    AcGeSurface* surface = nullptr;
    ASSERT_EQ(face.getSurface(surface), AcBr::eOk);
    const std::unique_ptr<AcGeSurface> exact(surface);
    // Points of the exact surface lie on the NURBS form, and the nearest points of a point agree.
    AcGeInterval u, v;
    exact->getEnvelope(u, v);
    for (double s : {0.2, 0.5, 0.9}) {
      const AcGePoint3d p = exact->evalPoint(
          AcGePoint2d(u.lowerBound() + s * u.length(), v.lowerBound() + (1 - s) * v.length()));
      EXPECT_NEAR(nurbs.closestPointTo(p).distanceTo(p), 0, 1e-6);
    }
  }
  EXPECT_EQ(count, 3);
}

}  // namespace KVS_UNITY_ID
}  // namespace
