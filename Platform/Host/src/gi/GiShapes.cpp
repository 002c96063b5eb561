// The shapes of a recording: each primitive of the records turned into paths in world plan coordinates,
// with its colour and pen; and the view that fits them into a picture.
//
// Implementation notes: the view is a plan (world z is dropped). Shapes are collected first, each with
// its colour and pen, so the extents are known before anything is painted; construction lines and rays
// take part in the extents by their two defining points only and are clipped when painted. Curves are
// sampled at a fixed angular step fine enough for any picture size allowed.
#include "gi/GiShapes.h"

#include <Host/AcCm.h>
#include <Host/AcGiTextStyle.h>

#include <GeoCore/GeCurveMath.h>
#include <Windows/TextMetric.h>

#include "entities/EntitySupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace kvs::standin::host::gi {

using kvs::testing::host::GiEdgeArrays;
using kvs::testing::host::GiFaceArrays;
using kvs::testing::host::GiRecord;

namespace {

constexpr double kDefaultLineWeightMm = 0.25;  // by layer, by block and the default lineweight
constexpr double kSegmentsPerTurn = 256.0;
constexpr double kMarginFraction = 0.05;
constexpr double kTextBoxShade = 0.25;  // the alpha of a text box against that of its colour

// Black on a light background, white on a dark one: what index 7 and the unresolved methods paint in.
std::uint32_t Foreground(std::uint32_t background) {
  const double luma = 0.299 * ((background >> 16) & 0xFF) + 0.587 * ((background >> 8) & 0xFF) +
                      0.114 * (background & 0xFF);
  return luma >= 128.0 ? 0x000000 : 0xFFFFFF;
}

double Alpha(const AcCmTransparency& transparency) {
  return transparency.isByAlpha() ? transparency.alpha() / 255.0 : 1.0;
}

double PenWidth(AcDb::LineWeight weight, const PenScale& pens) {
  const double mm = weight >= 0 && pens.lineWeights ? static_cast<int>(weight) / 100.0 : kDefaultLineWeightMm;
  return std::max(pens.thinnest, mm * pens.unitsPerMillimetre);
}

bool Finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool Finite(const AcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The points of centre + cos(t) u + sin(t) v for t from start through the sweep.
std::vector<AcGePoint3d> SampleEllipse(const AcGePoint3d& centre, const AcGeVector3d& u, const AcGeVector3d& v,
                                       double start, double sweep) {
  const double turns = std::min(std::fabs(sweep) / kGeTwoPi, 1.0);
  const int steps = std::max(4, static_cast<int>(std::ceil(turns * kSegmentsPerTurn)));
  std::vector<AcGePoint3d> points;
  points.reserve(static_cast<std::size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = start + sweep * i / steps;
    points.push_back(centre + u * std::cos(t) + v * std::sin(t));
  }
  return points;
}

// Collects the shapes of the records' primitives in their order.
class ShapeCollector {
 public:
  ShapeCollector(std::uint32_t background, const PenScale& pens)
      : m_foreground(Foreground(background)), m_pens(pens) {}

  // A primitive the host refused (its arguments end " refused") drew nothing.
  void Add(const GiRecord& record) {
    if (std::string_view(record.args).ends_with(" refused")) return;
    m_record = &record;
    const std::string& name = record.name;
    if (name == "polyline") return Polyline();
    if (name == "circle") return Circle();
    if (name == "circularArc") return CircularArc();
    if (name == "ellipticalArc") return EllipticalArc();
    if (name == "xline" || name == "ray") return Infinite(name == "ray");
    if (name == "shell") return ShellShape();
    if (name == "mesh") return MeshShape();
    if (name == "text") return Text();
  }

  std::vector<Shape>& Shapes() { return m_shapes; }

 private:
  const GiRecord& R() const { return *m_record; }

  Rgba Colour(const AcCmEntityColor& colour, double alpha) const {
    if (colour.isByColor()) return {colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0, alpha};
    if (colour.isByACI() && colour.colorIndex() != 7)
      return FromRgb(AcCmEntityColor::lookUpRGB(static_cast<Adesk::UInt8>(colour.colorIndex())), alpha);
    return FromRgb(m_foreground, alpha);
  }
  Rgba TraitsColour() const { return Colour(R().traits.trueColor, Alpha(R().traits.transparency)); }
  // An edge's or face's own colour: its true colour, else its index, else the traits' colour (which by
  // layer and by block also take).
  Rgba ItemColour(const std::vector<AcCmEntityColor>& trueColors, const std::vector<short>& colors,
                  std::size_t item, std::size_t count, double alpha) const {
    if (trueColors.size() >= count && !trueColors[item].isByLayer() && !trueColors[item].isByBlock())
      return Colour(trueColors[item], alpha);
    if (colors.size() >= count && colors[item] > 0 && colors[item] < 256) {
      AcCmEntityColor colour;
      colour.setColorIndex(colors[item]);
      return Colour(colour, alpha);
    }
    return Colour(R().traits.trueColor, alpha);
  }
  double Pen() const { return PenWidth(R().traits.lineWeight, m_pens); }
  bool Filled() const { return R().traits.fillType == kAcGiFillAlways; }

  AcGePoint3d World(const AcGePoint3d& p) const { return R().model * p; }
  Loop Plan(const std::vector<AcGePoint3d>& model) const {
    Loop loop;
    loop.reserve(model.size());
    for (const AcGePoint3d& p : model) {
      const AcGePoint3d w = World(p);
      loop.emplace_back(w.x, w.y);
    }
    return loop;
  }

  Shape& Push(Shape::Mode mode, std::vector<Loop> loops, const Rgba& colour, bool closed = false) {
    Shape shape;
    shape.mode = mode;
    shape.loops = std::move(loops);
    shape.closed = closed;
    shape.colour = colour;
    shape.pen = Pen();
    m_shapes.push_back(std::move(shape));
    return m_shapes.back();
  }

  // A curve in model coordinates: stroked, or filled when closed and the fill type says so. A thickness
  // adds the curve moved along the normal, and lines joining the two at the given vertices.
  void Curve(const std::vector<AcGePoint3d>& points, bool closed, bool fillable, const AcGeVector3d& normal,
             bool joinEveryVertex) {
    if (points.empty() || !std::all_of(points.begin(), points.end(), [](const auto& p) { return Finite(p); }))
      return;
    if (points.size() == 1) {
      Push(Shape::Mode::Dot, {Plan(points)}, TraitsColour());
      return;
    }
    if (fillable && closed && Filled()) {
      Push(Shape::Mode::Fill, {Plan(points)}, TraitsColour(), true);
      return;
    }
    Push(Shape::Mode::Stroke, {Plan(points)}, TraitsColour(), closed);
    const double thickness = R().traits.thickness;
    if (thickness == 0.0 || !std::isfinite(thickness) || !Finite(normal) || normal.isZeroLength()) return;
    const AcGeVector3d lift = normal.normal() * thickness;
    std::vector<AcGePoint3d> top;
    top.reserve(points.size());
    for (const AcGePoint3d& p : points) top.push_back(p + lift);
    Push(Shape::Mode::Stroke, {Plan(top)}, TraitsColour(), closed);
    std::vector<Loop> joins;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (joinEveryVertex || (!closed && (i == 0 || i + 1 == points.size())))
        joins.push_back(Plan({points[i], top[i]}));
    Push(Shape::Mode::Stroke, std::move(joins), TraitsColour());
  }

  void Polyline() {
    const AcGeVector3d normal = R().vectors.empty() ? AcGeVector3d::kZAxis : R().vectors[0];
    Curve(R().points, false, false, normal, true);
  }

  // The circle or arc through three points; when they are collinear, the lines through them.
  void ThroughPoints(bool fullCircle, AcGiArcType arcType) {
    const auto& p = R().points;
    AcGePoint3d centre;
    AcGeVector3d normal;
    double sweep = 0;
    if (!GeArcThroughPoints(p[0], p[1], p[2], centre, normal, sweep)) {
      Curve(fullCircle ? p : std::vector<AcGePoint3d>{p[0], p[2]}, false, false, AcGeVector3d::kZAxis, true);
      return;
    }
    const AcGeVector3d u = p[0] - centre;
    ArcShape(centre, u, normal.crossProduct(u), 0.0, fullCircle ? kGeTwoPi : sweep, normal,
             fullCircle ? kAcGiArcChord : arcType);
  }

  // An arc of centre + cos(t) u + sin(t) v, closed by the arc type (a full turn is always closed).
  void ArcShape(const AcGePoint3d& centre, const AcGeVector3d& u, const AcGeVector3d& v, double start,
                double sweep, const AcGeVector3d& normal, AcGiArcType arcType) {
    if (!std::isfinite(start) || !std::isfinite(sweep) || !Finite(u) || !Finite(v)) return;
    std::vector<AcGePoint3d> points = SampleEllipse(centre, u, v, start, sweep);
    const bool fullTurn = std::fabs(sweep) >= kGeTwoPi;
    if (arcType == kAcGiArcSector && !fullTurn) points.push_back(centre);
    Curve(points, fullTurn || arcType != kAcGiArcSimple, true, normal, false);
  }

  void Circle() {
    const GiRecord& r = R();
    if (r.points.size() == 3) return ThroughPoints(true, kAcGiArcSimple);
    if (r.points.empty() || r.vectors.empty() || r.values.empty()) return;
    const AcGeVector3d& normal = r.vectors[0];
    if (!UsableDirection(normal)) return;
    AcGeVector3d x, y;
    PlaneAxes(normal, x, y);
    ArcShape(r.points[0], x * r.values[0], y * r.values[0], 0.0, kGeTwoPi, normal, kAcGiArcChord);
  }

  void CircularArc() {
    const GiRecord& r = R();
    const auto arcType = static_cast<AcGiArcType>(r.number);
    if (r.points.size() == 3) return ThroughPoints(false, arcType);
    if (r.points.empty() || r.vectors.size() < 2 || r.values.size() < 2) return;
    const AcGeVector3d& normal = r.vectors[0];
    if (!UsableDirection(normal)) return;
    const AcGeVector3d n = normal.normal();
    // The start vector as given, put into the plane of the normal.
    AcGeVector3d start = r.vectors[1] - n * r.vectors[1].dotProduct(n);
    if (!UsableDirection(start)) return;
    start = start.normal() * r.values[0];
    ArcShape(r.points[0], start, n.crossProduct(start), 0.0, r.values[1], normal, arcType);
  }

  void EllipticalArc() {
    const GiRecord& r = R();
    if (r.points.empty() || r.vectors.empty() || r.values.size() < 5) return;
    const AcGeVector3d& normal = r.vectors[0];
    if (!UsableDirection(normal)) return;
    const AcGeVector3d n = normal.normal();
    const AcGeVector3d major = n.perpVector().normal().transformBy(AcGeMatrix3d::rotation(r.values[4], n));
    const double start = r.values[2];
    double sweep = r.values[3] - start;
    if (sweep < 0.0 && std::isfinite(sweep)) sweep = GeNormalizedEndAngle(start, r.values[3]) - start;
    if (sweep == 0.0) sweep = kGeTwoPi;  // equal angles: the whole ellipse
    ArcShape(r.points[0], major * r.values[0], n.crossProduct(major) * r.values[1], start, sweep, normal,
             static_cast<AcGiArcType>(r.number));
  }

  void Infinite(bool ray) {
    const auto& p = R().points;
    if (p.size() < 2 || !Finite(p[0]) || !Finite(p[1])) return;
    Shape& shape = Push(Shape::Mode::Infinite, {Plan({p[0], p[1]})}, TraitsColour());
    shape.ray = ray;
  }

  // The faces of a face list: per face its outline and holes as vertex indices, as far as the list holds
  // together (a count of 0 or one running past its end, or an index outside the vertices, ends it).
  struct Face {
    std::vector<std::vector<std::size_t>> loops;
  };
  static std::vector<Face> Faces(const std::vector<Adesk::Int32>& list, std::size_t vertexCount) {
    std::vector<Face> faces;
    std::size_t i = 0;
    while (i < list.size()) {
      const Adesk::Int32 count = list[i];
      const std::size_t n = count < 0 ? static_cast<std::size_t>(-static_cast<std::int64_t>(count)) : count;
      if (n == 0 || n > list.size() - i - 1) break;
      std::vector<std::size_t> loop;
      for (std::size_t k = 0; k < n; ++k) {
        const Adesk::Int32 index = list[i + 1 + k];
        if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) return faces;
        loop.push_back(static_cast<std::size_t>(index));
      }
      i += 1 + n;
      if (count < 0 && !faces.empty())
        faces.back().loops.push_back(std::move(loop));
      else
        faces.push_back({{std::move(loop)}});
    }
    return faces;
  }

  // Shells and meshes: faces filled when the fill type is always, else their visible edges. Edges are
  // numbered along the faces' loops in order, as the edge data counts them.
  void Faceted(const std::vector<Face>& faces, std::size_t edgeCount) {
    const GiRecord& r = R();
    if (!std::all_of(r.points.begin(), r.points.end(), [](const auto& p) { return Finite(p); })) return;
    const Loop plan = Plan(r.points);
    auto loopOf = [&](const std::vector<std::size_t>& indices) {
      Loop loop;
      for (std::size_t index : indices) loop.push_back(plan[index]);
      return loop;
    };
    const double alpha = Alpha(r.traits.transparency);
    if (Filled()) {
      static const GiFaceArrays none;
      const GiFaceArrays& data = r.faceData ? *r.faceData : none;
      for (std::size_t f = 0; f < faces.size(); ++f) {
        if (data.visibility.size() >= faces.size() && data.visibility[f] == kAcGiInvisible) continue;
        const double faceAlpha = data.transparency.size() >= faces.size() && data.transparency[f].isByAlpha()
                                     ? Alpha(data.transparency[f])
                                     : alpha;
        std::vector<Loop> loops;
        for (const auto& indices : faces[f].loops) loops.push_back(loopOf(indices));
        Push(Shape::Mode::Fill, std::move(loops), ItemColour(data.trueColors, data.colors, f, faces.size(), faceAlpha),
             true);
      }
      return;
    }
    static const GiEdgeArrays noEdges;
    const GiEdgeArrays& data = r.edgeData ? *r.edgeData : noEdges;
    std::size_t edge = 0;
    for (const Face& face : faces)
      for (const auto& indices : face.loops)
        for (std::size_t k = 0; k < indices.size(); ++k, ++edge) {
          if (data.visibility.size() >= edgeCount && data.visibility[edge] == kAcGiInvisible) continue;
          const Loop segment{plan[indices[k]], plan[indices[(k + 1) % indices.size()]]};
          Push(Shape::Mode::Stroke, {segment}, ItemColour(data.trueColors, data.colors, edge, edgeCount, alpha));
        }
  }

  void ShellShape() {
    const std::vector<Face> faces = Faces(R().faceList, R().points.size());
    std::size_t edges = 0;
    for (const Face& face : faces)
      for (const auto& loop : face.loops) edges += loop.size();
    Faceted(faces, edges);
  }

  // A grid of rows × columns vertices: its quadrilaterals as faces, row by row. Its edges are numbered as
  // the recorder's edge data counts them: the (rows - 1) × columns edges between rows first, then the
  // (columns - 1) × rows edges along the rows; painting each face's loop would count them otherwise, so
  // a grid's edges are painted here.
  void MeshShape() {
    const GiRecord& r = R();
    const std::size_t rows = r.rows, columns = r.columns;
    if (rows < 1 || columns < 1 || rows > r.points.size() / columns || rows * columns != r.points.size()) return;
    if (!std::all_of(r.points.begin(), r.points.end(), [](const auto& p) { return Finite(p); })) return;
    auto at = [&](std::size_t row, std::size_t column) { return row * columns + column; };
    if (Filled()) {
      std::vector<Face> faces;
      for (std::size_t i = 0; i + 1 < rows; ++i)
        for (std::size_t j = 0; j + 1 < columns; ++j)
          faces.push_back({{{at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}}});
      return Faceted(faces, 0);
    }
    const Loop plan = Plan(r.points);
    const std::size_t edgeCount = (rows - 1) * columns + (columns - 1) * rows;
    static const GiEdgeArrays noEdges;
    const GiEdgeArrays& data = r.edgeData ? *r.edgeData : noEdges;
    const double alpha = Alpha(r.traits.transparency);
    std::size_t edge = 0;
    auto paint = [&](std::size_t from, std::size_t to) {
      const std::size_t e = edge++;
      if (data.visibility.size() >= edgeCount && data.visibility[e] == kAcGiInvisible) return;
      Push(Shape::Mode::Stroke, {{plan[from], plan[to]}}, ItemColour(data.trueColors, data.colors, e, edgeCount, alpha));
    };
    for (std::size_t i = 0; i + 1 < rows; ++i)
      for (std::size_t j = 0; j < columns; ++j) paint(at(i, j), at(i + 1, j));
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j + 1 < columns; ++j) paint(at(i, j), at(i, j + 1));
  }

