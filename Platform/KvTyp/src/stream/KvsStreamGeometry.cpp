// The platform stream: geometry items (kind, style words, extended properties, then the payload's
// fields as tagged items).
#include <KvGeL/KvGeCurves.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "stream/KvsStream.h"

namespace kvs::standin {

namespace {

// Deeper nesting of geometry items (texts' glyphs, repeated shapes) than this is taken as damage.
constexpr int kMaxGeometryNesting = 16;

// The fixed tolerance within which a filed arc's normal and reference vector count as unit and
// perpendicular (kept as filed, so that an unchanged arc writes back the same bytes); shorter vectors
// give no plane and are refused.
constexpr double kFiledUnitTolerance = 1e-10;

// An arc's fields are all finite numbers (the angles of a damaged arc may be anything).
bool FiniteArc(const KvGePoint3d& center, const KvGeVector3d& u, const KvGeVector3d& v,
               std::initializer_list<double> scalars) {
  // isfinite rejects NaN as well as both infinities, so one bad coordinate among the nine is
  // enough to refuse the arc.
  for (double value : {center.x, center.y, center.z, u.x, u.y, u.z, v.x, v.y, v.z})
    if (!std::isfinite(value)) return false;
  for (double value : scalars)
    if (!std::isfinite(value)) return false;
  return true;
}

// Lowers the stream's geometry nesting however the read of an item ends (a thrown code included).
class NestingLevel {
 public:
  // Holds a reference to the stream's own counter, so the stream must outlive the guard; here both
  // live within one call of Take.
  explicit NestingLevel(int& depth) : m_depth(depth) { ++m_depth; }
  ~NestingLevel() { --m_depth; }
  // A copy would lower the counter a second time for a single raise, so copying is ruled out.
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  int& m_depth;
};

}  // namespace

// Chains of item writes and reads that stop at the first failure and keep its code.
class KvsGeometryCodec {
 public:
  // Appends one whole geometry item. On failure the partial bytes stay in the buffer, and the
  // enclosing Write cuts them off.
  static HRESULT Put(KvsStream& s, const KvsEntityGeometry& item, bool withProperties);
  // Parses one whole geometry item; the target changes only when everything, the item's end
  // included, has checked out.
  static HRESULT Take(KvsStream& s, KvsEntityGeometry& item);

 private:
  // Collects a chain such as out(a)(b).flag(c). Once hr holds a failure, later calls write nothing
  // and the first code survives, so a chain needs just one test at its end. Calls that go past the
  // chain, such as PutArray, must test hr themselves.
  struct Out {
    KvsStream& s;
    HRESULT hr = S_OK;
    template <class T>
    Out& operator()(const T& value) {
      // The static type of the value picks the PutItem overload and with it the tag in the stream.
      // That is why callers cast counts and enums to std::int32_t; In must read back exactly the
      // same type.
      if (SUCCEEDED(hr)) hr = s.PutItem(value);
      return *this;
    }
    Out& flag(bool value) { return (*this)(static_cast<BYTE>(value ? 1 : 0)); }
    // PutItem has no overload for DWORD, so the bits travel as a signed integer: 0xFFFFFFFF is
    // written as -1, and In::word casts it back to 0xFFFFFFFF.
    Out& word(DWORD value) { return (*this)(static_cast<std::int32_t>(value)); }
  };
  // The reading mirror of Out. Targets that come after a failure are not touched, which is why the
  // locals passed in are given initial values and may be used only after hr has been tested.
  struct In {
    KvsStream& s;
    HRESULT hr = S_OK;
    template <class T>
    In& operator()(T& value) {
      if (SUCCEEDED(hr)) hr = s.TakeItem(value);
      return *this;
    }
    In& flag(bool& value) {
      BYTE byte = 0;
      (*this)(byte);
      // A flag byte must be 0 or 1; a 2 is taken as damage rather than as true.
      if (SUCCEEDED(hr) && byte > 1) hr = KVS_E_STREAM_FORMAT;
      value = byte != 0;
      return *this;
    }
    In& word(DWORD& value) {
      std::int32_t read = 0;
      (*this)(read);
      value = static_cast<DWORD>(read);
      return *this;
    }
    // A count of things of at least unitSize bytes each that still fit.
    In& count(std::int32_t& value, std::size_t unitSize) {
      (*this)(value);
      // Checked before the caller loops on the count: a count of 4 with a unit of 15 needs 60
      // bytes still unread, and a negative count fails too.
      if (SUCCEEDED(hr) && !s.FitsRemaining(value, unitSize)) hr = KVS_E_STREAM_FORMAT;
      return *this;
    }
  };

