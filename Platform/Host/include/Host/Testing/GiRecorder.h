// The recording graphics: the host's drawing interfaces (Host/AcGi.h) as a recorder that tests read, and
// regeneration, the only way anything is drawn. Never included by the system's own code.
#pragma once

#include <Host/AcGi.h>
#include <Host/AcGiTextStyle.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::testing::host {

// The viewport of a recorder's viewport drawing. By default the current viewport without a viewport
// object: number CVPORT (read when asked), view direction +z, display corners (0, 0) and (100, 100),
// null object id. The pixel area of the unit square is what the test sets ((1, 1) at first), at every
// point; the points asked are kept.
class TestViewport : public AcGiViewport {
 public:
  void getNumPixelsInUnitSquare(const AcGePoint3d& givenWorldpt, AcGePoint2d& pixelArea,
                                bool includePerspective = true) const override {
    asked.push_back({givenWorldpt, includePerspective});
    pixelArea = area;
  }
  KVS_HOST_API Adesk::ULongPtr viewportId() const override;
  AcGeVector3d viewDir() const override { return direction; }
  void getCameraUpVector(AcGeVector3d& upVector) const override { upVector = up; }
  void getViewportDcCorners(AcGePoint2d& lowerLeft, AcGePoint2d& upperRight) const override {
    lowerLeft = dcLowerLeft;
    upperRight = dcUpperRight;
  }

  struct Question {
    AcGePoint3d point;
    bool perspective;
  };
  AcGePoint2d area{1.0, 1.0};
  mutable std::vector<Question> asked;
  std::optional<Adesk::ULongPtr> number;  // CVPORT when not set
  AcGeVector3d direction{0.0, 0.0, 1.0};
  AcGeVector3d up{0.0, 1.0, 0.0};
  AcGePoint2d dcLowerLeft{0.0, 0.0}, dcUpperRight{100.0, 100.0};  // display corners
  AcDbObjectId objectId;  // the viewport entity (answered by the viewport draw's viewportObjectId)
};

// The traits a primitive was drawn with.
struct GiTraits {
  Adesk::UInt16 color = 256;
  AcCmEntityColor trueColor;
  AcDbObjectId layer;
  AcDbObjectId linetype;
  AcDb::LineWeight lineWeight = AcDb::kLnWtByLayer;
  double linetypeScale = 1.0;
  Adesk::LongPtr marker = 0;
  AcGiFillType fillType = kAcGiFillNever;
  double thickness = 0.0;
  AcCmTransparency transparency;  // by layer
};

// Copies of the edge, face and vertex data a shell or mesh was given; an array not given stays empty.
struct GiEdgeArrays {
  std::vector<short> colors;
  std::vector<AcCmEntityColor> trueColors;
  std::vector<AcDbObjectId> layers;
  std::vector<AcDbObjectId> linetypes;
  std::vector<Adesk::UInt8> visibility;
};
struct GiFaceArrays {
  std::vector<short> colors;
  std::vector<AcCmEntityColor> trueColors;
  std::vector<AcDbObjectId> layers;
  std::vector<AcGeVector3d> normals;
  std::vector<Adesk::UInt8> visibility;
  std::vector<AcCmTransparency> transparency;
};
struct GiVertexArrays {
  std::vector<AcGeVector3d> normals;
  AcGiOrientationType orientation = kAcGiNoOrientation;
  std::vector<AcCmEntityColor> trueColors;
};

