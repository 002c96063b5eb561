// The old pseudo-entity record's readers.
#include "kvsBaseObject/LegacyRecordReaders.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbText.h>
#include <Host/AcGeNurbCurve.h>
#include <KvsDebug.h>
#include <Windows/Strings.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EntCvt/CEntCvt.h"
#include "GateUtils/HostAnswers.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "IGate/LegacyReadRecord.h"

namespace {

constexpr Acad::ErrorStatus kUnreadable = Acad::eRecordNotReadable;

// Typed reads that answer true only while the filer is sound, so a chain stops at the first error.
class In {
 public:
  // An In holds nothing but the filer pointer, so several of them over one filer, as in the nested
  // readers below, carry on from the same position.
  explicit In(AcDbDwgFiler* filer) : m_filer(filer) {}
  bool Int(Adesk::Int32& value) { return Ok(m_filer->readInt32(&value)); }
  bool UInt16(Adesk::UInt16& value) { return Ok(m_filer->readUInt16(&value)); }
  // Reals, and the points and vectors made of them, must be finite: any other value is damage.
  bool Real(double& value) { return Ok(m_filer->readDouble(&value)) && std::isfinite(value); }
  bool Flag(bool& value) { return Ok(m_filer->readBool(&value)); }
  bool Boolean(Adesk::Boolean& value) { return Ok(m_filer->readBoolean(&value)); }
  bool Point(AcGePoint3d& value) { return Ok(m_filer->readPoint3d(&value)) && Finite(value.x, value.y, value.z); }
  bool Point(AcGePoint2d& value) { return Ok(m_filer->readPoint2d(&value)) && Finite(value.x, value.y); }
  bool Vector(AcGeVector3d& value) { return Ok(m_filer->readVector3d(&value)) && Finite(value.x, value.y, value.z); }
  bool Vector(AcGeVector2d& value) { return Ok(m_filer->readVector2d(&value)) && Finite(value.x, value.y); }
  bool Id(AcDbObjectId& value) { return Ok(m_filer->readHardPointerId(&value)); }
  // A block of length bytes; a length the filer cannot hold is refused before anything is allocated.
  bool Bytes(std::vector<char>& bytes, std::size_t length) {
    if (!KvFiledLengthFits(m_filer, static_cast<Adesk::Int64>(length))) return false;
    bytes.assign(length, 0);
    // A zero length succeeds without a read from the filer, and bytes is then empty.
    return length == 0 || Ok(m_filer->readBytes(bytes.data(), length));
  }
  // Dropped values of a type.
  bool SkipInts(int count) {
    // A count of 0 reads nothing and answers true, which lets ReadLegacyData pass an empty list's
    // count straight in.
    for (Adesk::Int32 value = 0; count > 0; --count)
      if (!Int(value)) return false;
    return true;
  }
  bool SkipReals(int count) {
    for (double value = 0; count > 0; --count)
      if (!Real(value)) return false;
    return true;
  }
  bool SkipFixed(std::size_t length) {
    std::vector<char> bytes;
    return Bytes(bytes, length);
  }
  // A count or length within limit; false for a negative or larger one, nothing read for it.
  bool Count(Adesk::Int32& count, Adesk::Int32 limit) { return Int(count) && count >= 0 && count <= limit; }
  // A length-prefixed block; its bytes when n is not 0.
  bool Block(std::vector<char>& bytes) {
    Adesk::Int32 length = 0;
    // The length is held to kLegacyMaxBytes first, which also makes the cast to an unsigned size
    // below sound: a negative length never reaches it.
    if (!Count(length, kLegacyMaxBytes)) return false;
    return Bytes(bytes, static_cast<std::size_t>(length));
  }
  bool SkipBlock() {
    std::vector<char> bytes;
    return Block(bytes);
  }
  // A text block: the bytes before the first zero (never more than n) in the ANSI code page.
  bool Text(std::u16string& text) {
    std::vector<char> bytes;
    if (!Block(bytes)) return false;
    std::size_t length = 0;
    while (length < bytes.size() && bytes[length] != 0) ++length;
    text.clear();
    if (length == 0) return true;
    // The first call, with no buffer, only measures the UTF-16 units needed; the second one
    // converts. Bytes that cannot be converted leave the text empty but still answer true, because
    // the block itself was read whole and the filer is in step.
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(length), nullptr, 0);
    if (units <= 0) return true;
    text.assign(static_cast<std::size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(length), text.data(), units);
    return true;
  }

