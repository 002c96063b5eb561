// The metafile exporter's frame: taking the options, collecting the entities, the frame and the
// metafile, the pen of an entity and the dispatch by kind.
#include "CodeEmf/CKvEmfExporter.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/RealToInt.h"
#include "KVSHostGate/KvExplode.h"

#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXdata.h>
#include <Windows/Strings.h>

#include <algorithm>
#include <cmath>

namespace {

// Turns a list of host entity ids into one enhanced metafile. Export opens the entities and swaps
// those that explode for their parts, CreateMetafile draws the resulting set, and Export then
// closes or deletes its members. TakeParams has to run first: ComputeFrame derives the scale and
// offset from the options, and the point conversions depend on both. SetPenFromEntity leaves
// width, dashes and colour in the exporter, where they hold only until the next entity is drawn.
constexpr COLORREF kWhite = 0xFFFFFF;
// Background value that makes CreateMetafile leave the device context's background colour alone;
// its high byte keeps it apart from a plain RGB.
constexpr COLORREF kNoBackground = 0xFF000000;
// The layer whose entities never reach a picture (compared without case).
constexpr const WCHAR* kInvisibleLayer = u"QX_INVISIBLE";
// Lineweight of an entity whose layer cannot be opened.
constexpr std::int32_t kUnreadableLayerWeight = 100;

// The exact class is compared, because a wipeout derives from the raster image class and has to
// reach DrawWipeout instead.
bool IsExactImage(const AcDbEntity* entity) { return entity && entity->isA() == AcDbRasterImage::desc(); }

// Strictly inside: an entity touching the frame's border is left out.
bool StrictlyInside(const AcDbExtents& box, const AcDbExtents& frame) {
  return box.minPoint().x > frame.minPoint().x && box.minPoint().y > frame.minPoint().y &&
         box.maxPoint().x < frame.maxPoint().x && box.maxPoint().y < frame.maxPoint().y;
}

bool OnInvisibleLayer(const AcDbEntity* entity) {
  // The host hands out a copy of the name, which is the caller's to free once it has been
  // compared.
  ACHAR* name = entity->layer();
  const bool invisible = name && _wcsicmp(name, kInvisibleLayer) == 0;
  acutDelString(name);
  return invisible;
}

// The growth of the extents into the frame: the equal-point tolerance, relative to the size of their
// coordinates beyond 1, so that it is not lost to rounding far from the origin (every entity touches
// the extents, and only those strictly inside the frame are drawn).
double FrameTolerance(double tolerance, const AcGePoint3d& low, const AcGePoint3d& high) {
  // A tolerance of 1e-10 at a coordinate of 2,000,000 becomes 0.0002; unscaled it would vanish,
  // since doubles there lie about 2.3e-10 apart. An infinite size falls back to the plain
  // tolerance.
  const double size =
      std::max({1.0, std::fabs(low.x), std::fabs(low.y), std::fabs(high.x), std::fabs(high.y)});
  return std::isfinite(size) ? tolerance * size : tolerance;
}

// The RGB of a colour word (a true colour's marker bits dropped).
COLORREF RgbOf(DWORD color) { return color & 0xFFFFFF; }

}  // namespace

CKvEmfExporter::~CKvEmfExporter() { delete[] m_pDashes; }

void CKvEmfExporter::TakeParams(const KvsEmfParams& params) {
  // ComputeFrame later changes this copy (size, and origin when it uses the extents), so the
  // options must be taken again before another export.
  m_params = params;
  if (m_params.background == 0) m_params.background = kWhite;
}

POINT CKvEmfExporter::Round(const AcGePoint3d& point) const {
  // With a scale of 100 and no offset, 1.238 gives 123.8 + 0.5 = 124.3 and so 124, where Trunc
  // gives 123.
  return POINT{KvRealToInt32((point.x + m_vOffset.x) * m_dScale + 0.5),
               KvRealToInt32((point.y + m_vOffset.y) * m_dScale + 0.5)};
}

