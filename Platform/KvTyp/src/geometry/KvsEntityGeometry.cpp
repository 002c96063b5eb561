// The geometry item: payload kinds and accessors, copying, extended properties, equality, transforms
// and boxes.
#include <KvTyp/KvTypGeometry.h>
#include <GeoCore/GeSurfaceKinds.h>
#include <KvTyp/KvTypImage.h>
#include <KvTyp/KvTypSurfaces.h>

#include <type_traits>

#include "geometry/KvGeomData.h"

using kvs::standin::Kv3dImageRef;
using kvs::standin::KvGeomPayload;
using kvs::standin::KvGeomRecord;
using kvs::standin::KvSurfaceRecord;

namespace {

// The empty record of a type, made once and never destroyed: records hold containers whose storage
// belongs to KT's allocator, which may be gone when static objects are destroyed at exit.
template <class T>
const T& EmptyRecord() {
  static const T* const empty = new T;
  return *empty;
}

// The payload's record of type T, null when the item holds another.
template <class T>
const T* Get(const KvGeomPayload* payload) {
  return payload ? std::get_if<T>(&payload->record) : nullptr;
}

template <class T>
T* Get(KvGeomPayload* payload) {
  return payload ? std::get_if<T>(&payload->record) : nullptr;
}

// The kind number of a record type.
template <class T>
constexpr std::int32_t KindOf() {
  using K = KvsEntityGeometry;
  // Some kinds share a record type, so this mapping cannot name them all: setPoint may replace the
  // kPoint given here, and setSurface replaces the kNull that KvSurfaceRecord falls through to.
  if constexpr (std::is_same_v<T, KvGePoint3d>) return K::kPoint;
  if constexpr (std::is_same_v<T, KvGeLineSeg3d>) return K::kLine;
  if constexpr (std::is_same_v<T, KvGeCircArc3d>) return K::kCircArc;
  if constexpr (std::is_same_v<T, KvGeEllipArc3d>) return K::kEllipArc;
  if constexpr (std::is_same_v<T, KvGeNurbCurve3d>) return K::kSpline;
  if constexpr (std::is_same_v<T, kvsPline3d>) return K::kPolyline;
  if constexpr (std::is_same_v<T, KvGeLine3d>) return K::kXline;
  if constexpr (std::is_same_v<T, KvGeRay3d>) return K::kRay;
  if constexpr (std::is_same_v<T, kvsTriangle>) return K::kTriangle;
  if constexpr (std::is_same_v<T, kvsMesh>) return K::kMesh;
  if constexpr (std::is_same_v<T, kvsText>) return K::kText;
  if constexpr (std::is_same_v<T, kvsHatch>) return K::kHatch;
  if constexpr (std::is_same_v<T, kvsArrow>) return K::kArrow;
  if constexpr (std::is_same_v<T, kvsObjGeomRef>) return K::kObjGRef;
  if constexpr (std::is_same_v<T, kvsRepeatedShape>) return K::kRptShape;
  if constexpr (std::is_same_v<T, Kv3dImageRef>) return K::kImage3d;
  return K::kNull;
}

// The extended properties each mask bit selects by number.
struct MaskedProperty {
  DWORD bit;
  std::int32_t id;
};
// MaskBit searches this table by id, so a property added here stops answering to the bit of its
// value's kind.
constexpr MaskedProperty kMaskedProperties[] = {
    {kGPM_PropColor, kGEP_Color},
    {kGPM_PropLineWeight, kGEP_LineWeight},
    {kGPM_PropLinetypeCode, kGEP_LinetypeCode},
    {kGPM_PropLinetypeScale, kGEP_LinetypeScale},
    {kGPM_PropLayerName, kGEP_LayerName},
    {kGPM_PropLinetypeName, kGEP_LinetypeName},
    {kGPM_PropPartKey, kGEP_PartKey},
    {kGPM_PropKeepOwn, kGEP_KeepOwnProperties},
};

// The mask bit that selects a property: its own in the table, else the bit of its value's kind.
DWORD MaskBit(const KvGeomExtendedProperty& entry) {
  // The table comes first, so an entry with id kGEP_LayerName answers to kGPM_PropLayerName alone,
  // whatever the kind of its value.
  for (const MaskedProperty& p : kMaskedProperties)
    if (p.id == entry.id) return p.bit;
  if (entry.kind == KvGeomExtendedPropArray::kInteger) return kGPM_OtherIntegers;
  if (entry.kind == KvGeomExtendedPropArray::kReal) return kGPM_OtherReals;
  return kGPM_OtherTexts;
}

}  // namespace