  static HRESULT PutPayload(KvsStream& s, const KvsEntityGeometry& item);
  static HRESULT TakePayload(KvsStream& s, std::int32_t kind, KvsEntityGeometry& item);
  static HRESULT PutProperties(KvsStream& s, const KvGeomExtendedPropArray* properties);
  static HRESULT TakeProperties(KvsStream& s, KvsEntityGeometry& item);
  // A std::vector as an array of items of the element tag.
  template <class T>
  static void PutList(Out& out, KvsStreamTagType elementTag, const std::vector<T>& values);
  template <class T>
  static void TakeList(In& in, KvsStreamTagType elementTag, std::vector<T>& values);
  static void PutEllipArc(Out& out, const KvGeEllipArc3d& arc);
  static void TakeEllipArc(In& in, KvGeEllipArc3d& arc);
  static void PutNurbs(Out& out, const KvGeNurbCurve3d& curve);
  static void TakeNurbs(In& in, KvGeNurbCurve3d& curve);
  static void PutPline(Out& out, const kvsPline3d& pline);
  static void TakePline(In& in, kvsPline3d& pline);
  static void PutText(Out& out, const kvsText& text);
  static void TakeText(In& in, kvsText& text);
  static void PutHatch(Out& out, const kvsHatch& hatch);
  static void TakeHatch(In& in, kvsHatch& hatch);
};

// ---- Item ----

HRESULT KvsGeometryCodec::Put(KvsStream& s, const KvsEntityGeometry& item, bool withProperties) {
  // The body's length isn't known yet, so BeginSized leaves a place for it and FinishSized fills
  // that in once the payload is complete. Take compares its end position with this length.
  const std::size_t lengthAt = s.BeginSized(kMST_Geometry);
  Out out{s};
  // Kind and flag come first because the reader needs them to know which fields follow.
  out(item.geometryType()).flag(withProperties);
  if (withProperties) out.word(item.color())(item.linetypeCode())(item.lineWeight());
  // PutProperties and PutPayload start chains of their own that know nothing of this one's
  // failure, so it has to be tested before they run.
  if (FAILED(out.hr)) return out.hr;
  HRESULT hr = withProperties ? PutProperties(s, item.extendedProperties()) : S_OK;
  if (SUCCEEDED(hr)) hr = PutPayload(s, item);
  if (SUCCEEDED(hr)) s.FinishSized(lengthAt);
  return hr;
}

HRESULT KvsGeometryCodec::Take(KvsStream& s, KvsEntityGeometry& item) {
  std::size_t bodyEnd = 0;
  // Geometry can hold geometry: Take, TakePayload, TakeArray and TakeItem call one another in a
  // circle. This test bounds that recursion. The outermost item sees a nesting of 0 and the
  // sixteenth sees 15, so sixteen levels pass and a seventeenth is refused.
  if (s.m_geometryNesting >= kMaxGeometryNesting || !s.TakeSized(kMST_Geometry, bodyEnd))
    return KVS_E_STREAM_FORMAT;
  // Lives until Take returns, so items parsed within the payload see the raised count.
  const NestingLevel level(s.m_geometryNesting);
  // Everything is parsed into this local first, so a damaged item leaves the caller's old content
  // in place.
  KvsEntityGeometry read;
  std::int32_t kind = 0;
  bool withProperties = false;
  In in{s};
  in(kind).flag(withProperties);
  HRESULT hr = in.hr;
  if (SUCCEEDED(hr) && withProperties) {
    DWORD color = 0;
    std::int32_t linetype = 0;
    std::int32_t lineweight = 0;
    // The three setters below also run when this chain failed; that does no harm, since the local
    // is then dropped with the failure.
    hr = in.word(color)(linetype)(lineweight).hr;
    read.setColor(color);
    read.setLinetypeCode(linetype);
    read.setLineWeight(lineweight);
    if (SUCCEEDED(hr)) hr = TakeProperties(s, read);
  }
  if (SUCCEEDED(hr)) hr = TakePayload(s, kind, read);
  if (FAILED(hr)) return hr;
  // The nested reads are checked only against the end of the whole stream, not against this item's
  // body. A payload that ran past its stated length, or stopped short of it, shows up here.
  if (s.m_readPos != bodyEnd) return KVS_E_STREAM_FORMAT;
  // The item takes the read item's storage rather than a copy of it (the type is raw-movable): its old
  // content leaves with the local, whose destructor frees it.
  static_assert(KvsIsRawMovable<KvsEntityGeometry>::value);
  // A plain byte buffer, so no constructor or destructor runs for the old content while it is
  // parked here.
  alignas(KvsEntityGeometry) unsigned char old[sizeof(KvsEntityGeometry)];
  std::memcpy(old, static_cast<void*>(&item), sizeof old);
  // Between this copy and the next, both objects hold the same bytes. The third copy must follow,
  // or both destructors would free the same storage and the old content would leak.
  std::memcpy(static_cast<void*>(&item), static_cast<const void*>(&read), sizeof old);
  std::memcpy(static_cast<void*>(&read), old, sizeof old);
  return S_OK;
}

// Extended properties: a count, then each entry's number, kind and value.
HRESULT KvsGeometryCodec::PutProperties(KvsStream& s, const KvGeomExtendedPropArray* properties) {
  Out out{s};
  // A null property array is written as a count of 0, so the reader can't tell it from an empty
  // one.
  const int count = properties ? properties->count() : 0;
  out(static_cast<std::int32_t>(count));
  for (int i = 0; i < count && SUCCEEDED(out.hr); ++i) {
    const KvGeomExtendedProperty& entry = properties->at(i);
    out(entry.id)(entry.kind);
    // The kind written just before decides which value follows, and TakeProperties branches on it
    // in the same way.
    if (entry.kind == KvGeomExtendedPropArray::kInteger) out(entry.integer);
    if (entry.kind == KvGeomExtendedPropArray::kReal) out(entry.real);
    if (entry.kind == KvGeomExtendedPropArray::kText) out(entry.text);
  }
  return out.hr;
}

HRESULT KvsGeometryCodec::TakeProperties(KvsStream& s, KvsEntityGeometry& item) {
  In in{s};
  std::int32_t count = 0;
  // The fewest bytes an entry can take: its number, its kind and its smallest value at five bytes
  // each, a tag and four bytes.
  in.count(count, 15);
  for (std::int32_t i = 0; i < count && SUCCEEDED(in.hr); ++i) {
    std::int32_t id = 0;
    std::int32_t kind = 0;
    in(id)(kind);
    // A failed read may leave kind at its initial 0. Without this break the chain below could end
    // in its last branch and replace the real error code with a format error.
    if (FAILED(in.hr)) break;
    if (kind == KvGeomExtendedPropArray::kInteger) {
      std::int32_t value = 0;
      if (SUCCEEDED(in(value).hr)) item.setIProperty(id, value);
    } else if (kind == KvGeomExtendedPropArray::kReal) {
      double value = 0.0;
      if (SUCCEEDED(in(value).hr)) item.setRProperty(id, value);
    } else if (kind == KvGeomExtendedPropArray::kText) {
      KvsStringW value;
      if (SUCCEEDED(in(value).hr)) item.setSProperty(id, value);
    } else {
      // An unknown kind gives no way to choose the value's type or its setter, so the whole item
      // is refused.
      in.hr = KVS_E_STREAM_FORMAT;
    }
  }
  return in.hr;
}

// ---- Payloads ----

HRESULT KvsGeometryCodec::PutPayload(KvsStream& s, const KvsEntityGeometry& item) {
  // The order of the fields in each case is the format: nothing but the tags tells them apart. A
  // change here needs the same change in TakePayload, and data already written would no longer
  // parse.
  Out out{s};
  switch (item.geometryType()) {
    case KvsEntityGeometry::kNull:
      break;
    case KvsEntityGeometry::kPoint:
    // Both point kinds share one record; the kind that Put wrote ahead of it keeps them apart.
    case KvsEntityGeometry::kPoint2:
      out(item.point());
      break;
    case KvsEntityGeometry::kLine:
      out(item.line().startPoint())(item.line().endPoint());
      break;
    case KvsEntityGeometry::kCircArc: {
      const KvGeCircArc3d& arc = item.circarc();
      out(arc.center())(arc.normal())(arc.refVec())(arc.radius())(arc.startAng())(arc.endAng());
      break;
    }
    case KvsEntityGeometry::kEllipArc:
      PutEllipArc(out, item.elliparc());
      break;
    case KvsEntityGeometry::kSpline:
      PutNurbs(out, item.spline());
      break;
    case KvsEntityGeometry::kPolyline:
      PutPline(out, item.polyline());
      break;
    case KvsEntityGeometry::kXline:
      out(item.xline().pointOnLine())(item.xline().direction());
      break;
    case KvsEntityGeometry::kRay:
      out(item.ray().pointOnLine())(item.ray().direction());
      break;
    case KvsEntityGeometry::kTriangle:
      // The number of points is fixed by the type, so no count is written.
      for (const KvGePoint3d& point : item.triangle().points) out(point);
      break;
    case KvsEntityGeometry::kText:
      PutText(out, item.text());
      break;
    case KvsEntityGeometry::kHatch:
      PutHatch(out, item.hatch());
      break;
    case KvsEntityGeometry::kArrow: {
      const kvsArrow& arrow = item.arrow();
      out(arrow.position)(arrow.direction)(arrow.kind)(arrow.size)(arrow.size2);
      break;
    }
    case KvsEntityGeometry::kObjGRef: {
      const kvsObjGeomRef& reference = item.objGRef();
      // The id goes out as a work id item, one of the reasons why reading geometry has to go
      // through ReadHeard.
      out(reference.id)(reference.transform)(reference.flags);
      break;
    }
    case KvsEntityGeometry::kRptShape: {
      const kvsRepeatedShape& shape = item.rptShape();
      out(shape.base)(shape.rLineLength)(shape.rSpaceLength)(shape.rShapeOffset);
      // PutArray writes straight to the stream and not through the chain, so the chain's state is
      // tested first and the answer stored back into it. Each element is a complete geometry item
      // with its own header and properties.
      if (SUCCEEDED(out.hr)) out.hr = s.PutArray(kMST_Geometry, shape.shape);
      break;
    }
    default:
      return E_INVALIDARG;  // a kind without a record this stream knows
  }
  return out.hr;
}

HRESULT KvsGeometryCodec::TakePayload(KvsStream& s, std::int32_t kind, KvsEntityGeometry& item) {
  // Each case reads its fields into locals and hands them to the item only when the chain
  // succeeded. A case that breaks out on failure leaves its code in this chain, to be returned at
  // the end.
  In in{s};
  switch (kind) {
    case KvsEntityGeometry::kNull:
      break;
    case KvsEntityGeometry::kPoint:
    case KvsEntityGeometry::kPoint2: {
      KvGePoint3d point;
      // The kind is passed along because the record is the same for both point kinds.
      if (SUCCEEDED(in(point).hr)) item.setPoint(point, kind);
      break;
    }
    case KvsEntityGeometry::kLine: {
      KvGePoint3d start, end;
      if (SUCCEEDED(in(start)(end).hr)) item.setCurve(KvGeLineSeg3d(start, end));
      break;
    }
    case KvsEntityGeometry::kCircArc: {
      KvGePoint3d center;
      KvGeVector3d normal, refVec;
      double radius = 0, start = 0, end = 0;
      if (FAILED(in(center)(normal)(refVec)(radius)(start)(end).hr)) break;
      // Tested before setFiled, so that NaN or infinite values don't get as far as its comparisons
      // with the tolerance.
      if (!FiniteArc(center, normal, refVec, {radius, start, end})) return KVS_E_STREAM_FORMAT;
      KvGeCircArc3d arc;
      if (!arc.setFiled(center, normal, refVec, radius, start, end, kFiledUnitTolerance))
        return KVS_E_STREAM_FORMAT;
      item.setCurve(arc);
      break;
    }
    case KvsEntityGeometry::kEllipArc: {
      KvGeEllipArc3d arc;
      TakeEllipArc(in, arc);
      if (SUCCEEDED(in.hr)) item.setCurve(arc);
      break;
    }
    case KvsEntityGeometry::kSpline: {
      KvGeNurbCurve3d curve;
      TakeNurbs(in, curve);
      if (SUCCEEDED(in.hr)) item.setCurve(curve);
      break;
    }
    case KvsEntityGeometry::kPolyline: {
      kvsPline3d pline;
      TakePline(in, pline);
      if (SUCCEEDED(in.hr)) item.setCurve(pline);
      break;
    }
    case KvsEntityGeometry::kXline:
    case KvsEntityGeometry::kRay: {
      KvGePoint3d point;
      KvGeVector3d direction;
      if (FAILED(in(point)(direction).hr)) break;
      // Both kinds store a point and a direction; only the curve class built from them differs.
      if (kind == KvsEntityGeometry::kXline)
        item.setCurve(KvGeLine3d(point, direction));
      else
        item.setCurve(KvGeRay3d(point, direction));
      break;
    }
    case KvsEntityGeometry::kTriangle: {
      kvsTriangle triangle;
      // After a failed point the remaining calls do nothing, so the loop needs no exit of its own.
      for (KvGePoint3d& point : triangle.points) in(point);
      if (SUCCEEDED(in.hr)) item.setTriangle(triangle);
      break;
    }
    case KvsEntityGeometry::kText: {
      kvsText text;
      TakeText(in, text);
      if (SUCCEEDED(in.hr)) item.setText(text);
      break;
    }
    case KvsEntityGeometry::kHatch: {
      kvsHatch hatch;
      TakeHatch(in, hatch);
      if (SUCCEEDED(in.hr)) item.setHatch(hatch);
      break;
    }
    case KvsEntityGeometry::kArrow: {
      kvsArrow arrow;
      if (SUCCEEDED(in(arrow.position)(arrow.direction)(arrow.kind)(arrow.size)(arrow.size2).hr))
        item.setArrow(arrow);
      break;
    }
    case KvsEntityGeometry::kObjGRef: {
      kvsObjGeomRef reference;
      if (SUCCEEDED(in(reference.id)(reference.transform)(reference.flags).hr)) item.setObjGRef(reference);
      break;
    }
    case KvsEntityGeometry::kRptShape: {
      kvsRepeatedShape shape;
      in(shape.base)(shape.rLineLength)(shape.rSpaceLength)(shape.rShapeOffset);
      // The elements come back through Take, one nesting level deeper, and their work ids reach
      // the same watcher.
      if (SUCCEEDED(in.hr)) in.hr = s.TakeArray(kMST_Geometry, shape.shape);
      if (SUCCEEDED(in.hr)) item.setRptShape(shape);
      break;
    }
    default:
      // The item's length would allow skipping it, but there would be nothing to give the caller,
      // so an unknown kind counts as damage.
      return KVS_E_STREAM_FORMAT;
  }
  // A record whose fields the item refused (setCurve answers false) did not set the kind.
  if (SUCCEEDED(in.hr) && item.geometryType() != kind) return KVS_E_STREAM_FORMAT;
  return in.hr;
}

// ---- Curves and records ----

template <class T>
void KvsGeometryCodec::PutList(Out& out, KvsStreamTagType elementTag, const std::vector<T>& values) {
  // PutArray accepts only a KvsArray, so the values are copied over; the result is the same tagged
  // array that the stream's public array writers produce.
  KvsArray<T> array;
  for (const T& value : values) array.Add(value);
  if (SUCCEEDED(out.hr)) out.hr = out.s.PutArray(elementTag, array);
}

template <class T>
void KvsGeometryCodec::TakeList(In& in, KvsStreamTagType elementTag, std::vector<T>& values) {
  KvsArray<T> array;
  // TakeArray fills the array only on success, so after a failure, earlier or here, it is empty
  // and the assign below clears values.
  if (SUCCEEDED(in.hr)) in.hr = in.s.TakeArray(elementTag, array);
  values.assign(array.GetData(), array.GetData() + array.GetSize());
}

// Seven items without a header of their own, shared by the ellipse payload and by curved polyline
// segments; TakeEllipArc reads them in this order.
void KvsGeometryCodec::PutEllipArc(Out& out, const KvGeEllipArc3d& arc) {
  out(arc.center())(arc.majorAxis())(arc.minorAxis())(arc.majorRadius())(arc.minorRadius())(arc.startAng())(
      arc.endAng());
}

void KvsGeometryCodec::TakeEllipArc(In& in, KvGeEllipArc3d& arc) {
  KvGePoint3d center;
  KvGeVector3d major, minor;
  double majorRadius = 0, minorRadius = 0, start = 0, end = 0;
  if (FAILED(in(center)(major)(minor)(majorRadius)(minorRadius)(start)(end).hr)) return;
  if (!FiniteArc(center, major, minor, {majorRadius, minorRadius, start, end})) {
    // The function returns nothing, so the refusal goes into the chain, where the callers look
    // before they use the arc.
    in.hr = KVS_E_STREAM_FORMAT;
    return;
  }
  arc.set(center, major, minor, majorRadius, minorRadius, start, end);
}

// Degree, periodic flag, knots, control points, weights, knot tolerance, then the fit data if any.
void KvsGeometryCodec::PutNurbs(Out& out, const KvGeNurbCurve3d& curve) {
  out(static_cast<std::int32_t>(curve.degree())).flag(curve.isPeriodic());
  // PutList keeps to the chain's state, so lists and single fields can alternate here without
  // tests in between.
  PutList(out, kMST_Double, curve.knots());
  PutList(out, kMST_Point, curve.controlPoints());
  PutList(out, kMST_Double, curve.weights());
  out(curve.knotTolerance()).flag(curve.hasFitData());
  // The flag written just before tells the reader whether anything follows, so a curve without fit
  // data ends here.
  if (!curve.hasFitData()) return;
  std::vector<KvGePoint3d> fitPoints;
  double fitTolerance = 0.0;
  bool tangents = false;
  KvGeVector3d startTangent, endTangent;
  curve.getFitData(fitPoints, fitTolerance, tangents, startTangent, endTangent);
  PutList(out, kMST_Point, fitPoints);
  // Both tangents are written even when the flag says there are none, which keeps the record's
  // layout the same in either case.
  out(fitTolerance).flag(tangents)(startTangent)(endTangent);
}

void KvsGeometryCodec::TakeNurbs(In& in, KvGeNurbCurve3d& curve) {
  std::int32_t degree = 0;
  bool periodic = false;
  std::vector<double> knots, weights;
  std::vector<KvGePoint3d> controlPoints;
  double knotTolerance = 0.0;
  bool hasFit = false;
  in(degree).flag(periodic);
  TakeList(in, kMST_Double, knots);
  TakeList(in, kMST_Point, controlPoints);
  TakeList(in, kMST_Double, weights);
  in(knotTolerance).flag(hasFit);
  // Must come before the checks below: after a failed read, degree may still be 0, and the degree
  // test would then overwrite the original code.
  if (FAILED(in.hr)) return;
  // An empty weight list is allowed; otherwise there must be one weight for each control point.
  // With 4 control points, 0 or 4 weights pass and 3 are refused.
  if (degree < 1 || (!weights.empty() && weights.size() != controlPoints.size())) {
    in.hr = KVS_E_STREAM_FORMAT;
    return;
  }
  curve.set(degree, knots, controlPoints, weights, periodic);
  curve.setKnotTolerance(knotTolerance);
  if (!hasFit) return;
  std::vector<KvGePoint3d> fitPoints;
  double fitTolerance = 0.0;
  bool tangents = false;
  KvGeVector3d startTangent, endTangent;
  TakeList(in, kMST_Point, fitPoints);
  in(fitTolerance).flag(tangents)(startTangent)(endTangent);
  // If the fit data fails to parse, the curve already has its knots and points. The failed chain
  // makes the callers drop it.
  if (SUCCEEDED(in.hr)) curve.setFitData(fitPoints, fitTolerance, tangents, startTangent, endTangent);
}

// The vertices (point, bulge, persistent data), normal, width, closed flag and user word, then the
// segments that carry an elliptical or NURBS curve.
void KvsGeometryCodec::PutPline(Out& out, const kvsPline3d& pline) {
  const int count = pline.numVerts();
  out(static_cast<std::int32_t>(count));
  // Each vertex takes 25 + 9 + 5 bytes, the unit that TakePline uses to check the count.
  for (int i = 0; i < count; ++i) out(pline.vertexAt(i))(pline.bulgeAt(i))(pline.vertexPersistentData(i));
  out(pline.normal())(pline.constantWidth()).flag(pline.isClosedLogically())(pline.userData());
  // The indices are gathered first because their number has to be written ahead of the curves.
  // With five segments of which 1 and 3 are curved, the stream gets 2, then index 1 with its type
  // and curve, then index 3 with its own.
  std::vector<int> curved;
  for (int i = 0; i < pline.numSegments(); ++i) {
    const std::int32_t type = pline.segmentType(i);
    if (type == kvsPline3d::kEllipSeg || type == kvsPline3d::kSplineSeg) curved.push_back(i);
  }
  out(static_cast<std::int32_t>(curved.size()));
  for (int index : curved) {
    // The polyline hands over a curve that the caller must delete; the unique_ptr does so after
    // each round.
    std::unique_ptr<KvGeCurve3d> curve(pline.getSegmentCurve(index));
    out(static_cast<std::int32_t>(index))(pline.segmentType(index));
    // The segment type decides the cast, so it must match the class of the curve returned. The
    // list holds just the two types handled here.
    if (pline.segmentType(index) == kvsPline3d::kEllipSeg)
      PutEllipArc(out, static_cast<const KvGeEllipArc3d&>(*curve));
    else
      PutNurbs(out, static_cast<const KvGeNurbCurve3d&>(*curve));
  }
}

void KvsGeometryCodec::TakePline(In& in, kvsPline3d& pline) {
  std::int32_t count = 0;
  // A point is a tag and three reals (25 bytes), the bulge a tag and one real (9), the data a tag
  // and an integer (5). A count of 10 therefore needs 390 unread bytes.
  in.count(count, 25 + 9 + 5);
  for (std::int32_t i = 0; i < count && SUCCEEDED(in.hr); ++i) {
    KvGePoint3d point;
    double bulge = 0.0;
    std::int32_t data = 0;
    if (FAILED(in(point)(bulge)(data).hr)) return;
    pline.addVertex(point, bulge);
    // Index i is the vertex just added only if the polyline came in empty, so callers must pass a
    // fresh one.
    pline.setVertexPersistentData(i, data);
  }
  KvGeVector3d normal;
  double width = 0.0;
  bool closed = false;
  std::int32_t user = 0;
  std::int32_t curved = 0;
  // The 10 is the index and the type of a curved segment at five bytes each; the curve after them
  // only adds to that.
  if (FAILED(in(normal)(width).flag(closed)(user).count(curved, 10).hr)) return;
  pline.setNormal(normal);
  pline.setConstantWidth(width);
  pline.setClosed(closed);
  pline.setUserData(user);
  // The curves are attached to segments by index, so the vertices have to be in place before this
  // loop.
  for (std::int32_t k = 0; k < curved && SUCCEEDED(in.hr); ++k) {
    std::int32_t index = 0;
    std::int32_t type = 0;
    if (FAILED(in(index)(type).hr)) return;
    // Stays false for a segment type other than the two known ones, and when the polyline refuses
    // the curve, for instance for an index it doesn't accept.
    bool set = false;
    if (type == kvsPline3d::kEllipSeg) {
      KvGeEllipArc3d arc;
      TakeEllipArc(in, arc);
      set = SUCCEEDED(in.hr) && pline.setSegmentCurve(index, arc);
    } else if (type == kvsPline3d::kSplineSeg) {
      KvGeNurbCurve3d curve;
      TakeNurbs(in, curve);
      set = SUCCEEDED(in.hr) && pline.setSegmentCurve(index, curve);
    }
    // Turns such a refusal into a format error but leaves a code set by the curve's own parsing
    // alone.
    if (SUCCEEDED(in.hr) && !set) in.hr = KVS_E_STREAM_FORMAT;
  }
}

void KvsGeometryCodec::PutText(Out& out, const kvsText& text) {
  out(text.text())(text.styleName())(text.position())(text.direction())(text.horzMode())(text.vertMode());
  out(text.width())(text.height())(text.oblique())(text.widthFactor())(text.lineSpacingFactor());
  // The last flag keeps a text without geometry apart from one whose geometry array is empty.
  out.flag(text.isMultiLine()).word(text.flags()).flag(text.geometry() != nullptr);
  if (text.geometry() && SUCCEEDED(out.hr)) out.hr = out.s.PutArray(kMST_Geometry, *text.geometry());
}

void KvsGeometryCodec::TakeText(In& in, kvsText& text) {
  KvsStringW value, style;
  KvGePoint3d position;
  KvGeVector3d direction;
  std::int32_t horz = 0, vert = 0;
  double width = 0, height = 0, oblique = 0, widthFactor = 0, spacing = 0;
  bool multiLine = false, hasGeometry = false;
  DWORD flags = 0;
  in(value)(style)(position)(direction)(horz)(vert)(width)(height)(oblique)(widthFactor)(spacing);
  in.flag(multiLine).word(flags).flag(hasGeometry);
  kvsGeomEntArray geometry;
  // The glyph items are parsed through Take, so they count towards the nesting limit.
  if (hasGeometry && SUCCEEDED(in.hr)) in.hr = in.s.TakeArray(kMST_Geometry, geometry);
  // No setter runs before this point, so a failed read leaves the text as the caller passed it.
  if (FAILED(in.hr)) return;
  text.setText(value);
  text.setStyleName(style);
  text.setPosition(position);
  text.setDirection(direction);
  text.setHorzMode(horz);
  text.setVertMode(vert);
  text.setHeight(height);
  text.setOblique(oblique);
  text.setWidthFactor(widthFactor);
  text.setWidth(width);
  text.setLineSpacingFactor(spacing);
  text.setMultiLine(multiLine);
  // Set only when the flag was there, so that a missing geometry doesn't turn into an empty array.
  if (hasGeometry) text.setGeometry(geometry);
  text.setFlags(flags);  // last: the setters above mark changes
}

void KvsGeometryCodec::PutHatch(Out& out, const kvsHatch& hatch) {
  out(static_cast<std::int32_t>(hatch.contours.GetSize()));
  // The contours are bare polyline records without a geometry header, so they have neither kind,
  // properties nor length, and add no nesting level.
  for (int i = 0; i < hatch.contours.GetSize(); ++i) PutPline(out, hatch.contours[i]);
  if (SUCCEEDED(out.hr)) out.hr = out.s.PutArray(kMST_WorkID, hatch.boundaryIds);
  out(hatch.origin.x)(hatch.origin.y)(hatch.patternAngle)(hatch.patternSpacing)(hatch.patternScale);
  out(hatch.hatchStyle)(hatch.patternType)(hatch.patternName)
      .word(hatch.fillColor)(hatch.isDouble)(hatch.associative);
  out(hatch.kind)(hatch.gradientType)(hatch.gradientName)(hatch.gradientAngle).word(hatch.gradientColor1);
  out(hatch.gradientValue1)
      .word(hatch.gradientColor2)(hatch.gradientValue2)(hatch.oneColorMode)(hatch.shadeTint);
  out(hatch.gradientShift);
}

void KvsGeometryCodec::TakeHatch(In& in, kvsHatch& hatch) {
  std::int32_t count = 0;
  // A lower bound for one contour. Even without vertices it takes more: 5 bytes for its count, 25
  // for the normal, 9 for the width, then the closed flag and two integers.
  in.count(count, 40);
  for (std::int32_t i = 0; i < count && SUCCEEDED(in.hr); ++i) {
    kvsPline3d contour;
    TakePline(in, contour);
    // A contour is added only when it was read whole; the failure also ends the loop.
    if (SUCCEEDED(in.hr)) hatch.contours.Add(contour);
  }
  // From here on the fields are read straight into the hatch, so after a failure it may be half
  // filled; TakePayload then drops it.
  if (SUCCEEDED(in.hr)) in.hr = in.s.TakeArray(kMST_WorkID, hatch.boundaryIds);
  in(hatch.origin.x)(hatch.origin.y)(hatch.patternAngle)(hatch.patternSpacing)(hatch.patternScale);
  in(hatch.hatchStyle)(hatch.patternType)(hatch.patternName)
      .word(hatch.fillColor)(hatch.isDouble)(hatch.associative);
  in(hatch.kind)(hatch.gradientType)(hatch.gradientName)(hatch.gradientAngle).word(hatch.gradientColor1);
  in(hatch.gradientValue1)
      .word(hatch.gradientColor2)(hatch.gradientValue2)(hatch.oneColorMode)(hatch.shadeTint);
  in(hatch.gradientShift);
}

// ---- The stream's geometry operations ----

HRESULT KvsStream::PutGeometry(const KvsEntityGeometry& item, bool withProperties) {
  return KvsGeometryCodec::Put(*this, item, withProperties);
}

// The overload that TakeArray picks for geometry elements, which is how lists, glyphs and repeated
// shapes get back into the codec.
HRESULT KvsStream::TakeItem(KvsEntityGeometry& item) {
  return KvsGeometryCodec::Take(*this, item);
}

// A single item is written with its properties; only writeGeometryList lets the caller leave them
// out.
HRESULT KvsStream::writeGeometry(const KvsEntityGeometry& item) {
  return Write([&] { return PutGeometry(item, true); });
}

// With a watcher current, the item is parsed twice even if it holds no work id: the shortcut that
// takes over the scratch exists only for arrays.
HRESULT KvsStream::readGeometry(KvsEntityGeometry& item) {
  return ReadHeard(item, [&](KvsEntityGeometry& out) { return TakeItem(out); });
}

}  // namespace kvs::standin
