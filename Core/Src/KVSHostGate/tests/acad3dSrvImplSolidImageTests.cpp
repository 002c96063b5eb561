// A host solid drawn into a platform image: empty bodies and flags without faces or edges, the meshes
// and polylines of the capture, and with the exact flag each face's surface and edge's curve in the
// image of its marker with the image's code; a face whose orientation the host cannot tell, faces whose
// surface the conversion does not know, and a drawing that throws.
#include <Host/AcBr.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbRegion.h>
#include <Host/AcGePlaneSurface.h>
#include <Host/AcGeSurfaces.h>
#include <Host/Testing/SolidTesting.h>
#include <IKvModeler.h>
#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypImage.h>
#include <KvTyp/KvTypSurfaces.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GateHostFixture.h"
#include "HostSolidSamples.h"
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"
#include "acad3dSrvImpl/KvSolidImage.h"
#include "acad3dSrvImpl/KvsGiWorldDraw.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::SampleBox;
using kvs::testing::gate::SampleCylinder;

class SolidImageTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }


  // The code an image has when it is the index-th of the picture (from 0) and holds a face (kind 1) or
  // an edge (kind 2).
  static std::int32_t CodeAt(std::int32_t index, std::int32_t kind) { return 4 * (index + 1) + kind; }

  // The one item attached to the image, with its code checked; null when there is not exactly one.
  const KvsEntityGeometry* ItemOf(std::int32_t index, std::int32_t kind) const {
    const Kv3dImage* image = m_picture.get3dImage(index);
    if (!image || image->geometry().GetSize() != 1) return nullptr;
    const KvsEntityGeometry& item = image->geometry()[0];
    std::int32_t code = -1;
    EXPECT_TRUE(item.getIProperty(256, code));
    EXPECT_EQ(code, CodeAt(index, kind)) << "image " << index;
    return &item;
  }

  // The mean of the image's mesh vertices.
  KvGePoint3d MeshCentre(std::int32_t index) const {
    const KvsArray<KvGePoint3d>& vertices = m_picture.get3dImage(index)->vertices();
    KvGeVector3d sum;
    for (int i = 0; i < vertices.GetSize(); ++i) sum += vertices[i] - KvGePoint3d::kOrigin;
    return KvGePoint3d::kOrigin + sum / static_cast<double>(std::max(1, vertices.GetSize()));
  }

  // The faces' planes as the test expects them: each mesh lies on its plane and the normal leaves the
  // solid (away from its centre).
  void ExpectOutwardPlanes(const KvGePoint3d& centre, int expected) const {
    int planes = 0;
    for (std::int32_t i = 0; i < m_picture.get3dImagesCount(); ++i) {
      const Kv3dImage* image = m_picture.get3dImage(i);
      if (!image->hasFaces()) continue;
      const KvsEntityGeometry* item = ItemOf(i, 1);
      ASSERT_NE(item, nullptr) << "face image " << i;
      if (item->geometryType() != KvsEntityGeometry::kPlane) continue;
      ++planes;
      const auto& plane = static_cast<const kvsPlane&>(*item->asSurface());
      for (int v = 0; v < image->vertices().GetSize(); ++v)
        EXPECT_NEAR(plane.normal().dotProduct(image->vertices()[v] - plane.origin()), 0.0, 1e-9) << i;
      EXPECT_GT(plane.normal().dotProduct(MeshCentre(i) - centre), 0.0) << "face image " << i;
    }
    EXPECT_EQ(planes, expected);
  }

  // How many monitor lines hold the text.
  int TimesLogged(const std::string& text) const {
    int times = 0;
    for (const std::string& line : MonitorLines()) times += line.find(text) != std::string::npos ? 1 : 0;
    return times;
  }

  CxImage m_picture;
};