// ---- Construction and payload ----------------------------------------------------------------------

KvsEntityGeometry::KvsEntityGeometry(const KvGePoint3d& point) {
  setPoint(point);
}
// The result of setCurve is dropped, so a curve type it refuses leaves the new item without
// geometry and without an error.
KvsEntityGeometry::KvsEntityGeometry(const KvGeCurve3d& curve) {
  setCurve(curve);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsText& text) {
  setText(text);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsHatch& hatch) {
  setHatch(hatch);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsArrow& arrow) {
  setArrow(arrow);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsTriangle& triangle) {
  setTriangle(triangle);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsMesh& mesh) {
  setMesh(mesh);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsObjGeomRef& reference) {
  setObjGRef(reference);
}
KvsEntityGeometry::KvsEntityGeometry(const kvsRepeatedShape& shape) {
  setRptShape(shape);
}

KvsEntityGeometry::KvsEntityGeometry(Kv3dImage* image) {
  setImage3d(image);
}

KvsEntityGeometry::KvsEntityGeometry(const KvGeSurface& surface) {
  setSurface(surface);
}

// Maps the geometry library's kind number to this class's own. kNull stands for a surface that
// cannot be stored, and setSurface relies on it to refuse one.
std::int32_t KvsEntityGeometry::SurfaceKindOf(const KvGeSurface& surface) {
  namespace kind = kvs::standin::GeKind;
  switch (surface.type()) {
    case kind::kPlane: return kPlane;
    case kind::kSphere: return kSphere;
    case kind::kCylinder: return kCylinder;
    case kind::kTorus: return kTorus;
    case kind::kCone: return kCone;
    case kind::kNurbSurface: return kNurbSurface;
    default: return kNull;
  }
}

// Assignment goes through setNull, which deletes both old pointers, so they must already be null
// when this body runs.
KvsEntityGeometry::KvsEntityGeometry(const KvsEntityGeometry& other) {
  *this = other;
}

KvsEntityGeometry::~KvsEntityGeometry() {
  setNull();
}

// Payload and properties are duplicated, so two items do not share either object and each deletes
// its own.
KvsEntityGeometry& KvsEntityGeometry::operator=(const KvsEntityGeometry& other) {
  if (&other == this) return *this;
  // Copy first: other may live inside this item's payload (a repeated shape's base).
  KvGeomPayload* payload = other.m_pPayload ? new KvGeomPayload(*other.m_pPayload) : nullptr;
  KvGeomExtendedPropArray* properties =
      other.m_pProperties ? new KvGeomExtendedPropArray(*other.m_pProperties) : nullptr;
  // The plain fields are read before setNull for the same reason: in g = g.rptShape().base,
  // deleting the payload of g destroys other.
  const std::int32_t kind = other.m_kind;
  const DWORD color = other.m_color;
  const std::int32_t linetype = other.m_linetype;
  const std::int32_t lineweight = other.m_lineweight;
  setNull();
  m_pPayload = payload;
  m_pProperties = properties;
  m_kind = kind;
  m_color = color;
  m_linetype = linetype;
  m_lineweight = lineweight;
  return *this;
}

// Clears the look of the item as well as its geometry, while the geometry setters replace only
// payload and kind and keep colour, linetype, lineweight and properties.
void KvsEntityGeometry::setNull() {
  resetGeometry();
  removeAllProperties();
  m_color = KVS_COLOR_UNSET;
  m_linetype = 0;
  m_lineweight = KVS_LINEWEIGHT_UNSET;
}

// Drops the geometry alone. Payload and kind are cleared together, since a kind left without its
// record would mislead a caller that tests the kind first.
void KvsEntityGeometry::resetGeometry() {
  delete m_pPayload;
  m_pPayload = nullptr;
  m_kind = kNull;
}

