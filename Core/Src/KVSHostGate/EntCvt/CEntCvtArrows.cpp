// Arrowheads as host entities: filled ones as solids, strokes, dots and open arrows as lightweight
// polylines. Both builders share one table of shapes.
#include "EntCvt/CEntCvt.h"

#include <KvsDebug.h>

#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double kQuarterPi = std::numbers::pi / 4.0;

// The shape of one arrow kind: three solid corners, or polyline vertices with bulges and a width.
struct ArrowShape {
  enum Type { kNone, kSolid, kPolyline } type = kNone;
  AcGePoint3d corners[3];
  std::vector<AcGePoint2d> vertices;
  std::vector<double> bulges;
  bool closed = false;
  bool hasWidth = false;
  double width = 0.0;
};

// The point at distance d from `from` in the plane direction t.
AcGePoint2d Polar(const AcGePoint2d& from, double t, double d) {
  return {from.x + d * std::cos(t), from.y + d * std::sin(t)};
}

AcGePoint3d Flat(const AcGePoint2d& point) { return {point.x, point.y, 0.0}; }

void SetSolid(ArrowShape& shape, const AcGePoint2d& p0, const AcGePoint2d& p1, const AcGePoint2d& p2) {
  shape.type = ArrowShape::kSolid;
  shape.corners[0] = Flat(p0);
  shape.corners[1] = Flat(p1);
  shape.corners[2] = Flat(p2);
}

void SetPolyline(ArrowShape& shape, std::vector<AcGePoint2d> vertices) {
  shape.type = ArrowShape::kPolyline;
  shape.bulges.assign(vertices.size(), 0.0);
  shape.vertices = std::move(vertices);
}

void SetWidth(ArrowShape& shape, double width) {
  shape.hasWidth = true;
  shape.width = width;
}

// The shape of the arrow; type kNone for kind 0 and kinds without a shape. Arrows lie in the XY plane:
// only the x and y of the tip and the direction count.
ArrowShape ShapeOf(const kvsArrow& arrow, AcDbDatabase* pDb, std::int32_t standard) {
  ArrowShape shape;
  const AcGePoint2d tip(arrow.position.x, arrow.position.y);
  double a = std::atan2(arrow.direction.y, arrow.direction.x);
  const double size = arrow.size;
  const double size2 = arrow.size2;
  switch (arrow.kind) {
    case 1:  // filled closed arrow
      SetSolid(shape, tip, Polar(tip, a + 0.165806, size / 0.984808), Polar(tip, a - 0.165806, size / 0.984808));
      break;
    case 2:  // dot: two half circles
      SetPolyline(shape, {{tip.x + size * 0.25, tip.y}, {tip.x - size * 0.25, tip.y}});
      shape.bulges = {1.0, 1.0};
      shape.closed = true;
      SetWidth(shape, size);
      break;
    case 3:  // oblique stroke
      if (CEntCvt::GetTextLineSettings(pDb, standard).flag) a += kHalfPi;
      SetPolyline(shape, {Polar(tip, a - 2.356194490192345, size * 0.707107),
                          Polar(tip, a + 0.7853981633974483, size * 0.707107)});
      SetWidth(shape, size2);
      break;
    case 4: {  // filled triangle ahead of the tip
      const double h = size / 0.866025 * 0.5;
      SetSolid(shape, Polar(tip, a + kHalfPi, h), Polar(tip, a, size), Polar(tip, a - kHalfPi, h));
      break;
    }
    case 5:  // open arrow
      SetPolyline(shape, {Polar(tip, a + 0.165806, size / 0.984808), tip, Polar(tip, a - 0.165806, size / 0.984808)});
      break;
    case 6:  // half arrow
      SetSolid(shape, tip, Polar(tip, a + 0.174533, size / 0.984808), Polar(tip, a, size));
      break;
    case 8: {  // right-angle mark, set back by half the stroke width when it has one
      AcGePoint2d m = tip;
      double e = size / 0.707107;
      if (size2 > 0.0001) {
        m = Polar(tip, a, size2 * 0.5 / 0.707107);
        e = (size - size2 * 0.5 * 0.707107) / 0.707107;
      }
      SetPolyline(shape, {Polar(m, a + kQuarterPi, e), m, Polar(m, a - kQuarterPi, e)});
      SetWidth(shape, size2);
      break;
    }
    case 9:  // half arrow, other side
      SetSolid(shape, tip, Polar(tip, a - 0.174533, size / 0.984808), Polar(tip, a, size));
      break;
    case 13: {  // cross stroke behind the tip
      const AcGePoint2d c = Polar(tip, a, size2 * 1.5);
      SetPolyline(shape, {Polar(c, a - kHalfPi, size * 0.5), Polar(c, a + kHalfPi, size * 0.5)});
      SetWidth(shape, size2);
      break;
    }
    default:
      break;
  }
  return shape;
}

// Null when the host refuses a vertex, bulge or width (an arrow of a size or place that is not finite).
AcDbPolyline* MakePolyline(const ArrowShape& shape) {
  auto pPolyline = std::make_unique<AcDbPolyline>();
  const double width = shape.hasWidth ? shape.width : -1.0;
  for (std::size_t i = 0; i < shape.vertices.size(); ++i)
    if (pPolyline->addVertexAt(static_cast<unsigned int>(i), shape.vertices[i], shape.bulges[i], width, width) !=
        Acad::eOk)
      return nullptr;
  if (shape.hasWidth && pPolyline->setConstantWidth(shape.width) != Acad::eOk) return nullptr;
  pPolyline->setClosed(shape.closed);
  return pPolyline.release();
}

// The solid's corners are all finite: the solid's constructor takes them without an answer.
bool FiniteCorners(const ArrowShape& shape) {
  for (const AcGePoint3d& corner : shape.corners)
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(corner.z)) return false;
  return true;
}

}  // namespace

HRESULT CEntCvt::ConvertArrow(AcDbEntity*& pOut, const kvsArrow& arrow, AcDbDatabase* pDb, std::int32_t standard) {
  pOut = nullptr;
  RETERRIF(arrow.kind == 0, E_INVALIDARG);
  const ArrowShape shape = ShapeOf(arrow, pDb, standard);
  switch (shape.type) {
    case ArrowShape::kSolid:
      RETERRIF(!FiniteCorners(shape), E_INVALIDARG);
      pOut = new AcDbSolid(shape.corners[0], shape.corners[1], shape.corners[2], shape.corners[2]);
      return S_OK;
    case ArrowShape::kPolyline:
      pOut = MakePolyline(shape);
      RETERRIF(!pOut, E_INVALIDARG);
      return S_OK;
    case ArrowShape::kNone:
      break;
  }
  RETERR(E_FAIL);
}

AcDbEntity* CEntCvt::BuildArrowEntity(const kvsArrow& arrow, AcDbDatabase* pDb, std::int32_t standard) {
  const ArrowShape shape = ShapeOf(arrow, pDb, standard);
  switch (shape.type) {
    case ArrowShape::kSolid:
      return FiniteCorners(shape) ? new AcDbSolid(shape.corners[0], shape.corners[1], shape.corners[2]) : nullptr;
    case ArrowShape::kPolyline:
      return MakePolyline(shape);
    case ArrowShape::kNone:
      break;
  }
  return nullptr;
}
