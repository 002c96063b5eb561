// The standard geometry base: the geometry item's named properties and the covering update.
#include <KvxCtl/CBaseStdGeometry.h>

#include <KvTyp/KvTypValues.h>
#include <Windows/Testing/Journal.h>

#include <cstring>

namespace {

using Kind = KvsEntityGeometry::EntityGeometryTypeEnum;

bool Is(const KvsStringW& name, const char16_t* text) {
  return name == KvsStringW(text);
}

// The property names of a kind, in the order getProperties lists them: the kind's own, then the style
// properties every item has.
void NamesOf(std::int32_t kind, KvsArray<KvsStringW>& names) {
  // These lists decide which names getProperty, setProperty and getPropertyInfo accept, through
  // HasName. A name added here also needs its own branch in TypeOf, getProperty and setProperty,
  // because their last branches take whatever name is left.
  switch (kind) {
    case KvsEntityGeometry::kPoint:
      names.Add(KvsStringW(u"Position"));
      break;
    case KvsEntityGeometry::kLine:
      names.Add(KvsStringW(u"StartPoint"));
      names.Add(KvsStringW(u"EndPoint"));
      break;
    case KvsEntityGeometry::kCircArc:
      names.Add(KvsStringW(u"Center"));
      names.Add(KvsStringW(u"Radius"));
      break;
    case KvsEntityGeometry::kText:
      names.Add(KvsStringW(u"Text"));
      names.Add(KvsStringW(u"Position"));
      names.Add(KvsStringW(u"Height"));
      break;
    // A kind without a case of its own, such as a spline, has only the three style properties.
    default:
      break;
  }
  names.Add(KvsStringW(u"Color"));
  names.Add(KvsStringW(u"Layer"));
  names.Add(KvsStringW(u"Linetype scale"));
}

bool IsStyle(const KvsStringW& name) {
  return Is(name, u"Color") || Is(name, u"Layer") || Is(name, u"Linetype scale");
}

// The variant type a property's values have.
std::int32_t TypeOf(const KvsStringW& name) {
  if (Is(name, u"Color")) return KVSVariant::kKvsInt;
  if (Is(name, u"Layer") || Is(name, u"Text")) return KVSVariant::kKvsString;
  if (Is(name, u"Radius") || Is(name, u"Height") || Is(name, u"Linetype scale")) return KVSVariant::kKvsReal;
  // Position, StartPoint, EndPoint and Center end here, but so would an unknown name. Callers must
  // check HasName first.
  return KVSVariant::kKvsPoint;
}

// Whether a name is valid depends on the kind: Radius is found for kCircArc but not for kLine.
bool HasName(std::int32_t kind, const KvsStringW& name) {
  KvsArray<KvsStringW> names;
  NamesOf(kind, names);
  for (int i = 0; i < names.GetSize(); ++i)
    if (names[i] == name) return true;
  return false;
}

}  // namespace

bool CBaseStdGeometry::isCurveLike() {
  // An empty cache is answered before item() is asked, as there is then no item whose type could
  // be read.
  if (m_2dOriginalCache.GetSize() == 0) return false;
  switch (item().geometryType()) {
    case KvsEntityGeometry::kNull:
    case KvsEntityGeometry::kLine:
    case KvsEntityGeometry::kCircArc:
    case KvsEntityGeometry::kEllipArc:
    case KvsEntityGeometry::kSpline:
    case KvsEntityGeometry::kPolyline:
    case KvsEntityGeometry::kHatch:
      return true;
    default:
      return false;
  }
}

// Rebuilds the covering list as a copy of the geometry cache. The list is emptied first, so
// repeated calls do not pile up duplicates.
HRESULT CBaseStdGeometry::updateCovering() {
  kvs::testing::record("kvxctl.object", "updateCovering", "");
  covering().RemoveAll();
  covering().Append(m_2dOriginalCache);
  // The flags survive only for the kinds isCurveLike accepts; for a point, a text or an empty
  // cache they are cleared.
  if (!isCurveLike()) entityFlags() = 0;
  return S_OK;
}

HRESULT CBaseStdGeometry::getProperties(KvsArray<KvsStringW>& names, DWORD /*flags*/) {
  names.RemoveAll();
  NamesOf(item().geometryType(), names);
  return S_OK;
}

