// CKvsGraphics3: feature markers, custom markers, geometry lists and the feature pick of one client.
#include "GraphicsManager/CKvsGraphics3.h"

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "GateUtils/WorldSizes.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"

#include <IKvFeatures.h>
#include <IKvGeomObject.h>
#include <IKvNativeGate.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsEmfParams.h>
#include <KvsHostBridge.h>
#include <KvTyp/KvTyp.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The colour argument that stands for the platform's default marker colour (default parameter 5).
constexpr DWORD kDefaultColour = 0x1000000;
constexpr std::int32_t kMarkerColourParam = 5;
constexpr std::int32_t kSpatialGlyphsParam = 1051;
constexpr std::int32_t kParamStandard = 0x8000;

// The feature filter bits an argument bit selects.
constexpr DWORD kFilterPoints = 0x1;
constexpr DWORD kFilterVectors = 0x2;
constexpr DWORD kFilterOthers = 0x60;

// Pick modes.
constexpr DWORD kPickPoints = 0x1;
constexpr DWORD kPickVectors = 0x2;

DWORD FeatureFilter(DWORD argument) {
  DWORD filter = 0;
  if (argument & 0x1) filter |= kFilterPoints;
  if (argument & 0x2) filter |= kFilterVectors;
  if (argument & 0x4) filter |= kFilterOthers;
  return filter;
}

DWORD KindOfType(std::int32_t type) {
  if (type == KVS_FEATURE_POINT) return KVS_MARKER_POINT;
  if (type == KVS_FEATURE_VECTOR) return KVS_MARKER_VECTOR;
  return KVS_MARKER_OTHER;
}

DWORD MarkerColour(DWORD colour) {
  if (colour != kDefaultColour || !gpKvDefParamManager) return colour;
  return static_cast<DWORD>(getDefParam(kMarkerColourParam, kParamStandard, nullptr));
}

KvGraphicsContainerManager* Manager() { return gpKvGraphicsContainerManager; }

}  // namespace

IKvsGraphics* NewKvsGraphics3() { return new CKvsGraphics3; }

CKvsGraphics3::~CKvsGraphics3() {
  if (m_clientItemId != 0 && Manager()) Manager()->RemoveItem(m_clientItemId);
}

int CKvsGraphics3::FindFeature(const kvsWorkID& objectId, const WCHAR* name) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].objectId == objectId && name && m_items[i].name.CompareNoCase(name) == 0)
      return static_cast<int>(i);
  return -1;
}

HRESULT CKvsGraphics3::UpdateClientItem() {
  if (!Manager()) return E_FAIL;
  return Manager()->SetClientItem(m_clientItemId, this);
}

HRESULT CKvsGraphics3::ShowFeatures(const kvsWorkID& objectId, DWORD filter, DWORD colour) {
  return ShowFeaturesOf(objectId, nullptr, filter, colour);
}

HRESULT CKvsGraphics3::ShowFeature(const kvsWorkID& objectId, const WCHAR* cstrFeatureName, DWORD filter,
                                   DWORD colour) {
  RETERRIF(!cstrFeatureName, E_FAIL);
  return ShowFeaturesOf(objectId, cstrFeatureName, filter, colour);
}

// The object's features are listed from its last to its first; each one passing the filter (and, with a
// name, of that name) updates its item or makes a new one.
HRESULT CKvsGraphics3::ShowFeaturesOf(const kvsWorkID& objectId, const WCHAR* name, DWORD filter, DWORD colour) {
  colour = MarkerColour(colour);
  MObjPtr<IKvObject> pStdObject;
  if (gpKvObjManager) gpKvObjManager->GetObjectByID(objectId, &pStdObject.p);
  RETERRIF(!pStdObject.p, E_FAIL);
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> pEnt;
  KvsQueryInterface(pStdObject.p, IID_IKvDbEntity, pEnt);
  RETERRIF(!pEnt.p, E_FAIL);
  kvsBoundBlock box;
  double size = 0.0;
  if (SUCCEEDED(pEnt->getBoundingBox(box)) && box.isValid()) {
    KvGePoint3d low, high;
    box.getMinMaxPoints(low, high);
    size = std::max(high.x - low.x, high.y - low.y);
  }
  KvsArray<KvsFeature> features;
  MComQIPtr<IKvFeatures, &IID_IKvFeatures> source;
  if (SUCCEEDED(KvsQueryInterface(pStdObject.p, IID_IKvFeatures, source)) && source.p)
    source->GetFeatures(features);
  const DWORD mask = FeatureFilter(filter);
  int shown = 0;
  for (int i = features.GetSize() - 1; i >= 0; --i) {
    const KvsFeature& feature = features[i];
    if (!(feature.flags & mask)) continue;
    if (name && feature.name.CompareNoCase(name) != 0) continue;
    ++shown;
    const int index = FindFeature(objectId, feature.name);
    if (index >= 0) {
      FeatureItem& item = m_items[static_cast<std::size_t>(index)];
      item.size = size;
      item.colour = colour;
      item.geometry.RemoveAll();
      continue;
    }
    FeatureItem item;
    item.id = ++m_lastId;
    item.kind = KindOfType(feature.type);
    item.colour = colour;
    item.size = size;
    item.point = feature.point;
    item.vector = feature.vector;
    item.objectId = objectId;
    item.name = feature.name;
    m_items.push_back(std::move(item));
  }
  if (shown == 0) return E_FAIL;
  return UpdateClientItem();
}