 private:
  bool Ok(Acad::ErrorStatus status) const {
    // Both answers count: the call's own and the filer's lasting status, so an error left by an
    // earlier read also stops the chain.
    return status == Acad::eOk && m_filer->filerStatus() == Acad::eOk;
  }
  // The 2D forms leave z at 0, which is finite, so only x and y decide for them.
  static bool Finite(double x, double y, double z = 0.0) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
  }
  AcDbDwgFiler* m_filer;
};

KvGeMatrix3d Placement(const AcGePoint3d& origin, const AcGeVector3d& direction) {
  // Only the direction's x and y matter, its z is ignored. A direction of (0, 1, 0) gives a
  // quarter turn about Z; (0, 0, 0) gives atan2(0, 0) = 0, so the placement is then the move to
  // origin alone.
  const double angle = std::atan2(direction.y, direction.x);
  return KvGeMatrix3d::translation(KvGeVector3d(origin.x, origin.y, origin.z)) *
         KvGeMatrix3d::rotation(angle, KvGeVector3d::kZAxis);
}

// ---- Entity kinds ----
// A value read that the host refuses is damage, as an unreadable one is: the entity is not made.

AcDbEntity* ReadLine(In& in) {
  AcGePoint3d start, end;
  AcGeVector3d normal;
  double thickness = 0;
  // The reads run in the order of the record and stop at the first failure. The host object is
  // made only afterwards, so an unreadable record never creates one; the readers of circles, arcs
  // and texts work the same way.
  if (!in.Point(start) || !in.Point(end) || !in.Vector(normal) || !in.Real(thickness)) return nullptr;
  std::unique_ptr<AcDbLine> line(new AcDbLine(start, end));
  // The braces run the setters from left to right, and all of them run before AllTaken looks at
  // their answers. On a refusal the unique_ptr deletes the half-set line.
  if (!AllTaken({line->setNormal(normal), line->setThickness(thickness)})) return nullptr;
  return line.release();
}

AcDbEntity* ReadCircle(In& in) {
  AcGePoint3d center;
  AcGeVector3d normal;
  double radius = 0, thickness = 0;
  // The radius stands before the normal in the record, and the setter order below need not match
  // this one; only the read order is fixed by the data.
  if (!in.Point(center) || !in.Real(radius) || !in.Vector(normal) || !in.Real(thickness)) return nullptr;
  std::unique_ptr<AcDbCircle> circle(new AcDbCircle);
  if (!AllTaken({circle->setCenter(center), circle->setRadius(radius), circle->setNormal(normal),
                 circle->setThickness(thickness)}))
    return nullptr;
  return circle.release();
}

AcDbEntity* ReadArc(In& in) {
  AcGePoint3d center;
  AcGeVector3d normal;
  double radius = 0, start = 0, end = 0, thickness = 0;
  // The arc's two angles lie between radius and normal. They go to the host as stored, with no
  // conversion or reordering.
  if (!in.Point(center) || !in.Real(radius) || !in.Real(start) || !in.Real(end) || !in.Vector(normal) ||
      !in.Real(thickness))
    return nullptr;
  std::unique_ptr<AcDbArc> arc(new AcDbArc);
  if (!AllTaken({arc->setCenter(center), arc->setRadius(radius), arc->setStartAngle(start),
                 arc->setEndAngle(end), arc->setNormal(normal), arc->setThickness(thickness)}))
    return nullptr;
  return arc.release();
}

