// The platform's geometry values: the extended-property array, the records a geometry item carries
// (polyline, text, hatch, arrow, triangle, mesh, repeated shape, object geometry reference; a 3D image
// by reference, declared in KvTypImage.h), the geometry item KvsEntityGeometry with its list
// kvsGeomEntArray, and the composite id kvsComplexWorkID.
//
// Implementation notes: every value here holds its variable parts behind pointers or in KvsArray, and
// nothing points into itself, so all of them move as raw bytes inside KvsArray. A geometry item keeps
// one payload (a std::variant of the records, private to the library) and the extended properties
// behind two pointers; a null item has neither.
#pragma once

#include <KT/KT.h>
#include <KVSTypes.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGe.h>
#include <KvGeL/KvGeCurves.h>
#include <KvsArray.h>
#include <KvsMap.h>
#include <Windows/Types.h>

#include <cstdint>
#include <type_traits>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

namespace kvs::standin {
struct KvGeomPayload;    // the typed payload of a geometry item
struct KvPlineData;      // the vertices of a polyline
struct KvComplexIdData;  // the chain, sub-entity data and transform of a complex id
}  // namespace kvs::standin

class kvsGeomEntArray;
class Kv3dImage;    // KvTyp/KvTypImage.h
class KvGeSurface;  // KvGeL/KvGeSurfaces.h; the analytic surfaces are in KvTyp/KvTypSurfaces.h

// ---- Extended properties -------------------------------------------------------------------------
// The numbers of a geometry item's extended properties: integers 256-511, reals 512-767, texts 768 up.
enum EKvGeomExtendedProperties : std::int32_t {
  kGEP_PartKey = 256,
  kGEP_Opacity = 259,           // percent; 0 hides the item
  kGEP_HighlightControl = 269,  // bit 0 never highlighted, bit 1 always highlighted
  kGEP_Plotted = 270,           // non-zero: the item is plotted
  kGEP_Color = 260,
  kGEP_LineWeight = 261,
  kGEP_LinetypeCode = 262,
  kGEP_KeepOwnProperties = 273,
  kGEP_LinetypeScale = 514,
  kGEP_LayerName = 769,
  kGEP_LinetypeName = 777,
};

// Colour words and lineweights of a geometry item that carry no colour or weight of their own.
inline constexpr DWORD KVS_COLOR_UNSET = 0xFC000000;
inline constexpr DWORD KVS_COLOR_BYLINESTYLE = 0xFF000000;
inline constexpr DWORD KVS_COLOR_NONE = 0xFA000000;
inline constexpr std::int32_t KVS_LINEWEIGHT_UNSET = -4;
inline constexpr std::int32_t KVS_LINEWEIGHT_BYLINESTYLE = -3;

// The bits of setPropertiesFrom's mask: the three style words, the named extended properties, and the
// other extended properties by value kind. Bits 14-31 select nothing here.
enum EKvGeomPropertyMask : DWORD {
  kGPM_Color = 0x1,
  kGPM_LinetypeCode = 0x2,
  kGPM_LineWeight = 0x4,
  kGPM_PropColor = 0x8,           // 260
  kGPM_PropLineWeight = 0x10,     // 261
  kGPM_PropLinetypeCode = 0x20,   // 262
  kGPM_PropLinetypeScale = 0x40,  // 514
  kGPM_PropLayerName = 0x80,      // 769
  kGPM_PropLinetypeName = 0x100,  // 777
  kGPM_PropPartKey = 0x200,       // 256
  kGPM_PropKeepOwn = 0x400,       // 273
  kGPM_OtherIntegers = 0x800,
  kGPM_OtherReals = 0x1000,
  kGPM_OtherTexts = 0x2000,
};
inline constexpr DWORD KVS_GEOM_PROPERTIES_ALL = 0xD001FFFF;

// An extended property array: entries (number, kind, value) in the order they were first set. The
// kind is the setter's (1 integer, 3 real, 9 text, as KVSVariant codes them); a typed get of an entry
// of another kind answers false.
struct KvGeomExtendedProperty {
  std::int32_t id = 0;
  std::int32_t kind = 1;
  std::int32_t integer = 0;
  double real = 0.0;
  KvsStringW text;
};
template <>
struct KvsIsRawMovable<KvGeomExtendedProperty> : std::true_type {};

class KVS_KVTYP_API KvGeomExtendedPropArray {
 public:
  enum Kind : std::int32_t { kInteger = 1, kReal = 3, kText = 9 };
  using Entry = KvGeomExtendedProperty;

  int count() const { return m_entries.GetSize(); }
  bool isEmpty() const { return m_entries.GetSize() == 0; }
  // The entry at a place (0 .. count-1); places outside are a programming error.
  const Entry& at(int index) const { return m_entries[index]; }

  bool hasProperty(std::int32_t id) const { return find(id) >= 0; }
  // The kind of a property, 0 when missing.
  std::int32_t kindOf(std::int32_t id) const;
  // A get of a missing property or of another kind leaves the out value and answers false.
  bool getIProperty(std::int32_t id, std::int32_t& value) const;
  bool getRProperty(std::int32_t id, double& value) const;
  bool getSProperty(std::int32_t id, KvsStringW& value) const;
  // A set replaces the value and the kind of an existing entry in place.
  void setIProperty(std::int32_t id, std::int32_t value);
  void setRProperty(std::int32_t id, double value);
  void setSProperty(std::int32_t id, const KvsStringW& value);
  // Copies one entry of another array (nothing when it lacks the property).
  void copyProperty(const KvGeomExtendedPropArray& other, std::int32_t id);
  void removeProperty(std::int32_t id);
  void removeAll() { m_entries.RemoveAll(); }