namespace {
template <class T>
void Store(KvGeomPayload*& payload, std::int32_t& kind, const T& record) {
  // The new payload is built before the old one goes, because record may lie inside it:
  // item.setText(item.text()) passes a reference to the very text that is about to be deleted.
  KvGeomPayload* fresh = new KvGeomPayload{KvGeomRecord(std::in_place_type<T>, record)};
  delete payload;
  payload = fresh;
  kind = KindOf<T>();
}
}  // namespace

bool KvsEntityGeometry::setPoint(const KvGePoint3d& point, std::int32_t kind) {
  if (kind != kPoint && kind != kPoint2) return false;
  Store(m_pPayload, m_kind, point);
  // Store has just written kPoint; this puts back the kPoint2 a caller may have asked for.
  m_kind = kind;
  return true;
}
void KvsEntityGeometry::setText(const kvsText& text) {
  Store(m_pPayload, m_kind, text);
}
void KvsEntityGeometry::setHatch(const kvsHatch& hatch) {
  Store(m_pPayload, m_kind, hatch);
}
void KvsEntityGeometry::setArrow(const kvsArrow& arrow) {
  Store(m_pPayload, m_kind, arrow);
}
void KvsEntityGeometry::setTriangle(const kvsTriangle& triangle) {
  Store(m_pPayload, m_kind, triangle);
}
void KvsEntityGeometry::setMesh(const kvsMesh& mesh) {
  Store(m_pPayload, m_kind, mesh);
}
void KvsEntityGeometry::setObjGRef(const kvsObjGeomRef& reference) {
  Store(m_pPayload, m_kind, reference);
}
void KvsEntityGeometry::setRptShape(const kvsRepeatedShape& shape) {
  Store(m_pPayload, m_kind, shape);
}
bool KvsEntityGeometry::setImage3d(Kv3dImage* image) {
  // Refusing null here lets equality, transforms and boxes dereference the stored image without a
  // test.
  if (!image) return false;
  Store(m_pPayload, m_kind, Kv3dImageRef(image));
  return true;
}

bool KvsEntityGeometry::setSurface(const KvGeSurface& surface) {
  // The kind is found first, so an unsupported surface returns false with the old geometry kept.
  // It is written again after Store, because one record type serves all the surfaces.
  const std::int32_t kind = SurfaceKindOf(surface);
  if (kind == kNull) return false;
  Store(m_pPayload, m_kind, KvSurfaceRecord(surface));
  m_kind = kind;
  return true;
}

bool KvsEntityGeometry::setCurve(const KvGeCurve3d& curve) {
  // The cast in each case is valid only because type() has named the concrete class. A type
  // without a case returns false and leaves the old geometry in place.
  switch (curve.type()) {
    case KvGe::kLineSeg3d:
      Store(m_pPayload, m_kind, static_cast<const KvGeLineSeg3d&>(curve));
      return true;
    case KvGe::kCircArc3d:
      Store(m_pPayload, m_kind, static_cast<const KvGeCircArc3d&>(curve));
      return true;
    case KvGe::kEllipArc3d:
      Store(m_pPayload, m_kind, static_cast<const KvGeEllipArc3d&>(curve));
      return true;
    case KvGe::kNurbCurve3d:
      Store(m_pPayload, m_kind, static_cast<const KvGeNurbCurve3d&>(curve));
      return true;
    case KvGe::kPline3d:
      Store(m_pPayload, m_kind, static_cast<const kvsPline3d&>(curve));
      return true;
    case KvGe::kLine3d:
      Store(m_pPayload, m_kind, static_cast<const KvGeLine3d&>(curve));
      return true;
    case KvGe::kRay3d:
      Store(m_pPayload, m_kind, static_cast<const KvGeRay3d&>(curve));
      return true;
    default:
      return false;
  }
}

KvGePoint3d KvsEntityGeometry::point() const {
  const KvGePoint3d* point = Get<KvGePoint3d>(m_pPayload);
  return point ? *point : KvGePoint3d();
}