AcDbEntity* ReadPolyline(In& in) {
  Adesk::Int32 count = 0;
  if (!in.Count(count, kLegacyMaxItems)) return nullptr;
  std::unique_ptr<AcDbPolyline> polyline(new AcDbPolyline);
  if (!polyline) return nullptr;
  // Each vertex goes in at index numVerts(), which is the end, so the vertices keep their stored
  // order. A count of 0 is accepted and gives a polyline without vertices.
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcGePoint2d vertex;
    double bulge = 0, startWidth = 0, endWidth = 0;
    if (!in.Point(vertex) || !in.Real(bulge) || !in.Real(startWidth) || !in.Real(endWidth) ||
        polyline->addVertexAt(polyline->numVerts(), vertex, bulge, startWidth, endWidth) != Acad::eOk)
      return nullptr;
  }
  Adesk::Boolean closed = false;
  AcGeVector3d normal;
  double thickness = 0;
  // The closed flag, normal and thickness follow the last vertex, so they can be read only after
  // the loop has taken exactly count vertices.
  if (!in.Boolean(closed) || !in.Vector(normal) || !in.Real(thickness)) return nullptr;
  polyline->setClosed(closed);
  if (!AllTaken({polyline->setNormal(normal), polyline->setThickness(thickness)})) return nullptr;
  return polyline.release();
}

// One edge of an edge loop; null curve for an unknown kind. False when the edge cannot be read.
bool ReadEdge(In& in, std::unique_ptr<AcGeCurve2d>& edge, Adesk::Int32& kind) {
  // The edge is cleared first, so a false answer or an unknown kind never leaves a curve from an
  // earlier call in it.
  edge.reset();
  if (!in.Int(kind)) return false;
  AcGePoint2d center, start, end;
  AcGeVector2d first, second;
  // These three reals are shared by the cases and change meaning with the kind: radius, start
  // angle and end angle for a circular arc, but the two radii and the start angle for an elliptic
  // one.
  double a = 0, b = 0, c = 0;
  switch (kind) {
    case AcDbHatch::kLine:
      if (!in.Point(start) || !in.Point(end)) return false;
      edge.reset(new AcGeLineSeg2d(start, end));
      return true;
    case AcDbHatch::kCirArc: {
      Adesk::Boolean clockwise = false;
      // The record keeps the reference vector and the clockwise flag before the two angles, while
      // the constructor takes them last; the reads must follow the record.
      if (!in.Point(center) || !in.Real(a) || !in.Vector(first) || !in.Boolean(clockwise) || !in.Real(b) ||
          !in.Real(c))
        return false;
      edge.reset(new AcGeCircArc2d(center, a, b, c, first, clockwise));
      return true;
    }
    case AcDbHatch::kEllArc: {
      double e = 0;
      if (!in.Point(center) || !in.Vector(first) || !in.Vector(second) || !in.Real(a) || !in.Real(b) ||
          !in.Real(c) || !in.Real(e))
        return false;
      // The arguments are the centre, the two axis directions, their radii a and b, and the start
      // and end angles c and e.
      edge.reset(new AcGeEllipArc2d(center, first, second, a, b, c, e));
      return true;
    }
    case AcDbHatch::kSpline: {
      Adesk::Int32 count = 0;
      // The two leading reals are read only to keep the filer in step; the curve is built from the
      // end tangents and the points.
      if (!in.Real(a) || !in.Real(b) || !in.Vector(first) || !in.Vector(second) ||
          !in.Count(count, kLegacyMaxItems))
        return false;
      AcGePoint2dArray points;
      for (Adesk::Int32 i = 0; i < count; ++i) {
        if (!in.Point(start)) return false;
        points.append(start);
      }
      edge.reset(new AcGeNurbCurve2d(points, first, second));
      return true;
    }
    default:
      // An unknown kind has taken only its own number from the filer. The answer is true with a
      // null edge, which ReadLoop passes over.
      return true;
  }
}

