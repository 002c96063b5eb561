// transformBy of each entity class: translations exact, rotations and mirrors where the class can take
// them, refused matrices leaving the entity unchanged.
#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbGripData.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A quarter turn in radians. It rounds to 1.570796 in the expected strings, and an arc turned from
// 1.570796 ends at 3.141593.
constexpr double kHalfPi = 1.5707963267948966;

// Turns a point into text so that states can be compared as strings. Each coordinate is rounded to
// nine decimals first, so the residue a rotation leaves, such as 6e-17 where 0 is meant, does not
// show.
std::string Text(const AcGePoint3d& p) {
  std::ostringstream out;
  // Adding 0.0 turns a negative zero into a plain one; without it a mirrored 0 would print as "-0"
  // and miss the expected "0". The stream prints six significant digits, which is why 0.8320503
  // appears as 0.83205 in the table.
  out << std::round(p.x * 1e9) / 1e9 + 0.0 << "," << std::round(p.y * 1e9) / 1e9 + 0.0 << ","
      << std::round(p.z * 1e9) / 1e9 + 0.0;
  return out.str();
}
// std::to_string prints six decimals whatever the value, so expected scalars are written as
// "2.000000" while coordinates stay short, as in "11,0,0".
std::string Text(double value) { return std::to_string(std::round(value * 1e6) / 1e6 + 0.0); }
// Goes through the point form, so vectors get the same rounding and the same handling of negative
// zero.
std::string Text(const AcGeVector3d& v) { return Text(AcGePoint3d::kOrigin + v); }

AcGeMatrix3d Translation() { return AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0)); }
AcGeMatrix3d QuarterTurn() { return AcGeMatrix3d::rotation(kHalfPi, AcGeVector3d::kZAxis); }
// Doubles x and leaves y and z alone. This is the non-uniform scale: classes that keep a radius, a
// bulge or a text height have to refuse it, while classes made of plain points can take it.
AcGeMatrix3d Stretch() {
  AcGeMatrix3d m;
  m(0, 0) = 2.0;
  return m;
}
// Negates x only, a reflection in the yz plane. Lengths stay the same but the sense of rotation is
// reversed, so a class must show it in its normal, its bulge signs or its angles, or refuse it.
AcGeMatrix3d MirrorX() {
  AcGeMatrix3d m;
  m(0, 0) = -1.0;
  return m;
}
AcGeMatrix3d Doubling() { return AcGeMatrix3d::scaling(2.0); }

// The vertices of a heavy polyline, opened by id when resident: position, and bulge for a 2D vertex.
std::vector<std::pair<AcGePoint3d, double>> Vertices(const AcDbEntity& polyline) {
  // The two polyline classes are told apart by a cast, and whatever is not a 2D polyline is taken
  // for a 3D one, so callers may pass nothing else. The iterator belongs to the caller, hence the
  // unique_ptr.
  std::unique_ptr<AcDbObjectIterator> it(AcDb2dPolyline::cast(&polyline)
                                             ? static_cast<const AcDb2dPolyline&>(polyline).vertexIterator()
                                             : static_cast<const AcDb3dPolyline&>(polyline).vertexIterator());
  std::vector<std::pair<AcGePoint3d, double>> vertices;
  for (; !it->done(); it->step()) {
    AcDbEntity* vertex = it->entity();
    // A vertex with an object id lives in a database and has to be opened and closed around the
    // reading. One without an id is read straight through the iterator's pointer and must not be
    // closed.
    const bool resident = !it->objectId().isNull();
    if (resident) {
      EXPECT_EQ(acdbOpenObject(vertex, it->objectId(), AcDb::kForRead), Acad::eOk);
    }
    if (const auto* v2 = AcDb2dVertex::cast(vertex)) vertices.emplace_back(v2->position(), v2->bulge());
    // A 3D vertex has no bulge, so 0 stands in for it. That is where the "bulge 0.000000" in the
    // 3D polyline rows comes from.
    if (const auto* v3 = AcDb3dPolylineVertex::cast(vertex)) vertices.emplace_back(v3->position(), 0.0);
    // Closing each vertex before stepping on matters to later calls: a vertex left open for read
    // would make the next transformBy of its polyline fail.
    if (resident) vertex->close();
  }
  return vertices;
}

// Makes a triangular loop with one curved edge, from (1, 0) to (3, 0), and a pattern angle that is
// not zero, so that a mirror changes both the bulge and the angle. The caller owns the hatch.
AcDbHatch* BulgedHatch() {
  auto* hatch = new AcDbHatch;
  AcGePoint2dArray points;
  AcGeDoubleArray bulges;
  for (const AcGePoint2d& p : {AcGePoint2d(1, 0), AcGePoint2d(3, 0), AcGePoint2d(3, 2)}) points.append(p);
  for (double b : {0.5, 0.0, 0.0}) bulges.append(b);
  hatch->appendLoop(AcDbHatch::kExternal, points, bulges);
  hatch->setPatternAngle(0.25);
  return hatch;
}

