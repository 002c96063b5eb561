// The host's 3D solids and regions over the modeler: regions from curves, extrude, revolve, sweep,
// booleans, transforms, lumps, clone, filing, numbering and drawing.
#include "EntityRecordDamage.h"
#include "HostTestObjects.h"

#include <Host/AcBr.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbSubent.h>
#include <Host/Testing/GiPicture.h>
#include <Host/Testing/GiRecorder.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = std::numbers::pi;

// The regions the curves make (owned), each curve deleted after.
std::vector<std::unique_ptr<AcDbRegion>> RegionsOf(std::vector<AcDbCurve*> curves,
                                                   Acad::ErrorStatus expected = Acad::eOk) {
  AcDbVoidPtrArray segments, made;
  for (AcDbCurve* curve : curves) segments.append(curve);
  EXPECT_EQ(AcDbRegion::createFromCurves(segments, made), expected);
  for (AcDbCurve* curve : curves) delete curve;
  std::vector<std::unique_ptr<AcDbRegion>> regions;
  for (int i = 0; i < made.length(); ++i) regions.emplace_back(static_cast<AcDbRegion*>(made[i]));
  return regions;
}

AcDbPolyline* SquareOutline(double x0, double y0, double size) {
  auto* square = new AcDbPolyline;
  square->addVertexAt(0, AcGePoint2d(x0, y0));
  square->addVertexAt(1, AcGePoint2d(x0 + size, y0));
  square->addVertexAt(2, AcGePoint2d(x0 + size, y0 + size));
  square->addVertexAt(3, AcGePoint2d(x0, y0 + size));
  square->setClosed(true);
  return square;
}

std::unique_ptr<AcDbRegion> UnitSquare() {
  auto regions = RegionsOf({SquareOutline(0, 0, 1)});
  return regions.empty() ? nullptr : std::move(regions[0]);
}

std::unique_ptr<AcDbRegion> Disc(const AcGePoint3d& centre, double radius) {
  auto regions = RegionsOf({new AcDbCircle(centre, AcGeVector3d::kZAxis, radius)});
  return regions.empty() ? nullptr : std::move(regions[0]);
}

std::unique_ptr<AcDb3dSolid> Box(const AcGePoint3d& a, const AcGePoint3d& b) {
  auto solid = std::make_unique<AcDb3dSolid>();
  EXPECT_EQ(solid->kvsSetBox(a, b), Acad::eOk);
  return solid;
}

::testing::AssertionResult HasExtents(const AcDbEntity& entity, const AcGePoint3d& min, const AcGePoint3d& max) {
  AcDbExtents extents;
  if (const Acad::ErrorStatus status = entity.getGeomExtents(extents); status != Acad::eOk)
    return ::testing::AssertionFailure() << "no extents: " << status;
  if (extents.minPoint().distanceTo(min) > 1e-6 || extents.maxPoint().distanceTo(max) > 1e-6)
    return ::testing::AssertionFailure() << "extents " << extents.minPoint().x << "," << extents.minPoint().y << ","
                                         << extents.minPoint().z << " - " << extents.maxPoint().x << ","
                                         << extents.maxPoint().y << "," << extents.maxPoint().z;
  return ::testing::AssertionSuccess();
}