TEST_F(SolidImageTest, EmptyBodiesGiveAnEmptyImageAndFlagsNeedFacesOrEdges) {
  const AcDb3dSolid empty;
  for (DWORD flags : {0u, 1u, 2u, 4u, 7u}) {
    SCOPED_TRACE(flags);
    m_picture.add3dImage();
    EXPECT_EQ(KvDrawSolidToImage(kvsWorkID(), &empty, &m_picture, flags, 0.1), S_FALSE);
    EXPECT_EQ(m_picture.get3dImagesCount(), 0);
    m_picture.add3dImage();
    EXPECT_EQ(KvDrawSolidToImage(kvsWorkID(), nullptr, &m_picture, flags, 0.1), S_FALSE);
    EXPECT_EQ(m_picture.get3dImagesCount(), 0);
  }
  const auto box = SampleBox(AcGePoint3d(1, 1, 1));
  for (DWORD flags : {0u, 4u, 8u}) {
    SCOPED_TRACE(flags);
    m_picture.add3dImage();
    EXPECT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), &m_picture, flags, 0.1), E_INVALIDARG);
    EXPECT_EQ(m_picture.get3dImagesCount(), 0);
  }
  EXPECT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), nullptr, 7, 0.1), E_INVALIDARG);
}

// Without the exact flag the capture's meshes and polylines are all there is: one image, or one per
// face and edge, no attached geometry.
TEST_F(SolidImageTest, MeshesAndPolylinesWithoutTheExactFlag) {
  const auto box = SampleBox(AcGePoint3d(2, 3, 4));
  const struct {
    DWORD flags;
    int images;
    bool faces, edges;
  } rows[] = {{1, 1, true, false}, {2, 1, false, true}, {3, 1, true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    ASSERT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), &m_picture, row.flags, 0.1), S_OK);
    ASSERT_EQ(m_picture.get3dImagesCount(), row.images);
    const Kv3dImage* image = m_picture.get3dImage(0);
    EXPECT_EQ(image->hasFaces(), row.faces);
    EXPECT_EQ(image->hasPolylines(), row.edges);
    EXPECT_EQ(image->geometry().GetSize(), 0);
  }
}

// Flags 1|2|4 on a box: six face images each with the plane of its face (the mesh on it, the normal
// leaving the solid), twelve edge images each with the segment its polyline draws; every item carries
// its image's code. Faces alone or edges alone give only their own.
TEST_F(SolidImageTest, BoxFacesAndEdgesCarryTheirExactGeometryAndCode) {
  const auto box = SampleBox(AcGePoint3d(2, 3, 4));
  const KvGePoint3d centre(1, 1.5, 2);
  const struct {
    DWORD flags;
    int images, planes, lines;
  } rows[] = {{7, 18, 6, 12}, {5, 6, 6, 0}, {6, 12, 0, 12}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.flags);
    ASSERT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), &m_picture, row.flags, 0.1), S_OK);
    ASSERT_EQ(m_picture.get3dImagesCount(), row.images);
    ExpectOutwardPlanes(centre, row.planes);
    int lines = 0;
    for (std::int32_t i = 0; i < m_picture.get3dImagesCount(); ++i) {
      const Kv3dImage* image = m_picture.get3dImage(i);
      if (!image->hasPolylines()) continue;
      const KvsEntityGeometry* item = ItemOf(i, 2);
      ASSERT_NE(item, nullptr) << "edge image " << i;
      ASSERT_EQ(item->geometryType(), KvsEntityGeometry::kLine);
      ++lines;
      // The segment joins the ends of the edge's polyline.
      const KvsArray<KvGePoint3d>& points = image->polylinePoints();
      ASSERT_GE(points.GetSize(), 2);
      const KvGePoint3d a = points[0], b = points[points.GetSize() - 1];
      const KvGeLineSeg3d& line = item->line();
      const bool same = line.startPoint().isEqualTo(a) && line.endPoint().isEqualTo(b);
      const bool reversed = line.startPoint().isEqualTo(b) && line.endPoint().isEqualTo(a);
      EXPECT_TRUE(same || reversed) << "edge image " << i;
    }
    EXPECT_EQ(lines, row.lines);
  }
}