// Reads the first point and first bulge of loop 0 and the pattern angle. Under MirrorX the point
// (1, 0) goes to (-1, 0), the bulge 0.5 changes sign, and the angle 0.25 becomes pi - 0.25 =
// 2.891593.
std::string HatchState(const AcDbEntity& entity) {
  const auto& hatch = static_cast<const AcDbHatch&>(entity);
  Adesk::Int32 type = 0;
  AcGePoint2dArray points;
  AcGeDoubleArray bulges;
  hatch.getLoopAt(0, type, points, bulges);
  return Text(AcGePoint3d(points[0].x, points[0].y, 0)) + " bulge " + Text(bulges[0]) + " angle " +
         Text(hatch.patternAngle());
}

// Runs a table of entity, matrix and expected result. Every row makes a new entity, reads its
// state as text, transforms it and reads the state again, so a new class or matrix needs only a
// row and, if there is none yet, a maker and a state reader.
TEST(EntityTransform, EachClassMovesItsDataOrRefusesUnchanged) {
  struct Case {
    const char* name;
    // Returns a new entity that belongs to no database; the loop below takes ownership of it.
    std::function<AcDbEntity*()> make;
    AcGeMatrix3d xform;
    Acad::ErrorStatus status;
    // Casts statically to the class it reads, so a row must pair it with a maker of that same
    // class; nothing checks the pairing.
    std::function<std::string(const AcDbEntity&)> state;
    std::string expected;  // after an eOk; a refusal must leave the state as it was
  };
  auto lineStart = [](const AcDbEntity& e) { return Text(static_cast<const AcDbLine&>(e).startPoint()); };
  auto circle = [](const AcDbEntity& e) {
    const auto& c = static_cast<const AcDbCircle&>(e);
    return Text(c.center()) + " r " + Text(c.radius());
  };
  // The normal is part of the state because the angles mean nothing without it. The mirrored arc
  // keeps 0 to 1.570796 but has the normal (0, 0, -1), whose x axis points along -x: its start
  // goes from (2, 0, 0) to (-2, 0, 0), as a reflection should.
  auto arc = [](const AcDbEntity& e) {
    const auto& a = static_cast<const AcDbArc&>(e);
    return Text(a.center()) + " " + Text(a.startAngle()) + " " + Text(a.endAngle()) + " n " +
           Text(AcGePoint3d::kOrigin + a.normal());
  };
  auto ellipse = [](const AcDbEntity& e) {
    const auto& el = static_cast<const AcDbEllipse&>(e);
    return Text(el.center()) + " major " + Text(AcGePoint3d::kOrigin + el.majorAxis());
  };
  // The bulge of a segment is kept at the vertex where it starts, so the bulge is read at index 0
  // and the position at index 1, the end that does not lie at the origin.
  auto polyline = [](const AcDbEntity& e) {
    AcGePoint3d p;
    double bulge = 0;
    static_cast<const AcDbPolyline&>(e).getPointAt(1, p);
    static_cast<const AcDbPolyline&>(e).getBulgeAt(0, bulge);
    return Text(p) + " bulge " + Text(bulge);
  };
  // Reads the third point, (0, 1, 0), which the translation takes to (10, 1, 0).
  auto solid = [](const AcDbEntity& e) {
    AcGePoint3d p;
    static_cast<const AcDbSolid&>(e).getPointAt(2, p);
    return Text(p);
  };
  // Only the x scale factor is read. Doubling moves the position from (1, 1, 0) to (2, 2, 0) and
  // raises that factor from 1 to 2, while the rotation stays 0.
  auto reference = [](const AcDbEntity& e) {
    const auto& r = static_cast<const AcDbBlockReference&>(e);
    return Text(r.position()) + " rotation " + Text(r.rotation()) + " scale " + Text(r.scaleFactors().sx);
  };
  // The origin moves as a point and u turns as a vector: a quarter turn takes the origin (1, 1, 0)
  // to (-1, 1, 0) and u from (2, 0, 0) to (0, 2, 0).
  auto image = [](const AcDbEntity& e) {
    AcGePoint3d origin;
    AcGeVector3d u, v;
    static_cast<const AcDbWipeout&>(e).getOrientation(origin, u, v);
    return Text(origin) + " u " + Text(AcGePoint3d::kOrigin + u);
  };
  // Returns a maker rather than a polyline, so that one function serves both the straight and the
  // bulged rows. The bulge is captured by value because the maker is stored in the table and run
  // after this call has returned.
  auto makePolyline = [](double bulge) {
    return [bulge]() -> AcDbEntity* {
      auto* p = new AcDbPolyline;
      p->addVertexAt(0, AcGePoint2d(0, 0), bulge);
      p->addVertexAt(1, AcGePoint2d(1, 0));
      return p;
    };
  };
  auto makeArc = [] { return new AcDbArc(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 1.0, 0.0, kHalfPi); };
  auto makeWipeout = [] {
    auto* w = new AcDbWipeout;
    w->setOrientation(AcGePoint3d(1, 1, 0), AcGeVector3d(2, 0, 0), AcGeVector3d(0, 2, 0));
    return w;
  };
  // Thickness is measured along the normal, here z. Doubling therefore raises it from 1 to 2,
  // while the stretch in x moves the point to (2, 0, 0) and leaves the thickness at 1.
  auto point = [](const AcDbEntity& e) {
    const auto& p = static_cast<const AcDbPoint&>(e);
    return Text(p.position()) + " rot " + Text(p.ecsRotation()) + " n " + Text(p.normal()) + " t " +
           Text(p.thickness());
  };
  auto makePoint = [] {
    auto* p = new AcDbPoint(AcGePoint3d(1, 0, 0));
    // Set to 1 because a thickness of 0 would read the same after any scaling.
    p->setThickness(1.0);
    return p;
  };
  // Vertex 0 lies at the origin and stays there under the turn and the stretch, so the other two
  // corners are the ones that tell something.
  auto face = [](const AcDbEntity& e) {
    AcGePoint3d p1, p2;
    static_cast<const AcDbFace&>(e).getVertexAt(1, p1);
    static_cast<const AcDbFace&>(e).getVertexAt(2, p2);
    return Text(p1) + " " + Text(p2);
  };
  auto makeFace = [] { return new AcDbFace(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)); };
  // Serves both the two-way line and the ray, which are separate classes with the same two values;
  // the cast to the ray decides. The direction must come back with length 1: the stretch takes
  // (0.6, 0.8) to (1.2, 0.8), and divided by its length 1.44222 that is (0.83205, 0.5547).
  auto xline = [](const AcDbEntity& e) {
    if (const auto* ray = AcDbRay::cast(&e)) return Text(ray->basePoint()) + " d " + Text(ray->unitDir());
    const auto& x = static_cast<const AcDbXline&>(e);
    return Text(x.basePoint()) + " d " + Text(x.unitDir());
  };
  auto makeXline = [] {
    auto* x = new AcDbXline;
    x->setBasePoint(AcGePoint3d(1, 0, 0));
    // (0.6, 0.8, 0) already has length 1, since 0.36 + 0.64 = 1, so the rows that keep lengths can
    // expect the same digits again.
    x->setUnitDir(AcGeVector3d(0.6, 0.8, 0));
    return x;
  };
  auto makeRay = [] {
    auto* r = new AcDbRay;
    r->setBasePoint(AcGePoint3d(1, 0, 0));
    r->setUnitDir(AcGeVector3d(0.6, 0.8, 0));
    return r;
  };
  // Position and alignment point are separate values and both have to move. The height follows a
  // uniform scale, 2 to 4 when doubled, but there is no single height for a stretch, so that row
  // is refused.
  auto text = [](const AcDbEntity& e) {
    const auto& t = static_cast<const AcDbText&>(e);
    return Text(t.position()) + " a " + Text(t.alignmentPoint()) + " h " + Text(t.height()) + " rot " +
           Text(t.rotation()) + " n " + Text(t.normal());
  };
  auto makeText = [] {
    auto* t = new AcDbText(AcGePoint3d(1, 0, 0), u"Wall", AcDbObjectId::kNull, 2.0);
    // Placed away from the position, so that a transform which moved only one of the two points
    // would show.
    t->setAlignmentPoint(AcGePoint3d(3, 0, 0));
    return t;
  };
  // The width scales along with the height, 5 to 10 and 2 to 4 when doubled. The direction is a
  // vector in the drawing and stays at length 1, so the mirror shows it as (-1, 0, 0) together
  // with the reversed normal.
  auto mtext = [](const AcDbEntity& e) {
    const auto& t = static_cast<const AcDbMText&>(e);
    return Text(t.location()) + " h " + Text(t.textHeight()) + " w " + Text(t.width()) + " d " +
           Text(t.direction()) + " n " + Text(t.normal());
  };
  auto makeMText = [] {
    auto* t = new AcDbMText;
    t->setLocation(AcGePoint3d(1, 0, 0));
    t->setTextHeight(2.0);
    t->setWidth(5.0);
    return t;
  };
  // Normals do not move like points. Under the stretch, (1, 1, 0) must be divided by the scale,
  // giving (0.5, 1, 0), which at length 1 is (0.447214, 0.894427, 0); multiplying instead would
  // leave it no longer square to the surface.
  auto mesh = [](const AcDbEntity& e) {
    AcGePoint3dArray vertices;
    AcGeVector3dArray normals;
    static_cast<const AcDbSubDMesh&>(e).getVertices(vertices);
    static_cast<const AcDbSubDMesh&>(e).getVertexNormalArray(normals);
    return Text(vertices[1]) + " n " + Text(normals[0]);
  };
  auto makeMesh = [] {
    auto* m = new AcDbSubDMesh;
    AcGePoint3dArray vertices;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)}) vertices.append(p);
    AcArray<Adesk::Int32> faces;
    // The face list holds a corner count followed by that many vertex indices: one triangle over
    // the vertices 0, 1 and 2.
    for (Adesk::Int32 i : {3, 0, 1, 2}) faces.append(i);
    m->setSubDMesh(vertices, faces, 0);
    AcGeVector3dArray normals;
    // One normal for each of the three vertices. The normal is slanted between x and y because one
    // along an axis would keep its direction under the stretch and hide a wrong rule.
    for (int i = 0; i < 3; ++i) normals.append(AcGeVector3d(1, 1, 0));
    m->setVertexNormalArray(normals);
    return m;
  };
  // Reads the second vertex and the first bulge, and for a 2D polyline the elevation and normal as
  // well. The 2D positions are in the polyline's own plane system: mirrored, (1, 0, 1) is (-1, 0,
  // 1) in the drawing, which reads as (1, 0, -1) once the normal is (0, 0, -1). The bulge keeps
  // its sign for the same reason.
  auto heavy = [](const AcDbEntity& e) {
    const auto vertices = Vertices(e);
    std::string state = Text(vertices[1].first) + " bulge " + Text(vertices[0].second);
    if (const auto* p = AcDb2dPolyline::cast(&e)) state += " elev " + Text(p->elevation()) + " n " + Text(p->normal());
    return state;
  };
  // The points and the elevation argument both say z = 1, so the elevation and the vertex heights
  // can be checked against each other: lifted by 3, both read 4.
  auto make2d = [](double bulge) {
    return [bulge]() -> AcDbEntity* {
      const std::vector<double> bulges{bulge};
      return new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 1), AcGePoint3d(1, 0, 1)}, 1.0, false, 0.0,
                                0.0, &bulges);
    };
  };
  auto make3d = [] {
    return new AcDb3dPolyline(AcDb::k3dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 1)});
  };
  // A refused row has an empty expected string, since the loop compares it with the state read
  // before the call. Curved and straight polylines both appear under the stretch because only a
  // bulge stands in its way: an arc segment would become part of an ellipse, which a bulge cannot
  // express.
  const Case cases[] = {
      {"point moved", makePoint, Translation(), Acad::eOk, point, "11,0,0 rot 0.000000 n 0,0,1 t 1.000000"},
      {"point turned", makePoint, QuarterTurn(), Acad::eOk, point, "0,1,0 rot 1.570796 n 0,0,1 t 1.000000"},
      {"point mirrored", makePoint, MirrorX(), Acad::eOk, point, "-1,0,0 rot 0.000000 n 0,0,-1 t 1.000000"},
      {"point doubled", makePoint, Doubling(), Acad::eOk, point, "2,0,0 rot 0.000000 n 0,0,1 t 2.000000"},
      {"point stretched", makePoint, Stretch(), Acad::eOk, point, "2,0,0 rot 0.000000 n 0,0,1 t 1.000000"},
      {"face turned", makeFace, QuarterTurn(), Acad::eOk, face, "0,1,0 -1,0,0"},
      {"face stretched", makeFace, Stretch(), Acad::eOk, face, "2,0,0 0,1,0"},
      {"xline moved", makeXline, Translation(), Acad::eOk, xline, "11,0,0 d 0.6,0.8,0"},
      {"xline stretched", makeXline, Stretch(), Acad::eOk, xline, "2,0,0 d 0.83205,0.5547,0"},
      {"ray turned", makeRay, QuarterTurn(), Acad::eOk, xline, "0,1,0 d -0.8,0.6,0"},
      {"ray mirrored", makeRay, MirrorX(), Acad::eOk, xline, "-1,0,0 d -0.6,0.8,0"},
      {"text moved", makeText, Translation(), Acad::eOk, text,
       "11,0,0 a 13,0,0 h 2.000000 rot 0.000000 n 0,0,1"},
      {"text turned", makeText, QuarterTurn(), Acad::eOk, text, "0,1,0 a 0,3,0 h 2.000000 rot 1.570796 n 0,0,1"},
      {"text mirrored", makeText, MirrorX(), Acad::eOk, text, "-1,0,0 a -3,0,0 h 2.000000 rot 0.000000 n 0,0,-1"},
      {"text doubled", makeText, Doubling(), Acad::eOk, text, "2,0,0 a 6,0,0 h 4.000000 rot 0.000000 n 0,0,1"},
      {"text stretched", makeText, Stretch(), Acad::eCannotScaleNonUniformly, text, ""},
      {"mtext turned", makeMText, QuarterTurn(), Acad::eOk, mtext,
       "0,1,0 h 2.000000 w 5.000000 d 0,1,0 n 0,0,1"},
      {"mtext mirrored", makeMText, MirrorX(), Acad::eOk, mtext,
       "-1,0,0 h 2.000000 w 5.000000 d -1,0,0 n 0,0,-1"},
      {"mtext doubled", makeMText, Doubling(), Acad::eOk, mtext, "2,0,0 h 4.000000 w 10.000000 d 1,0,0 n 0,0,1"},
      {"mtext stretched", makeMText, Stretch(), Acad::eCannotScaleNonUniformly, mtext, ""},
      {"mesh mirrored", makeMesh, MirrorX(), Acad::eOk, mesh, "-1,0,0 n -0.707107,0.707107,0"},
      {"mesh stretched", makeMesh, Stretch(), Acad::eOk, mesh, "2,0,0 n 0.447214,0.894427,0"},
      {"2D polyline moved", make2d(0.5), Translation(), Acad::eOk, heavy, "11,0,1 bulge 0.500000 elev 1.000000 n 0,0,1"},
      {"2D polyline lifted", make2d(0.5), AcGeMatrix3d::translation(AcGeVector3d(0, 0, 3)), Acad::eOk, heavy,
       "1,0,4 bulge 0.500000 elev 4.000000 n 0,0,1"},
      {"2D polyline turned", make2d(0.5), QuarterTurn(), Acad::eOk, heavy, "0,1,1 bulge 0.500000 elev 1.000000 n 0,0,1"},
      {"2D polyline mirrored", make2d(0.5), MirrorX(), Acad::eOk, heavy,
       "1,0,-1 bulge 0.500000 elev -1.000000 n 0,0,-1"},
      {"2D polyline doubled", make2d(0.5), Doubling(), Acad::eOk, heavy, "2,0,2 bulge 0.500000 elev 2.000000 n 0,0,1"},
      {"straight 2D polyline stretched", make2d(0.0), Stretch(), Acad::eOk, heavy,
       "2,0,1 bulge 0.000000 elev 1.000000 n 0,0,1"},
      {"bulged 2D polyline stretched", make2d(0.5), Stretch(), Acad::eCannotScaleNonUniformly, heavy, ""},
      {"3D polyline turned", make3d, QuarterTurn(), Acad::eOk, heavy, "0,1,1 bulge 0.000000"},
      {"3D polyline stretched", make3d, Stretch(), Acad::eOk, heavy, "2,0,1 bulge 0.000000"},
      {"line moved", [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); }, Translation(), Acad::eOk,
       lineStart, "11,2,3"},
      {"line stretched", [] { return new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)); }, Stretch(), Acad::eOk,
       lineStart, "2,2,3"},
      {"circle turned", [] { return new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 2.0); }, QuarterTurn(),
       Acad::eOk, circle, "0,1,0 r 2.000000"},
      {"circle stretched", [] { return new AcDbCircle(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, 2.0); }, Stretch(),
       Acad::eCannotScaleNonUniformly, circle, ""},
      {"arc turned", makeArc, QuarterTurn(), Acad::eOk, arc, "0,1,0 1.570796 3.141593 n 0,0,1"},
      {"arc mirrored", makeArc, MirrorX(), Acad::eOk, arc, "-1,0,0 0.000000 1.570796 n 0,0,-1"},
      {"ellipse moved",
       [] { return new AcDbEllipse(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(2, 0, 0), 0.5); },
       Translation(), Acad::eOk, ellipse, "10,0,0 major 2,0,0"},
      {"polyline turned", makePolyline(0.5), QuarterTurn(), Acad::eOk, polyline, "0,1,0 bulge 0.500000"},
      {"straight polyline stretched", makePolyline(0.0), Stretch(), Acad::eOk, polyline, "2,0,0 bulge 0.000000"},
      {"bulged polyline stretched", makePolyline(0.5), Stretch(), Acad::eCannotScaleNonUniformly, polyline, ""},
      {"solid moved",
       [] { return new AcDbSolid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)); }, Translation(),
       Acad::eOk, solid, "10,1,0"},
      {"reference moved", [] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), AcDbObjectId()); }, Translation(),
       Acad::eOk, reference, "11,1,0 rotation 0.000000 scale 1.000000"},
      {"reference turned", [] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), AcDbObjectId()); }, QuarterTurn(),
       Acad::eOk, reference, "-1,1,0 rotation 1.570796 scale 1.000000"},
      {"reference doubled", [] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), AcDbObjectId()); }, Doubling(),
       Acad::eOk, reference, "2,2,0 rotation 0.000000 scale 2.000000"},
      {"reference mirrored", [] { return new AcDbBlockReference(AcGePoint3d(1, 1, 0), AcDbObjectId()); }, MirrorX(),
       Acad::eCannotScaleNonUniformly, reference, ""},
      {"wipeout turned", makeWipeout, QuarterTurn(), Acad::eOk, image, "-1,1,0 u 0,2,0"},
      {"hatch moved", BulgedHatch, Translation(), Acad::eOk, HatchState, "11,0,0 bulge 0.500000 angle 0.250000"},
      {"hatch mirrored", BulgedHatch, MirrorX(), Acad::eOk, HatchState, "-1,0,0 bulge -0.500000 angle 2.891593"},
      {"hatch lifted", BulgedHatch, AcGeMatrix3d::translation(AcGeVector3d(0, 0, 1)), Acad::eCannotScaleNonUniformly,
       HatchState, ""},
      {"hatch stretched", BulgedHatch, Stretch(), Acad::eCannotScaleNonUniformly, HatchState, ""},
      {"spline moved",
       [] {
         // A spline made from two fit points, which are then read back as fit data.
         AcGePoint3dArray fit;
         fit.append({1, 0, 0});
         fit.append({2, 1, 0});
         return new AcDbSpline(fit);
       },
       Translation(), Acad::eOk,
       [](const AcDbEntity& e) {
         AcGePoint3dArray points;
         int degree = 0;
         double tolerance = 0;
         Adesk::Boolean tangents = false;
         AcGeVector3d start, end;
         // The call fills in every part of the fit data, but only the first fit point is compared:
         // (1, 0, 0) moved by 10.
         static_cast<const AcDbSpline&>(e).getFitData(points, degree, tolerance, tangents, start, end);
         return Text(points.first());
       },
       "11,0,0"},
  };
  for (const Case& c : cases) {
    // Names the row in any failure, since all rows share the same two checks.
    SCOPED_TRACE(c.name);
    std::unique_ptr<AcDbEntity> entity(c.make());
    // Has to be read before the transform: for a refused row this text is the expected result, so
    // a transform that changed something and then gave up is caught.
    const std::string before = c.state(*entity);
    EXPECT_EQ(entity->transformBy(c.xform), c.status);
    EXPECT_EQ(c.state(*entity), c.status == Acad::eOk ? c.expected : before);
  }
}