template <class Match>
HRESULT CKvsGraphics3::RemoveItemsWhere(Match&& match) {
  bool removed = false;
  for (std::size_t i = m_items.size(); i-- > 0;) {
    if (!match(m_items[i])) continue;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  if (!removed) return S_FALSE;
  if (!m_items.empty()) return UpdateClientItem();
  const std::uint32_t clientId = std::exchange(m_clientItemId, 0);
  // The container may hold the last reference to this client: keep it alive across the removal.
  AddRef();
  if (Manager()) Manager()->RemoveItem(clientId);
  Release();
  return S_OK;
}

HRESULT CKvsGraphics3::HideFeatures(const kvsWorkID& objectId) {
  return RemoveItemsWhere([&objectId](const FeatureItem& item) { return item.objectId == objectId; });
}

HRESULT CKvsGraphics3::HideFeature(const kvsWorkID& objectId, const WCHAR* stName) {
  RETERRIF(!stName, E_FAIL);
  return RemoveItemsWhere([&](const FeatureItem& item) {
    return item.objectId == objectId && item.name.CompareNoCase(stName) == 0;
  });
}

HRESULT CKvsGraphics3::RemoveMarker(DWORD id) {
  return RemoveItemsWhere([id](const FeatureItem& item) { return item.id == id; });
}

HRESULT CKvsGraphics3::Clear() {
  AddRef();
  m_items.clear();
  const std::uint32_t clientId = std::exchange(m_clientItemId, 0);
  KvsArray<std::uint32_t> ids;
  ids.Swap(m_geometryIds);
  if (Manager()) {
    if (ids.GetSize() > 0) Manager()->RemoveItems(ids);
    Manager()->RemoveItem(clientId);
  }
  Release();
  return S_OK;
}

HRESULT CKvsGraphics3::SetMarker(const KvGePoint3d* point, const KvGeVector3d* vector, DWORD kind, DWORD& id,
                                 DWORD colour) {
  if (!point && !vector) return E_FAIL;
  FeatureItem* item = nullptr;
  if (id == KVS_GRAPHICS_NEW_MARKER) {
    m_items.emplace_back();
    item = &m_items.back();
    item->id = id = ++m_lastId;
  } else {
    const auto found = std::find_if(m_items.begin(), m_items.end(), [id](const FeatureItem& i) { return i.id == id; });
    if (found == m_items.end()) return E_FAIL;
    item = &*found;
  }
  if (point) item->point = *point;
  if (vector) item->vector = *vector;
  item->kind = kind;
  item->colour = MarkerColour(colour);
  item->size = 0.0;
  item->geometry.RemoveAll();
  return UpdateClientItem();
}

HRESULT CKvsGraphics3::CreateEmf(HENHMETAFILE* metafile, const KvsArray<kvsWorkID>& ids) {
  if (!gpKvNativeGate) return E_FAIL;
  const KvsEmfParams options;
  return gpKvNativeGate->createEmf(metafile, ids, &options);
}

HRESULT CKvsGraphics3::AddGeometry(DWORD& id, const kvsGeomEntArray& geometry) {
  if (!Manager()) return E_FAIL;
  const std::uint32_t before = id;
  std::uint32_t itemId = id;
  const HRESULT hr = Manager()->SetGeometryItem(itemId, geometry);
  id = itemId;
  if (hr == S_OK && before == 0) m_geometryIds.Add(itemId);
  return hr;
}

HRESULT CKvsGraphics3::RemoveGeometry(DWORD id) {
  for (int i = m_geometryIds.GetSize() - 1; i >= 0; --i)
    if (m_geometryIds[i] == id) m_geometryIds.RemoveAt(i);
  if (!Manager()) return E_FAIL;
  return Manager()->RemoveItem(id);
}

void CKvsGraphics3::GetBounds(kvsBoundBlock& bounds) {
  for (const FeatureItem& item : m_items) {
    const kvsBoundBlock box = item.geometry.getBoundBlock();
    if (box.isValid()) bounds.extend(box);
  }
}

void CKvsGraphics3::GetItemsGeometry(kvsGeomEntArray& list) {
  RebuildMarkers();
  for (const FeatureItem& item : m_items) list.Append(item.geometry);
}

// ---- Glyphs ------------------------------------------------------------------------------------------
namespace {

// Marker sizes in pixels.
constexpr double kMarkerPixels = 75.0;
constexpr double kSpatialRadiusPixels = 20.0;
constexpr double kSpatialAxisPixels = 40.0;
constexpr double kSpatialHeadPixels = 15.0;
constexpr double kSpatialHeadDegrees = 15.0;
constexpr int kCircleChords = 12;
// A marker size change below this keeps the built glyphs.
constexpr double kSizeTolerance = 0.0001;
// A vector whose Z is within this of 0 lies in the drawing plane.
constexpr double kPlaneTolerance = 0.0001;
// The colour index of highlighted plane glyphs.
constexpr Adesk::UInt16 kHighlightIndex = 255;

constexpr DWORD kSpatialKinds = 0x40000038;
constexpr DWORD kCircleAxisKinds = 0x60000000;
constexpr DWORD kOctahedronKinds = 0x9;
constexpr DWORD kArrowKinds = 0x12;
constexpr DWORD kSquareKinds = 0x24;
constexpr DWORD kAllPlaneKinds = 0x20000000;

// The platform's geometry builder is an object of the extra geometry class.
inline constexpr CLSID CLSID_KvGeomBuilder = CLSID_KvExtraGeometry;

bool CurrentDocumentWantsSpatialGlyphs() {
  if (!gpKvDocManager) return false;
  const CKvDocument* document = AsDocument(gpKvDocManager->GetCurrentDocument());
  return document && document->WantsSpatialGlyphs();
}

// Two unit vectors across the direction, completing a right-handed frame with it.
void AcrossVectors(const KvGeVector3d& direction, KvGeVector3d& first, KvGeVector3d& second) {
  first = direction.perpVector().normal();
  second = direction.crossProduct(first).normal();
}

// Draws through the builder in one colour word.
class GlyphPen {
 public:
  GlyphPen(IKvGeomObject* builder, DWORD colour) : m_builder(builder), m_colour(colour) {}
  void Line(const KvGePoint3d& from, const KvGePoint3d& to) { m_builder->AddSegment(from, to, m_colour); }
  void Circle(const KvGePoint3d& center, const KvGeVector3d& normal, double radius) {
    m_builder->AddCircle(center, normal, radius, m_colour);
  }
  void Closed(const KvsArray<KvGePoint3d>& points) { m_builder->AddPolyline(points, true, m_colour); }

 private:
  IKvGeomObject* m_builder;
  DWORD m_colour;
};

// An arrow from base to tip with a head of four lines (a pyramid) of the length and half width.
void PyramidArrow(GlyphPen& pen, const KvGePoint3d& base, const KvGeVector3d& unit, double length, double head) {
  const KvGePoint3d tip = base + unit * length;
  pen.Line(base, tip);
  KvGeVector3d a, b;
  AcrossVectors(unit, a, b);
  const KvGePoint3d back = tip - unit * head;
  for (const KvGeVector3d& side : {a, -a, b, -b}) pen.Line(back + side * (head / 4.0), tip);
}

void SpatialGlyphs(GlyphPen& pen, const CKvsGraphics3::FeatureItem& item, double s, double pixel) {
  const KvGePoint3d& p = item.point;
  KvGeVector3d unit = item.vector.normal();
  if (unit.length() < 0.5) unit = KvGeVector3d::kZAxis;
  KvGeVector3d a, b;
  AcrossVectors(unit, a, b);
  const double f = 0.06 * s, g = 0.8 * s, h = 0.25 * s;
  if (item.kind & kCircleAxisKinds) {
    const double r = kSpatialRadiusPixels * pixel;
    KvsArray<KvGePoint3d> circle;
    for (int i = 0; i < kCircleChords; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / kCircleChords;
      circle.Add(p + a * (r * std::cos(angle)) + b * (r * std::sin(angle)));
    }
    pen.Closed(circle);
    pen.Line(p - a * r, p + a * r);
    pen.Line(p - b * r, p + b * r);
    const KvGePoint3d tip = p + unit * (kSpatialAxisPixels * pixel);
    pen.Line(p, tip);
    const double head = kSpatialHeadPixels * pixel, angle = kSpatialHeadDegrees * std::numbers::pi / 180.0;
    for (const KvGeVector3d& side : {a, -a, b, -b})
      pen.Line(tip, tip - unit * (head * std::cos(angle)) + side * (head * std::sin(angle)));
  }
  if (item.kind & kOctahedronKinds) {
    const KvGeVector3d axes[3] = {KvGeVector3d::kXAxis * f, KvGeVector3d::kYAxis * f, KvGeVector3d::kZAxis * f};
    const KvGePoint3d ring[4] = {p + axes[0], p + axes[1], p - axes[0], p - axes[1]};
    for (int i = 0; i < 4; ++i) {
      pen.Line(ring[i], ring[(i + 1) % 4]);
      pen.Line(ring[i], p + axes[2]);
      pen.Line(ring[i], p - axes[2]);
    }
  }
  if (item.kind & (kArrowKinds | kSquareKinds)) PyramidArrow(pen, p, unit, g, h);
  if (item.kind & kSquareKinds) {
    KvsArray<KvGePoint3d> square;
    for (const auto& [u, v] : {std::pair{1.0, 1.0}, {-1.0, 1.0}, {-1.0, -1.0}, {1.0, -1.0}})
      square.Add(p + a * (u * s / 2.0) + b * (v * s / 2.0));
    pen.Closed(square);
  }
}

// Plane glyphs. A zero vector counts as out of the plane, so a bare point shows its circle.
void PlaneGlyphs(IKvGeomObject* builder, const CKvsGraphics3::FeatureItem& item, double s) {
  const KvGePoint3d& p = item.point;
  const bool inPlane = item.vector.length() > kPlaneTolerance && std::fabs(item.vector.z) <= kPlaneTolerance;
  const KvGeVector3d unit = inPlane ? KvGeVector3d(item.vector.x, item.vector.y, 0.0).normal() : KvGeVector3d();
  const KvGeVector3d across = KvGeVector3d::kZAxis.crossProduct(unit);
  const double f = 0.06 * s, g = 0.8 * s, h = 0.25 * s;
  const DWORD own = CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(item.colour));
  const DWORD lit = CEntCvt::ColorFromIndex(kHighlightIndex);
  GlyphPen pen(builder, (item.highlight & 0x6) ? lit : own);
  GlyphPen barPen(builder, (item.highlight & 0x4) ? lit : own);
  if (item.kind & (KVS_MARKER_VECTOR | KVS_MARKER_OTHER | kAllPlaneKinds)) {
    if (inPlane) {
      const KvGePoint3d tail = p + unit * g;
      pen.Line(tail, p);
      pen.Line(p, p + unit * h + across * (h / 4.0));
      pen.Line(p, p + unit * h - across * (h / 4.0));
    } else {
      pen.Circle(p, KvGeVector3d::kZAxis, f);
    }
  }
  if ((item.kind & (KVS_MARKER_POINT | KVS_MARKER_OTHER | kAllPlaneKinds)) && !inPlane)
    pen.Circle(p, KvGeVector3d::kZAxis, f);
  if (item.kind & (KVS_MARKER_OTHER | kAllPlaneKinds)) {
    if (inPlane) {
      barPen.Line(p - across * (s / 2.0), p + across * (s / 2.0));
    } else {
      const double d = s / 2.0;
      barPen.Line(p + KvGeVector3d(-d, -d, 0.0), p + KvGeVector3d(d, d, 0.0));
      barPen.Line(p + KvGeVector3d(-d, d, 0.0), p + KvGeVector3d(d, -d, 0.0));
    }
  }
}

}  // namespace