TEST(SolidRegion, ClosedPlanarLoopsMakeOneRegionEachAndOthersNone) {
  // A square of four lines and a separate circle: two regions.
  auto regions = RegionsOf({new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)),
                            new AcDbLine(AcGePoint3d(2, 1, 0), AcGePoint3d(0, 1, 0)),
                            new AcDbLine(AcGePoint3d(2, 0, 0), AcGePoint3d(2, 1, 0)),
                            new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(0, 0, 0)),
                            new AcDbCircle(AcGePoint3d(10, 0, 0), AcGeVector3d::kZAxis, 1)});
  ASSERT_EQ(regions.size(), 2u);
  double areas = 0.0;
  for (const auto& region : regions) {
    double area = 0.0;
    EXPECT_EQ(region->getArea(area), Acad::eOk);
    areas += area;
    AcGePlane plane;
    EXPECT_EQ(region->getPlane(plane), Acad::eOk);
    EXPECT_TRUE(plane.normal().isEqualTo(AcGeVector3d::kZAxis));
  }
  EXPECT_NEAR(areas, 2.0 + kPi, 1e-6);

  // A loop left open, and a loop that is not planar: nothing at all.
  EXPECT_TRUE(RegionsOf({new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)),
                         new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 0))},
                        Acad::eInvalidInput)
                  .empty());
  EXPECT_TRUE(RegionsOf({new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)),
                         new AcDbLine(AcGePoint3d(1, 0, 0), AcGePoint3d(1, 1, 1)),
                         new AcDbLine(AcGePoint3d(1, 1, 1), AcGePoint3d(0, 1, 0)),
                         new AcDbLine(AcGePoint3d(0, 1, 0), AcGePoint3d(0, 0, 0))},
                        Acad::eInvalidInput)
                  .empty());

  // A region moves, measures and refuses a non-uniform scale.
  auto square = UnitSquare();
  ASSERT_TRUE(square);
  EXPECT_EQ(square->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 0, 5))), Acad::eOk);
  EXPECT_TRUE(HasExtents(*square, AcGePoint3d(0, 0, 5), AcGePoint3d(1, 1, 5)));
  AcGeMatrix3d stretch = AcGeMatrix3d::scaling(2.0);
  stretch(1, 1) = 1.0;
  EXPECT_EQ(square->transformBy(stretch), Acad::eCannotScaleNonUniformly);
  EXPECT_TRUE(HasExtents(*square, AcGePoint3d(0, 0, 5), AcGePoint3d(1, 1, 5)));
}

// One operation on a solid and what it leaves.
struct SolidRow {
  const char* name;
  std::function<Acad::ErrorStatus(AcDb3dSolid&)> build;
  Acad::ErrorStatus status;
  bool empty;
  AcGePoint3d min, max;
  int faces;
  double volume;  // < 0: not checked
};

void CheckRow(const SolidRow& row) {
  SCOPED_TRACE(row.name);
  AcDb3dSolid solid;
  EXPECT_EQ(row.build(solid), row.status);
  EXPECT_EQ(solid.isNull(), row.empty);
  if (row.empty) {
    AcDbExtents extents;
    EXPECT_EQ(solid.getGeomExtents(extents), Acad::eInvalidExtents);
    EXPECT_EQ(solid.kvsFaceCount(), 0);
    return;
  }
  EXPECT_TRUE(HasExtents(solid, row.min, row.max));
  EXPECT_EQ(solid.kvsFaceCount(), row.faces);
  if (row.volume >= 0) {
    EXPECT_NEAR(solid.kvsVolume(), row.volume, 1e-6);
  }
}