  // The same entries (numbers, kinds and values), in any order.
  bool operator==(const KvGeomExtendedPropArray& other) const;
  bool operator!=(const KvGeomExtendedPropArray& other) const { return !(*this == other); }

 private:
  int find(std::int32_t id) const;
  Entry& entry(std::int32_t id, std::int32_t kind);

  KvsArray<Entry> m_entries;
};
template <>
struct KvsIsRawMovable<KvGeomExtendedPropArray> : std::true_type {};

// ---- Polyline --------------------------------------------------------------------------------------
// The platform's 3D polyline: vertices (fit points) each starting one segment, a bulge per vertex
// (tan of a quarter of the arc's sweep, positive counter-clockwise about the polyline's normal), an
// optional elliptical or NURBS curve per segment, per-vertex persistent data (-1 by default), a
// constant width, a logical closed flag (a closing segment from the last vertex back to the first) and
// a 32-bit user word (a hatch loop's type). As a curve its parameter runs from 0 to numSegments();
// segment i covers [i, i+1].
class KVS_KVTYP_API kvsPline3d : public KvGeCurve3d {
 public:
  enum SegmentType : std::int32_t { kLineSeg = 0, kArcSeg = 1, kEllipSeg = 2, kSplineSeg = 3 };

  kvsPline3d();
  kvsPline3d(const kvsPline3d& other);
  ~kvsPline3d() override;
  kvsPline3d& operator=(const kvsPline3d& other);
  bool operator==(const kvsPline3d& other) const { return isEqualTo(other); }
  bool operator!=(const kvsPline3d& other) const { return !isEqualTo(other); }

  // Replaces the vertices: one per point, bulges by place (missing ones 0), the given normal; open.
  void set(const KvsArray<KvGePoint3d>& points, const KvsArray<double>& bulges,
           const KvGeVector3d& normal = KvGeVector3d(0.0, 0.0, 1.0));
  // Removes every vertex and resets the flags, width and user word.
  void clear();
  // Appends a vertex; answers its index.
  int addVertex(const KvGePoint3d& point, double bulge = 0.0);
  // Appends a vertex whose bulge is measured about the axis (negated when the axis points away from the
  // normal). A point within tol of the last vertex adds nothing: the last vertex takes the bulge, as the
  // segment that follows is now its own. Answers the index of the vertex that stands for the point.
  int addVertex(const KvGePoint3d& point, double bulge, const KvGeVector3d& axis, double tol);
  void removeVertexAt(int index);
  // Makes segment `index` the elliptical arc or NURBS curve (a line or circular arc becomes a bulge);
  // its end points become the segment's vertices. False for another curve kind or an index outside.
  bool setSegmentCurve(int index, const KvGeCurve3d& curve);
  // Adds the curve as a new last (or first) segment. An empty polyline starts at the curve's start
  // point; otherwise the curve must start (end, for prepend) within tol of the current end (start), else
  // false and nothing changes. Segments: line segment, circular arc, elliptical arc, NURBS curve.
  bool appendSegment(const KvGeCurve3d& curve, double tol = DEF_TOL);
  bool prependSegment(const KvGeCurve3d& curve, double tol = DEF_TOL);
  // Reverses the direction: vertex order, bulge signs and segment curves.
  void reverse();

  int numVerts() const;
  // Vertex data by index; an index outside answers the origin, 0 or -1 and a set does nothing.
  KvGePoint3d vertexAt(int index) const;
  void setVertexAt(int index, const KvGePoint3d& point);
  double bulgeAt(int index) const;
  // The bulge measured about an axis: negated when the axis points away from the normal.
  double bulgeAt(int index, const KvGeVector3d& axis) const;
  void setBulgeAt(int index, double bulge);
  // The widths at the start and end of the segment a vertex starts (0 for a new vertex).
  void getWidthsAt(int index, double& startWidth, double& endWidth) const;
  void setWidthsAt(int index, double startWidth, double endWidth);
  std::int32_t vertexPersistentData(int index) const;
  void setVertexPersistentData(int index, std::int32_t data);

  const KvGeVector3d& normal() const;
  void setNormal(const KvGeVector3d& normal);
  double constantWidth() const;
  void setConstantWidth(double width);
  bool isClosedLogically() const;
  void setClosed(bool closed);
  std::int32_t userData() const;
  void setUserData(std::int32_t data);