// Covers matrices that no class could take, as opposed to those a particular class refuses; the
// status is eInvalidInput rather than eCannotScaleNonUniformly.
TEST(EntityTransform, SingularOrNonFiniteMatricesAreRefused) {
  AcDbLine line(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
  AcGeMatrix3d flat;
  // Flattens z to zero, which leaves the matrix without an inverse.
  flat(2, 2) = 0.0;
  AcGeMatrix3d nan;
  // The NaN sits in the translation column. The 3x3 part is still the identity, so looking at the
  // determinant of that part alone would not find it.
  nan(0, 3) = std::nan("");
  EXPECT_EQ(line.transformBy(flat), Acad::eInvalidInput);
  EXPECT_EQ(line.transformBy(nan), Acad::eInvalidInput);
  EXPECT_EQ(line.startPoint(), AcGePoint3d(1, 2, 3));
}

// Appends the entity to the database's model space and closes it.
AcDbObjectId AppendToModelSpace(AcDbDatabase& db, AcDbEntity* entity) {
  // The block record must be open for write to take an entity. Once appended, the entity belongs
  // to the database but is still open, so both are closed here; callers go on with the id and open
  // the entity again in the mode they need.
  AcDbObject* opened = nullptr;
  EXPECT_EQ(acdbOpenObject(opened, db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(AcDbBlockTableRecord::cast(opened)->appendAcDbEntity(id, entity), Acad::eOk);
  entity->close();
  opened->close();
  return id;
}

// The transformed copy leaves the entity alone and hands out a moved clone; a refused matrix gives no copy.
// Grips of a class without its own grip move are not movable, and a resident entity needs write access.
TEST(EntityTransform, TransformedCopiesAndGripMovesThroughTheEntity) {
  AcDbDatabase db;
  const AcDbObjectId id = AppendToModelSpace(db, new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)));
  AcDbLine* line = nullptr;
  // Opened for read on purpose: copying has to work with read access, and the first grip move
  // below has to be refused for lack of write access.
  ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
  AcDbEntity* copy = reinterpret_cast<AcDbEntity*>(&db);  // must be reset
  ASSERT_EQ(line->getTransformedCopy(Translation(), copy), Acad::eOk);
  ASSERT_NE(AcDbLine::cast(copy), nullptr);
  // The copy is in no database although the line it came from is, so the test owns it and deletes
  // it below.
  EXPECT_FALSE(copy->objectId().isValid());
  EXPECT_EQ(Text(AcDbLine::cast(copy)->startPoint()), "11,2,3");
  EXPECT_EQ(Text(line->startPoint()), "1,2,3");
  delete copy;
  AcGeMatrix3d flat;
  flat(2, 2) = 0.0;
  // The pointer still holds the address of the copy just deleted, so the null check that follows
  // proves that a refusal overwrites it.
  EXPECT_EQ(line->getTransformedCopy(flat, copy), Acad::eInvalidInput);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(line->moveGripPointsAt(AcDbIntArray(), AcGeVector3d(1, 0, 0)), Acad::eNotOpenForWrite);
  // With write access the same call gets past the access check and reaches the answer of the class
  // itself, eNotApplicable.
  ASSERT_EQ(line->upgradeOpen(), Acad::eOk);
  EXPECT_EQ(line->moveGripPointsAt(AcDbIntArray(), AcGeVector3d(1, 0, 0)), Acad::eNotApplicable);
  line->close();
}

// A line whose grip-data forms answer: one grip at its start, moved by its application data; the grip
// statuses it was told.
class GripDataLine : public AcDbLine {
 public:
  using AcDbLine::AcDbLine;
  std::vector<AcDb::GripStat> statuses;
  // Starts at -1 so that a move that never arrived cannot be mistaken for one that arrived with
  // flags 0.
  int moveFlags = -1;

  using AcDbLine::getGripPoints;
  // Uses the line's own address as the grip's application data, which lets the move recognise it
  // later. The grip data is allocated here and deleted by the test that asked for it.
  Acad::ErrorStatus getGripPoints(AcDbGripDataPtrArray& grips, double, int, const AcGeVector3d&, int) const override {
    grips.append(new AcDbGripData(startPoint(), const_cast<GripDataLine*>(this)));
    return Acad::eOk;
  }

 protected:
  using AcDbLine::subMoveGripPointsAt;
  // Moves the start only when the line's own address comes back in the array, so a start that has
  // moved proves that the application data made the round trip.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& appData, const AcGeVector3d& offset,
                                        int bitflags) override {
    moveFlags = bitflags;
    for (int i = 0; i < appData.length(); ++i)
      if (appData[i] == this) setStartPoint(startPoint() + offset);
    return Acad::eOk;
  }
  void subGripStatus(AcDb::GripStat status) override { statuses.push_back(status); }
};