TEST(SolidBody, ExtrudeRevolveAndSweepOfASquareAndACircle) {
  const auto square = UnitSquare();
  const auto disc = Disc(AcGePoint3d(3, 0, 0), 1);
  ASSERT_TRUE(square && disc);
  const AcGeVector3d y = AcGeVector3d::kYAxis;
  const AcGePoint3d off(-1, 0, 0);  // an axis along Y one unit from the square
  const SolidRow rows[] = {
      {"extrude 2", [&](AcDb3dSolid& s) { return s.extrude(square.get(), 2); }, Acad::eOk, false, {0, 0, 0}, {1, 1, 2}, 6, 2},
      {"extrude -2", [&](AcDb3dSolid& s) { return s.extrude(square.get(), -2); }, Acad::eOk, false, {0, 0, -2}, {1, 1, 0}, 6, 2},
      // Inset 0.25 at height 1: a frustum of volume (1 + 0.25 + 0.5) / 3.
      {"taper narrows", [&](AcDb3dSolid& s) { return s.extrude(square.get(), 1, std::atan(0.25)); }, Acad::eOk, false,
       {0, 0, 0}, {1, 1, 1}, 6, 1.75 / 3},
      {"taper closing before the height", [&](AcDb3dSolid& s) { return s.extrude(square.get(), 1, kPi / 4); },
       Acad::eGeneralModelingFailure, true, {}, {}, 0, 0},
      {"taper of a right angle", [&](AcDb3dSolid& s) { return s.extrude(square.get(), 1, kPi / 2); },
       Acad::eInvalidInput, true, {}, {}, 0, 0},
      {"revolve a quarter", [&](AcDb3dSolid& s) { return s.revolve(square.get(), off, y, kPi / 2); }, Acad::eOk, false,
       {-1, 0, -2}, {1, 1, 0}, 6, 3 * kPi / 4},
      {"revolve back a quarter", [&](AcDb3dSolid& s) { return s.revolve(square.get(), off, y, -kPi / 2); }, Acad::eOk,
       false, {-1, 0, 0}, {1, 1, 2}, 6, 3 * kPi / 4},
      {"revolve a full turn", [&](AcDb3dSolid& s) { return s.revolve(square.get(), off, y, 2 * kPi - 1e-7); },
       Acad::eOk, false, {-3, 0, -2}, {1, 1, 2}, 4, 3 * kPi},
      {"revolve a circle (a torus)", [&](AcDb3dSolid& s) { return s.revolve(disc.get(), AcGePoint3d(), y, 2 * kPi); },
       Acad::eOk, false, {-4, -1, -4}, {4, 1, 4}, 1, 2 * kPi * kPi * 3},
      {"axis across the region",
       [&](AcDb3dSolid& s) { return s.revolve(square.get(), AcGePoint3d(0.5, 0, 0), y, kPi); }, Acad::eInvalidInput,
       true, {}, {}, 0, 0},
      {"axis through the region's plane inside",
       [&](AcDb3dSolid& s) { return s.revolve(square.get(), AcGePoint3d(0.5, 0.5, 0), AcGeVector3d::kZAxis, kPi); },
       Acad::eInvalidInput, true, {}, {}, 0, 0},
      {"sweep along a line",
       [&](AcDb3dSolid& s) {
         AcDbLine path(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 3));
         return s.extrudeAlongPath(square.get(), &path);
       },
       Acad::eOk, false, {0, 0, 0}, {1, 1, 3}, 6, 3},
      {"sweep with a taper",
       [&](AcDb3dSolid& s) {
         AcDbLine path(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 3));
         return s.extrudeAlongPath(square.get(), &path, 0.1);
       },
       Acad::eNotImplementedYet, true, {}, {}, 0, 0},
      {"extrude a circle", [&](AcDb3dSolid& s) { return s.extrude(disc.get(), 2); }, Acad::eOk, false, {2, -1, 0},
       {4, 1, 2}, 3, 2 * kPi},
  };
  for (const SolidRow& row : rows) CheckRow(row);
}

TEST(SolidBody, BooleansEmptyTheOtherSolidAndTransformsKeepTheirRule) {
  struct Case {
    const char* name;
    AcDb::BoolOperType kind;
    AcGePoint3d otherMin, otherMax;
    bool empty;
    AcGePoint3d min, max;
    int faces;
    double volume;
  };
  const Case cases[] = {
      {"unite", AcDb::kBoolUnite, {1, 1, 1}, {3, 3, 3}, false, {0, 0, 0}, {3, 3, 3}, 12, 15},
      {"intersect", AcDb::kBoolIntersect, {1, 1, 1}, {3, 3, 3}, false, {1, 1, 1}, {2, 2, 2}, 6, 1},
      {"subtract", AcDb::kBoolSubtract, {1, 1, 1}, {3, 3, 3}, false, {0, 0, 0}, {2, 2, 2}, 9, 7},
      {"unite touching (faces merged)", AcDb::kBoolUnite, {2, 0, 0}, {4, 2, 2}, false, {0, 0, 0}, {4, 2, 2}, 6, 16},
      {"intersect disjoint", AcDb::kBoolIntersect, {5, 5, 5}, {6, 6, 6}, true, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto solid = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 2));
    auto other = Box(c.otherMin, c.otherMax);
    EXPECT_EQ(solid->booleanOper(c.kind, other.get()), Acad::eOk);
    EXPECT_TRUE(other->isNull()) << "the other solid is emptied";
    EXPECT_EQ(solid->isNull(), c.empty);
    if (c.empty) continue;
    EXPECT_TRUE(HasExtents(*solid, c.min, c.max));
    EXPECT_EQ(solid->kvsFaceCount(), c.faces);
    EXPECT_NEAR(solid->kvsVolume(), c.volume, 1e-6);
  }

  // A uniform scale is taken; a non-uniform one is refused with the body unchanged.
  auto box = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 2));
  EXPECT_EQ(box->transformBy(AcGeMatrix3d::scaling(2.0)), Acad::eOk);
  EXPECT_TRUE(HasExtents(*box, AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 4)));
  AcGeMatrix3d stretch = AcGeMatrix3d::scaling(2.0);
  stretch(2, 2) = 1.0;
  EXPECT_EQ(box->transformBy(stretch), Acad::eCannotScaleNonUniformly);
  EXPECT_TRUE(HasExtents(*box, AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 4)));
  EXPECT_EQ(box->kvsFaceCount(), 6);
  // A rotation keeps the tight box (not one grown by tolerances).
  EXPECT_EQ(box->transformBy(AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kZAxis)), Acad::eOk);
  EXPECT_TRUE(HasExtents(*box, AcGePoint3d(-2, 0, 0), AcGePoint3d(0, 2, 4)));
}