  // Segments: numVerts()-1 for an open polyline, numVerts() for a logically closed one (0 below two
  // vertices).
  int numSegments() const;
  std::int32_t segmentType(int index) const;
  // A new curve for the segment (line segment, circular arc, elliptical arc or NURBS curve); the
  // caller deletes it. Null for an index outside.
  KvGeCurve3d* getSegmentCurve(int index) const;
  bool hasArcs() const;
  bool hasEllipses() const;
  bool hasSplines() const;
  // The segment nearest to the point, -1 without segments.
  int getNearestSegment(const KvGePoint3d& point) const;
  // The segment nearest to a line (the view line through a point): distances are measured across the
  // line's direction, curved segments by sampling; a segment within tol of the nearest found earlier
  // does not replace it. -1 without segments or for a zero direction.
  int getNearestSegment(const KvGeLine3d& line, double tol = DEF_TOL) const;
  // True when every vertex (and segment curve) lies in one plane within tol; gives a point of it and
  // its normal (the polyline's normal when that plane is degenerate).
  bool isPlanar(KvGePoint3d& origin, KvGeVector3d& normal, double tol = DEF_TOL) const;
  // The enclosed area about the normal, arcs included (other curved segments by sampling); false when
  // the polyline is not planar within tol or has fewer than three vertices and no arc.
  bool getArea(double& area, double tol = DEF_TOL) const;
  // The signed area about the normal (positive counter-clockwise).
  double signedArea() const;
  bool isClockWise(double tol = DEF_TOL) const;
  // Points along [fromParam, toParam] (clamped to the interval) no farther than approxEps from the
  // curve between two neighbours: each line segment by its ends, curved segments subdivided; params
  // gets each point's parameter. False, with both lists empty, for a deviation that is not above 0,
  // a NaN parameter, or one that would need more than kMaxSamplePoints points.
  static constexpr int kMaxSamplePoints = 1 << 20;
  bool getSamplePoints(double fromParam, double toParam, double approxEps, KvsArray<KvGePoint3d>& points,
                       KvsArray<double>& params) const;

  std::int32_t type() const override { return KvGe::kPline3d; }
  KvGeCurve3d* copy() const override { return new kvsPline3d(*this); }
  KvGeCurve3d& transformBy(const KvGeMatrix3d& matrix) override;
  void getInterval(KvGeInterval& interval) const override;
  // A parameter outside [0, numSegments()] evaluates at the nearer end.
  KvGePoint3d evalPoint(double param) const override;
  // Logically closed with two or more vertices, or an open one whose ends coincide.
  bool isClosed(const KvGeTol& tol = KvGeContext::gTol) const override;
  // Two open polylines of the segment curves before and after the parameter (the segment there split
  // by its own curve), with this one's normal, constant width and user word; the ends as the base
  // class answers them. Vertex widths and persistent data are not carried.
  void getSplitCurves(double param, KvGeCurve3d*& piece1, KvGeCurve3d*& piece2) const override;
  // Segment by segment through each segment's own curve (closed forms for lines and arcs): the
  // derivative is the segment's scaled to the polyline's parameter (the segment a vertex starts, at a
  // vertex), lengths and parameters at lengths as the base class defines them.
  KvGeVector3d evalDeriv(double param) const override;
  using KvGeCurve3d::length;
  double length(double fromParam, double toParam, double tol = kLengthTol) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = kLengthTol) const override;
  kvsBoundBlock boundBlock() const override;
  bool isEqualTo(const KvGeCurve3d& other, const KvGeTol& tol = KvGeContext::gTol) const override;

 private:
  kvs::standin::KvPlineData* m_pData;
};
template <>
struct KvsIsRawMovable<kvsPline3d> : std::true_type {};

// ---- Text ------------------------------------------------------------------------------------------
// A platform text. The setters record a change in bit 31 of the flags word: the text, point, vector
// and integer setters when the value differs or the flag is already set, the real setters when the
// value moves by more than 0.0001 (a reader that rebuilds a text sets the flags word last, with
// setFlags, which stores it as given). Bit 29 of the flags word asks for a background mask. An oblique
// angle of -10 and a width factor of 0 or less mean "the text style's".
class KVS_KVTYP_API kvsText {
 public:
  static constexpr DWORD kChanged = 0x80000000;
  static constexpr DWORD kBackground = 0x20000000;
  static constexpr double kObliqueFromStyle = -10.0;

  kvsText() = default;
  kvsText(const KvsStringW& text, const KvGePoint3d& position, const KvGeVector3d& direction,
          const KvsStringW& styleName, double height, double oblique = kObliqueFromStyle,
          double widthFactor = 0.0);
  kvsText(const kvsText& other);
  ~kvsText();
  kvsText& operator=(const kvsText& other);
  // Every field equal (reals within 1e-10), the own geometry lists included.
  bool operator==(const kvsText& other) const;
  bool operator!=(const kvsText& other) const { return !(*this == other); }

  const KvsStringW& text() const { return m_text; }
  const KvsStringW& styleName() const { return m_styleName; }
  const KvGePoint3d& position() const { return m_position; }
  const KvGeVector3d& direction() const { return m_direction; }
  std::int32_t horzMode() const { return m_horzMode; }  // 0 left, 1 centre, 2 right
  std::int32_t vertMode() const { return m_vertMode; }  // 0 top, 1 middle, 2 bottom (baseline)
  double width() const { return m_width; }
  double height() const { return m_height; }
  double oblique() const { return m_oblique; }
  double widthFactor() const { return m_widthFactor; }
  double lineSpacingFactor() const { return m_lineSpacing; }
  bool isMultiLine() const { return m_multiLine; }
  DWORD flags() const { return m_flags; }
  bool isChanged() const { return (m_flags & kChanged) != 0; }

  void setText(const KvsStringW& text);
  void setStyleName(const KvsStringW& name);
  void setPosition(const KvGePoint3d& position);
  void setDirection(const KvGeVector3d& direction);
  void setHorzMode(std::int32_t mode);
  void setVertMode(std::int32_t mode);
  // Answers true when the height stayed (within 0.0001).
  bool setHeight(double height);
  void setOblique(double oblique);
  void setWidthFactor(double factor);
  // These three store without touching the change flag.
  void setWidth(double width) { m_width = width; }
  void setLineSpacingFactor(double factor) { m_lineSpacing = factor; }
  void setMultiLine(bool multiLine) { m_multiLine = multiLine; }
  void setFlags(DWORD flags) { m_flags = flags; }