bool ReadLoop(In& in, AcDbHatch& hatch) {
  bool polyline = false;
  Adesk::Int32 type = 0, count = 0;
  // The one count serves both forms: vertices when the polyline flag is set, edges when it is not.
  if (!in.Flag(polyline) || !in.Int(type) || !in.Count(count, kLegacyMaxItems)) return false;
  if (polyline) {
    AcGePoint2dArray vertices;
    AcGePoint2d vertex;
    for (Adesk::Int32 i = 0; i < count; ++i) {
      if (!in.Point(vertex)) return false;
      vertices.append(vertex);
    }
    // The bulges have a count of their own, read after the last vertex. It is not compared with
    // the number of vertices here; appendLoop gets both arrays and its answer decides.
    Adesk::Int32 bulgeCount = 0;
    if (!in.Count(bulgeCount, kLegacyMaxItems)) return false;
    AcGeDoubleArray bulges;
    for (Adesk::Int32 i = 0; i < bulgeCount; ++i) {
      double bulge = 0;
      if (!in.Real(bulge)) return false;
      bulges.append(bulge);
    }
    return hatch.appendLoop(type, vertices, bulges) == Acad::eOk;
  }
  std::vector<std::unique_ptr<AcGeCurve2d>> edges;
  AcGeIntArray kinds;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    std::unique_ptr<AcGeCurve2d> edge;
    Adesk::Int32 kind = 0;
    if (!ReadEdge(in, edge, kind)) return false;
    // A dropped edge is left out of both edges and kinds, so entry i of one still belongs to entry
    // i of the other. With 4 stored edges and one unknown, both hold 3.
    if (!edge) continue;
    edges.push_back(std::move(edge));
    kinds.append(kind);
  }
  AcGeVoidPointerArray pointers;
  // The array only borrows the curves: the unique_ptrs go on owning them until appendLoop has
  // answered.
  for (const auto& edge : edges) pointers.append(edge.get());
  // The hatch owns the curves once it took the loop; on a refusal they stay here and go.
  if (edges.empty()) return true;
  if (hatch.appendLoop(type, pointers, kinds) != Acad::eOk) return false;
  for (auto& edge : edges) edge.release();
  // By now each unique_ptr is empty, so the end of this function deletes no curve that the hatch
  // holds.
  return true;
}

AcDbEntity* ReadHatch(In& in) {
  AcGeVector3d normal;
  double elevation = 0, space = 0, angle = 0, scale = 0;
  Adesk::Int32 style = 0, patternType = 0, loops = 0;
  bool isDouble = false;
  if (!in.Vector(normal) || !in.Real(elevation) || !in.Int(style) || !in.Real(space) || !in.Real(angle) ||
      !in.Real(scale) || !in.Flag(isDouble) || !in.Int(patternType))
    return nullptr;
  std::u16string name;
  // The record has a name only when the pattern type is not 0. Reading one regardless would take
  // the loop count that follows for the length of a text block.
  if (patternType != 0 && !in.Text(name)) return nullptr;
  if (!in.Count(loops, kLegacyMaxItems)) return nullptr;
  std::unique_ptr<AcDbHatch> hatch(new AcDbHatch);
  if (!hatch) return nullptr;
  // The hatch lies in the XY plane here: its normal and elevation are dropped.
  // A style or pattern type out of range is not given; the ones given are in range.
  if (style >= AcDbHatch::kNormal && style <= AcDbHatch::kIgnore)
    (void)hatch->setHatchStyle(static_cast<AcDbHatch::HatchStyle>(style));
  // Spacing, angle and scale go in before setPattern, which works out the pattern's lines from the
  // values the hatch has at that time.
  if (!AllTaken(
          {hatch->setPatternSpace(space), hatch->setPatternAngle(angle), hatch->setPatternScale(scale)}))
    return nullptr;
  hatch->setPatternDouble(isDouble);
  if (patternType >= AcDbHatch::kUserDefined && patternType <= AcDbHatch::kCustomDefined)
    (void)hatch->setPattern(static_cast<AcDbHatch::HatchPatternType>(patternType), name.c_str());
  // All loops must be in before evaluateHatch, which fills the area they bound. One unreadable or
  // refused loop gives up the whole hatch, and the unique_ptr deletes it along with the loops
  // already added.
  for (Adesk::Int32 i = 0; i < loops; ++i)
    if (!ReadLoop(in, *hatch)) return nullptr;
  // A hatch whose lines cannot be computed here (its pattern missing from this installation) keeps
  // its loops and pattern: it is still the old hatch.
  LOGERRIF(hatch->evaluateHatch() != Acad::eOk, E_FAIL);
  return hatch.release();
}

