// The text drawer of the geometry-list renderer: a text's background mask, its frame or its styled text
// (or its own glyph geometry through the renderer), turned to face the viewer when asked.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvGeometryRenderer.h"

#include <KvsHostBridge.h>

#include <Host/AcGiTextStyle.h>

#include <optional>

namespace {

constexpr double kMinHeight = 0.0001;
constexpr KVS_STANDARD kOwnGeometryStandard = 0x8000;

// The text's unit direction and its perpendicular in the plane with normal Z.
struct TextAxes {
  AcGeVector3d along;
  AcGeVector3d up;
};
TextAxes AxesOf(const kvsText& text) {
  AcGeVector3d along = kv2ac(text.direction());
  if (along.isZeroLength()) along = AcGeVector3d(1.0, 0.0, 0.0);
  along.normalize();
  return {along, AcGeVector3d(0.0, 0.0, 1.0).crossProduct(along)};
}

// Turns a prepared text about its centre into the view plane of a viewport draw: the model transform
// is undone, the text centre carried to where the model transform put it, and the text frame there
// mapped onto the viewport's view frame. Pops what it pushed when it ends.
class ViewAlignment {
 public:
  ViewAlignment(AcGiCommonDraw* draw, const kvsText& text) {
    AcGiViewportDraw* viewportDraw = AcGiViewportDraw::cast(draw);
    if (!viewportDraw) return;
    m_geometry = draw->rawGeometry();
    const TextAxes axes = AxesOf(text);
    const AcGePoint3d centre =
        kv2ac(text.position()) + axes.along * (text.boxWidth() / 2.0) + axes.up * (text.boxHeight() / 2.0);
    AcGeMatrix3d modelToWorld;
    m_geometry->getModelToWorldTransform(modelToWorld);
    const AcGePoint3d worldCentre = AcGePoint3d(centre).transformBy(modelToWorld);

    AcGiViewport& viewport = viewportDraw->viewport();
    AcGeVector3d up;
    viewport.getCameraUpVector(up);
    const AcGeVector3d viewDir = viewport.viewDir().normal();
    up.normalize();
    AcGeMatrix3d textFrame;
    textFrame.setCoordSystem(centre, axes.along, axes.up, AcGeVector3d(0.0, 0.0, 1.0));
    AcGeMatrix3d viewFrame;
    viewFrame.setCoordSystem(centre, up.crossProduct(viewDir).normal(), up, viewDir);

    Push(modelToWorld.inverse());
    Push(AcGeMatrix3d::translation(worldCentre - centre));
    Push(viewFrame * textFrame.inverse());
  }
  ~ViewAlignment() {
    for (; m_pushed > 0; --m_pushed) m_geometry->popModelTransform();
  }
  ViewAlignment(const ViewAlignment&) = delete;
  ViewAlignment& operator=(const ViewAlignment&) = delete;

 private:
  void Push(const AcGeMatrix3d& matrix) {
    if (m_geometry->pushModelTransform(matrix)) ++m_pushed;
  }

  AcGiGeometry* m_geometry = nullptr;
  int m_pushed = 0;
};

// The background mask: the text's contour grown by the mask offset, filled in white when plotting or
// saving proxy graphics, else in the background colour of the layout or model space.
void DrawMask(AcGiCommonDraw* draw, const kvsText& text, AcDbDatabase* database, KVS_STANDARD standard) {
  kvsPline3d contour;
  const double offset = CEntCvt::GetTextLineSettings(database, standard).secondValue;
  if (!text.GetContour(contour, offset) || contour.numVerts() != 4) return;
  AcGePoint3d points[5];
  for (int i = 0; i < 4; ++i) points[i] = kv2ac(contour.vertexAt(i));
  points[4] = points[0];
  static constexpr Adesk::Int32 kFace[6] = {5, 0, 1, 2, 3, 4};

  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setFillType(kAcGiFillAlways);
  const AcCmEntityColor saved = traits.trueColor();
  AcCmEntityColor colour;
  const bool plotting = draw->context() && draw->context()->isPlotGeneration();
  if (plotting || draw->regenType() == kAcGiSaveWorldDrawForProxy)
    (void)colour.setRGB(255, 255, 255);  // a constant
  else
    KvGetBackgroundColor(colour, database && !database->tilemode());
  traits.setTrueColor(colour);
  KvShellMarkDrawn(draw, 5, points, 6, kFace, nullptr, nullptr, nullptr, nullptr, true);
  traits.setTrueColor(saved);
  traits.setFillType(kAcGiFillNever);
}

// The frame: the text box as a closed five-point polyline.
void DrawFrame(AcGiGeometry& geometry, const kvsText& text) {
  const TextAxes axes = AxesOf(text);
  AcGePoint3d points[5];
  points[0] = kv2ac(text.position());
  points[1] = points[0] + axes.along * text.boxWidth();
  points[2] = points[1] + axes.up * text.boxHeight();
  points[3] = points[2] - axes.along * text.boxWidth();
  points[4] = points[0];
  geometry.polyline(5, points);
}

// One text primitive in the graphics style of the text's style name and values.
void DrawStyledText(AcGiGeometry& geometry, const kvsText& text, AcDbDatabase* database) {
  AcGiTextStyle style;
  KvGetGiTextStyle(style, text.styleName(), database, text.height(), text.oblique(), text.widthFactor());
  geometry.text(kv2ac(text.position()), AcGeVector3d(0.0, 0.0, 1.0), kv2ac(text.direction()), text.text(), -1,
                false, style);
}

}  // namespace

void KvDrawText(const KvsEntityGeometry& item, AcGiCommonDraw* draw, DWORD flags, AcDbEntity* entity,
                AcDbDatabase* database, double scale, KVS_STANDARD standard) {
  if (!draw || !draw->rawGeometry() || item.geometryType() != KvsEntityGeometry::kText) return;
  kvsText text(item.text());
  text.Prepare();
  if (text.text().IsEmpty() || !(text.height() >= kMinHeight)) return;

  std::optional<ViewAlignment> aligned;
  if (flags & KVS_RENDER_TEXT_FACING) aligned.emplace(draw, text);

  const bool frames = (flags & KVS_RENDER_TEXT_FRAMES) != 0;
  if ((text.flags() & kvsText::kBackground) && !frames) DrawMask(draw, text, database, standard);

  const kvsGeomEntArray* own = text.geometry();
  if (frames) {
    DrawFrame(*draw->rawGeometry(), text);
  } else if (!own) {
    DrawStyledText(*draw->rawGeometry(), text, database);
  } else {
    drawEntityGeometry(draw, *own, (flags & ~KVS_RENDER_TEXT_FACING) | KVS_RENDER_KEEP_TRAITS, kOwnGeometryStandard,
                       nullptr, nullptr, entity, database, &item, scale);
  }
}