  // The pre-built geometry of the text (glyph outlines); null when it has none.
  const kvsGeomEntArray* geometry() const { return m_pGeometry; }
  // Replaces the own geometry (an empty list removes it).
  void setGeometry(const kvsGeomEntArray& geometry);

  // Position and direction transformed; height and width scaled by the direction's stretch.
  void transformBy(const KvGeMatrix3d& matrix);
  // The text box: the width field when set, else one height (times the width factor) per character;
  // one height up, along the direction in the plane with normal Z.
  kvsBoundBlock boundBlock() const;
  // Sizes the text by the rule of boundBlock: fills the box width and height (and the block when one
  // is given). The box stays as computed until the next Prepare; copies carry it, equality ignores it.
  void Prepare(kvsBoundBlock* bounds = nullptr);
  // The box sizes of the last Prepare (0 before the first).
  double boxWidth() const { return m_boxWidth; }
  double boxHeight() const { return m_boxHeight; }
  // The outline of the text box grown by gap on every side (a negative gap counts as 0): a logically
  // closed polyline of 4 vertices, counter-clockwise from the lower left corner, in the text's plane
  // (direction and Z × direction). False with an empty contour for an empty text or a height or width
  // not above 0.
  bool GetContour(kvsPline3d& contour, double gap = 0.0) const;

 private:
  void markIf(bool differs);
  // The box width of boundBlock's rule.
  double ruleWidth() const;

  KvsStringW m_text;
  KvsStringW m_styleName;
  KvGePoint3d m_position;
  KvGeVector3d m_direction{1.0, 0.0, 0.0};
  std::int32_t m_horzMode = 0;
  std::int32_t m_vertMode = 2;
  double m_width = 0.0;
  double m_height = 0.0;
  double m_oblique = kObliqueFromStyle;
  double m_widthFactor = 0.0;
  double m_lineSpacing = 1.0;
  bool m_multiLine = false;
  DWORD m_flags = 0;
  double m_boxWidth = 0.0;
  double m_boxHeight = 0.0;
  kvsGeomEntArray* m_pGeometry = nullptr;
};
template <>
struct KvsIsRawMovable<kvsText> : std::true_type {};

// ---- Multiline text fragments ----------------------------------------------------------------------
// One run of a multiline text as the host lays it out: placement, texts and fonts, sizes, decorations,
// and the box it covers (in the collector's coordinates).
struct kvsMTextFragment {
  static constexpr DWORD kUnderline = 0x1;
  static constexpr DWORD kOverline = 0x2;
  static constexpr DWORD kStackTop = 0x4;
  static constexpr DWORD kStackBottom = 0x8;

  KvGePoint3d location;
  KvGeVector3d normal{0.0, 0.0, 1.0};
  KvGeVector3d direction{1.0, 0.0, 0.0};
  KvsStringW text;
  KvsStringW font;
  KvsStringW bigFont;
  // Size values: the extent along the direction and across it, caps height, width factor, oblique
  // angle and tracking factor.
  double extents[2] = {0.0, 0.0};
  double capsHeight = 0.0;
  double widthFactor = 1.0;
  double obliqueAngle = 0.0;
  double trackingFactor = 1.0;
  DWORD flags = 0;  // kUnderline ... kStackBottom
  KvGePoint3d underPoints[2];
  KvGePoint3d overPoints[2];
  KvsStringW trueTypeName;  // with its bold and italic flags
  bool bold = false;
  bool italic = false;
  bool vertical = false;  // the text runs top to bottom
  KvGePoint3d box[4];     // corners: location, along the direction, then across
};
template <>
struct KvsIsRawMovable<kvsMTextFragment> : std::true_type {};

// What a fragment collector is given: the matrix the boxes are taken through, whether the text runs
// top to bottom, and (each optional) the bound block to extend and the list to append to.
struct kvsMTextFragmentCollector {
  KvGeMatrix3d transform;
  bool vertical = false;
  kvsBoundBlock* pBounds = nullptr;
  KvsArray<kvsMTextFragment>* pFragments = nullptr;
};

// ---- Hatch -----------------------------------------------------------------------------------------
// A platform hatch: closed contours (each loop's user word is its loop type, bits 0x1 and 0x10, with
// 0x80000 for "write as edges"), boundary object ids, pattern or gradient settings and a fill colour.
class KVS_KVTYP_API kvsHatch {
 public:
  KvsArray<kvsPline3d> contours;
  KvsArray<kvsWorkID> boundaryIds;
  KvGePoint2d origin;
  double patternAngle = 0.0;
  double patternSpacing = 1.0;
  double patternScale = 1.0;
  std::int32_t hatchStyle = 0;
  std::int32_t patternType = 1;  // 0 user-defined lines, 1 predefined, 2 custom
  KvsStringW patternName;
  DWORD fillColor = KVS_COLOR_NONE;  // background fill
  BYTE isDouble = 0;
  BYTE associative = 0;
  std::int32_t kind = 0;  // 0 pattern, 1 gradient, 2 wipeout
  std::int32_t gradientType = 0;
  KvsStringW gradientName;
  double gradientAngle = 0.0;
  DWORD gradientColor1 = 0;
  double gradientValue1 = 0.0;
  DWORD gradientColor2 = 0;
  double gradientValue2 = 0.0;
  BYTE oneColorMode = 0;
  double shadeTint = 0.0;
  double gradientShift = 0.0;