AcDbEntity* ReadText(In& in) {
  std::u16string contents;
  AcGeVector3d normal;
  Adesk::Int32 horizontal = 0, vertical = 0;
  double height = 0, oblique = 0, rotation = 0, thickness = 0, widthFactor = 0;
  AcDbObjectId style;
  AcGePoint3d position, alignment;
  // The style is a host id in the middle of the plain values and has to be read through the
  // filer's pointer call at exactly this place.
  if (!in.Text(contents) || !in.Vector(normal) || !in.Int(horizontal) || !in.Int(vertical) ||
      !in.Real(height) || !in.Real(oblique) || !in.Real(rotation) || !in.Real(thickness) ||
      !in.Real(widthFactor) || !in.Id(style) || !in.Point(position) || !in.Point(alignment))
    return nullptr;
  std::unique_ptr<AcDbText> text(new AcDbText);
  // The two modes are cast straight from the stored numbers, with no range check here; one that
  // the host refuses makes AllTaken fail and the text is dropped. Position and alignment point are
  // set last, after the modes, height and style they work with.
  if (!AllTaken({text->setTextString(contents.c_str()), text->setNormal(normal),
                 text->setHorizontalMode(static_cast<AcDb::TextHorzMode>(horizontal)),
                 text->setVerticalMode(static_cast<AcDb::TextVertMode>(vertical)), text->setHeight(height),
                 text->setOblique(oblique), text->setRotation(rotation), text->setThickness(thickness),
                 text->setWidthFactor(widthFactor), text->setTextStyle(style), text->setPosition(position),
                 text->setAlignmentPoint(alignment)}))
    return nullptr;
  return text.release();
}

// Version 1 kept only a text that is dropped: no entity.
bool ReadMText(In& in, Adesk::Int32 version, AcDbEntity*& entity) {
  std::u16string contents;
  // The entity stays null, as ReadKind set it, and the answer is still true. That is why this
  // reader returns a bool and not the entity as its siblings do: null alone would mean failure.
  if (version == 1) return in.Text(contents);
  Adesk::Int32 attachment = 0, flow = 0, spacingStyle = 0;
  double spacing = 0, rotation = 0, height = 0, width = 0;
  AcGeVector3d direction, normal;
  AcDbObjectId style;
  AcGePoint3d location;
  // Every field is read, the unused spacing style too, since leaving one out would shift all that
  // follow.
  if (!in.Text(contents) || !in.Int(attachment) || !in.Int(flow) || !in.Int(spacingStyle) ||
      !in.Real(spacing) || !in.Real(rotation) || !in.Real(height) || !in.Real(width) ||
      !in.Vector(direction) || !in.Vector(normal) || !in.Id(style) || !in.Point(location))
    return false;
  std::unique_ptr<AcDbMText> text(new AcDbMText);
  // The host keeps no line spacing style: only the factor is taken. The normal goes before the
  // direction, which lies in the text's own plane.
  if (!AllTaken({text->setContents(contents.c_str()),
                 text->setAttachment(static_cast<AcDbMText::AttachmentPoint>(attachment)),
                 text->setFlowDirection(static_cast<AcDbMText::FlowDirection>(flow)),
                 text->setLineSpacingFactor(spacing), text->setRotation(rotation),
                 text->setTextHeight(height), text->setWidth(width), text->setNormal(normal),
                 text->setDirection(direction), text->setTextStyle(style), text->setLocation(location)}))
    return false;
  entity = text.release();
  return true;
}

AcDbEntity* ReadSpline(In& in) {
  double tolerance = 0;
  AcGeVector3d startTangent, endTangent;
  Adesk::Int32 count = 0;
  // The tolerance comes first in the record but last in the constructor call below.
  if (!in.Real(tolerance) || !in.Vector(startTangent) || !in.Vector(endTangent) ||
      !in.Count(count, kLegacyMaxItems))
    return nullptr;
  AcGePoint3dArray points;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcGePoint3d point;
    if (!in.Point(point)) return nullptr;
    points.append(point);
  }
  // The spline is fitted through the points with order 4, that is cubic, and the two end tangents.
  // A constructor gives no status, so unlike the other kinds there is no refusal to test here.
  return new AcDbSpline(points, startTangent, endTangent, 4, tolerance);
}