// Each accessor returns a reference into the payload, which ends with the next setter or setNull,
// or the shared empty record when the item holds something else. Callers need no null test, but
// must look at the kind to tell an absent record from an empty one.
#define KVS_GEOM_ACCESSOR(Type, name)              \
  const Type& KvsEntityGeometry::name() const {    \
    const Type* record = Get<Type>(m_pPayload);    \
    return record ? *record : EmptyRecord<Type>(); \
  }
KVS_GEOM_ACCESSOR(KvGeLineSeg3d, line)
KVS_GEOM_ACCESSOR(KvGeCircArc3d, circarc)
KVS_GEOM_ACCESSOR(KvGeEllipArc3d, elliparc)
KVS_GEOM_ACCESSOR(KvGeNurbCurve3d, spline)
KVS_GEOM_ACCESSOR(kvsPline3d, polyline)
KVS_GEOM_ACCESSOR(KvGeLine3d, xline)
KVS_GEOM_ACCESSOR(KvGeRay3d, ray)
KVS_GEOM_ACCESSOR(kvsTriangle, triangle)
KVS_GEOM_ACCESSOR(kvsMesh, mesh)
KVS_GEOM_ACCESSOR(kvsText, text)
KVS_GEOM_ACCESSOR(kvsHatch, hatch)
KVS_GEOM_ACCESSOR(kvsArrow, arrow)
KVS_GEOM_ACCESSOR(kvsRepeatedShape, rptShape)
KVS_GEOM_ACCESSOR(kvsObjGeomRef, objGRef)
#undef KVS_GEOM_ACCESSOR

Kv3dImage* KvsEntityGeometry::image3d() const {
  const Kv3dImageRef* reference = Get<Kv3dImageRef>(m_pPayload);
  return reference ? reference->get() : nullptr;
}

// The edit methods return null on a mismatch, unlike the reading accessors, because the shared
// empty record must not be written to. The pointer leads into the payload, so it is good only
// until the geometry is replaced or cleared.
KvGePoint3d* KvsEntityGeometry::editPoint() {
  return Get<KvGePoint3d>(m_pPayload);
}
KvGeLineSeg3d* KvsEntityGeometry::editLine() {
  return Get<KvGeLineSeg3d>(m_pPayload);
}
KvGeCircArc3d* KvsEntityGeometry::editCircArc() {
  return Get<KvGeCircArc3d>(m_pPayload);
}
KvGeEllipArc3d* KvsEntityGeometry::editEllipArc() {
  return Get<KvGeEllipArc3d>(m_pPayload);
}
KvGeNurbCurve3d* KvsEntityGeometry::editSpline() {
  return Get<KvGeNurbCurve3d>(m_pPayload);
}
kvsPline3d* KvsEntityGeometry::editPolyline() {
  return Get<kvsPline3d>(m_pPayload);
}
kvsText* KvsEntityGeometry::editText() {
  return Get<kvsText>(m_pPayload);
}
kvsHatch* KvsEntityGeometry::editHatch() {
  return Get<kvsHatch>(m_pPayload);
}
kvsArrow* KvsEntityGeometry::editArrow() {
  return Get<kvsArrow>(m_pPayload);
}
kvsRepeatedShape* KvsEntityGeometry::editRptShape() {
  return Get<kvsRepeatedShape>(m_pPayload);
}

KvGeCurve3d* KvsEntityGeometry::asCurve() {
  if (!m_pPayload) return nullptr;
  // Records deriving from KvGeCurve3d are picked at compile time, so a new curve record is covered
  // here without a change. The lambda names its return type because visit needs the same one for
  // each record.
  return std::visit(
      [](auto& record) -> KvGeCurve3d* {
        if constexpr (std::is_base_of_v<KvGeCurve3d, std::decay_t<decltype(record)>>) return &record;
        return nullptr;
      },
      m_pPayload->record);
}

const KvGeCurve3d* KvsEntityGeometry::asCurve() const {
  return const_cast<KvsEntityGeometry*>(this)->asCurve();
}

KvGeSurface* KvsEntityGeometry::asSurface() {
  const KvSurfaceRecord* record = Get<KvSurfaceRecord>(m_pPayload);
  return record ? record->get() : nullptr;
}

