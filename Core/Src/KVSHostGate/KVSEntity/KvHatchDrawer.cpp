// The hatch drawer of the geometry-list renderer: small solid hatches and background fills are filled
// directly; every other hatch goes through host hatches, kept in the entity's hatch cache while the
// platform hatch (with its element overrides) is unchanged.
#include "KVSEntity/KvTextHatchShapeDrawers.h"

#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvHatchCache.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbHatch.h>

#include <vector>

namespace {

constexpr int kMaxDirectFillVertices = 8;

// Fill kind 2 (a background fill), or a solid pattern of one loop with at most 8 vertices: cheaper to
// fill as one shell than to build a host hatch for.
bool FillsDirectly(const kvsHatch& hatch) {
  if (hatch.kind == 2) return true;
  if (hatch.kind != 0 || hatch.contours.GetSize() != 1) return false;
  const int vertices = hatch.contours[0].numVerts();
  return vertices >= 1 && vertices <= kMaxDirectFillVertices && KvIsSolidHatch(hatch);
}

// The sample points of every loop as one shell: one face per loop of at least two points, a closing
// point equal to the first dropped. A background fill takes the background colour of the space.
void FillDirectly(const kvsHatch& hatch, AcGiCommonDraw* draw, AcDbDatabase* database) {
  std::vector<AcGePoint3d> vertices;
  std::vector<Adesk::Int32> faces;
  for (int i = 0; i < hatch.contours.GetSize(); ++i) {
    const kvsPline3d& loop = hatch.contours[i];
    if (loop.numVerts() == 0) continue;
    KvGeInterval interval(1e-12);
    loop.getInterval(interval);
    const double deviation = draw->deviation(kAcGiMaxDevForCurve, kv2ac(loop.vertexAt(0)));
    KvsArray<KvGePoint3d> samples;
    KvsArray<double> params;
    if (!loop.getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, samples, params))
      continue;
    int count = samples.GetSize();
    if (count < 2) continue;
    if (samples[count - 1].isEqualTo(samples[0])) --count;
    faces.push_back(count);
    for (int k = 0; k < count; ++k) {
      faces.push_back(static_cast<Adesk::Int32>(vertices.size()));
      vertices.push_back(kv2ac(samples[k]));
    }
  }
  if (vertices.empty()) return;

  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setFillType(kAcGiFillAlways);
  const bool background = hatch.kind == 2;
  const AcCmEntityColor saved = traits.trueColor();
  if (background) {
    AcCmEntityColor colour;
    KvGetBackgroundColor(colour, database && !database->tilemode());
    traits.setTrueColor(colour);
  }
  KvShellMarkDrawn(draw, static_cast<Adesk::UInt32>(vertices.size()), vertices.data(),
                   static_cast<Adesk::UInt32>(faces.size()), faces.data(), nullptr, nullptr, nullptr, nullptr,
                   true);
  if (background) traits.setTrueColor(saved);
  traits.setFillType(kAcGiFillNever);
}

// The colour of the background hatch: the entity's for an unset word when there is an entity, else
// the word's.
AcCmEntityColor BackgroundEntityColour(DWORD word, const AcDbEntity* entity) {
  if (word == KVS_COLOR_UNSET && entity) return entity->entityColor();
  return CEntCvt::ColorToAcEntityColor(word);
}

AcCmColor BackgroundColour(DWORD word, const AcDbEntity* entity) {
  if (word == KVS_COLOR_UNSET && entity) return entity->color();
  return CEntCvt::ColorToAc(word);
}

// The host hatch of the platform hatch and, when it has a background colour, a second one filled
// "SOLID" in that colour. Null when the host heap refuses the first.
AcDbHatch* BuildHostHatches(const kvsHatch& hatch, AcDbEntity* entity, AcDbHatch*& background) {
  background = nullptr;
  auto* host = new AcDbHatch;
  if (!host) return nullptr;
  CEntCvt::ConvertHatch(host, hatch);
  if (hatch.fillColor == KVS_COLOR_NONE) return host;
  kvsHatch solid = hatch;
  solid.kind = 0;
  solid.patternType = AcDbHatch::kPreDefined;
  solid.patternName = KvsStringW(u"SOLID");
  background = new AcDbHatch;
  if (!background) return host;
  CEntCvt::ConvertHatch(background, solid);
  // The entity's own colour or one the colour conversion made: always a host colour.
  (void)background->setColor(BackgroundColour(hatch.fillColor, entity));
  return host;
}