  // A text as the box of each of its lines by the shared text metric, shaded, and each line's baseline.
  void Text() {
    const GiRecord& r = R();
    if (r.points.empty() || r.vectors.size() < 2 || r.values.size() < 3) return;
    const AcGeVector3d& normal = r.vectors[0];
    if (!UsableDirection(normal) || !UsableDirection(r.vectors[1])) return;
    const double height = r.values[0], widthFactor = r.values[1], oblique = r.values[2];
    if (!std::isfinite(height) || !std::isfinite(widthFactor) || !std::isfinite(oblique)) return;
    const AcGeVector3d n = normal.normal();
    AcGeVector3d along = r.vectors[1] - n * r.vectors[1].dotProduct(n);
    if (!UsableDirection(along)) return;
    along = along.normal();
    AcGeVector3d up = n.crossProduct(along);
    if (r.textStyle && r.textStyle->isBackward()) along = -along;
    if (r.textStyle && r.textStyle->isUpsideDown()) up = -up;
    const double shear = std::tan(oblique);
    const TextExtents extents =
        MeasureText(r.text, height, widthFactor, 1.0, r.raw ? TextCodes::Plain : TextCodes::Format);
    const AcGePoint3d& origin = r.points[0];
    auto at = [&](double x, double y) { return origin + along * (x + y * shear) + up * y; };
    Rgba shade = TraitsColour();
    shade.alpha *= kTextBoxShade;
    for (const TextFragment& line : extents.fragments) {
      const double base = -line.offset;
      const double top = base + line.height;
      const std::vector<AcGePoint3d> box{at(0, base), at(line.width, base), at(line.width, top), at(0, top)};
      if (!std::all_of(box.begin(), box.end(), [](const auto& p) { return Finite(p); })) return;
      Push(Shape::Mode::Fill, {Plan(box)}, shade, true);
      Push(Shape::Mode::Stroke, {Plan({box[0], box[1]})}, TraitsColour());
    }
  }