  // Every field equal (reals within 1e-10, texts exactly, contours as polylines).
  bool operator==(const kvsHatch& other) const;
  bool operator!=(const kvsHatch& other) const { return !(*this == other); }
  // Pattern type 0 with spacing below 0.0001, or type 1 named "SOLID" in any case.
  bool isSolid() const;
  // The contours and the origin (in the XY plane) transformed; pattern spacing and scale stretched.
  void transformBy(const KvGeMatrix3d& matrix);
  kvsBoundBlock boundBlock() const;
};
template <>
struct KvsIsRawMovable<kvsHatch> : std::true_type {};

// ---- Arrow, triangle, object geometry reference ---------------------------------------------------------
// An arrowhead in the XY plane: tip, direction (its X and Y give the angle), kind, size, second size.
struct KVS_KVTYP_API kvsArrow {
  KvGePoint3d position;
  KvGeVector3d direction{1.0, 0.0, 0.0};
  std::int32_t kind = 1;
  double size = 0.0;
  double size2 = 0.0;

  bool operator==(const kvsArrow& other) const;
  bool operator!=(const kvsArrow& other) const { return !(*this == other); }
  // Tip and direction transformed, sizes scaled by the direction's stretch.
  void transformBy(const KvGeMatrix3d& matrix);
  // The square of half-side size around the tip.
  kvsBoundBlock boundBlock() const;
};

struct KVS_KVTYP_API kvsTriangle {
  KvGePoint3d points[3];
  bool operator==(const kvsTriangle& other) const;
  bool operator!=(const kvsTriangle& other) const { return !(*this == other); }
};

// A polygon mesh in one of two forms. The face-list form has a face list (for each face its vertex
// count, then that many vertex indices); the grid form has none and holds rows × columns vertices, row
// by row. The per-element data is optional: each array is empty or has one entry per vertex, edge or
// face. Edges of the face-list form run face by face (vertex k to k+1, the last back to the first); the
// grid's run along the rows first (rows × (columns - 1), row by row), then along the columns ((rows -
// 1) × columns, column by column). Grid faces run row by row, (rows - 1) × (columns - 1) of them.
// Colours are platform colour words, linetypes platform linetype codes, transparencies alpha bytes
// (255 opaque).
class KVS_KVTYP_API kvsMesh {
 public:
  KvsArray<KvGePoint3d> vertices;
  KvsArray<std::int32_t> faces;
  KvsArray<KvGeVector3d> normals;  // vertex normals
  std::int32_t rows = 0;           // grid form
  std::int32_t columns = 0;
  KvsArray<DWORD> vertexColors;
  KvsArray<std::int32_t> edgeLinetypes;
  KvsArray<BYTE> edgeVisibilities;  // 0 hidden
  KvsArray<DWORD> edgeColors;
  KvsArray<KvGeVector3d> faceNormals;
  KvsArray<BYTE> faceVisibilities;  // 0 hidden
  KvsArray<BYTE> faceTransparencies;
  KvsArray<DWORD> faceColors;

  bool isGrid() const { return faces.GetSize() == 0; }
  // Face-list form: at least one face, every face of three or more indices within the vertices. Grid
  // form: at least two rows and two columns and exactly rows × columns vertices. Both: every data
  // array empty or of the count of its elements.
  bool isValid() const;
  // Faces and edges as the data arrays count them; a grid of a size that is not valid has none.
  int numFaces() const;
  int numEdges() const;
  // Every field equal (points and vectors within the global tolerance).
  bool operator==(const kvsMesh& other) const;
  bool operator!=(const kvsMesh& other) const { return !(*this == other); }
  // Vertices transformed, vertex and face normals turned (and normalised).
  void transformBy(const KvGeMatrix3d& matrix);
  kvsBoundBlock boundBlock() const;
};
template <>
struct KvsIsRawMovable<kvsMesh> : std::true_type {};

// A reference to another platform object's geometry, shown through a transform; flags as the
// referring object sets them. It may hold a temporary platform object (one counted reference, none by
// default) that stands for the referenced object while that one is not stored; the stream does not
// carry it.
struct KVS_KVTYP_API kvsObjGeomRef {
  kvsWorkID id;
  KvGeMatrix3d transform;
  std::int32_t flags = 0;

  kvsObjGeomRef() = default;
  kvsObjGeomRef(const kvsObjGeomRef& other);
  kvsObjGeomRef& operator=(const kvsObjGeomRef& other);
  ~kvsObjGeomRef();
  // The temporary object, null when there is none; the reference keeps its own count.
  IKvObject* getTmpObj() const { return m_pTmpObj; }
  // Holds the object (null drops it), releasing the one held before.
  void setTmpObj(IKvObject* object);