const KvGeSurface* KvsEntityGeometry::asSurface() const {
  return const_cast<KvsEntityGeometry*>(this)->asSurface();
}

// ---- Extended properties ---------------------------------------------------------------------------

bool KvsEntityGeometry::hasProperty(std::int32_t id) const {
  // A null array means no properties, and the get methods below then return false and leave value
  // untouched.
  return m_pProperties && m_pProperties->hasProperty(id);
}

bool KvsEntityGeometry::getIProperty(std::int32_t id, std::int32_t& value) const {
  return m_pProperties && m_pProperties->getIProperty(id, value);
}

bool KvsEntityGeometry::getRProperty(std::int32_t id, double& value) const {
  return m_pProperties && m_pProperties->getRProperty(id, value);
}

bool KvsEntityGeometry::getSProperty(std::int32_t id, KvsStringW& value) const {
  return m_pProperties && m_pProperties->getSProperty(id, value);
}

// The array is made on the first write, so an item that never had a property carries just a null
// pointer. The pointer is passed by reference so that the new array lands in the item.
static KvGeomExtendedPropArray& Properties(KvGeomExtendedPropArray*& properties) {
  if (!properties) properties = new KvGeomExtendedPropArray;
  return *properties;
}

void KvsEntityGeometry::setIProperty(std::int32_t id, std::int32_t value) {
  Properties(m_pProperties).setIProperty(id, value);
}
void KvsEntityGeometry::setRProperty(std::int32_t id, double value) {
  Properties(m_pProperties).setRProperty(id, value);
}
void KvsEntityGeometry::setSProperty(std::int32_t id, const KvsStringW& value) {
  Properties(m_pProperties).setSProperty(id, value);
}

void KvsEntityGeometry::removeProperty(std::int32_t id) {
  if (!m_pProperties) return;
  m_pProperties->removeProperty(id);
  // Deleting an emptied array brings the item back to the null form it had before its first
  // property.
  if (m_pProperties->isEmpty()) removeAllProperties();
}

void KvsEntityGeometry::removeAllProperties() {
  delete m_pProperties;
  m_pProperties = nullptr;
}

void KvsEntityGeometry::setExtendedProperties(const KvGeomExtendedPropArray& properties) {
  // An empty list clears. The early return matters: properties may be this item's own array, which
  // the removal has just deleted.
  if (properties.isEmpty()) {
    removeAllProperties();
    return;
  }
  if (&properties == m_pProperties) return;
  Properties(m_pProperties) = properties;
}

// Merges instead of replacing: what the mask leaves out, and properties that only this item has,
// stay as they were. With kGPM_Color | kGPM_PropLayerName, the colour and, if other has one, the
// layer name are taken over.
void KvsEntityGeometry::setPropertiesFrom(const KvsEntityGeometry& other, DWORD mask) {
  if (&other == this) return;
  if (mask & kGPM_Color) m_color = other.m_color;
  if (mask & kGPM_LinetypeCode) m_linetype = other.m_linetype;
  if (mask & kGPM_LineWeight) m_lineweight = other.m_lineweight;
  if (!other.m_pProperties) return;
  const KvGeomExtendedPropArray& source = *other.m_pProperties;
  for (int i = 0; i < source.count(); ++i) {
    const KvGeomExtendedProperty& entry = source.at(i);
    // The target array is created at the first entry that passes the mask, so a mask that selects
    // nothing does not leave an empty array behind.
    if (mask & MaskBit(entry)) Properties(m_pProperties).copyProperty(source, entry.id);
  }
}

// ---- Equality, transforms, boxes -------------------------------------------------------------------

namespace {

// Points and curves compare by their isEqualTo with its default tolerance. Images and surfaces are
// reached by pointer and compared by content, so two separate but alike images can be equal. The
// other records need an operator==.
template <class T>
bool RecordsEqual(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, std::monostate>)
    return true;
  else if constexpr (std::is_same_v<T, KvGePoint3d>)
    return a.isEqualTo(b);
  else if constexpr (std::is_base_of_v<KvGeCurve3d, T>)
    return a.isEqualTo(b);
  else if constexpr (std::is_same_v<T, Kv3dImageRef>)
    return a.get()->isEqualTo(*b.get());
  else if constexpr (std::is_same_v<T, KvSurfaceRecord>)
    return a.get()->isEqualTo(*b.get());
  else
    return a == b;
}

}  // namespace