// The grip-data forms answer eNotImplementedYet (the host's cue to use the point and index forms) with
// nothing appended or moved unless the class answers; the move checks write access first; the grip
// status reaches the class.
TEST(EntityTransform, GripDataFormsFallBackUnlessTheClassAnswers) {
  AcDbDatabase db;
  const AcDbObjectId id = AppendToModelSpace(db, new AcDbLine(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)));
  AcDbEntity* line = nullptr;
  ASSERT_EQ(acdbOpenObject(line, id, AcDb::kForRead), Acad::eOk);
  // Shared by both halves of the test. The plain line must leave it empty, or the count of 1
  // checked for the other line would be off.
  AcDbGripDataPtrArray grips;
  EXPECT_EQ(line->getGripPoints(grips, 1.0, 5, AcGeVector3d::kZAxis, 0), Acad::eNotImplementedYet);
  EXPECT_EQ(grips.length(), 0);
  AcDbVoidPtrArray appData;
  appData.append(line);
  // Asked for with read access first: the answer is about access, not eNotImplementedYet, which
  // shows the order of the two checks.
  EXPECT_EQ(line->moveGripPointsAt(appData, AcGeVector3d(1, 0, 0), 0), Acad::eNotOpenForWrite);
  ASSERT_EQ(line->upgradeOpen(), Acad::eOk);
  EXPECT_EQ(line->moveGripPointsAt(appData, AcGeVector3d(1, 0, 0), 0), Acad::eNotImplementedYet);
  line->gripStatus(AcDb::kGripsToBeDeleted);
  EXPECT_EQ(Text(AcDbLine::cast(line)->startPoint()), "1,2,3");
  line->close();

  GripDataLine own(AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6));
  // The calls go through the base class, as a host would make them, so they reach the overrides by
  // way of the entity's public functions.
  AcDbEntity& entity = own;
  ASSERT_EQ(entity.getGripPoints(grips, 1.0, 5, AcGeVector3d::kZAxis, 0), Acad::eOk);
  ASSERT_EQ(grips.length(), 1);
  EXPECT_EQ(Text(grips[0]->gripPoint()), "1,2,3");
  AcDbVoidPtrArray handedBack;
  handedBack.append(grips[0]->appData());
  // This line is in no database and was never opened, yet the move is accepted; write access is
  // demanded of resident entities. The flags must reach the class unchanged.
  EXPECT_EQ(entity.moveGripPointsAt(handedBack, AcGeVector3d(1, 0, 0), 0x4), Acad::eOk);
  EXPECT_EQ(Text(own.startPoint()), "2,2,3");
  EXPECT_EQ(own.moveFlags, 0x4);
  entity.gripStatus(AcDb::kGripsDone);
  entity.gripStatus(AcDb::kGripsToBeDeleted);
  EXPECT_EQ(own.statuses, (std::vector<AcDb::GripStat>{AcDb::kGripsDone, AcDb::kGripsToBeDeleted}));
  // The array holds bare pointers, so the grip data is deleted by hand.
  delete grips[0];
}