POINT CKvEmfExporter::Trunc(const AcGePoint3d& point) const {
  return POINT{KvRealToInt32((point.x + m_vOffset.x) * m_dScale), KvRealToInt32((point.y + m_vOffset.y) * m_dScale)};
}

// ---- Export -------------------------------------------------------------------------------------------

bool AppendEntityParts(AcDbEntity* entity, AcDbVoidPtrArray& entities) {
  if (!entity) return false;
  KvExplodedParts parts;
  // The clone it hands back on failure goes with `parts`. An explode into nothing cannot stand in for
  // the entity either: the entity is kept.
  if (FAILED(KvGetEntityGeometryList(entity, parts.Array(), entity->database(), false, false, true, false)) ||
      parts.Length() == 0)
    return false;
  for (int i = 0; i < parts.Length(); ++i)
    if (AcDbEntity* part = parts.Take(i)) entities.append(part);
  return true;
}

// Export asks this only about an entity that gave no parts; a false answer leaves it out of the
// picture.
bool IsEmfDrawableKind(const AcDbEntity* entity) {
  if (!entity) return false;
  if (entity->isKindOf(AcDbLine::desc()) || entity->isKindOf(AcDbArc::desc()) ||
      entity->isKindOf(AcDbEllipse::desc()) || IsExactImage(entity) || entity->isKindOf(AcDbText::desc()) ||
      entity->isKindOf(AcDbSolid::desc()) || entity->isKindOf(AcDbSpline::desc()) ||
      entity->isKindOf(AcDbCircle::desc()) || entity->isKindOf(AcDbWipeout::desc()))
    return true;
  if (const AcDbPolyline* polyline = AcDbPolyline::cast(entity)) return polyline->isOnlyLines();
  if (const AcDbHatch* hatch = AcDbHatch::cast(entity)) {
    const ACHAR* name = hatch->patternName();
    return name && std::u16string_view(name) == u"SOLID";
  }
  return false;
}

bool CKvEmfExporter::Export(const AcDbObjectIdArray& ids, HENHMETAFILE& metafile) {
  metafile = nullptr;
  AcDbVoidPtrArray entities;
  for (int i = 0; i < ids.length(); ++i) {
    AcAxDocLock lock(ids[i].database());
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, ids[i], AcDb::kForRead) != Acad::eOk || !entity) continue;
    // The order of these tests matters. Raster images stay whole, because CreateMetafile sorts
    // them by transparency and explodes them itself; other entities are exploded if possible and
    // kept as they are only when that fails.
    if (IsExactImage(entity)) {
      entities.append(entity);
    } else if (AppendEntityParts(entity, entities)) {
      entity->close();
    } else if (IsEmfDrawableKind(entity)) {
      entities.append(entity);
    } else {
      entity->close();
    }
  }
  metafile = CreateMetafile(entities);
  // The length is read after drawing, as image parts may have been appended. A null object id
  // marks a part that lives outside the database and is deleted; anything with an id was opened
  // above and must be closed instead.
  for (int i = 0; i < entities.length(); ++i) {
    auto* entity = static_cast<AcDbEntity*>(entities[i]);
    if (entity->objectId().isNull())
      delete entity;
    else
      entity->close();
  }
  return metafile != nullptr;
}

// ---- Frame and metafile ---------------------------------------------------------------------------