HRESULT CKvsGraphics3::RebuildMarkers() {
  const double pixel = GetPixelWorldSize(AcGePoint3d(0.0, 0.0, 0.0));
  const double markerSize = kMarkerPixels * pixel;
  if (std::fabs(markerSize - m_markerSize) > kSizeTolerance) {
    for (FeatureItem& item : m_items) item.geometry.RemoveAll();
    m_markerSize = markerSize;
  }
  const bool anyToBuild =
      std::any_of(m_items.begin(), m_items.end(), [](const FeatureItem& item) { return item.geometry.GetSize() == 0; });
  if (!anyToBuild) return S_OK;
  MObjPtr<IKvObject> made;
  if (gpKvObjManager) gpKvObjManager->CreateObject(CLSID_KvGeomBuilder, &made.p);
  MComQIPtr<IKvGeomObject, &IID_IKvGeomObject> pG;
  if (made.p) KvsQueryInterface(made.p, IID_IKvGeomObject, pG);
  RETERRIF(!pG.p, E_FAIL);
  const bool spatialAlways = CurrentDocumentWantsSpatialGlyphs() ||
                             (gpKvDefParamManager && GetDefParam(kSpatialGlyphsParam, kParamStandard, 0));
  for (FeatureItem& item : m_items) {
    if (item.geometry.GetSize() > 0) continue;
    const double s = item.size > kSizeTolerance && item.size < markerSize ? item.size : markerSize;
    pG->ClearGeometry();
    if (spatialAlways || (item.kind & kSpatialKinds)) {
      GlyphPen pen(pG.p, CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(item.colour)));
      SpatialGlyphs(pen, item, s, pixel);
    } else {
      PlaneGlyphs(pG.p, item, s);
    }
    pG->GetGeometry(item.geometry);
  }
  return S_OK;
}