// Each vertex is an object of its own and may fail to open by itself. The test blocks the last of
// three, so that a move made vertex by vertex would already have shifted the first two when it met
// the failure.
TEST(EntityTransform, AHeavyPolylineMovesAllItsVerticesOrNone) {
  AcDbDatabase db(true, true);
  const AcDbObjectId id = AppendToModelSpace(
      db, new AcDb3dPolyline(AcDb::k3dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0)}));
  AcDb3dPolyline* polyline = nullptr;
  ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForWrite), Acad::eOk);
  std::unique_ptr<AcDbObjectIterator> it(polyline->vertexIterator());
  // Two steps lead from the first vertex to the third.
  it->step();
  it->step();
  AcDbEntity* last = nullptr;  // held open for read elsewhere: the move cannot open it for write
  ASSERT_EQ(acdbOpenObject(last, it->objectId(), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(polyline->transformBy(Translation()), Acad::eWasOpenForRead);
  // Released before the second attempt, which needs write access to every vertex.
  last->close();
  auto positions = [](const AcDbEntity& e) {
    std::string text;
    for (const auto& vertex : Vertices(e)) text += Text(vertex.first) + " ";
    return text;
  };
  EXPECT_EQ(positions(*polyline), "0,0,0 1,0,0 2,0,0 ");
  EXPECT_EQ(polyline->transformBy(Translation()), Acad::eOk);
  EXPECT_EQ(positions(*polyline), "10,0,0 11,0,0 12,0,0 ");
  polyline->close();
}

TEST(EntityTransform, InsertMovesTextsAndHeavyPolylinesWithTheirVertices) {
  AcDbDatabase source(true, true);
  AppendToModelSpace(source, new AcDbText(AcGePoint3d(1, 2, 0), u"Door"));
  const AcDbObjectId sourceLine =
      AppendToModelSpace(source, new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)}));
  AcDb2dPolyline* polyline = nullptr;  // its vertices become objects of their own, cloned with it
  ASSERT_EQ(acdbOpenObject(polyline, sourceLine, AcDb::kForWrite), Acad::eOk);
  // The iterator itself is not used; asking for it is the step that counts. It belongs to the
  // caller, so it is deleted at once.
  delete polyline->vertexIterator();
  polyline->close();
  AcDbDatabase target(true, true);
  // Copies the model space of the source into the target and applies the matrix to what it copied.
  // A vertex moved both by itself and through its polyline would end up at 20 instead of 10.
  ASSERT_EQ(target.insert(Translation(), &source), Acad::eOk);

  AcDbObject* opened = nullptr;
  ASSERT_EQ(acdbOpenObject(opened, target.modelSpaceId(), AcDb::kForRead), Acad::eOk);
  // The ids come in the order of appending, so the text is first and the polyline second.
  const std::vector<AcDbObjectId> ids = AcDbBlockTableRecord::cast(opened)->kvsEntityIds();
  opened->close();
  ASSERT_EQ(ids.size(), 2u);
  AcDbText* text = nullptr;
  ASSERT_EQ(acdbOpenObject(text, ids[0], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(Text(text->position()), "11,2,0");
  text->close();
  ASSERT_EQ(acdbOpenObject(polyline, ids[1], AcDb::kForRead), Acad::eOk);
  // Opens the resident vertices by id itself; the polyline has to stay open until it returns.
  const auto vertices = Vertices(*polyline);
  polyline->close();
  ASSERT_EQ(vertices.size(), 2u);
  EXPECT_EQ(Text(vertices[0].first) + " " + Text(vertices[1].first), "10,0,0 14,0,0");
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// A block point goes through the scale, the rotation about z, the plane of the normal and the move to
// the position; the compound-object transform is that matrix for a reference and none for others.
TEST(EntityTransform, BlockTransformAndCompoundObjectTransform) {
  // One step of the transform per row. Scaled: (1, 1, 1) becomes (2, 3, 4), and the position adds
  // 10 to x. Turned: (1, 0, 0) doubles to (2, 0, 0), turns to (0, 2, 0) and lands at (10, 2, 0).
  // Standing up: the block's z axis lies along the drawing's x, so (0, 0, 5) lands at (15, 0, 0).
  struct Row {
    const char* name;
    AcGeScale3d scale;
    double rotation;
    AcGeVector3d normal;
    AcGePoint3d block, drawing;  // a block point and where the reference at (10, 0, 0) shows it
  } rows[] = {
      {"plain", AcGeScale3d(), 0.0, AcGeVector3d::kZAxis, {1, 2, 3}, {11, 2, 3}},
      {"scaled", AcGeScale3d(2, 3, 4), 0.0, AcGeVector3d::kZAxis, {1, 1, 1}, {12, 3, 4}},
      {"turned", AcGeScale3d(2), kHalfPi, AcGeVector3d::kZAxis, {1, 0, 0}, {10, 2, 0}},
      {"upside down", AcGeScale3d(), 0.0, -AcGeVector3d::kZAxis, {1, 2, 3}, {9, 2, -3}},
      {"standing up", AcGeScale3d(), 0.0, AcGeVector3d::kXAxis, {0, 0, 5}, {15, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AcDbBlockReference reference(AcGePoint3d(10, 0, 0), AcDbObjectId());
    ASSERT_EQ(reference.setScaleFactors(row.scale), Acad::eOk);
    ASSERT_EQ(reference.setRotation(row.rotation), Acad::eOk);
    ASSERT_EQ(reference.setNormal(row.normal), Acad::eOk);
    // Compared as text because the quarter turn leaves rounding residue that an exact comparison
    // would reject.
    EXPECT_EQ(Text(reference.blockTransform() * row.block), Text(row.drawing));
    AcGeMatrix3d compound;
    ASSERT_EQ(reference.getCompoundObjectTransform(compound), Acad::eOk);
    EXPECT_EQ(compound, reference.blockTransform());
  }
  // Filled with a scaling rather than left as the identity, so that a call which reset its output
  // before refusing would also be noticed.
  AcGeMatrix3d untouched = Doubling();
  const AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0));
  AcDbRotatedDimension dimension;
  EXPECT_EQ(line.getCompoundObjectTransform(untouched), Acad::eNotApplicable);
  EXPECT_EQ(dimension.getCompoundObjectTransform(untouched), Acad::eNotApplicable);
  EXPECT_EQ(untouched, Doubling());
}

}  // namespace KVS_UNITY_ID
}  // namespace