// One call the recorder saw, in call order.
struct GiRecord {
  enum class Kind { Begin, End, Trait, Primitive, Push, Pop };
  Kind kind;
  // Begin/End: the pass ("worldDraw", "viewportDraw") or "draw" (a nested drawable); Trait: the setter
  // without "set" ("color", "trueColor", "layer", "lineType", "selectionMarker", "fillType",
  // "lineWeight", "lineTypeScale", "thickness", "transparency" with byLayer, byBlock or alpha:<a>);
  // Primitive: its name; Push/Pop: "pushModelTransform",
  // "popModelTransform".
  std::string name;
  // The arguments in canonical form (numbers "%.6g", points "x,y,z", ids by their journal name).
  std::string args;
  // 0 for the passes regen runs; one more inside each nested draw.
  int depth = 0;
  // Primitives: the traits and the composed model transform at the call, and the points given (the
  // vertices, or the centre or defining points).
  GiTraits traits;
  AcGeMatrix3d model;
  std::vector<AcGePoint3d> points;
  // The other arguments of a primitive, in call order:
  //   vectors: circle and circularArc the normal (and the start vector); polyline its normal when given;
  //            ellipticalArc the normal; text the normal and the direction.
  //   values:  circle the radius; circularArc the radius and the sweep; ellipticalArc major, minor,
  //            start, end, tilt; text height, width and oblique (the styled form: the style's size,
  //            width factor and obliquing angle).
  //   number:  polyline the base marker; circularArc and ellipticalArc the arc type; text the length.
  std::vector<AcGeVector3d> vectors;
  std::vector<double> values;
  Adesk::LongPtr number = 0;
  // Shell: the face list; mesh: rows and columns; both: the data given and the automatic-normals flag.
  std::vector<Adesk::Int32> faceList;
  Adesk::UInt32 rows = 0;
  Adesk::UInt32 columns = 0;
  std::optional<GiEdgeArrays> edgeData;
  std::optional<GiFaceArrays> faceData;
  std::optional<GiVertexArrays> vertexData;
  bool autoNormals = true;
  // Text: the string (its first length characters) and, for the styled form, a copy of the style.
  std::u16string text;
  bool raw = false;
  std::optional<AcGiTextStyle> textStyle;
};

// Records what drawables draw. Its context is programmable: regeneration type (2 by default), plot
// generation, PS out and dragging (off), database (by default the database of the entity being drawn),
// the regeneration-abort answer, deviations (0.01 of every type by default), isolines (4), the initial
// traits and the viewport.
//
// The host's side of drawing a drawable (regen, AcGiGeometry::draw): an entity's traits are first set
// from its properties (colour, layer, linetype, lineweight, linetype scale; marker 0, fill never)
// without being recorded as calls; then its world drawing runs, and its viewport drawing only when that
// answers false. A nested drawing's traits are put back as they were when it ends. A pass that ends
// with model transforms of its own still pushed, or that popped one it did not push, is misuse: the
// stack is put back to where the pass found it, then the misuse is thrown.
//
// Dump (one line per record, two spaces per depth):
//   worldDraw <who>                      (who: the entity's id name, "new", or "drawable")
//   end worldDraw <who> true|false       (viewport passes end "end viewportDraw <who>")
//   <setter> <value>                     (color 1, trueColor rgb:255,0,0, layer db1:10, fillType 1, ...)
//   <primitive> <args> | <traits> | model=identity|<r0>;<r1>;<r2>[;<r3>]
// with traits "color=<i> trueColor=<c> layer=<id> lineType=<id> lineWeight=<w> lineTypeScale=<s>
// marker=<m> fillType=<f>", true colours as byLayer, byBlock, aci:<i>, rgb:<r>,<g>,<b>, foreground,
// none or layerOff, and matrix rows as comma-separated numbers (the last row only when it is not
// 0,0,0,1). Primitive arguments:
//   polyline <n> <p>... normal=<v>|- marker=<base>
//   circle <centre> <radius> <normal>            circle <p1> <p2> <p3>
//   circularArc <centre> <radius> <normal> <start vector> <sweep> <arc type>
//   circularArc <p1> <p2> <p3> <arc type>
//   ellipticalArc <centre> <normal> <major> <minor> <start> <end> <tilt> <arc type>
//   xline <p1> <p2>                              ray <base> <through>
//   shell <n> <p>... faces=<list> edgeData=... faceData=... vertexData=... normals=0|1
//   text <position> <normal> <direction> <height> <width> <oblique> "<text>"
//   text <position> <normal> <direction> "<text>" length=<n> raw=0|1 <style snapshot>
//   mesh <rows> <columns> <p>... edgeData=... faceData=... vertexData=... normals=0|1
//   pushModelTransform <matrix>|normal=<v>       popModelTransform   (" refused" when answered false)
// Traits lines end with " thickness=<t>" when it is not 0 and " transparency=byBlock|alpha:<a>" when it
// is not by layer. Edge, face and vertex data is 0 when not given, else the arrays given in braces, each
// "<name>:<v>/<v>/..." (edge colors trueColors layers lineTypes visibility; face colors trueColors layers
// normals visibility transparency; vertex normals, orientation:<-1|0|1>, trueColors), as in
// "edgeData={ visibility:1/0/1 }". A shell whose face list has a count of 0, runs past its end or names
// a missing vertex is recorded without its data and " refused", and answers false. A styled text ends
// with the style's snapshot: style="<name>" size=<s> xScale=<w> oblique=<o> file="<f>" bigFont="<b>"
// typeface="<t>" bold=0|1 italic=0|1 flags=<backward 1 | upside down 2 | vertical 4>.
class KVS_HOST_API GiRecorder {
 public:
  GiRecorder();
  ~GiRecorder();
  GiRecorder(const GiRecorder&) = delete;
  GiRecorder& operator=(const GiRecorder&) = delete;