  std::uint32_t m_foreground;
  PenScale m_pens;
  const GiRecord* m_record = nullptr;
  std::vector<Shape> m_shapes;
};

}  // namespace

Rgba FromRgb(std::uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

std::vector<Shape> CollectShapes(const std::vector<GiRecord>& records, std::uint32_t background,
                                 const PenScale& pens) {
  ShapeCollector collector(background, pens);
  for (const GiRecord& record : records)
    if (record.kind == GiRecord::Kind::Primitive) collector.Add(record);
  return std::move(collector.Shapes());
}

View View::Fitted(const std::vector<Shape>& shapes, int width, int height) {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;
  for (const Shape& shape : shapes)
    for (const Loop& loop : shape.loops)
      for (const AcGePoint2d& p : loop) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
  double centreX = 0, centreY = 0, scale = 1.0;
  if (minX <= maxX) {  // something was drawn
    centreX = minX / 2 + maxX / 2;
    centreY = minY / 2 + maxY / 2;
    const double margin = std::max(1.0, std::round(kMarginFraction * std::min(width, height)));
    const double spanX = maxX - minX, spanY = maxY - minY;
    const double scaleX = spanX > 0 ? std::max(1.0, width - 2 * margin) / spanX : 0;
    const double scaleY = spanY > 0 ? std::max(1.0, height - 2 * margin) / spanY : 0;
    if (scaleX > 0 && scaleY > 0) scale = std::min(scaleX, scaleY);
    else if (scaleX > 0 || scaleY > 0) scale = std::max(scaleX, scaleY);
    if (!std::isfinite(scale) || scale <= 0) scale = 1.0;  // extents too wide to measure
  }
  return View(scale, 0, width / 2.0 - centreX * scale, 0, -scale, height / 2.0 + centreY * scale);
}

}  // namespace kvs::standin::host::gi