  // Same id, transform, flags and temporary object (by identity).
  bool operator==(const kvsObjGeomRef& other) const;
  bool operator!=(const kvsObjGeomRef& other) const { return !(*this == other); }
  // The referenced geometry: the object the object manager holds for id gives its list (its database
  // entity's getGeometryEx with the flags; the callers pass 2), and the items fetched are appended to
  // list, transformed by the reference's transform. E_FAIL (list unchanged) without an object manager,
  // for a null id, an id the manager holds no object for, or an object that is no database entity; the
  // entity's failure is answered unchanged (list unchanged).
  HRESULT getGeometryEx(kvsGeomEntArray& list, std::int32_t flags) const;
  // The object snap points of the referenced geometry for a snap mode, a pick point and the last
  // point; value is the caller's aperture (0.0 for none). Appends to points. The stand-in records each
  // call and answers what the test scripts (KvTyp/Testing/KvTypGeometryTesting.h); programs get
  // S_FALSE and no points.
  HRESULT getOsnapPoints(std::int32_t mode, const KvGePoint3d& pickPoint, const KvGePoint3d& lastPoint,
                         KvsArray<KvGePoint3d>& points, double value) const;

 private:
  IKvObject* m_pTmpObj = nullptr;
};

// One record of an object's element override table (40 bytes): the element key (matched against the
// item's property 256; the last record with a key wins), the colour word, the lineweight word, the
// visibility (0 hidden), the hatch angle and spacing, and the flags saying which values override
// (KVS_ELEMENT_OVERRIDE_...).
struct KvElementOverride {
  std::int32_t key = 0;
  DWORD color = KVS_COLOR_UNSET;
  std::int32_t lineWeight = KVS_LINEWEIGHT_UNSET;
  std::int32_t visible = 1;
  double hatchAngle = 0.0;
  double hatchSpacing = 0.0;
  DWORD flags = 0;
};
static_assert(sizeof(KvElementOverride) == 40, "the element override record is 40 bytes");
template <>
struct KvsIsRawMovable<KvElementOverride> : std::true_type {};
inline constexpr DWORD KVS_ELEMENT_OVERRIDE_COLOR = 0x1;
inline constexpr DWORD KVS_ELEMENT_OVERRIDE_LINEWEIGHT = 0x2;
inline constexpr DWORD KVS_ELEMENT_OVERRIDE_HATCH_ANGLE = 0x4;
inline constexpr DWORD KVS_ELEMENT_OVERRIDE_HATCH_SPACING = 0x8;
// The index of the last record with the key; -1 when none has it.
KVS_KVTYP_API int KvFindElementOverride(const KvsArray<KvElementOverride>& table, std::int32_t key);

// ---- Geometry item ---------------------------------------------------------------------------------
class kvsRepeatedShape;

// One item of a platform geometry list: a kind, its typed payload, three style words (colour word,
// linetype code, lineweight) and the extended properties. A null item has kind 0, no payload, colour
// unset, linetype code 0, lineweight unset and no extended properties.
class KVS_KVTYP_API KvsEntityGeometry {
 public:
  enum EntityGeometryTypeEnum : std::int32_t {
    kNull = 0,
    kPoint = 1,
    kPoint2 = 2,  // a second point kind (a point picked at a vertex); the plot filter keeps it
    kRptShape = 32,
    kObjGRef = 64,
    kMesh = 128,
    kLine = 256,
    kCircArc = 512,
    kEllipArc = 1024,
    kSpline = 2048,
    kPolyline = 4096,
    kXline = 8192,
    kRay = 16384,
    // Exact faces: plane (kvsPlane), cylinder, cone, torus, sphere (KvTypSurfaces.h), NURBS surface.
    kPlane = 0x10000,
    kCylinder = 0x20000,
    kCone = 0x40000,
    kTorus = 0x80000,
    kSphere = 0x100000,
    kNurbSurface = 0x400000,
    kTriangle = 0x200000,
    kText = 0x2000000,
    kHatch = 0x4000000,
    kArrow = 0x8000000,
    kImage3d = 0x10000000,
  };

  // The bits the surface kinds use (the triangle's bit lies among them).
  static constexpr std::int32_t kSurfaceKinds = 0x7F0000;
  // The item kind of a surface: kNull for a kind no item holds.
  static std::int32_t SurfaceKindOf(const KvGeSurface& surface);

  KvsEntityGeometry() = default;
  explicit KvsEntityGeometry(const KvGePoint3d& point);
  // An item of the curve's kind: segment 23 → line, circular arc 11, elliptical arc 17, NURBS 42,
  // polyline 1001, line 19 → construction line, ray 27; any other curve gives the null item.
  explicit KvsEntityGeometry(const KvGeCurve3d& curve);
  explicit KvsEntityGeometry(const kvsText& text);
  explicit KvsEntityGeometry(const kvsHatch& hatch);
  explicit KvsEntityGeometry(const kvsArrow& arrow);
  explicit KvsEntityGeometry(const kvsTriangle& triangle);
  explicit KvsEntityGeometry(const kvsMesh& mesh);
  explicit KvsEntityGeometry(const kvsObjGeomRef& reference);
  explicit KvsEntityGeometry(const kvsRepeatedShape& shape);
  // A 3D image item holding one reference to the image (null gives the null item).
  explicit KvsEntityGeometry(Kv3dImage* image);
  // An item holding a copy of the surface (a kind no item holds gives the null item).
  explicit KvsEntityGeometry(const KvGeSurface& surface);
  KvsEntityGeometry(const KvsEntityGeometry& other);
  ~KvsEntityGeometry();
  KvsEntityGeometry& operator=(const KvsEntityGeometry& other);

  std::int32_t geometryType() const { return m_kind; }
  bool isNull() const { return m_kind == kNull; }
  // Frees the payload and the extended properties and makes the item null.
  void setNull();
  // Drops the payload (kind 0) and keeps the style words and the extended properties.
  void resetGeometry();