bool KvsEntityGeometry::operator==(const KvsEntityGeometry& other) const {
  // Cheap fields go first. The kind also separates kPoint from kPoint2, which share a record type
  // and would pass the payload test.
  if (m_kind != other.m_kind || m_color != other.m_color || m_linetype != other.m_linetype ||
      m_lineweight != other.m_lineweight)
    return false;
  const bool mineEmpty = !m_pProperties || m_pProperties->isEmpty();
  const bool theirsEmpty = !other.m_pProperties || other.m_pProperties->isEmpty();
  if (mineEmpty != theirsEmpty) return false;
  if (!mineEmpty && *m_pProperties != *other.m_pProperties) return false;
  // Two items without payload are equal here; an item with one never equals an item without.
  if (!m_pPayload || !other.m_pPayload) return !m_pPayload == !other.m_pPayload;
  // std::get throws on the wrong alternative, so the indices must agree before the visit.
  if (m_pPayload->record.index() != other.m_pPayload->record.index()) return false;
  return std::visit(
      [&](const auto& mine) {
        using T = std::decay_t<decltype(mine)>;
        return RecordsEqual(mine, std::get<T>(other.m_pPayload->record));
      },
      m_pPayload->record);
}

void KvsEntityGeometry::transformBy(const KvGeMatrix3d& matrix) {
  if (!m_pPayload) return;
  std::visit(
      [&](auto& record) {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return;
        else if constexpr (std::is_same_v<T, kvsTriangle>) {
          for (KvGePoint3d& p : record.points) p.transformBy(matrix);
        } else if constexpr (std::is_same_v<T, kvsObjGeomRef>) {
          // A reference moves by changing its own matrix; the object it refers to is not touched.
          record.transform.preMultBy(matrix);
        } else if constexpr (std::is_same_v<T, kvsRepeatedShape>) {
          record.base.transformBy(matrix);
        } else if constexpr (std::is_same_v<T, Kv3dImageRef>) {
          // An image other items hold too is copied first; one that cannot be copied moves for all.
          Kv3dImage* image = record.get();
          if (image->GetKtRefCount() > 1) {
            if (Kv3dImage* copy = new Kv3dImage) {
              copy->copyFrom(*image);
              record = Kv3dImageRef(copy);
              // With a count of 2 the move must reach the copy; without this line the shared
              // original would move in its place.
              image = copy;
            }
          }
          image->transformBy(matrix);
        } else if constexpr (std::is_same_v<T, KvSurfaceRecord>) {
          record.get()->transformBy(matrix);
        } else {
          // Points, curves, meshes, texts, hatches and arrows bring their own transformBy. A new
          // record type without one fails to compile here until it gets a branch.
          record.transformBy(matrix);
        }
      },
      m_pPayload->record);
}

kvsBoundBlock KvsEntityGeometry::getBoundBlock() const {
  kvsBoundBlock block;
  if (!m_pPayload) return block;
  std::visit(
      [&](const auto& record) {
        using T = std::decay_t<decltype(record)>;
        if constexpr (std::is_same_v<T, KvGePoint3d>)
          block.extend(record);
        else if constexpr (std::is_same_v<T, kvsTriangle>) {
          for (const KvGePoint3d& p : record.points) block.extend(p);
        } else if constexpr (std::is_same_v<T, kvsRepeatedShape>) {
          block = record.base.getBoundBlock();
        } else if constexpr (std::is_same_v<T, Kv3dImageRef>) {
          block = record.get()->boundBlock();
        } else if constexpr (std::is_same_v<T, KvSurfaceRecord>) {
          block = KvSurfaceBoundBlock(*record.get());
        } else if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, kvsObjGeomRef>) {
          // A reference alone does not tell the extent of its object, so the block stays as
          // constructed, like that of an item without payload.
          return;
        } else {
          block = record.boundBlock();
        }
      },
      m_pPayload->record);
  return block;
}