bool CKvEmfExporter::ComputeFrame(const AcDbVoidPtrArray& entities, AcDbExtents& frame) {
  const double tolerance = AcGeContext::gTol.equalPoint();
  m_dScale = 100.0 * m_params.scale;
  // A given window wins over the extents; a negative width or height selects the extents.
  if (m_params.width >= 0.0 && m_params.height >= 0.0) {
    const double x = m_params.origin.x, y = m_params.origin.y, t = tolerance;
    frame = AcDbExtents(AcGePoint3d(x - t, y - t, 0.0),
                        AcGePoint3d(x + m_params.width + 2 * t, y + m_params.height + 2 * t, 0.0));
    // Converted to logical units in place, so 50 at scale 1 becomes 5000; a second call on the
    // same options would scale it again.
    m_params.width *= m_dScale;
    m_params.height *= m_dScale;
    m_vOffset = AcGeVector3d(-x, -y, 0.0);
    return true;
  }
  AcDbExtents all;
  bool any = false;
  for (int i = 0; i < entities.length(); ++i) {
    AcDbExtents box;
    if (static_cast<const AcDbEntity*>(entities[i])->getGeomExtents(box) != Acad::eOk) continue;
    all.addExt(box);
    any = true;
  }
  if (!any) return false;
  const AcGePoint3d low = all.minPoint(), high = all.maxPoint();
  const double t = FrameTolerance(tolerance, low, high);
  frame = AcDbExtents(AcGePoint3d(low.x - t, low.y - t, 0.0), AcGePoint3d(high.x + 2 * t, high.y + 2 * t, 0.0));
  // Each side is at least one drawing unit, so a flat picture keeps some height: extents of 50 by
  // 0 at scale 1 give 5000 by 100.
  m_params.width = std::max((high.x - low.x) * m_dScale, m_dScale);
  m_params.height = std::max((high.y - low.y) * m_dScale, m_dScale);
  m_params.origin = KvGePoint2d(low.x, low.y);
  m_vOffset = AcGeVector3d(-low.x, -low.y, 0.0);
  return true;
}

HENHMETAFILE CKvEmfExporter::CreateMetafile(AcDbVoidPtrArray& entities) {
  if (entities.isEmpty()) return nullptr;
  AcDbExtents frame;
  if (!ComputeFrame(entities, frame)) return nullptr;
  const double m = m_params.margin, s = m_dScale, W = m_params.width, H = m_params.height;
  // The bounds count y downwards while the drawing runs upwards from 0 to H, so the picture lies
  // between -H and 0. One drawing unit is added on every side: W 5000, H 100, m 0 and s 100 give
  // -100, -200, 5100, 100.
  const RECT bounds{KvRealToInt32(-m - s), KvRealToInt32(-H - m - s), KvRealToInt32(m + W + s),
                    KvRealToInt32(m + s)};
  m_hDC = CreateEnhMetaFileW(nullptr, nullptr, &bounds, u"KVS_EMF");
  if (!m_hDC) return nullptr;
  SetMapMode(m_hDC, MM_HIMETRIC);
  SetGraphicsMode(m_hDC, GM_COMPATIBLE);
  if (m_params.background != kNoBackground) SetBkColor(m_hDC, m_params.background);
  SaveDC(m_hDC);
  // The pattern gets finer as the longer side grows: 5000 gives 0.225, 10000 gives 0.1 and 14000
  // gives 0.
  m_dHatchScale = 0.1 - (std::max(W, H) / 10000.0 - 1.0) * 0.25;

  std::vector<AcDbRasterImage*> transparent, opaque;
  for (int i = 0; i < entities.length(); ++i) {
    auto* entity = static_cast<AcDbEntity*>(entities[i]);
    if (!IsExactImage(entity)) continue;
    auto* image = static_cast<AcDbRasterImage*>(entity);
    (image->isSetDisplayOpt(AcDbRasterImage::kTransparent) == 1 ? transparent : opaque).push_back(image);
  }
  DrawImages(transparent, entities);
  // This pass covers the entities and the parts of transparent images, on top of those images. The
  // returned length marks where the parts of opaque images will start, so the second pass draws
  // just those, above the opaque images.
  int drawn = DrawEntities(entities, 0, frame);
  DrawImages(opaque, entities);
  DrawEntities(entities, drawn, frame);
  if (m_params.margin != 0 || m_params.squareFrame) DrawFrameCorners(frame);

  // Relative to the last save: a metafile record restores by a negative level only.
  RestoreDC(m_hDC, -1);
  // Closing ends the device context, hence the reset of m_hDC; the metafile handle now belongs to
  // the caller.
  HENHMETAFILE metafile = CloseEnhMetaFile(m_hDC);
  m_hDC = nullptr;
  return metafile;
}

