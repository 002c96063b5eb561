// The viewport draw of a custom entity's grips: one of twenty glyphs sized in screen pixels, in the host's
// or the platform grip's colour, facing the viewer or lying in the grip's plane, then the platform grip's
// extra geometry.
#include "kvsBaseObject/GripState.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <IKvObjects.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>
#include <KvxCtl/KvGripData.h>

#include <Host/AcGi.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The renderer's style code of a grip's extra geometry.
constexpr KVS_STANDARD kExtraGeometryStandard = 0x8000;
// The colour index of a glyph's outlines.
constexpr Adesk::UInt16 kOutlineColor = 7;
constexpr std::int32_t kFacingGlyph = 0;

// The glyph vertices and the face list of one filled polygon, shared by every draw: made with the
// module, overwritten by each call; only the face list's count changes per fill.
constexpr int kGlyphPoints = 13;
AcGePoint3d gGlyphBuffer[kGlyphPoints];
Adesk::Int32 gGlyphFaces[kGlyphPoints + 1] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// Draws one glyph around p (in the XY plane at p's z) into the geometry, in the grip colour with
// outlines in colour 7.
class GlyphPainter {
 public:
  GlyphPainter(AcGiViewportDraw& draw, const AcCmEntityColor& color, const AcGePoint3d& p, double px, int size)
      : m_traits(draw.subEntityTraits()), m_geometry(draw.geometry()), m_color(color), m_p(p), m_px(px),
        m_s(size), m_d(size * px) {}

  void Draw(std::int32_t kind);

 private:
  // A vertex of the buffer, relative to p.
  void At(int index, double dx, double dy) { gGlyphBuffer[index] = AcGePoint3d(m_p.x + dx, m_p.y + dy, m_p.z); }
  // The n vertices filled as one shell face in the grip colour; the fill mode is never afterwards.
  void Fill(int n) {
    GripColor();
    m_traits.setFillType(kAcGiFillAlways);
    gGlyphFaces[0] = n;
    m_geometry.shell(static_cast<Adesk::UInt32>(n), gGlyphBuffer, static_cast<Adesk::UInt32>(n + 1), gGlyphFaces);
    m_traits.setFillType(kAcGiFillNever);
  }
  // A polyline through the n vertices and back to the first.
  void Close(int n) {
    gGlyphBuffer[n] = gGlyphBuffer[0];
    m_geometry.polyline(static_cast<Adesk::UInt32>(n + 1), gGlyphBuffer);
  }
  void FillAndOutline(int n) {
    Fill(n);
    m_traits.setColor(kOutlineColor);
    m_outlined = true;
    Close(n);
  }
  // The grip colour set again after an outline changed it.
  void GripColor() {
    if (!m_outlined) return;
    m_traits.setTrueColor(m_color);
    m_outlined = false;
  }
  void Square(double half) {
    At(0, half, half);
    At(1, -half, half);
    At(2, -half, -half);
    At(3, half, -half);
  }
  void Rectangle(double left, double bottom, double width, double height) {
    At(0, left, bottom);
    At(1, left + width, bottom);
    At(2, left + width, bottom + height);
    At(3, left, bottom + height);
  }
  void Arrow() {
    const double d = m_d;
    At(0, 0, 0.6 * d);
    At(1, 0, 1.6 * d);
    At(2, 1.6 * d, 0);
    At(3, 0, -1.6 * d);
    At(4, 0, -0.6 * d);
    At(5, -d, -0.6 * d);
    At(6, -d, 0.6 * d);
  }
  void Triangle();
  void Bars();
  void FlatBars();
  void TextCursor();
  void BackArrow();

  AcGiSubEntityTraits& m_traits;
  AcGiViewportGeometry& m_geometry;
  AcCmEntityColor m_color;
  AcGePoint3d m_p;
  double m_px;
  int m_s;
  double m_d;
  bool m_outlined = false;
};