// The hatch drawn into this very pass by its own world or viewport drawing, with the traits at hand.
void DrawIntoPass(AcDbHatch* hatch, AcGiCommonDraw* draw) {
  if (auto* world = dynamic_cast<AcGiWorldDraw*>(draw)) {
    hatch->worldDraw(world);
  } else if (auto* viewport = dynamic_cast<AcGiViewportDraw*>(draw)) {
    hatch->viewportDraw(viewport);
  }
}

// A true colour as a host colour: by red, green and blue when it is one, else by its index.
AcCmColor AsHostColour(const AcCmEntityColor& colour) {
  AcCmColor host;
  // The parts of a colour the host's traits gave.
  if (colour.colorMethod() == AcCmEntityColor::kByColor)
    (void)host.setRGB(colour.red(), colour.green(), colour.blue());
  else
    (void)host.setColorIndex(colour.colorIndex());
  return host;
}

void DrawPatternLines(const AcDbHatch& hatch, AcGiCommonDraw* draw) {
  AcGiGeometry& geometry = *draw->rawGeometry();
  for (int i = hatch.numHatchLines() - 1; i >= 0; --i) {
    AcGePoint2d start, end;
    if (hatch.getHatchLineDataAt(i, start, end) != Acad::eOk) continue;
    const AcGePoint3d points[2] = {AcGePoint3d(start.x, start.y, 0.0), AcGePoint3d(end.x, end.y, 0.0)};
    geometry.polyline(2, points);
  }
}

}  // namespace

void KvDrawHatchGeometry(const kvsHatch& hatch, AcGiCommonDraw* draw, std::int32_t key,
                         KvHatchCache** hatchCache, const KvElementOverride* record, AcDbDatabase* database,
                         AcDbEntity* entity) {
  if (!draw || !draw->rawGeometry()) return;
  if (hatch.contours.GetSize() == 0) {
    TraceToDebugMonitor("Empty _hatch", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
    return;
  }
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setSelectionMarker(0);
  if (FillsDirectly(hatch)) {
    FillDirectly(hatch, draw, database);
    return;
  }

  kvsHatch copy = hatch;
  if (record && (record->flags & KVS_ELEMENT_OVERRIDE_HATCH_ANGLE)) copy.patternAngle = record->hatchAngle;
  if (record && (record->flags & KVS_ELEMENT_OVERRIDE_HATCH_SPACING))
    copy.patternSpacing = record->hatchSpacing;

  KvHatchCache* cache = hatchCache ? *hatchCache : nullptr;
  AcDbHatch* background = nullptr;
  AcDbHatch* host = cache ? cache->find(key, copy, &background) : nullptr;
  bool cached = host != nullptr;
  if (!host) {
    host = BuildHostHatches(copy, entity, background);
    if (!host) return;
    if (hatchCache) {
      cache = KvHatchCache::Create(hatchCache);
      cached = cache && SUCCEEDED(cache->insert(key, copy, host, background));
    }
  }

  const AcCmEntityColor saved = traits.trueColor();
  if (background && (!record || record->visible != 0)) {
    traits.setTrueColor(BackgroundEntityColour(copy.fillColor, entity));
    DrawIntoPass(background, draw);
  }
  traits.setTrueColor(saved);

  if (KvIsSolidHatch(copy)) {
    // The draw pass's own traits, which the host gave.
    (void)host->setColor(AsHostColour(saved));
    (void)host->setLayer(traits.layerId());
    (void)host->setLinetype(traits.lineTypeId());
    (void)host->setLinetypeScale(traits.lineTypeScale());
    draw->rawGeometry()->draw(host);
  } else {
    DrawPatternLines(*host, draw);
  }

  if (!cached) {
    delete background;
    delete host;
  }
}