// ---- Pick --------------------------------------------------------------------------------------------

KvsStringW CKvsGraphics3::PickFeature(const kvsWorkID& objectId, DWORD pickMode, const WCHAR* prompt,
                                      DWORD /*colour*/) {
  m_pickMode = pickMode;
  m_pickObject = objectId;
  m_hoveredId = 0;
  m_pickedName.Empty();
  MObjPtr<IEntityMonitor> monitor;
  if (gpKvContext) monitor.Attach(gpKvContext->GetEntityMonitor());
  RETERRIF3(!monitor.p, E_FAIL, KvsStringW());
  MObjPtr<CKvsGraphics3> self(this);  // the hovers may replace the container's reference
  EM_Options options;
  options.highlight = false;
  monitor->SetOptions(this, &options);
  EM_Entity result;
  const HRESULT hr = monitor->PickEntity(prompt, 0, result, 0, nullptr);
  for (FeatureItem& item : m_items) {
    if (item.id != m_hoveredId || item.highlight == 0) continue;
    item.highlight = 0;
    item.geometry.RemoveAll();
    if (m_clientItemId != 0) UpdateClientItem();
  }
  m_hoveredId = 0;
  if (FAILED(hr) || m_pickedName.IsEmpty()) return KvsStringW();
  return m_pickedName;
}