void GlyphPainter::Triangle() {
  const double radius = m_d / 0.866;
  const double q = 2.0 * m_px / 0.866;
  const double pi = std::numbers::pi;
  const auto vertex = [&](double angle) { return AcGeVector3d(radius * std::cos(angle), radius * std::sin(angle), 0); };
  const auto step = [](double angle, double length) {
    return AcGeVector3d(length * std::cos(angle), length * std::sin(angle), 0);
  };
  const AcGeVector3d right = vertex(pi / 6), left = vertex(5 * pi / 6), bottom = vertex(3 * pi / 2);
  At(0, right.x, right.y);
  At(1, left.x, left.y);
  At(2, bottom.x, bottom.y);
  FillAndOutline(3);
  const AcGeVector3d a = left + step(2 * pi / 3, 2 * q), b = right + step(pi / 3, 2 * q);
  const AcGeVector3d c = right + step(pi / 3, q), d = left + step(2 * pi / 3, q);
  At(0, a.x, a.y);
  At(1, b.x, b.y);
  At(2, c.x, c.y);
  At(3, d.x, d.y);
  FillAndOutline(4);
}

void GlyphPainter::Bars() {
  const int k = std::max(4, (2 * m_s) / 3);
  const double unit = k * m_px;
  const double height = ((k - 2) / 2 + 1) * m_px;
  const double widths[] = {1.6 * m_d, 2.0 * m_d, 0.8 * m_d};
  for (int i = 0; i < 3; ++i) {
    Rectangle(-m_d, -1.5 * unit + i * unit, widths[i], height);
    FillAndOutline(4);
  }
}

void GlyphPainter::FlatBars() {
  const int n = 2 * m_s + 1;
  const int g = std::max(1, n / 8);
  const int t = std::max(2, n / 6);
  const double height = (t - 1) * m_px;
  double top = ((t + 1) / 2 + g + t) * m_px;
  for (int i = 0; i < 3; ++i) {
    Rectangle(-1.5 * m_d, top - height, 3.0 * m_d, height);
    Fill(4);
    top -= height + (g + 1) * m_px;
  }
}

void GlyphPainter::TextCursor() {
  GripColor();
  const double d = m_d, px = m_px;
  const int k = std::max(3, m_s / 2);
  const double w = k * px;
  At(0, 0, d - px);
  At(1, 0, -d);
  m_geometry.polyline(2, gGlyphBuffer);
  const double xs[] = {-w, -px, -px, px, px, px + w};
  const double tops[] = {d, d, d - px, d - px, d, d};
  const double bottoms[] = {-d - px, -d - px, -d, -d, -d - px, -d - px};
  for (const double* heights : {tops, bottoms}) {
    for (int i = 0; i < 6; ++i) At(i, xs[i], heights[i]);
    m_geometry.polyline(6, gGlyphBuffer);
  }
  for (const double left : {w + 3 * px, w + 7 * px, w + 11 * px}) {
    Rectangle(left, -d, px, px);
    Close(4);
  }
  At(0, w + 14 * px, -d - 3 * px);
  At(1, w + 14 * px, d + 2 * px);
  At(2, -(k + 2) * px, d + 2 * px);
  At(3, -(k + 2) * px, -d - 3 * px);
  Close(4);
}

void GlyphPainter::BackArrow() {
  const double d = m_d, px = m_px;
  At(0, 0, 0);
  At(1, 0, 1.1 * d + px);
  At(2, -1.1 * d, 0);
  At(3, 0, -1.1 * d);
  Fill(4);
  m_traits.setColor(kOutlineColor);
  m_outlined = true;
  At(4, 0, 0);
  At(5, d + px, 0);
  At(6, d + px, 1.1 * d + px);
  m_geometry.polyline(7, gGlyphBuffer);
}