void CKvEmfExporter::DrawImages(const std::vector<AcDbRasterImage*>& images, AcDbVoidPtrArray& entities) {
  // The shown images of the group are drawn before any parts are added; an image that is not shown
  // still contributes its parts below.
  for (AcDbRasterImage* image : images)
    if (image->isSetDisplayOpt(AcDbRasterImage::kShow) == 1) DrawRasterImage(image);
  for (AcDbRasterImage* image : images) {
    const int first = entities.length();
    if (!AppendEntityParts(image, entities)) continue;
    // The image's own properties, which the host gave: nothing to refuse.
    for (int i = first; i < entities.length(); ++i)
      (void)static_cast<AcDbEntity*>(entities[i])->setPropertiesFrom(image);
  }
}

int CKvEmfExporter::DrawEntities(AcDbVoidPtrArray& entities, int from, const AcDbExtents& frame) {
  int i = from;
  for (; i < entities.length(); ++i) {
    auto* entity = static_cast<AcDbEntity*>(entities[i]);
    AcDbExtents box;
    if (entity->getGeomExtents(box) != Acad::eOk || !StrictlyInside(box, frame)) continue;
    if (entity->visibility() == AcDb::kInvisible || OnInvisibleLayer(entity)) continue;
    DrawEntity(entity);
  }
  return i;
}

void CKvEmfExporter::DrawEntity(AcDbEntity* entity) {
  if (const auto* line = AcDbLine::cast(entity)) return DrawLine(line);
  if (const auto* arc = AcDbArc::cast(entity)) return DrawArc(arc);
  if (const auto* circle = AcDbCircle::cast(entity)) return DrawCircle(circle);
  if (const auto* text = AcDbText::cast(entity)) return DrawText(text);
  if (const auto* wipeout = AcDbWipeout::cast(entity)) return DrawWipeout(wipeout);
  if (const auto* solid = AcDbSolid::cast(entity)) return DrawSolid(solid);
  if (const auto* hatch = AcDbHatch::cast(entity)) {
    // The solid fill has drawn nothing when it answers false, so the pattern never lands on a
    // half-finished fill.
    if (!DrawSolidHatch(hatch)) DrawPatternHatch(hatch);
    return;
  }
  if (const auto* polyline = AcDbPolyline::cast(entity)) return DrawPolyline(polyline);
  if (const auto* ellipse = AcDbEllipse::cast(entity)) return DrawEllipse(ellipse);
  if (const auto* spline = AcDbSpline::cast(entity)) return DrawSpline(spline);
}

// Zero-length lines in the background colour at the four corners of the frame grown by the margin (and
// made square when asked), so that the picture's bounds reach the frame.
void CKvEmfExporter::DrawFrameCorners(const AcDbExtents& frame) {
  const double m = m_params.margin;
  const AcGePoint3d low = frame.minPoint(), high = frame.maxPoint();
  const double w = high.x - low.x, h = high.y - low.y;
  // Only the shorter side is padded, by half the difference at each end: a frame of 50 by 20 at
  // m_dScale 100 gets padY 15 × 100 = 1500 and padX 0.
  const double padX = std::fabs(std::min(0.0, (w - h) / 2)) * m_dScale;
  const double padY = std::fabs(std::min(0.0, (h - w) / 2)) * m_dScale;
  double x1 = (low.x - m + m_vOffset.x) * m_dScale, y1 = (low.y - m + m_vOffset.y) * m_dScale;
  double x2 = (high.x + m + m_vOffset.x) * m_dScale, y2 = (high.y + m + m_vOffset.y) * m_dScale;
  if (m_params.squareFrame) {
    x1 -= padX;
    y1 -= padY;
    x2 += padX;
    y2 += padY;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, m_params.background & 0xFFFFFF);
  HGDIOBJ previous = SelectObject(m_hDC, pen);
  for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y1}, std::pair{x2, y2}, std::pair{x1, y2}}) {
    const int lx = KvRealToInt32(x + 0.5), ly = KvRealToInt32(y + 0.5);
    MoveToEx(m_hDC, lx, ly, nullptr);
    LineTo(m_hDC, lx, ly);
  }
  SelectObject(m_hDC, previous);
  DeleteObject(pen);
}