HRESULT CBaseStdGeometry::getProperty(const KvsStringW& name, DWORD /*flags*/, KVSVariant& value) {
  // The value is emptied before the name is checked, so after E_INVALIDARG the caller holds an
  // empty variant and not an old value.
  value.SetType(KVSVariant::kKvsEmpty);
  const KvsEntityGeometry& geometry = item();
  const std::int32_t kind = geometry.geometryType();
  // The branches below rely on this check: Center, for example, can then only belong to an arc, so
  // circarc() is asked of the right kind. The final branch is left with Height alone.
  if (!HasName(kind, name)) return E_INVALIDARG;
  if (Is(name, u"Color")) {
    // The colour travels as a signed number, so 0xFF000000 is returned as -16777216. The casts in
    // setProperty turn it back into the same bits.
    value = static_cast<std::int32_t>(geometry.color());
  } else if (Is(name, u"Layer")) {
    KvsStringW layer;
    geometry.getSProperty(kGEP_LayerName, layer);
    value = layer.GetString();
  } else if (Is(name, u"Linetype scale")) {
    double scale = 1.0;
    geometry.getRProperty(kGEP_LinetypeScale, scale);
    value = scale;
  } else if (Is(name, u"Position"))
    value = kind == KvsEntityGeometry::kText ? geometry.text().position() : geometry.point();
  else if (Is(name, u"StartPoint"))
    value = geometry.line().startPoint();
  else if (Is(name, u"EndPoint"))
    value = geometry.line().endPoint();
  else if (Is(name, u"Center"))
    value = geometry.circarc().center();
  else if (Is(name, u"Radius"))
    value = geometry.circarc().radius();
  else if (Is(name, u"Text"))
    value = geometry.text().text();
  else
    value = geometry.text().height();
  return S_OK;
}

// The name and the value are checked before writeEnabled, so a refused call leaves the item and
// m_modified as they were. Style properties are handled before the kind is looked at, since every
// kind has them.
HRESULT CBaseStdGeometry::setProperty(const KvsStringW& name, DWORD /*flags*/, const KVSVariant& value) {
  KvsEntityGeometry& geometry = item();
  const std::int32_t kind = geometry.geometryType();
  if (!HasName(kind, name)) return E_INVALIDARG;
  const bool positive = Is(name, u"Radius") || Is(name, u"Height") || Is(name, u"Linetype scale");
  // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
  if (positive && !(static_cast<double>(value) > 0.0)) return E_INVALIDARG;
  writeEnabled(0);
  if (IsStyle(name)) {
    if (Is(name, u"Color"))
      geometry.setColor(static_cast<DWORD>(static_cast<std::int32_t>(value)));
    else if (Is(name, u"Layer"))
      geometry.setSProperty(kGEP_LayerName, KvsStringW(static_cast<const WCHAR*>(value)));
    else
      geometry.setRProperty(kGEP_LinetypeScale, static_cast<double>(value));
  } else if (kind == KvsEntityGeometry::kPoint) {
    // Position is the only property of a point that is not a style, so the name needs no further
    // test.
    geometry.setPoint(static_cast<KvGePoint3d>(value));
  } else if (kind == KvsEntityGeometry::kLine) {
    // The line is copied, changed and set back as a whole; the end that was not named keeps its
    // place.
    KvGeLineSeg3d line = geometry.line();
    if (Is(name, u"StartPoint"))
      line.set(static_cast<KvGePoint3d>(value), line.endPoint());
    else
      line.set(line.startPoint(), static_cast<KvGePoint3d>(value));
    geometry.setCurve(line);
  } else if (kind == KvsEntityGeometry::kCircArc) {
    // As with the line, a copy is edited. A new centre keeps the normal, reference vector, radius
    // and both angles, so the arc only moves.
    KvGeCircArc3d arc = geometry.circarc();
    if (Is(name, u"Center"))
      arc.set(static_cast<KvGePoint3d>(value), arc.normal(), arc.refVec(), arc.radius(), arc.startAng(), arc.endAng());
    else
      arc.setRadius(static_cast<double>(value));
    geometry.setCurve(arc);
  } else if (kvsText* text = geometry.editText()) {
    if (Is(name, u"Text"))
      text->setText(KvsStringW(static_cast<const WCHAR*>(value)));
    else if (Is(name, u"Position"))
      text->setPosition(static_cast<KvGePoint3d>(value));
    else
      text->setHeight(static_cast<double>(value));
  }
  // Marks the part as changed, but the covering list still shows the old geometry until
  // updateCovering runs.
  m_modified = true;
  return S_OK;
}

HRESULT CBaseStdGeometry::getPropertyInfo(const KvsStringW& name, DWORD /*flags*/, KvPropertyInfo& info) {
  // An unknown name is refused before info is touched, and before TypeOf could report it as a
  // point.
  if (!HasName(item().geometryType(), name)) return E_INVALIDARG;
  info = KvPropertyInfo();
  info.kind = TypeOf(name);
  info.displayName = name;
  return S_OK;
}