AcDbEntity* ReadEllipse(In& in) {
  AcGePoint3d center;
  AcGeVector3d normal, majorAxis;
  double ratio = 0, start = 0, end = 0;
  if (!in.Point(center) || !in.Vector(normal) || !in.Vector(majorAxis) || !in.Real(ratio) ||
      !in.Real(start) || !in.Real(end))
    return nullptr;
  std::unique_ptr<AcDbEllipse> ellipse(new AcDbEllipse);
  // All values go in through one call, so the host judges the axes, ratio and angles together and
  // one status covers them.
  if (ellipse->set(center, normal, majorAxis, ratio, start, end) != Acad::eOk) return nullptr;
  return ellipse.release();
}

// These numbers are stored in the records: 1 is a line and, counting on from there, 9 is an
// ellipse. Inserting or moving a name would send old data to the wrong reader.
enum EntityKind : Adesk::Int32 {
  kLine = 1,
  kCircle,
  kArc,
  kPolyline,
  kHatch,
  kText,
  kMText,
  kSpline,
  kEllipse
};

// The kind's fields; false when they cannot be read (entity then null).
bool ReadKind(In& in, Adesk::Int32 version, Adesk::Int32 kind, AcDbEntity*& entity) {
  entity = nullptr;
  switch (kind) {
    case kLine:
      entity = ReadLine(in);
      break;
    case kCircle:
      entity = ReadCircle(in);
      break;
    case kArc:
      entity = ReadArc(in);
      break;
    case kPolyline:
      entity = ReadPolyline(in);
      break;
    case kHatch:
      entity = ReadHatch(in);
      break;
    case kText:
      entity = ReadText(in);
      break;
    case kMText:
      // This case returns at once, because the test after the switch would turn the valid null of
      // a version 1 text into a failure.
      return ReadMText(in, version, entity);
    case kSpline:
      entity = ReadSpline(in);
      break;
    case kEllipse:
      entity = ReadEllipse(in);
      break;
    default:
      // An unknown kind is no failure: the entity stays null and ReadLegacyEntity goes on with the
      // common fields.
      return true;
  }
  return entity != nullptr;
}

// A count, then that many references (links when links is set); status is a failing item's answer.
bool ReadReferenceList(In& in, AcDbDwgFiler* filer, bool links, Acad::ErrorStatus& status) {
  Adesk::Int32 count = 0;
  // A bad count leaves status untouched. The caller starts it at eOk and so can tell this case,
  // which it reports as kUnreadable, from a failing item with a code of its own.
  if (!in.Count(count, kLegacyMaxItems)) return false;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    status = links ? ReadLegacyLink(filer) : ReadLegacyReference(filer);
    if (status != Acad::eOk) return false;
  }
  return true;
}

}  // namespace

Acad::ErrorStatus ReadLegacyReference(AcDbDwgFiler* filer) {
  In in(filer);
  Adesk::Int32 version = 0;
  AcDbObjectId id;
  if (!in.Int(version) || version > 1) return kUnreadable;
  // The GUID, a number and the host id are read for their length alone; none of them leaves this
  // function.
  if (!in.SkipFixed(sizeof(GUID)) || !in.SkipInts(1) || !in.Id(id)) return kUnreadable;
  return filer->filerStatus();
}

Acad::ErrorStatus ReadLegacyLink(AcDbDwgFiler* filer) {
  In in(filer);
  Adesk::Int32 version = 0;
  if (!in.Int(version) || version > 1) return kUnreadable;
  if (!in.SkipInts(2)) return kUnreadable;
  // A link holds three whole references, each with its own version. A failing one's code is passed
  // up unchanged.
  for (int i = 0; i < 3; ++i)
    if (const Acad::ErrorStatus status = ReadLegacyReference(filer); status != Acad::eOk) return status;
  // The block has its length in the record, the two fields of 50 bytes do not: their size is fixed
  // and must stay as it is for the last number to be found.
  if (!in.SkipBlock() || !in.SkipFixed(50) || !in.SkipFixed(50) || !in.SkipInts(1)) return kUnreadable;
  return filer->filerStatus();
}