// A cylinder: its side as a cylinder of its radius and height (material inside: not inner), its two
// caps as planes leaving the solid; its rims as arcs of its radius at both ends, its seam as a segment.
// The top cap and rim are the bottom ones moved, and still each has an image of its own: one item in
// each face's and each edge's image.
TEST_F(SolidImageTest, CylinderSideRimsAndCaps) {
  const auto cylinder = SampleCylinder(1.5, 2.0);
  ASSERT_EQ(KvDrawSolidToImage(kvsWorkID(), cylinder.get(), &m_picture, 7, 0.05), S_OK);
  ASSERT_EQ(m_picture.get3dImagesCount(), 6);
  int sides = 0, arcs = 0, seams = 0, planes = 0;
  bool rimAt[2] = {false, false}, capAt[2] = {false, false};
  for (std::int32_t i = 0; i < m_picture.get3dImagesCount(); ++i) {
    const Kv3dImage* image = m_picture.get3dImage(i);
    const KvsEntityGeometry* item = ItemOf(i, image->hasFaces() ? 1 : 2);
    ASSERT_NE(item, nullptr) << "image " << i;
    switch (item->geometryType()) {
      case KvsEntityGeometry::kCylinder: {
        ++sides;
        const auto& side = static_cast<const kvsCylinder&>(*item->asSurface());
        EXPECT_DOUBLE_EQ(side.radius(), 1.5);
        EXPECT_NEAR(side.height(), 2.0, 1e-9);
        EXPECT_TRUE(side.axis().isParallelTo(KvGeVector3d(0, 0, 1)));
        EXPECT_NEAR(std::hypot(side.basePoint().x, side.basePoint().y), 0.0, 1e-9);
        // The base is one end of the side.
        EXPECT_NEAR(std::min(std::fabs(side.basePoint().z), std::fabs(side.basePoint().z - 2.0)), 0.0, 1e-9);
        EXPECT_FALSE(side.isInner());
        break;
      }
      case KvsEntityGeometry::kCircArc: {
        ++arcs;
        const KvGeCircArc3d& rim = item->circarc();
        EXPECT_DOUBLE_EQ(rim.radius(), 1.5);
        EXPECT_NEAR(std::hypot(rim.center().x, rim.center().y), 0.0, 1e-9);
        rimAt[rim.center().z > 1.0 ? 1 : 0] = true;
        EXPECT_TRUE(rim.normal().isParallelTo(KvGeVector3d(0, 0, 1)));
        break;
      }
      case KvsEntityGeometry::kLine:
        ++seams;
        EXPECT_NEAR(item->line().startPoint().distanceTo(item->line().endPoint()), 2.0, 1e-9);
        break;
      case KvsEntityGeometry::kPlane: {
        ++planes;
        const auto& cap = static_cast<const kvsPlane&>(*item->asSurface());
        const bool top = cap.origin().z > 1.0;
        capAt[top ? 1 : 0] = true;
        // Each cap's normal leaves the solid: down at the base, up at the top.
        EXPECT_NEAR(cap.normal().z, top ? 1.0 : -1.0, 1e-9) << "image " << i;
        // The cap's plane is where its mesh lies.
        EXPECT_NEAR(MeshCentre(i).z, top ? 2.0 : 0.0, 1e-9) << "image " << i;
        break;
      }
      default:
        ADD_FAILURE() << "image " << i << " kind " << item->geometryType();
    }
  }
  EXPECT_EQ(planes, 2);
  EXPECT_TRUE(capAt[0] && capAt[1]);
  EXPECT_EQ(sides, 1);
  EXPECT_EQ(arcs, 2);
  EXPECT_TRUE(rimAt[0] && rimAt[1]);
  EXPECT_EQ(seams, 1);
}

// For each face of the solid (in the traversal's order): the normal of its surface as the host gives it
// (turned when the host reports it reversed) and whether the face agrees with it.
struct HostFace {
  AcGePoint3d origin;
  AcGeVector3d normal;
  bool agrees;
};
std::vector<HostFace> HostPlanes(const AcDb3dSolid& solid) {
  std::vector<HostFace> faces;
  AcBrBrep brep;
  EXPECT_EQ(brep.set(solid), AcBr::eOk);
  AcBrBrepFaceTraverser walk;
  EXPECT_EQ(walk.setBrep(brep), AcBr::eOk);
  for (; !walk.done(); walk.next()) {
    AcBrFace face;
    EXPECT_EQ(walk.getFace(face), AcBr::eOk);
    AcGeSurface* made = nullptr;
    EXPECT_EQ(face.getSurface(made), AcBr::eOk);
    const std::unique_ptr<AcGeSurface> bounded(made);
    AcGeSurface* base = nullptr;
    static_cast<AcGeExternalBoundedSurface&>(*bounded).getBaseSurface(base);
    const std::unique_ptr<AcGeSurface> owned(base);
    const auto& plane = static_cast<const AcGePlaneSurface&>(*owned);
    Adesk::Boolean same = Adesk::kTrue;
    EXPECT_EQ(face.getOrientToSurface(same), AcBr::eOk);
    AcGePoint3d origin;
    AcGeVector3d x, y;
    plane.getCoordSystem(origin, x, y);
    faces.push_back(
        {origin, plane.isNormalReversed() ? -plane.normal() : plane.normal(), same != Adesk::kFalse});
  }
  return faces;
}

