// Constraint geometry fixture: the constraints manager's fixture with a small drawing of every kind of
// operand (line, arc, circle, open and closed lightweight polylines with a bulged segment, a one-segment
// polyline, a point, a spline, a zero-length line, a line in a block inserted in another block) and the
// operands' complex ids.
#pragma once

#include "C2dConstrManFixture.h"

#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/Testing/AssocTesting.h>
#include <KvGeL/KvGePointUnknown.h>
#include <KvsHostBridge.h>

#include <cmath>
#include <string>

namespace kvs::testing::gate {

class ConstraintGeomTest : public C2dConstrManTest {
 protected:
  void SetUp() override {
    C2dConstrManTest::SetUp();
    m_line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0)));
    m_line2 = Append(new AcDbLine(AcGePoint3d(0, 5, 0), AcGePoint3d(10, 7, 0)));
    m_arc = Append(new AcDbArc(AcGePoint3d(20, 0, 0), AcGeVector3d::kZAxis, 5, 0, 3.141592653589793));
    m_circle = Append(new AcDbCircle(AcGePoint3d(40, 0, 0), AcGeVector3d::kZAxis, 3));
    // Segments: 0 straight (0,10)-(10,10), 1 a half circle (10,10)-(20,10) about (15,10), 2 straight up.
    m_poly = AddPolyline({{0, 10, 0}, {10, 10, 1}, {20, 10, 0}, {20, 20, 0}}, false);
    m_closed = AddPolyline({{0, 30, 0}, {10, 30, 0}, {10, 40, 1}}, true);
    m_poly1 = AddPolyline({{0, 50, 0}, {10, 50, 0}}, false);
    m_poly2 = AddPolyline({{30, 10, 1}, {40, 10, 0}, {50, 10, 0}}, false);
    m_point = Append(new AcDbPoint(AcGePoint3d(50, 50, 0)));
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p : {AcGePoint3d(0, 60, 0), AcGePoint3d(5, 65, 0), AcGePoint3d(10, 60, 0)}) fit.append(p);
    m_spline = Append(new AcDbSpline(fit));
    m_zero = Append(new AcDbLine(AcGePoint3d(5, 5, 0), AcGePoint3d(5, 5, 0)));
    // A line from (0,0) to (1,0) in block I, inserted turned a quarter turn at (1,0) in block O, which
    // model space inserts at (100,0): the line runs from (101,0) to (101,1) in world coordinates.
    const AcDbObjectId inner = AddBlock(u"I");
    const AcDbObjectId outer = AddBlock(u"O");
    m_nestedLine = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), inner);
    auto* innerRef = new AcDbBlockReference(AcGePoint3d(1, 0, 0), inner);
    innerRef->setRotation(3.141592653589793 / 2);
    m_innerRef = Append(innerRef, outer);
    m_outerRef = Append(new AcDbBlockReference(AcGePoint3d(100, 0, 0), outer));
  }

  struct Vertex {
    double x, y, bulge;
  };
  AcDbObjectId AddPolyline(std::initializer_list<Vertex> vertices, bool closed) {
    auto* polyline = new AcDbPolyline;
    unsigned index = 0;
    for (const Vertex& v : vertices) polyline->addVertexAt(index++, AcGePoint2d(v.x, v.y), v.bulge);
    polyline->setClosed(closed);
    return Append(polyline);
  }

  // The block transform of a reference.
  static AcGeMatrix3d BlockTransform(const AcDbObjectId& referenceId) {
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, referenceId, AcDb::kForRead) != Acad::eOk) return AcGeMatrix3d();
    const AcGeMatrix3d transform = reference->blockTransform();
    reference->close();
    return transform;
  }
  // The chain of the nested line (every id linked), with the product of the references' transforms.
  kvsComplexWorkID NestedId() const {
    kvsComplexWorkID id = Complex({m_outerRef, m_innerRef, m_nestedLine});
    id.setOverallTfm(ac2kv(BlockTransform(m_outerRef) * BlockTransform(m_innerRef)));
    return id;
  }
  static kvsComplexWorkID Simple(const AcDbObjectId& id) { return Complex({id}); }
  static KvGePoint3d Unknown() {
    KvGePoint3d point;
    setPointToUnknown(point);
    return point;
  }
  // The text of a path (as the host's test control writes it) of the entity.
  static std::string Path(const AcDbObjectId& id, AcDb::SubentType type, Adesk::IntPtr index) {
    return kvs::testing::host::pathText(AcDbFullSubentPath(id, type, index));
  }
  static std::string Text(const AcDbFullSubentPath& path) { return kvs::testing::host::pathText(path); }
  static std::vector<std::string> Texts(const AcArray<AcDbFullSubentPath>& paths) {
    std::vector<std::string> texts;
    for (int i = 0; i < paths.length(); ++i) texts.push_back(Text(paths[i]));
    return texts;
  }

  AcDbObjectId m_line, m_line2, m_arc, m_circle, m_poly, m_closed, m_poly1, m_poly2, m_point, m_spline, m_zero;
  AcDbObjectId m_nestedLine, m_innerRef, m_outerRef;
};

}  // namespace kvs::testing::gate