  // Payload setters: each replaces the payload and sets its kind; style words and properties stay.
  // setPoint takes kPoint or kPoint2 (false, and nothing changed, for another kind).
  bool setPoint(const KvGePoint3d& point, std::int32_t kind = kPoint);
  // False (and nothing changed) for a curve kind the item cannot hold.
  bool setCurve(const KvGeCurve3d& curve);
  void setText(const kvsText& text);
  void setHatch(const kvsHatch& hatch);
  void setArrow(const kvsArrow& arrow);
  void setTriangle(const kvsTriangle& triangle);
  void setMesh(const kvsMesh& mesh);
  void setObjGRef(const kvsObjGeomRef& reference);
  void setRptShape(const kvsRepeatedShape& shape);
  // Holds one reference to the image; false (nothing changed) for null.
  bool setImage3d(Kv3dImage* image);
  // Holds a copy of the surface; false (nothing changed) for a kind no item holds.
  bool setSurface(const KvGeSurface& surface);

  // Payload accessors. Each answers the item's record when the kind matches, else an empty record of
  // that type (the origin for point(), which serves both point kinds; null for image3d(), which adds
  // no reference).
  KvGePoint3d point() const;
  const KvGeLineSeg3d& line() const;
  const KvGeCircArc3d& circarc() const;
  const KvGeEllipArc3d& elliparc() const;
  const KvGeNurbCurve3d& spline() const;
  const kvsPline3d& polyline() const;
  const KvGeLine3d& xline() const;
  const KvGeRay3d& ray() const;
  const kvsTriangle& triangle() const;
  const kvsMesh& mesh() const;
  const kvsText& text() const;
  const kvsHatch& hatch() const;
  const kvsArrow& arrow() const;
  const kvsRepeatedShape& rptShape() const;
  const kvsObjGeomRef& objGRef() const;
  Kv3dImage* image3d() const;
  // The payload for editing in place; null when the kind differs.
  KvGePoint3d* editPoint();
  KvGeLineSeg3d* editLine();
  KvGeCircArc3d* editCircArc();
  KvGeEllipArc3d* editEllipArc();
  KvGeNurbCurve3d* editSpline();
  kvsPline3d* editPolyline();
  kvsText* editText();
  kvsHatch* editHatch();
  kvsArrow* editArrow();
  kvsRepeatedShape* editRptShape();
  // The item's curve (line, arc, elliptical arc, NURBS, polyline, construction line, ray), owned by the
  // item; null for other kinds.
  const KvGeCurve3d* asCurve() const;
  KvGeCurve3d* asCurve();
  // The item's surface, owned by the item; null for other kinds.
  const KvGeSurface* asSurface() const;
  KvGeSurface* asSurface();

  DWORD color() const { return m_color; }
  void setColor(DWORD color) { m_color = color; }
  std::int32_t linetypeCode() const { return m_linetype; }
  void setLinetypeCode(std::int32_t code) { m_linetype = code; }
  std::int32_t lineWeight() const { return m_lineweight; }
  void setLineWeight(std::int32_t weight) { m_lineweight = weight; }

  // Extended properties by number (see KvGeomExtendedPropArray).
  bool hasProperty(std::int32_t id) const;
  bool getIProperty(std::int32_t id, std::int32_t& value) const;
  bool getRProperty(std::int32_t id, double& value) const;
  bool getSProperty(std::int32_t id, KvsStringW& value) const;
  void setIProperty(std::int32_t id, std::int32_t value);
  void setRProperty(std::int32_t id, double value);
  void setSProperty(std::int32_t id, const KvsStringW& value);
  void removeProperty(std::int32_t id);
  void removeAllProperties();
  // The whole array; null when the item has no extended properties.
  const KvGeomExtendedPropArray* extendedProperties() const { return m_pProperties; }
  // Replaces the array (an empty one removes it).
  void setExtendedProperties(const KvGeomExtendedPropArray& properties);
  // Copies what the mask selects (EKvGeomPropertyMask) from another item: the selected style words
  // always, each selected extended property that the other item has (the item's own others stay).
  void setPropertiesFrom(const KvsEntityGeometry& other, DWORD mask = KVS_GEOM_PROPERTIES_ALL);

  // Same kind, style words, extended properties and payload (reals within the global tolerance; 3D
  // images the same one or of equal content).
  bool operator==(const KvsEntityGeometry& other) const;
  bool operator!=(const KvsEntityGeometry& other) const { return !(*this == other); }
  // Transforms the payload (style words and properties stay). A 3D image is copied first, so that
  // other items holding it keep theirs.
  void transformBy(const KvGeMatrix3d& matrix);
  // The axis-aligned box of the payload; invalid for a null item, an infinite curve, a reference, a
  // plane and an unbounded cone.
  kvsBoundBlock getBoundBlock() const;

 private:
  std::int32_t m_kind = kNull;
  DWORD m_color = KVS_COLOR_UNSET;
  std::int32_t m_linetype = 0;
  std::int32_t m_lineweight = KVS_LINEWEIGHT_UNSET;
  kvs::standin::KvGeomPayload* m_pPayload = nullptr;
  KvGeomExtendedPropArray* m_pProperties = nullptr;
};
template <>
struct KvsIsRawMovable<KvsEntityGeometry> : std::true_type {};