TEST(SolidBody, SeparatingLumpsKeepsTheFirstAndCloneIsIndependent) {
  auto solid = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  auto far = Box(AcGePoint3d(5, 0, 0), AcGePoint3d(6, 1, 1));
  ASSERT_EQ(solid->booleanOper(AcDb::kBoolUnite, far.get()), Acad::eOk);
  EXPECT_EQ(solid->kvsLumpCount(), 2);
  AcArray<AcDb3dSolid*> lumps;
  ASSERT_EQ(solid->separateBody(lumps), Acad::eOk);
  ASSERT_EQ(lumps.length(), 1);
  const std::unique_ptr<AcDb3dSolid> second(lumps[0]);
  EXPECT_EQ(solid->kvsLumpCount(), 1);
  AcDbExtents a, b;
  ASSERT_EQ(solid->getGeomExtents(a), Acad::eOk);
  ASSERT_EQ(second->getGeomExtents(b), Acad::eOk);
  EXPECT_NEAR(std::fabs(a.minPoint().x - b.minPoint().x), 5.0, 1e-6) << "one box each";
  AcArray<AcDb3dSolid*> none;
  EXPECT_EQ(solid->separateBody(none), Acad::eOk);
  EXPECT_EQ(none.length(), 0);

  // The clone is a copy through filing: moving it or deleting the source leaves the other alone.
  auto source = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3));
  std::unique_ptr<AcDb3dSolid> copy(AcDb3dSolid::cast(source->clone()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->transformBy(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0))), Acad::eOk);
  EXPECT_TRUE(HasExtents(*source, AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3)));
  source.reset();
  EXPECT_TRUE(HasExtents(*copy, AcGePoint3d(10, 0, 0), AcGePoint3d(11, 2, 3)));
  EXPECT_EQ(copy->kvsFaceCount(), 6);
}

TEST(SolidBody, SavedBoxKeepsItsShapeAndDamagedRecordsAreRefused) {
  const std::u16string path = (kvs::testing::scratch() / "solid.dwg").u16string();
  AcDbHandle handle;
  {
    AcDbDatabase db(true, true);
    auto* solid = new AcDb3dSolid;
    EXPECT_EQ(solid->kvsSetBox(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 6, 8)), Acad::eOk);
    EXPECT_EQ(solid->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))), Acad::eOk);
    handle = kvs::testing::host::AppendClosed(db, solid).handle();
    ASSERT_EQ(db.saveAs(path.c_str()), Acad::eOk);
  }
  AcDbDatabase copy(false, true);
  ASSERT_EQ(copy.readDwgFile(path.c_str()), Acad::eOk);
  AcDbObjectId id;
  ASSERT_EQ(copy.getAcDbObjectId(id, false, handle), Acad::eOk);
  AcDb3dSolid* solid = nullptr;
  ASSERT_EQ(acdbOpenObject(solid, id, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(HasExtents(*solid, AcGePoint3d(2, 2, 3), AcGePoint3d(5, 6, 8)));
  EXPECT_EQ(solid->kvsFaceCount(), 6);
  EXPECT_EQ(solid->kvsEdgeCount(), 12);
  EXPECT_TRUE(solid->kvsBodyTransform().isEqualTo(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))));
  solid->close();

  // Every truncation and byte flip of a box's record is refused unchanged or read whole.
  const auto box = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  const kvs::testing::host::RecordWalk walk = kvs::testing::host::WalkDamagedRecord(nullptr, *box);
  EXPECT_GT(walk.reached, 0u);
  EXPECT_GT(walk.refused, 0u);
}