// ---- Pens ---------------------------------------------------------------------------------------------

void CKvEmfExporter::SetPenFromEntity(const AcDbEntity* entity) {
  AcDbLayerTableRecord* layer = nullptr;
  const bool hasLayer = !entity->layerId().isNull();
  const bool layerOpen = hasLayer && acdbOpenObject(layer, entity->layerId(), AcDb::kForRead) == Acad::eOk;

  std::int32_t width = 1;
  if (m_params.useLineWeights) {
    std::int32_t weight = entity->lineWeight();
    if (weight == AcDb::kLnWtByLwDefault) weight = -1;
    // By-block weights are resolved like by-layer ones, through the entity's own layer.
    if (weight == AcDb::kLnWtByLayer || weight == AcDb::kLnWtByBlock) {
      if (!hasLayer)
        weight = -1;
      else if (!layerOpen)
        weight = kUnreadableLayerWeight;
      else
        weight = layer->lineWeight() == AcDb::kLnWtByLwDefault ? -1 : layer->lineWeight();
    }
    // Lineweights come in hundredths of a millimetre, the size of a logical unit, so 25 stays 25;
    // zero and negative values become 1.
    width = weight <= 0 ? 1 : weight;
  }
  m_penWidth = width;

  // Cleared before the linetype is opened, so that an entity whose linetype cannot be read does
  // not inherit the dashes of the one before.
  delete[] m_pDashes;
  m_pDashes = nullptr;
  m_nDashes = 0;
  AcDbLinetypeTableRecord* linetype = nullptr;
  if (acdbOpenObject(linetype, entity->linetypeId(), AcDb::kForRead) == Acad::eOk) {
    const int count = linetype->numDashes();
    if (count > 0) {
      m_pDashes = new double[count];
      for (int i = 0; i < count; ++i) m_pDashes[i] = linetype->dashLengthAt(i);
      m_nDashes = static_cast<std::uint32_t>(count);
    }
    linetype->close();
  }

  COLORREF colour = 0;
  if (m_params.useColors) {
    const DWORD word = CEntCvt::ColorFromAc(entity->color());
    // The full word is tested here because RgbOf drops the high byte. Both cases take the layer's
    // colour, or black when the layer is not open.
    if (word == KVS_COLOR_BYLAYER || word == KVS_COLOR_BYBLOCK)
      colour = layerOpen ? RgbOf(CEntCvt::ColorFromAc(layer->color())) : 0;
    else
      colour = RgbOf(word);
    // White would vanish on the default white background, so it is drawn black, whatever
    // background was chosen.
    if (colour == kWhite) colour = 0;
  }
  m_penColor = colour;
  // Closed only here, since both the weight and the colour may come from the layer; an early
  // return above would leave it open.
  if (layerOpen) layer->close();
}

HPEN CKvEmfExporter::MakeEntityPen() const {
  // Solid even for a dashed linetype, whose dashes are drawn as separate segments. The caller has
  // to delete the pen. A width of 25 with a factor of 2 gives 50.
  return CreatePen(PS_SOLID, KvRealToInt32(m_penWidth * m_params.penWidthFactor), m_penColor);
}