// When the host cannot tell a face's orientation the face goes on as agreeing with its surface: every
// plane then has the host surface's own normal, the failure is logged and the drawing succeeds.
TEST_F(SolidImageTest, AFaceWhoseOrientationIsUnknownAgreesWithItsSurface) {
  const auto box = SampleBox(AcGePoint3d(2, 3, 4));
  const std::vector<HostFace> host = HostPlanes(*box);
  ASSERT_EQ(host.size(), 6u);
  bool someDisagree = false;
  for (const HostFace& face : host) someDisagree = someDisagree || !face.agrees;
  ASSERT_TRUE(someDisagree) << "the box should have faces against their surface for this test";

  kvs::testing::faults().failAlways("host.brep.orient");
  ASSERT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), &m_picture, 5, 0.1), S_OK);
  EXPECT_TRUE(Logged("LOGERRIF marco, expr:AcBr::eOk != brFace.getOrientToSurface(bOrientToSurface) "));
  ASSERT_EQ(m_picture.get3dImagesCount(), 6);
  for (std::int32_t i = 0; i < 6; ++i) {
    const KvsEntityGeometry* item = ItemOf(i, 1);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->geometryType(), KvsEntityGeometry::kPlane);
    const auto& plane = static_cast<const kvsPlane&>(*item->asSurface());
    // The host face whose plane holds this one: its normal is the host's own.
    int matches = 0;
    for (const HostFace& face : host) {
      const KvGeVector3d normal(face.normal.x, face.normal.y, face.normal.z);
      const KvGeVector3d offset(plane.origin().x - face.origin.x, plane.origin().y - face.origin.y,
                                plane.origin().z - face.origin.z);
      if (!normal.isParallelTo(plane.normal()) || std::fabs(normal.dotProduct(offset)) > 1e-9) continue;
      ++matches;
      EXPECT_TRUE(plane.normal().isEqualTo(normal)) << "face image " << i;
    }
    EXPECT_EQ(matches, 1) << "face image " << i;
  }
}

// A face whose surface is not a bounded surface gets nothing; one over a base the conversion does not
// know is taken as a NURBS surface (checked against its surface at the points nearest the origin, a
// mismatch logged), and gets nothing when the host has no NURBS form of it. The other faces keep their
// planes.
TEST_F(SolidImageTest, FacesOfSurfacesTheConversionDoesNotKnow) {
  const auto box = SampleBox(AcGePoint3d(2, 3, 4));
  // Face 1's own bounded surface, as the base of another (a kind the conversion does not take).
  AcBrBrep brep;
  ASSERT_EQ(brep.set(*box), AcBr::eOk);
  AcBrBrepFaceTraverser walk;
  ASSERT_EQ(walk.setBrep(brep), AcBr::eOk);
  AcBrFace first;
  ASSERT_EQ(walk.getFace(first), AcBr::eOk);
  AcGeSurface* made = nullptr;
  ASSERT_EQ(first.getSurface(made), AcBr::eOk);
  AcGeInterval u, v;
  made->getEnvelope(u, v);
  const AcGeExternalBoundedSurface wrapped(made, u, v);
  // The same kind over a plane far from the face.
  auto* far = new AcGePlaneSurface;
  far->set(AcGePoint3d(10, 10, 10), AcGeVector3d(1, 0, 0), AcGeVector3d(0, 1, 0));
  const AcGeExternalBoundedSurface misplaced(new AcGeExternalBoundedSurface(far, u, v), u, v);
  const AcGePlaneSurface plain;

  const struct {
    const char* name;
    const AcGeSurface* surface;
    bool nurbs;
    std::int32_t kind;  // of face 1's item, kNull for none
    bool mismatch;
  } rows[] = {
      {"not bounded", &plain, true, KvsEntityGeometry::kNull, false},
      {"unknown base", &wrapped, true, KvsEntityGeometry::kNurbSurface, false},
      {"unknown base, elsewhere", &misplaced, true, KvsEntityGeometry::kNurbSurface, true},
      {"unknown base, no NURBS form", &wrapped, false, KvsEntityGeometry::kNull, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int mismatches = TimesLogged("LOGERRIF marco, expr:!bClosestPointsEqual ");
    const kvs::testing::host::ReplacedFaceSurface replaced(1, row.surface, row.nurbs);
    ASSERT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), &m_picture, 5, 0.1), S_OK);
    ASSERT_EQ(m_picture.get3dImagesCount(), 6);
    int planes = 0, others = 0;
    std::int32_t firstKind = KvsEntityGeometry::kNull;
    for (std::int32_t i = 0; i < 6; ++i) {
      const Kv3dImage* image = m_picture.get3dImage(i);
      if (image->geometry().GetSize() == 0) continue;
      const KvsEntityGeometry* item = ItemOf(i, 1);
      ASSERT_NE(item, nullptr);
      if (item->geometryType() == KvsEntityGeometry::kPlane) {
        ++planes;
      } else {
        ++others;
        firstKind = item->geometryType();
      }
    }
    EXPECT_EQ(planes, 5);
    EXPECT_EQ(others, row.kind == KvsEntityGeometry::kNull ? 0 : 1);
    EXPECT_EQ(firstKind, row.kind);
    EXPECT_EQ(TimesLogged("LOGERRIF marco, expr:!bClosestPointsEqual ") > mismatches, row.mismatch);
  }
}