// Faces, edges and vertices are numbered from 1, each with an entity of its own, and the body's
// traversers answer the same entity for the same number. An extrusion's top cap and a revolution's end
// cap are their start caps moved (one underlying modeler shape), and still distinct items.
TEST(SolidBody, FacesEdgesAndVerticesAreNumberedFromOneEachWithItsOwnEntity) {
  const auto square = UnitSquare();
  const auto disc = Disc(AcGePoint3d(3, 0, 0), 1);
  ASSERT_TRUE(square && disc);
  const struct {
    const char* name;
    std::function<Acad::ErrorStatus(AcDb3dSolid&)> build;
    int faces, edges, vertices;
  } rows[] = {
      {"box", [](AcDb3dSolid& s) { return s.kvsSetBox(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)); }, 6, 12, 8},
      {"extruded square", [&](AcDb3dSolid& s) { return s.extrude(square.get(), 2); }, 6, 12, 8},
      {"revolved square",
       [&](AcDb3dSolid& s) { return s.revolve(square.get(), AcGePoint3d(-1, 0, 0), AcGeVector3d::kYAxis, kPi / 2); },
       6, 12, 8},
      {"extruded circle", [&](AcDb3dSolid& s) { return s.extrude(disc.get(), 2); }, 3, 3, 2},
  };
  const AcDb::SubentType types[] = {AcDb::kFaceSubentType, AcDb::kEdgeSubentType, AcDb::kVertexSubentType};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AcDb3dSolid solid;
    ASSERT_EQ(row.build(solid), Acad::eOk);
    const int counts[] = {row.faces, row.edges, row.vertices};
    for (int t = 0; t < 3; ++t) {
      SCOPED_TRACE(t);
      std::set<void*> entities;
      for (int n = 1; n <= counts[t]; ++n) entities.insert(solid.internalSubentPtr(AcDbSubentId(types[t], n)));
      EXPECT_EQ(entities.size(), static_cast<std::size_t>(counts[t])) << "one entity each";
      EXPECT_EQ(entities.count(nullptr), 0u);
      EXPECT_EQ(solid.internalSubentPtr(AcDbSubentId(types[t], counts[t] + 1)), nullptr);
      EXPECT_EQ(solid.internalSubentPtr(AcDbSubentId(types[t], 0)), nullptr);
    }
    EXPECT_EQ(solid.kvsFaceCount(), row.faces);
    EXPECT_EQ(solid.kvsEdgeCount(), row.edges);

    // The traversers meet the same entities under the same numbers.
    AcBrBrep brep;
    ASSERT_EQ(brep.set(solid), AcBr::eOk);
    AcBrBrepFaceTraverser faces;
    ASSERT_EQ(faces.setBrep(brep), AcBr::eOk);
    for (int n = 1; !faces.done(); faces.next(), ++n) {
      AcBrFace face;
      ASSERT_EQ(faces.getFace(face), AcBr::eOk);
      void* entity = nullptr;
      EXPECT_EQ(face.getEntity(entity), AcBr::eOk);
      EXPECT_EQ(entity, solid.internalSubentPtr(AcDbSubentId(AcDb::kFaceSubentType, n))) << "face " << n;
    }
    AcBrBrepEdgeTraverser edges;
    ASSERT_EQ(edges.setBrep(brep), AcBr::eOk);
    for (int n = 1; !edges.done(); edges.next(), ++n) {
      AcBrEdge edge;
      ASSERT_EQ(edges.getEdge(edge), AcBr::eOk);
      void* entity = nullptr;
      EXPECT_EQ(edge.getEntity(entity), AcBr::eOk);
      EXPECT_EQ(entity, solid.internalSubentPtr(AcDbSubentId(AcDb::kEdgeSubentType, n))) << "edge " << n;
    }
  }
  const auto box = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  EXPECT_EQ(box->internalSubentPtr(AcDbSubentId(AcDb::kNullSubentType, 1)), nullptr);
}