// Each item's distance is read before a highlight it loses clears its glyphs. The picked name follows
// the hover: a hover over no marker leaves none picked.
void CKvsGraphics3::OnEntity(EM_Entity* entity, bool* /*flag*/) {
  m_hoveredId = 0;
  if (!entity) return;
  m_pickedName.Empty();
  const double limit = GetApertureWorldSize(kv2ac(entity->point));
  int best = -1;
  double bestDistance = 0.0;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    FeatureItem& item = m_items[i];
    double distance = -1.0;
    if (item.geometry.getNearestEnt(entity->point, &distance) < 0) distance = -1.0;
    if (item.highlight) {
      item.highlight = 0;
      item.geometry.RemoveAll();
    }
    if (!(item.objectId == m_pickObject) || distance < 0.0 || distance > limit) continue;
    if (best >= 0 && distance >= bestDistance) continue;
    best = static_cast<int>(i);
    bestDistance = distance;
  }
  if (best >= 0) {
    FeatureItem& item = m_items[static_cast<std::size_t>(best)];
    item.highlight = m_pickMode;
    item.geometry.RemoveAll();
    m_pickedName = item.name;
    if (m_pickMode & kPickPoints)
      m_pickedName += u":pnt";
    else if (m_pickMode & kPickVectors)
      m_pickedName += u":vec";
    m_hoveredId = item.id;
  }
  if (!m_items.empty()) UpdateClientItem();
}