Acad::ErrorStatus ReadLegacyHeader(AcDbDwgFiler* filer, KvGeMatrix3d& placement, double& scale) {
  In in(filer);
  Adesk::Int32 version = 0, subVersion = 0;
  if (!in.Int(version) || version > 3) return kUnreadable;
  // The sub-version comes after a dropped real and a dropped number, so those must be taken before
  // it can be tested.
  if (!in.SkipReals(1) || !in.SkipInts(1) || !in.Int(subVersion) || subVersion > 1) return kUnreadable;
  AcDbObjectId hostId;
  if (!in.SkipFixed(sizeof(GUID)) || !in.SkipInts(1) || !in.Id(hostId)) return kUnreadable;
  if (!in.SkipBlock() || !in.SkipBlock() || !in.SkipBlock() || !in.SkipFixed(50) || !in.SkipFixed(100) ||
      !in.SkipFixed(100) || !in.SkipBlock() || !in.SkipInts(2))
    return kUnreadable;
  AcGePoint3d origin;
  AcGeVector3d direction, dropped;
  // Of the three, only origin and direction go into the placement; the last vector is read to
  // reach the reference behind it.
  if (!in.Point(origin) || !in.Vector(direction) || !in.Vector(dropped)) return kUnreadable;
  if (const Acad::ErrorStatus status = ReadLegacyReference(filer); status != Acad::eOk) return status;
  Acad::ErrorStatus status = Acad::eOk;
  // Lists 0, 1 and 2 hold references, lists 3 and 4 hold links. An item of the wrong type would be
  // read at the wrong length and put the filer out of step.
  for (int list = 0; list < 5; ++list)
    if (!ReadReferenceList(in, filer, list >= 3, status)) return status != Acad::eOk ? status : kUnreadable;
  double kept = 0;
  if (!in.Real(kept) || !in.SkipReals(1) || !in.SkipFixed(50) || !in.SkipInts(2) || !in.SkipFixed(30))
    return kUnreadable;
  // Versions 2 and 3 have one more number at the end. Skipping it for version 1 would eat the
  // start of the first geometry list.
  if (version > 1 && !in.SkipInts(1)) return kUnreadable;
  // The outputs are written only after the last field was read, so a return of kUnreadable or of a
  // failing item's code leaves the caller's values alone.
  placement = Placement(origin, direction);
  scale = kept;
  return filer->filerStatus();
}

Acad::ErrorStatus ReadLegacyEntity(AcDbDwgFiler* filer, AcDbEntity*& entity) {
  entity = nullptr;
  In in(filer);
  Adesk::Int32 version = 0, kind = 0;
  // Only versions 1 and 3 of the known range pass: 2 is refused by itself, and so is all above 3.
  if (!in.Int(version) || version == 2 || version > 3) return kUnreadable;
  if (!in.Int(kind)) return kUnreadable;
  AcDbEntity* made = nullptr;
  if (!ReadKind(in, version, kind, made)) return kUnreadable;
  // Ownership passes to held at once, so each early return below deletes the entity.
  std::unique_ptr<AcDbEntity> held(made);

  Adesk::UInt16 colour = 0;
  AcDbObjectId linetype;
  Adesk::Int32 lineWeight = 0;
  double linetypeScale = 0;
  // These fields follow every kind, so they are read even when no entity was made; otherwise the
  // next record of the list would start in the wrong place.
  if (!in.UInt16(colour) || !in.Id(linetype) || !in.Int(lineWeight) || !in.Real(linetypeScale))
    return kUnreadable;
  if (held) {
    // A null linetype is the old record's "none": the entity keeps its own.
    if (held->setColorIndex(colour) != Acad::eOk ||
        (!linetype.isNull() && held->setLinetype(linetype) != Acad::eOk))
      return kUnreadable;
    // The old polyline had no linetype of its own; the name keeps its old spelling, found or not.
    if (linetype.isNull() && AcDbPolyline::cast(held.get())) (void)held->setLinetype(u"Continious");
    if (!AllTaken({held->setLineWeight(static_cast<AcDb::LineWeight>(lineWeight)),
                   held->setLinetypeScale(linetypeScale)}))
      return kUnreadable;
  }
  // Only version 1 ends with an id and a block. They are dropped, but must be read before the
  // entity is handed out.
  if (version == 1) {
    AcDbObjectId dropped;
    if (!in.Id(dropped) || !in.SkipBlock()) return kUnreadable;
  }
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  // The entity leaves held only here, after the whole record was read, so the caller sees either
  // eOk or a null pointer.
  entity = held.release();
  return Acad::eOk;
}