TEST(SolidBody, TraversersMeetEachFaceAndEdgeOnceInTheSolidsNumbering) {
  const auto box = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  AcBrBrep brep;
  ASSERT_EQ(brep.set(*box), AcBr::eOk);
  AcBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep), AcBr::eOk);
  int n = 0;
  for (; !faces.done(); faces.next()) {
    ++n;
    AcBrFace face;
    ASSERT_EQ(faces.getFace(face), AcBr::eOk);
    void* entity = nullptr;
    EXPECT_EQ(face.getEntity(entity), AcBr::eOk);
    EXPECT_EQ(entity, box->internalSubentPtr(AcDbSubentId(AcDb::kFaceSubentType, n))) << n;
    Adesk::Boolean same = false;
    EXPECT_EQ(face.getOrientToSurface(same), AcBr::eOk);
    kvs::testing::faults().failAlways("host.brep.orient", AcBr::eInvalidInput);
    EXPECT_EQ(face.getOrientToSurface(same), AcBr::eInvalidInput);
    kvs::testing::faults().clear();
  }
  EXPECT_EQ(n, 6);
  AcBrFace past;
  EXPECT_EQ(faces.getFace(past), AcBr::eNotInitialized);

  AcBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(brep), AcBr::eOk);
  std::set<void*> met;
  int count = 0;
  for (; !edges.done(); edges.next()) {
    AcBrEdge edge;
    ASSERT_EQ(edges.getEdge(edge), AcBr::eOk);
    void* entity = nullptr;
    EXPECT_EQ(edge.getEntity(entity), AcBr::eOk);
    EXPECT_EQ(entity, box->internalSubentPtr(AcDbSubentId(AcDb::kEdgeSubentType, ++count)));
    met.insert(entity);
  }
  EXPECT_EQ(count, 12);
  EXPECT_EQ(met.size(), 12u) << "each edge once";

  // An empty solid has nothing to walk; a line is no body.
  AcDb3dSolid empty;
  AcBrBrep none;
  EXPECT_EQ(none.set(empty), AcBr::eOk);
  AcBrBrepFaceTraverser nothing;
  EXPECT_EQ(nothing.setBrep(none), AcBr::eEmptyBody);
  EXPECT_TRUE(nothing.done());
  AcDbLine line(AcGePoint3d(), AcGePoint3d(1, 0, 0));
  EXPECT_EQ(none.set(line), AcBr::eInvalidInput);
}