// A drawing that throws is logged and answered with success: the image is for display.
TEST_F(SolidImageTest, AFailingDrawingIsLoggedAndAnsweredWithSuccess) {
  const auto box = SampleBox(AcGePoint3d(1, 1, 1));
  kvs::testing::faults().failAlways("host.solid.draw");
  EXPECT_EQ(KvDrawSolidToImage(kvsWorkID(), box.get(), &m_picture, 7, 0.1), S_OK);
  EXPECT_TRUE(Logged("LOGERR marco"));
}

// A box that notes the body id of each capture it draws itself into.
class CaptureNotingBox : public AcDb3dSolid {
 public:
  CaptureNotingBox() { EXPECT_EQ(kvsSetBox(AcGePoint3d::kOrigin, AcGePoint3d(2, 3, 4)), Acad::eOk); }
  std::vector<kvsWorkID> drawnFor;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override {
    const auto* capture = dynamic_cast<const KvsGiWorldDraw*>(draw);
    drawnFor.push_back(capture ? capture->bodyId() : kvsWorkID());
    return AcDb3dSolid::subWorldDraw(draw);
  }
};

// Through the platform's body made by its factory: an empty body gives nothing, one holding a box
// draws its faces and edges with their exact geometry, each pass into a capture of the body's id.
TEST_F(SolidImageTest, TheBodyDrawsItsSolidIntoTheImage) {
  IKvObject* object = nullptr;
  ASSERT_EQ(KvBodyConstructorFactory(&object), S_OK);
  const MObjPtr<IKvObject> holder(object);
  const MObjPtr<IKv3dBody, &IID_IKv3dBody> body(object);
  ASSERT_NE(body.p, nullptr);
  m_picture.add3dImage();
  EXPECT_EQ(body->drawToImage(nullptr, &m_picture, 7, 0.1), S_FALSE);
  EXPECT_EQ(m_picture.get3dImagesCount(), 0);

  auto* constructor = dynamic_cast<CKv3dAcNativeBodyConstructor*>(body.p);
  ASSERT_NE(constructor, nullptr);
  const kvsWorkID bodyId = kvs::testing::gate::NewWorkId();
  ASSERT_EQ(body->setID(bodyId), S_OK);
  auto* box = new CaptureNotingBox;
  constructor->SetSolid(box);
  EXPECT_EQ(body->drawToImage(nullptr, &m_picture, 0, 0.1), E_INVALIDARG);
  ASSERT_EQ(body->drawToImage(nullptr, &m_picture, 7, 0.1), S_OK);
  ASSERT_EQ(m_picture.get3dImagesCount(), 18);
  ExpectOutwardPlanes(KvGePoint3d(1, 1.5, 2), 6);
  EXPECT_EQ(box->drawnFor, (std::vector<kvsWorkID>{bodyId, bodyId})) << "the faces' pass and the edges'";
}

}  // namespace KVS_UNITY_ID
}  // namespace
