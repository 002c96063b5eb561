// Platform values the host refuses (NaN, infinities, zero-length normals) written into existing host
// entities: the face, mesh, polyline, text and hatch converters answer E_INVALIDARG and leave the
// entity as it was.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/CEntCvtFillers.h"
#include "GateHostFixture.h"
#include "HatchTestShapes.h"

#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbText.h>
#include <KvsHostBridge.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::testing::gate;

// Runs a table of conversions that each carry one bad value into an entity already filled with
// good ones. A case pairs a closure that converts with one that prints the entity through a
// Describe overload, and the loop at the end compares the printed text before and after the call.
// The cases of one kind share a single entity, so the good fills at the start of the test must
// succeed before the table is built.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class RefusedValuesTest : public GateHostTest {};

// One conversion into an entity filled before: run() converts, state() describes the entity.
struct Case {
  std::string name;
  // Both closures hold their own shared pointer to the entity, and run also holds a copy of the
  // changed input, so a case stays usable after the helper that made it has returned.
  std::function<HRESULT()> run;
  std::function<std::string()> state;
};

// The text is the means of comparison, so only what is printed here can reveal a change. Streams
// print six significant digits by default, and smaller differences do not show.
std::string Describe(const AcDbFace& face) {
  std::ostringstream out;
  // A host face has four corners even when it was filled from a triangle, so the fourth is printed
  // as well.
  for (Adesk::UInt16 i = 0; i < 4; ++i) {
    AcGePoint3d p;
    Adesk::Boolean visible = false;
    (void)face.getVertexAt(i, p);
    (void)face.isEdgeVisibleAt(i, visible);
    out << p.x << ',' << p.y << ',' << p.z << (visible ? "v " : " ");
  }
  return out.str();
}

// The number of normals is printed because the zero-length case offers three normals to a mesh
// that was filled from data without any.
std::string Describe(const AcDbSubDMesh& mesh) {
  int faces = 0;
  (void)mesh.numOfFaces(faces);
  AcGePoint3dArray vertices;
  (void)mesh.getVertices(vertices);
  AcGeVector3dArray normals;
  (void)mesh.getVertexNormalArray(normals);
  std::ostringstream out;
  out << faces << " faces, " << normals.length() << " normals:";
  for (const AcGePoint3d& p : vertices.items()) out << ' ' << p.x << ',' << p.y << ',' << p.z;
  return out.str();
}

std::string Describe(const AcDbPolyline& polyline) {
  std::ostringstream out;
  // The statuses of the getters are dropped, so these starting values are what gets printed if a
  // call hands nothing back.
  double width = 0.0;
  (void)polyline.getConstantWidth(width);
  out << "elevation " << polyline.elevation() << " width " << width << ':';
  for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
    AcGePoint2d p;
    double bulge = 0.0;
    (void)polyline.getPointAt(i, p);
    (void)polyline.getBulgeAt(i, bulge);
    out << ' ' << p.x << ',' << p.y << '/' << bulge;
  }
  return out.str();
}

std::string Describe(const AcDbText& text) {
  std::ostringstream out;
  out << text.height() << ' ' << text.position().x << ',' << text.position().y << ' ' << text.rotation() << ' '
      << kvs::standin::ToUtf8(text.textStringConst());
  return out.str();
}

// The loop count shows whether a refused conversion removed the old loop or added new ones.
std::string Describe(const AcDbHatch& hatch) {
  std::ostringstream out;
  out << hatch.numLoops() << " loops, angle " << hatch.patternAngle() << ", origin " << hatch.originPoint().x << ','
      << hatch.originPoint().y << ", " << kvs::standin::ToUtf8(hatch.patternName());
  return out.str();
}

kvsPline3d Triangle() {
  return Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(0, 3, 0)}, {}, true);
}

kvsMesh OneFaceMesh() {
  kvsMesh mesh;
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0)}) mesh.vertices.Add(p);
  // The face list holds a vertex count followed by that many indices: 3, then vertices 0, 1 and 2.
  for (std::int32_t f : {3, 0, 1, 2}) mesh.faces.Add(f);
  return mesh;
}

kvsHatch SquareHatch() {
  kvsHatch hatch;
  hatch.patternType = AcDbHatch::kUserDefined;
  hatch.patternSpacing = 1.0;
  hatch.patternAngle = 0.5;
  // The origin and the angle are not zero, so a conversion that reset them before refusing would
  // show in the description.
  hatch.origin = KvGePoint2d(1, 2);
  hatch.contours.Add(Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0), KvGePoint3d(0, 4, 0)},
                             {}, true));
  return hatch;
}