TEST(SolidBody, FaultPointsAnswerTheirStatusAndChangeNothing) {
  const auto square = UnitSquare();
  ASSERT_TRUE(square);
  AcDbLine path(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 3));
  struct Case {
    const char* point;
    std::function<Acad::ErrorStatus(AcDb3dSolid&)> run;
  };
  const Case cases[] = {
      {"host.solid.extrude", [&](AcDb3dSolid& s) { return s.extrude(square.get(), 5); }},
      {"host.solid.revolve",
       [&](AcDb3dSolid& s) { return s.revolve(square.get(), AcGePoint3d(-1, 0, 0), AcGeVector3d::kYAxis, 1); }},
      {"host.solid.sweep", [&](AcDb3dSolid& s) { return s.extrudeAlongPath(square.get(), &path); }},
      {"host.solid.boolean",
       [&](AcDb3dSolid& s) {
         auto other = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(3, 3, 3));
         return s.booleanOper(AcDb::kBoolUnite, other.get());
       }},
      {"host.solid.transform",
       [&](AcDb3dSolid& s) { return s.transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))); }},
      {"host.solid.separate",
       [&](AcDb3dSolid& s) {
         AcArray<AcDb3dSolid*> lumps;
         return s.separateBody(lumps);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    auto solid = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
    kvs::testing::faults().failAlways(c.point, Acad::eOutOfMemory);
    EXPECT_EQ(c.run(*solid), Acad::eOutOfMemory);
    kvs::testing::faults().clear();
    EXPECT_TRUE(HasExtents(*solid, AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1)));
    EXPECT_TRUE(solid->kvsBodyTransform().isEqualTo(AcGeMatrix3d()));
  }
  auto solid = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 1));
  kvs::testing::faults().failAlways("host.solid.extents", Acad::eOutOfMemory);
  AcDbExtents extents;
  EXPECT_EQ(solid->getGeomExtents(extents), Acad::eOutOfMemory);
  kvs::testing::faults().failAlways("host.solid.region", Acad::eOutOfMemory);
  AcDbVoidPtrArray curves, regions;
  AcDbCircle circle(AcGePoint3d(), AcGeVector3d::kZAxis, 1);
  curves.append(&circle);
  EXPECT_EQ(AcDbRegion::createFromCurves(curves, regions), Acad::eOutOfMemory);
  EXPECT_EQ(regions.length(), 0);
  kvs::testing::faults().failAlways("host.solid.clone");
  EXPECT_EQ(solid->clone(), nullptr);
  kvs::testing::faults().clear();
}

TEST(SolidBody, DrawnAsFaceShellsOrAsEdges) {
  const auto box = Box(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 2, 2));
  kvs::testing::host::GiRecorder edges;
  EXPECT_TRUE(box->worldDraw(&edges.worldDraw()));
  const auto lines = edges.primitives("polyline");
  ASSERT_EQ(lines.size(), 12u);
  std::set<Adesk::LongPtr> edgeMarkers;
  for (const auto* line : lines) edgeMarkers.insert(line->traits.marker);
  EXPECT_EQ(edgeMarkers.size(), 12u);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(edgeMarkers.count(4 * n + 2), 1u) << n;

  kvs::testing::host::GiRecorder shaded;
  shaded.setRegenType(kAcGiShadedDisplay);
  EXPECT_TRUE(box->worldDraw(&shaded.worldDraw()));
  const auto shells = shaded.primitives("shell");
  ASSERT_EQ(shells.size(), 6u);
  for (std::size_t i = 0; i < shells.size(); ++i) {
    EXPECT_EQ(shells[i]->traits.marker, static_cast<Adesk::LongPtr>(4 * (i + 1) + 1));
    EXPECT_FALSE(shells[i]->faceList.empty());
    EXPECT_EQ(shells[i]->faceList.size() % 4, 0u) << "triangles only";
    for (const AcGePoint3d& p : shells[i]->points)
      EXPECT_TRUE(p.x > -1e-9 && p.x < 2 + 1e-9 && p.y > -1e-9 && p.y < 2 + 1e-9 && p.z > -1e-9 && p.z < 2 + 1e-9);
  }

  // A cylinder's two rims are circles.
  const auto disc = Disc(AcGePoint3d(0, 0, 0), 1);
  AcDb3dSolid cylinder;
  ASSERT_EQ(cylinder.extrude(disc.get(), 3), Acad::eOk);
  kvs::testing::host::GiRecorder rims;
  EXPECT_TRUE(cylinder.worldDraw(&rims.worldDraw()));
  EXPECT_EQ(rims.primitives("circle").size(), 2u);

  // The outside check: the box's top filled at the picture's centre, the corner left as background.
  const auto file = kvs::testing::scratch() / "solid-box.png";
  ASSERT_TRUE(kvs::testing::host::writePicture(shaded, file, 200, 200).written);
  const auto check = kvs::testing::host::checkPictureFile(file, 200, 200, {{100, 100, 0x000000}, {2, 2, 0xFFFFFF}});
  EXPECT_TRUE(check.passed) << check.report;
  EXPECT_TRUE(kvs::testing::host::writePicture(shaded, kvs::testing::picturesFolder() / "SolidBody-box-shaded.png", 200,
                                               200)
                  .written);
}

}  // namespace KVS_UNITY_ID
}  // namespace