void GlyphPainter::Draw(std::int32_t kind) {
  const double d = m_d, px = m_px;
  const double l = d + (m_s / 2) * px;
  const int w = std::max(3, m_s % 2 == 0 ? m_s + 1 : m_s);
  const double m = ((w - 1) / 2) * px;
  const double inner = d - (m_s / 3) * px, outer = d + (m_s / 3) * px;
  switch (kind) {
    case 0:
    case 1:
      Square(d);
      FillAndOutline(4);
      break;
    case 2: {
      m_traits.setFillType(kAcGiFillAlways);
      m_geometry.circle(m_p, d, AcGeVector3d::kZAxis);
      m_traits.setFillType(kAcGiFillNever);
      m_traits.setColor(kOutlineColor);
      m_outlined = true;
      m_geometry.circle(m_p, d, AcGeVector3d::kZAxis);
      break;
    }
    case 3: Triangle(); break;
    case 4:
      At(0, d, d);
      At(1, -d, d);
      At(2, 0, -2 * d);
      FillAndOutline(3);
      break;
    case 6:
      Arrow();
      FillAndOutline(7);
      break;
    case 7: {
      const double plus[12][2] = {{m, m},   {m, l},   {-m, l},  {-m, m},  {-l, m},  {-l, -m},
                                  {-m, -m}, {-m, -l}, {m, -l},  {m, -m},  {l, -m},  {l, m}};
      for (int i = 0; i < 12; ++i) At(i, plus[i][0], plus[i][1]);
      FillAndOutline(12);
      break;
    }
    case 8: Bars(); break;
    case 9:
      At(0, 1.5 * d, 0.75 * d);
      At(1, -1.5 * d, 0.75 * d);
      At(2, -1.5 * d, -0.75 * d);
      At(3, 1.5 * d, -0.75 * d);
      FillAndOutline(4);
      break;
    case 10:
      At(0, 0, d);
      At(1, -2 * d, 0);
      At(2, 0, -d);
      At(3, 2 * d, 0);
      FillAndOutline(4);
      break;
    case 11:
      Arrow();
      FillAndOutline(7);
      At(0, 1.6 * d, 1.6 * d);
      At(1, 1.6 * d + 2 * px, 1.6 * d);
      At(2, 1.6 * d + 2 * px, -1.6 * d);
      At(3, 1.6 * d, -1.6 * d);
      FillAndOutline(4);
      break;
    case 12:
      Square(outer);
      FillAndOutline(4);
      break;
    case 13:
      At(0, -l, m);
      At(1, -l, -m);
      At(2, l, -m);
      At(3, l, m);
      FillAndOutline(4);
      break;
    case 14:
      Square(inner);
      Fill(4);
      Square(outer);
      Close(4);
      break;
    case 15:
      Square(inner);
      Close(4);
      Square(outer);
      Close(4);
      break;
    case 16: FlatBars(); break;
    case 17: {
      const double arrow[7][2] = {{-d, 0.3 * d},  {-d, 1.05 * d},      {2.2 * d, 0},     {-d, -1.05 * d},
                                  {-d, -0.3 * d}, {-2 * d, -0.3 * d}, {-2 * d, 0.3 * d}};
      for (int i = 0; i < 7; ++i) At(i, arrow[i][0], arrow[i][1]);
      FillAndOutline(7);
      break;
    }
    case 18: TextCursor(); break;
    case 19: BackArrow(); break;
    default: break;  // 5, 20 and above, negative: no glyph
  }
}

// The grip's axes: X and Z normalised (world X and Z for zero vectors), X made a perpendicular of Z when
// the two are parallel, Y = Z x X; the platform geometry library's tolerance.
void GripAxes(const KvGripData& grip, AcGeVector3d& x, AcGeVector3d& y, AcGeVector3d& z) {
  KvGeVector3d xAxis = grip.m_xDirection.isZeroLength() ? KvGeVector3d::kXAxis : grip.m_xDirection.normal();
  const KvGeVector3d zAxis = grip.m_normal.isZeroLength() ? KvGeVector3d::kZAxis : grip.m_normal.normal();
  if (zAxis.isParallelTo(xAxis)) xAxis = zAxis.perpVector().normal();
  x = kv2ac(xAxis);
  z = kv2ac(zAxis);
  y = kv2ac(zAxis.crossProduct(xAxis));
}