TEST_F(RefusedValuesTest, ARefusedValueLeavesTheEntityAsItWas) {
  auto face = std::make_shared<AcDbFace>();
  ASSERT_EQ(kvs::gate::FillFace(face.get(), kvsTriangle{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}}), S_OK);
  auto mesh = std::make_shared<AcDbSubDMesh>();
  ASSERT_EQ(kvs::gate::FillMesh(mesh.get(), OneFaceMesh()), S_OK);
  auto polyline = std::make_shared<AcDbPolyline>();
  ASSERT_EQ(kvs::gate::FillPolyline(polyline.get(), Triangle()), S_OK);
  auto text = std::make_shared<AcDbText>();
  const kvsText sample(KvsStringW(u"old"), {1, 2, 0}, {1, 0, 0}, KvsStringW(u"Standard"), 2.5, 0.0, 1.0);
  ASSERT_EQ(kvs::gate::FillText(text.get(), sample, m_db), S_OK);
  auto hatch = std::make_shared<AcDbHatch>();
  ASSERT_EQ(CEntCvt::ConvertHatch(hatch.get(), SquareHatch()), S_OK);

  auto faceCase = [&](const char* name, kvsTriangle triangle) {
    return Case{name, [=] { return kvs::gate::FillFace(face.get(), triangle); }, [=] { return Describe(*face); }};
  };
  // The change is applied to a new copy of the valid mesh, so the bad value is the only reason for
  // a refusal. The polyline and hatch helpers work the same way.
  auto meshCase = [&](const char* name, const std::function<void(kvsMesh&)>& change) {
    kvsMesh changed = OneFaceMesh();
    change(changed);
    return Case{name, [=] { return kvs::gate::FillMesh(mesh.get(), changed); }, [=] { return Describe(*mesh); }};
  };
  auto polylineCase = [&](const char* name, const std::function<void(kvsPline3d&)>& change) {
    kvsPline3d changed = Triangle();
    change(changed);
    return Case{name, [=] { return kvs::gate::FillPolyline(polyline.get(), changed); },
                [=] { return Describe(*polyline); }};
  };
  auto textCase = [&](const char* name, const KvGePoint3d& position, double height) {
    // The string and the direction differ from the text already in the entity, so a partial write
    // shows even where the bad value itself was not stored.
    const kvsText changed(KvsStringW(u"new"), position, {0, 1, 0}, KvsStringW(u"Standard"), height, 0.0, 1.0);
    // m_db is a member, and a plain [=] would capture the fixture's pointer to reach it. The named
    // capture copies the database pointer instead.
    return Case{name, [=, db = m_db] { return kvs::gate::FillText(text.get(), changed, db); },
                [=] { return Describe(*text); }};
  };
  auto hatchCase = [&](const char* name, const std::function<void(kvsHatch&)>& change) {
    kvsHatch changed = SquareHatch();
    change(changed);
    return Case{name, [=] { return CEntCvt::ConvertHatch(hatch.get(), changed); }, [=] { return Describe(*hatch); }};
  };
  // The face rows also move a good corner, from 2 to 5: after the bad corner in the first row and
  // before it in the second. Checking corners one at a time while writing them would therefore
  // leave a visible trace.
  const Case cases[] = {
      faceCase("face, NaN corner", kvsTriangle{{{0, 0, 0}, {kNaN, 0, 0}, {0, 5, 0}}}),
      faceCase("face, infinite corner", kvsTriangle{{{0, 0, 0}, {5, 0, 0}, {0, 0, kInf}}}),
      meshCase("mesh, NaN vertex", [](kvsMesh& m) { m.vertices[1] = KvGePoint3d(kNaN, 0, 0); }),
      meshCase("mesh, zero-length normals",
               [](kvsMesh& m) {
                 // One normal for each of the three vertices, so the count fits and only the zero
                 // length is wrong.
                 for (int i = 0; i < 3; ++i) m.normals.Add(KvGeVector3d(0, 0, 0));
               }),
      polylineCase("polyline, NaN vertex", [](kvsPline3d& p) { p.setVertexAt(1, KvGePoint3d(kNaN, 0, 0)); }),
      polylineCase("polyline, infinite vertex", [](kvsPline3d& p) { p.setVertexAt(2, KvGePoint3d(0, kInf, 0)); }),
      polylineCase("polyline, NaN bulge", [](kvsPline3d& p) { p.setBulgeAt(0, kNaN); }),
      polylineCase("polyline, infinite bulge", [](kvsPline3d& p) { p.setBulgeAt(1, kInf); }),
      polylineCase("polyline, NaN width", [](kvsPline3d& p) { p.setConstantWidth(kNaN); }),
      textCase("text, NaN height", KvGePoint3d(5, 5, 0), kNaN),
      textCase("text, infinite height", KvGePoint3d(5, 5, 0), kInf),
      textCase("text, NaN position", KvGePoint3d(kNaN, 5, 0), 1.0),
      textCase("text, infinite position", KvGePoint3d(5, -kInf, 0), 1.0),
      hatchCase("hatch, NaN origin", [](kvsHatch& h) { h.origin = KvGePoint2d(kNaN, 0); }),
      hatchCase("hatch, NaN angle", [](kvsHatch& h) { h.patternAngle = kNaN; }),
      hatchCase("hatch, infinite spacing", [](kvsHatch& h) { h.patternSpacing = kInf; }),
      hatchCase("hatch, gradient of NaN angle",
                [](kvsHatch& h) {
                  // The pattern angle keeps its valid 0.5, so the refusal has to come from the
                  // gradient's own angle.
                  h.kind = 1;
                  h.gradientAngle = kNaN;
                }),
      hatchCase("hatch, NaN loop vertex",
                [](kvsHatch& h) { h.contours.Add(Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(kNaN, 1, 0),
                                                          KvGePoint3d(1, 1, 0)}, {}, true)); }),
      hatchCase("hatch, NaN edge loop",
                [](kvsHatch& h) {
                  // The flag 0x80000 has this contour written as edges, while the row above tests
                  // a polyline loop. In both rows the bad contour follows the valid square, so a
                  // loop written too early would change the count.
                  h.contours.Add(Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(kInf, 1, 0), KvGePoint3d(1, 1, 0)}, {},
                                         true, 0x80000));
                }),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, just before its conversion, so a change made by one case is not
    // reported again by the later ones that share the entity.
    const std::string before = c.state();
    EXPECT_EQ(c.run(), E_INVALIDARG);
    EXPECT_EQ(c.state(), before);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