// A platform geometry list: the items in drawing order.
class KVS_KVTYP_API kvsGeomEntArray : public KvsArray<KvsEntityGeometry> {
 public:
  // The box of all items; flag 0 gives the orthogonal box (the only kind this list makes).
  kvsBoundBlock getBoundBlock(std::int32_t flags = 0) const;
  // Transforms every item.
  void transformBy(const KvGeMatrix3d& matrix);
  // The index of the item nearest to the point (line segments and straight polylines exactly, other
  // curves by sampling, texts and hatches by their box), -1 for an empty list or one without a measurable
  // item; the first of equally near items wins. With distance, also that item's distance (-1 for none).
  int getNearestEnt(const KvGePoint3d& point, double* distance = nullptr) const;
  bool operator==(const kvsGeomEntArray& other) const;
  bool operator!=(const kvsGeomEntArray& other) const { return !(*this == other); }
};
template <>
struct KvsIsRawMovable<kvsGeomEntArray> : std::true_type {};

// A dashed and decorated line: a base curve item, dash and gap lengths, the offset of the first shape
// and the shape placed along the curve.
class KVS_KVTYP_API kvsRepeatedShape {
 public:
  KvsEntityGeometry base;
  double rLineLength = 0.0;
  double rSpaceLength = 0.0;
  double rShapeOffset = 0.0;
  kvsGeomEntArray shape;

  bool operator==(const kvsRepeatedShape& other) const;
  bool operator!=(const kvsRepeatedShape& other) const { return !(*this == other); }
};
template <>
struct KvsIsRawMovable<kvsRepeatedShape> : std::true_type {};

// ---- Sub-entity keys and complex work ids ------------------------------------------------------------
// The reference key of a face, edge or vertex of a body: a kind and opaque key bytes. The null key
// has kind 0 and no bytes.
struct KVS_KVTYP_API KvFEVRefKeyData {
  std::int32_t kind = 0;
  KvsArray<BYTE> key;

  bool isNull() const { return kind == 0 && key.GetSize() == 0; }
  void setNull();
  bool operator==(const KvFEVRefKeyData& other) const;
  bool operator!=(const KvFEVRefKeyData& other) const { return !(*this == other); }
};
template <>
struct KvsIsRawMovable<KvFEVRefKeyData> : std::true_type {};

// The sub-entity part of a complex id: a type (0 none, 3 reference key, 10-14 face, edge, vertex and
// the two others), an index and, for type 3, the reference key.
struct KVS_KVTYP_API KvSubentIdData {
  std::int32_t type = 0;
  std::int32_t index = 0;
  KvFEVRefKeyData key;

  bool operator==(const KvSubentIdData& other) const;
  bool operator!=(const KvSubentIdData& other) const { return !(*this == other); }
};
template <>
struct KvsIsRawMovable<KvSubentIdData> : std::true_type {};

// A chain of work ids (from a top object down through nested block references to the target entity)
// with sub-entity data and the overall transform of the chain (identity unless set: the stand-in keeps
// the transform its maker gives). The null complex id has an empty chain.
class KVS_KVTYP_API kvsComplexWorkID {
 public:
  kvsComplexWorkID();
  explicit kvsComplexWorkID(const kvsWorkID& id);
  kvsComplexWorkID(const kvsComplexWorkID& other);
  ~kvsComplexWorkID();
  kvsComplexWorkID& operator=(const kvsComplexWorkID& other);
  void swap(kvsComplexWorkID& other);

  // Same chain and sub-entity data (the transform is not compared).
  bool operator==(const kvsComplexWorkID& other) const;
  bool operator!=(const kvsComplexWorkID& other) const { return !(*this == other); }

  bool isNull() const;
  // Empties the chain, the sub-entity data and the transform.
  void setNull();
  // The first id of the chain; the null id for a null complex id.
  const kvsWorkID& topId() const;
  // The last id of the chain; the null id for a null complex id.
  const kvsWorkID& getTargetId() const;
  // Appends an id to the chain (no duplicates); false when it was already there or is null.
  bool append(const kvsWorkID& id);
  // Replaces the chain by ids, in their order, keeping the sub-entity data and the transform; false,
  // with nothing changed, when one of them is null or repeated. Takes time in proportion to n log n,
  // where appending the ids one by one would compare each with all before it.
  bool setChain(const KvsArray<kvsWorkID>& ids);
  // Removes the last id; false for a null complex id.
  bool removeLast();
  int length() const;
  // The id at a place in the chain; the null id outside it.
  const kvsWorkID& at(int index) const;
  // True when the id is in the chain.
  bool contains(const kvsWorkID& id) const;

  // ---- Rules between operands ----
  // No block nesting: a chain of at most one id (the null complex id is simple).
  bool isSimple() const;
  // Both set, and one chain holds the other's target: the same object, or one a block reference that
  // the other lies in. Sub-entity data takes no part.
  bool doesOneInvolveSomeOfOther(const kvsComplexWorkID& other) const;
  // Both nested in block references (chains longer than one) under the same top id.
  bool doesReferToTheSameBlock(const kvsComplexWorkID& other) const;

  const KvSubentIdData& subentId() const;
  void setSubentId(const KvSubentIdData& subent);
  KvGeMatrix3d getOverallTfm() const;
  void setOverallTfm(const KvGeMatrix3d& transform);

 private:
  kvs::standin::KvComplexIdData* m_pData = nullptr;
};
template <>
struct KvsIsRawMovable<kvsComplexWorkID> : std::true_type {};

// Hash of a complex id for the hash containers: its chain's ids and sub-entity type and index.
KVS_KVTYP_API UINT KvsHashKey(const kvsComplexWorkID& key);