Acad::ErrorStatus ReadLegacyGeometryList(AcDbDwgFiler* filer, KvsArray<KvsEntityGeometry>& list) {
  In in(filer);
  Adesk::Int32 count = 0;
  if (!in.Count(count, kLegacyMaxItems)) return kUnreadable;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcDbEntity* read = nullptr;
    // A failing record ends the list, since the place where the next one starts is then unknown.
    // Items added before it remain in list.
    if (const Acad::ErrorStatus status = ReadLegacyEntity(filer, read); status != Acad::eOk) return status;
    const std::unique_ptr<AcDbEntity> entity(read);
    // Null with eOk is a version 1 MText or an unknown kind. The list can therefore end up shorter
    // than count: 5 records with one such text give at most 4 items.
    if (!entity) continue;
    KvsEntityGeometry item;
    // An entity that cannot be converted is passed over as well; its record was read in full, so
    // the next one is still found.
    if (CEntCvt::GetEntityGeometry(item, entity.get()) != S_OK) continue;
    // The colour, lineweight and linetype are taken from the host entity, so they must be set
    // while it is alive; it is deleted at the end of each turn.
    item.setColor(CEntCvt::ColorFromAc(entity->color()));
    item.setLineWeight(CEntCvt::LineWeightFromAc(entity->lineWeight()));
    item.setLinetypeCode(CEntCvt::GetLinetypeCode(entity->linetypeId()));
    list.Add(item);
  }
  return filer->filerStatus();
}

HRESULT ReadLegacyData(AcDbDwgFiler* filer, LegacyReadRecord& record) {
  In in(filer);
  Adesk::Int32 version = 0;
  if (!in.Int(version) || version > 2) return KVS_E_LEGACY_RECORD;
  // The specific codes of the readers end here: whatever went wrong, the caller gets the one
  // KVS_E_LEGACY_RECORD.
  if (ReadLegacyHeader(filer, record.m_placement, record.m_scale) != Acad::eOk) return KVS_E_LEGACY_RECORD;
  // The lists are filled directly in the record, in stored order. If the third one fails, the
  // first two keep what they got, so a record must not be used after a failure.
  for (KvsArray<KvsEntityGeometry>* list : {&record.m_firstList, &record.m_secondList, &record.m_thirdList})
    if (ReadLegacyGeometryList(filer, *list) != Acad::eOk) return KVS_E_LEGACY_RECORD;
  Adesk::Int32 count = 0;
  // The count just read is the number of values to skip; the || makes sure that it was checked
  // first.
  if (!in.Count(count, kLegacyMaxItems) || !in.SkipInts(count)) return KVS_E_LEGACY_RECORD;
  if (!in.Count(count, kLegacyMaxItems)) return KVS_E_LEGACY_RECORD;
  for (Adesk::Int32 i = 0; i < count; ++i) {
    Adesk::UInt16 word = 0;
    bool flag = false;
    AcDbObjectId id;
    if (!in.SkipInts(1) || !in.UInt16(word) || !in.SkipInts(1) || !in.SkipReals(2))
      return KVS_E_LEGACY_RECORD;
    // From version 2 on each entry also has an id and a flag. Version 1 entries end after the two
    // reals, so reading more would run into the next entry.
    if (version >= 2 && (!in.Id(id) || !in.Flag(flag))) return KVS_E_LEGACY_RECORD;
  }
  // Two lists of ids close the record. They are read to the end so that the filer stands at
  // whatever the caller reads next.
  for (int list = 0; list < 2; ++list) {
    if (!in.Count(count, kLegacyMaxItems)) return KVS_E_LEGACY_RECORD;
    for (Adesk::Int32 i = 0; i < count; ++i) {
      AcDbObjectId id;
      if (!in.Id(id)) return KVS_E_LEGACY_RECORD;
    }
  }
  return filer->filerStatus() == Acad::eOk ? S_OK : KVS_E_LEGACY_RECORD;
}