// The transform that carries the frame (origin, x, y, z) onto the frame (origin, to x, to y, to z).
AcGeMatrix3d AlignFrames(const AcGePoint3d& origin, const AcGeVector3d& x, const AcGeVector3d& y,
                         const AcGeVector3d& z, const AcGeVector3d& toX, const AcGeVector3d& toY,
                         const AcGeVector3d& toZ) {
  AcGeMatrix3d from, to;
  from.setCoordSystem(origin, x, y, z);
  to.setCoordSystem(origin, toX, toY, toZ);
  return to * from.inverse();
}

// The real property "Scale" of the carrier's platform entity; 1.0 without one.
double PlatformScale(const kvsDbObject& carrier) {
  IKvDbObject* platform = carrier.dbObject();
  if (!platform) return 1.0;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  KvsQueryInterface(static_cast<IKvObject*>(platform), IID_IKvDbEntity, entity);
  return entity.p ? entity->getScale() : 1.0;
}

// The grip's extra geometry drawn by the renderer while the entity is open for read; nothing when it
// does not open.
void DrawExtraGeometry(AcGiViewportDraw& draw, KvGripData& grip, const AcDbObjectId& entityId) {
  kvsGeomEntArray* extra = grip.getExtraGeometry();
  if (!extra) return;
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, entityId, AcDb::kForRead) != Acad::eOk || !entity) return;
  if (const kvsDbObject* carrier = kvsDbObject::cast(entity))
    drawEntityGeometry(&draw, *extra, 0, kExtraGeometryStandard, nullptr, nullptr, entity, entity->database(), nullptr,
                       PlatformScale(*carrier));
  entity->close();
}

}  // namespace

void KvGripViewportDraw(AcDbGripData* pThis, AcGiViewportDraw* pVD, const AcDbObjectId& entityId,
                        AcDbGripOperations::DrawType type, AcGePoint3d*, int gripSize) {
  RETERRIF3VOID(!pThis || !pThis->appData() || !pVD, E_FAIL);
  KvGripData& grip = *static_cast<KvGripData*>(pThis->appData());
  AcGePoint3d p = pThis->gripPoint();
  AcGePoint2d area;
  pVD->viewport().getNumPixelsInUnitSquare(p, area, false);
  const double px = 1.0 / area.x;

  AcGiSubEntityTraits& traits = pVD->subEntityTraits();
  AcCmEntityColor color = traits.trueColor();
  const bool tracksDrag = (grip.m_flags & KVS_GRIP_TRACKS_DRAG) != 0;
  if (grip.m_color != KVS_GRIP_NO_COLOR && (type == AcDbGripOperations::kWarmGrip || tracksDrag)) {
    color = CEntCvt::ColorToAcEntityColor(grip.m_color);
    traits.setTrueColor(color);
  }
  if (tracksDrag && type == AcDbGripOperations::kDragImageGrip) p = kv2ac(grip.getPosition());

  AcGeVector3d x, y, z;
  GripAxes(grip, x, y, z);
  AcGeMatrix3d transform;
  if (grip.m_glyph == kFacingGlyph || (grip.m_flags & KVS_GRIP_FACES_VIEWER)) {
    AcGeVector3d up;
    pVD->viewport().getCameraUpVector(up);
    const AcGeVector3d view = pVD->viewport().viewDir().normal();
    up = up.normal();
    transform = AlignFrames(p, x, y, z, up.crossProduct(view).normal(), up, view);
  } else {
    transform = AlignFrames(p, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis, AcGeVector3d::kZAxis, x, y, z);
  }
  pVD->geometry().pushModelTransform(transform);
  GlyphPainter(*pVD, color, p, px, gripSize).Draw(grip.m_glyph);
  if (grip.m_flags & KVS_GRIP_EXTRA_GEOMETRY) DrawExtraGeometry(*pVD, grip, entityId);
  pVD->geometry().popModelTransform();
}