  // 2, 4 or 6 (other values are misuse).
  void setRegenType(AcGiRegenType type);
  void setPlotGeneration(bool on);
  // The context's database for every drawing; null goes back to the drawn entity's database.
  void setDatabase(AcDbDatabase* database);
  // The viewport of the viewport drawing (object id, view direction, up vector, number, pixel area).
  TestViewport& testViewport();
  void setPsOut(bool on);
  void setDragging(bool on);
  // regenAbort answers true from its call number `call` on (1 the first call; 0 never, the default).
  void setRegenAbortFrom(int call);
  // The regenAbort calls since the recorder was made or cleared.
  int regenAbortCalls() const;
  // A fixed deviation of that type, or one computed from the world point asked for.
  void setDeviation(AcGiDeviationType type, double deviation);
  void setDeviation(AcGiDeviationType type, std::function<double(const AcGePoint3d&)> deviation);
  struct DeviationQuestion {
    AcGiDeviationType type;
    AcGePoint3d point;
  };
  // The deviations asked for since the recorder was made or cleared.
  const std::vector<DeviationQuestion>& deviationQuestions() const;
  void setIsolines(Adesk::UInt32 isolines);
  // The traits every drawing starts from (and the current ones outside drawings): an entity then takes
  // its colour, layer, linetype, lineweight and linetype scale; the marker is 0 at every drawing.
  void setInitialTraits(const GiTraits& traits);
  const GiTraits& initialTraits() const;

  AcGiWorldDraw& worldDraw();
  AcGiViewportDraw& viewportDraw();

  // Draws the drawable as the host does (see above), at the current depth.
  void drawPasses(AcGiDrawable& drawable);

  const std::vector<GiRecord>& records() const;
  // The primitives of that name (all of them for an empty name), in call order.
  std::vector<const GiRecord*> primitives(std::string_view name = {}) const;
  // The selection marker of each primitive, in call order.
  std::vector<Adesk::LongPtr> markers() const;
  // The setter calls of one trait (its record name, as "transparency"), and the values they set in
  // canonical form, repeated values included.
  std::size_t traitCalls(std::string_view trait) const;
  std::vector<std::string> traitValues(std::string_view trait) const;
  // True when every pop follows a push of its own and every push is popped.
  bool transformsBalanced() const;
  // The canonical lines, and them joined with line feeds (each line ended by one).
  std::vector<std::string> lines() const;
  std::string dump() const;
  // Forgets the records; the programmed context stays.
  void clear();
  // With false, every record is still built as usual and then dropped instead of kept, so a long draw
  // costs what recording costs without the memory of its log (benchmarks of a million items). True by
  // default.
  void setKeepRecords(bool keep);

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

// The recorder regen draws into unless it is given one; cleared and set back to its defaults before
// each test.
KVS_HOST_API GiRecorder& giRecorder();

// Regenerates an entity, or every entity of a space (a block table record) in its order: each is opened
// for read, drawn (GiRecorder::drawPasses) and closed. An entity or space that does not open answers
// its status; in a space the others are still drawn and the first failure is answered.
KVS_HOST_API Acad::ErrorStatus regen(AcDbObjectId entityOrSpace, GiRecorder& recorder);
KVS_HOST_API Acad::ErrorStatus regen(AcDbObjectId entityOrSpace);

// The host's save-graphics pass for one entity (a save in another form, AcDb::SaveType): the entity is
// opened for read, its saveAs runs with the recorder's world draw at regen type 6 (the recorder's type
// put back afterwards), and it is closed. An entity that does not open answers its status.
KVS_HOST_API Acad::ErrorStatus saveGraphics(AcDbObjectId entity, AcDb::SaveType type, GiRecorder& recorder);

}  // namespace kvs::testing::host
