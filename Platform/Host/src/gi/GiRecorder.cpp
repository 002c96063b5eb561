// The recorder behind the host's drawing interfaces: traits, context, geometry and the two draw
// contexts, each adding what it is called with to one record list.
#include <Host/Testing/GiRecorder.h>

#include <Host/AcEd.h>
#include <Host/AcGiTextStyle.h>

#include <Windows/Testing/Testing.h>

#include "db/ObjectAccess.h"
#include "entities/EntitySupport.h"
#include "gi/GiData.h"
#include "gi/GiFormat.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace kvs::testing::host {

using namespace kvs::standin::host::gi;
using kvs::standin::host::ObjectAccess;

// Named (not anonymous): the recorder's Impl, a class of the library, holds these as members.
namespace recorder {

using Impl = GiRecorder::Impl;

// Runs a drawable's worldDraw, and its viewportDraw if that answers false, against contexts that
// turn trait changes, model transforms and primitives into one ordered list of records. The
// interface objects hold nothing but a reference to one shared Impl, so what is set through one
// counts for the others. Setters change the current traits, and a primitive copies these together
// with the composed model transform, so the order of calls decides what its record holds. A nested
// drawable comes in through the geometry's draw and goes through the same DrawPasses, which gives
// the caller its traits back. Call clear between drawings that are to be recorded separately.
class RecorderTraits : public AcGiSubEntityTraits {
 public:
  explicit RecorderTraits(Impl& impl) : m_impl(impl) {}
  void setColor(Adesk::UInt16 color) override;
  void setTrueColor(const AcCmEntityColor& color) override;
  void setLayer(AcDbObjectId layerId) override;
  void setLineType(AcDbObjectId linetypeId) override;
  void setSelectionMarker(Adesk::LongPtr marker) override;
  void setFillType(AcGiFillType fillType) override;
  void setLineWeight(AcDb::LineWeight lineWeight) override;
  void setLineTypeScale(double scale) override;
  void setThickness(double thickness) override;
  void setTransparency(const AcCmTransparency& transparency) override;
  Adesk::UInt16 color() const override;
  AcCmEntityColor trueColor() const override;
  AcDbObjectId layerId() const override;
  AcDbObjectId lineTypeId() const override;
  AcGiFillType fillType() const override;
  AcDb::LineWeight lineWeight() const override;
  double lineTypeScale() const override;
  double thickness() const override;
  AcCmTransparency transparency() const override;

 private:
  Impl& m_impl;
};

// Answers the plot questions from the recorder's settings, and the database from a setting or from
// the entity being drawn.
class RecorderContext : public AcGiContext {
 public:
  explicit RecorderContext(Impl& impl) : m_impl(impl) {}
  Adesk::Boolean isPlotGeneration() const override;
  Adesk::Boolean isPsOut() const override;
  AcDbDatabase* database() const override;

 private:
  Impl& m_impl;
};

// The primitives, shared by the world and the viewport geometry.
template <class Base>
class RecorderGeometry : public Base {
 public:
  // Base only chooses the interface that is implemented. Both instantiations work on the same
  // Impl, so a transform pushed through one geometry also applies to primitives sent through the
  // other.
  explicit RecorderGeometry(Impl& impl) : m_impl(impl) {}
  void getModelToWorldTransform(AcGeMatrix3d& xform) const override;
  void getWorldToModelTransform(AcGeMatrix3d& xform) const override;
  Adesk::Boolean pushModelTransform(const AcGeVector3d& normal) override;
  Adesk::Boolean pushModelTransform(const AcGeMatrix3d& xform) override;
  Adesk::Boolean popModelTransform() override;
  Adesk::Boolean circle(const AcGePoint3d& center, double radius, const AcGeVector3d& normal) const override;
  Adesk::Boolean circle(const AcGePoint3d& first, const AcGePoint3d& second, const AcGePoint3d& third) const override;
  Adesk::Boolean circularArc(const AcGePoint3d& center, double radius, const AcGeVector3d& normal,
                             const AcGeVector3d& startVector, double sweepAngle, AcGiArcType arcType) const override;
  Adesk::Boolean circularArc(const AcGePoint3d& start, const AcGePoint3d& point, const AcGePoint3d& end,
                             AcGiArcType arcType) const override;
  Adesk::Boolean polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList, const AcGeVector3d* pNormal,
                          Adesk::LongPtr lBaseSubEntMarker) const override;
  Adesk::Boolean ellipticalArc(const AcGePoint3d& center, const AcGeVector3d& normal, double majorAxisLength,
                               double minorAxisLength, double startDegreeInRads, double endDegreeInRads,
                               double tiltDegreeInRads, AcGiArcType arcType) const override;
  Adesk::Boolean xline(const AcGePoint3d& first, const AcGePoint3d& second) const override;
  Adesk::Boolean ray(const AcGePoint3d& base, const AcGePoint3d& through) const override;
  Adesk::Boolean shell(Adesk::UInt32 nbVertex, const AcGePoint3d* pVertexList, Adesk::UInt32 faceListSize,
                       const Adesk::Int32* pFaceList, const AcGiEdgeData* pEdgeData, const AcGiFaceData* pFaceData,
                       const AcGiVertexData* pVertexData, const resbuf* pResBuf,
                       bool bAutoGenerateNormals) const override;
  Adesk::Boolean mesh(Adesk::UInt32 rows, Adesk::UInt32 columns, const AcGePoint3d* pVertexList,
                      const AcGiEdgeData* pEdgeData, const AcGiFaceData* pFaceData, const AcGiVertexData* pVertexData,
                      bool bAutoGenerateNormals) const override;
  Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      double height, double width, double oblique, const ACHAR* pMsg) const override;
  Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      const ACHAR* pMsg, Adesk::Int32 length, Adesk::Boolean raw,
                      const AcGiTextStyle& textStyle) const override;
  Adesk::Boolean draw(AcGiDrawable* drawable) const override;

 private:
  // The constness of the primitives does not reach through a reference, which is why const methods
  // such as circle can still add records.
  Impl& m_impl;
};

// The context passed to worldDraw. Its accessors give out objects that live inside Impl, so they
// are the same on each call and last as long as the recorder.
class RecorderWorldDraw : public AcGiWorldDraw {
 public:
  explicit RecorderWorldDraw(Impl& impl) : m_impl(impl) {}
  AcGiRegenType regenType() const override;
  AcGiSubEntityTraits& subEntityTraits() const override;
  AcGiGeometry* rawGeometry() const override;
  AcGiContext* context() override;
  Adesk::Boolean regenAbort() const override;
  Adesk::Boolean isDragging() const override;
  double deviation(const AcGiDeviationType type, const AcGePoint3d& point) const override;
  Adesk::UInt32 numberOfIsolines() const override;
  AcGiWorldGeometry& geometry() const override;

 private:
  Impl& m_impl;
};

// The context passed to viewportDraw. It has the viewport flavour of the geometry and gives out
// the test's viewport; the abort count, deviation questions and isolines are shared with the world
// context.
class RecorderViewportDraw : public AcGiViewportDraw {
 public:
  explicit RecorderViewportDraw(Impl& impl) : m_impl(impl) {}
  AcGiRegenType regenType() const override;
  AcGiSubEntityTraits& subEntityTraits() const override;
  AcGiGeometry* rawGeometry() const override;
  AcGiContext* context() override;
  Adesk::Boolean regenAbort() const override;
  Adesk::Boolean isDragging() const override;
  double deviation(const AcGiDeviationType type, const AcGePoint3d& point) const override;
  Adesk::UInt32 numberOfIsolines() const override;
  AcGiViewportGeometry& geometry() const override;
  AcGiViewport& viewport() const override;
  AcDbObjectId viewportObjectId() const override;

 private:
  Impl& m_impl;
};

}  // namespace recorder

// The whole state of one recorder, with the six interface objects that work on it.
struct GiRecorder::Impl {
  // These six objects are constructed before the fields below, so their constructors may only
  // store the reference and not use it. Impl must also stay at one address; GiRecorder ensures
  // that by holding it through a pointer.
  recorder::RecorderTraits traitsObject{*this};
  recorder::RecorderContext contextObject{*this};
  recorder::RecorderGeometry<AcGiWorldGeometry> worldGeometry{*this};
  recorder::RecorderGeometry<AcGiViewportGeometry> viewportGeometry{*this};
  recorder::RecorderWorldDraw worldDrawObject{*this};
  recorder::RecorderViewportDraw viewportDrawObject{*this};
  mutable TestViewport viewport;

  AcGiRegenType regenType = kAcGiStandardDisplay;
  bool plotGeneration = false;
  bool psOut = false;
  bool dragging = false;
  // Number of the regenAbort call, counted from 1, at which the answer turns true; 0 or less means
  // that no abort is asked for.
  int abortFrom = 0;
  int abortCalls = 0;
  // Length of both deviation tables. A deviation type is used directly as an index into them, so
  // the range checks in Deviation and in the two setters depend on this number.
  static constexpr int kDeviationTypes = 5;
  // An empty function means that the fixed value of the same type is the answer; otherwise the
  // function wins.
  std::function<double(const AcGePoint3d&)> deviations[kDeviationTypes];
  double fixedDeviations[kDeviationTypes] = {0.01, 0.01, 0.01, 0.01, 0.01};
  std::vector<GiRecorder::DeviationQuestion> questions;
  Adesk::UInt32 isolines = 4;
  // Where an entity's traits start, before its own properties are laid over them.
  GiTraits initialTraits;
  AcDbDatabase* database = nullptr;      // programmed
  AcDbDatabase* drawnDatabase = nullptr;  // of the entity drawn now
  GiTraits traits;
  // The composed model transforms; a pass owns what it pushed above its base.
  std::vector<AcGeMatrix3d> stack;
  // What RunPass has to remember while a drawable's body is running; nested drawables put further
  // entries on top.
  struct Pass {
    // Size of the stack when the pass began. Entries below it belong to the callers, and Pop
    // refuses to remove them.
    std::size_t base;
    bool underflow = false;
  };
  std::vector<Pass> passes;
  std::vector<GiRecord> records;
  // When false, new records are dropped, but traits, transforms and counters go on changing as
  // usual.
  bool keepRecords = true;
  // How many draw calls of the geometry are open around the current one; 0 for the outermost
  // drawable.
  int depth = 0;

  // The last entry is already the product of what was pushed, so nothing is multiplied here. With
  // an empty stack the answer is the default matrix, the identity.
  AcGeMatrix3d Model() const { return stack.empty() ? AcGeMatrix3d() : stack.back(); }

  // Counts first and compares afterwards: with abortFrom 3, calls 1 and 2 answer false and call 3
  // and later ones true. The world and the viewport context share the count.
  Adesk::Boolean RegenAbort() {
    ++abortCalls;
    return abortFrom > 0 && abortCalls >= abortFrom ? Adesk::kTrue : Adesk::kFalse;
  }
  double Deviation(AcGiDeviationType type, const AcGePoint3d& point) {
    if (type < 0 || type >= kDeviationTypes)
      kvs::testing::misuse("GiRecorder: deviation of type " + std::to_string(static_cast<int>(type)));
    // Logged before the answer is worked out, so a question whose function throws is still in the
    // list.
    questions.push_back({type, point});
    return deviations[type] ? deviations[type](point) : fixedDeviations[type];
  }

  // Used for records other than primitives. They get the current depth, while their traits and
  // model keep their defaults, so only primitive records can be read for those.
  void Add(GiRecord::Kind kind, std::string name, std::string args) {
    GiRecord record;
    record.kind = kind;
    record.name = std::move(name);
    record.args = std::move(args);
    record.depth = depth;
    if (keepRecords) records.push_back(std::move(record));
  }
  void Trait(std::string name, std::string args) { Add(GiRecord::Kind::Trait, std::move(name), std::move(args)); }
  // A primitive record with its name, arguments and points; the caller adds the rest and takes it.
  static GiRecord Primitive(std::string name, std::string args, std::vector<AcGePoint3d> points) {
    GiRecord record;
    record.kind = GiRecord::Kind::Primitive;
    record.name = std::move(name);
    record.args = std::move(args);
    record.points = std::move(points);
    return record;
  }
  // Records the primitive with the current depth, traits and model transform.
  Adesk::Boolean Take(GiRecord record) {
    record.depth = depth;
    // Copies of the current state: a trait or transform changed later leaves the records already
    // taken as they were.
    record.traits = traits;
    record.model = Model();
    if (keepRecords) records.push_back(std::move(record));
    // True also when records are not kept, so that a drawing takes the same course either way.
    return Adesk::kTrue;
  }

  Adesk::Boolean Push(const AcGeMatrix3d& xform, std::string args) {
    // The new transform goes on the right, so it acts on a point first. After a move by (10,0,0)
    // and then a scaling by 2, the point (1,0,0) becomes (2,0,0) and then (12,0,0).
    stack.push_back(Model() * xform);
    Add(GiRecord::Kind::Push, "pushModelTransform", std::move(args));
    return Adesk::kTrue;
  }
  Adesk::Boolean Pop() {
    // The floor is the base of the innermost pass, or 0 outside a pass. With base 2, a stack of 3
    // may lose an entry, but a stack of 2 may not, since both entries belong to callers.
    if (stack.size() <= (passes.empty() ? 0 : passes.back().base)) {
      Add(GiRecord::Kind::Pop, "popModelTransform", "refused");
      // Inside a pass the misuse is reported when the pass ends (its stack put back first).
      if (passes.empty()) kvs::testing::misuse("GiRecorder: popModelTransform without a model transform pushed");
      // The drawing goes on after a refused pop, so several of them in one pass end up as a single
      // report.
      passes.back().underflow = true;
      return Adesk::kFalse;
    }
    // Entries are composed when pushed, so removing the last one brings the previous transform
    // back without any inverse or rounding.
    stack.pop_back();
    Add(GiRecord::Kind::Pop, "popModelTransform", "");
    return Adesk::kTrue;
  }

  // One pass of a drawable: its records, then the misuse check of its transforms.
  template <class Body>
  void RunPass(const std::string& pass, const std::string& who, Body&& body) {
    // Begin comes before the body and End after it, so the body's records lie between the two. If
    // the body throws, the Begin record stays without an End.
    Add(GiRecord::Kind::Begin, pass, who);
    // The current size becomes the base rather than the stack being emptied, so a nested drawable
    // is still drawn under its caller's transforms.
    passes.push_back({stack.size()});
    std::string answer;
    try {
      answer = body();
    } catch (...) {
      // Drops what the body left pushed before the exception travels on, so an outer pass finds
      // the stack it knows. The min lets the stack only shrink, because growing it would add
      // identity entries that nobody pushed.
      stack.resize(std::min(stack.size(), passes.back().base));
      passes.pop_back();
      throw;
    }
    // A copy, because pop_back destroys the entry while its base and flag are still needed below.
    const Pass done = passes.back();
    passes.pop_back();
    // The subtraction is unsigned and relies on Pop never going under the base. With base 1 and a
    // stack of 3, two transforms are left over.
    const std::size_t left = stack.size() - done.base;
    stack.resize(done.base);
    // The stack is cut back and End is recorded before either report below, so the recorder is in
    // order again even if a report leaves this function.
    Add(GiRecord::Kind::End, pass, answer.empty() ? who : who + " " + answer);
    if (left)
      kvs::testing::misuse("GiRecorder: " + pass + " of " + who + " ended with " + std::to_string(left) +
                           " model transform(s) still pushed");
    // Both reports can apply to one pass, for instance a refused pop followed by a push without
    // its pop; the transforms left over are reported first.
    if (done.underflow)
      kvs::testing::misuse("GiRecorder: " + pass + " of " + who + " popped a model transform it did not push");
  }

  // Draws one drawable in one or two passes. An entity starts from its own properties, while any
  // other drawable goes on with the traits and database of its caller.
  void DrawPasses(AcGiDrawable& drawable) {
    // Taken before the entity's properties overwrite the current traits; Restore below puts this
    // copy back.
    const GiTraits saved = traits;
    AcDbDatabase* const savedDatabase = drawnDatabase;
    std::string who = "drawable";
    if (auto* entity = dynamic_cast<AcDbEntity*>(&drawable)) {
      who = ObjectAccess::Name(*entity);
      drawnDatabase = entity->database();
      // Starts from the initial traits and not from the caller's, so nothing set by an outer
      // drawing leaks into a nested entity. The lines below replace what the entity knows itself;
      // fill type, thickness and transparency keep their initial values.
      traits = initialTraits;
      traits.marker = 0;
      traits.trueColor = entity->entityColor();
      // Index and true colour are separate fields with separate getters, so both have to be filled
      // from the entity.
      traits.color = static_cast<Adesk::UInt16>(entity->colorIndex());
      traits.layer = entity->layerId();
      traits.linetype = entity->linetypeId();
      traits.lineWeight = entity->lineWeight();
      traits.linetypeScale = entity->linetypeScale();
    }
    // Whatever ends the drawing, the caller's traits and database come back.
    struct Restore {
      Impl& impl;
      GiTraits traits;
      AcDbDatabase* database;
      ~Restore() {
        impl.traits = traits;
        impl.drawnDatabase = database;
      }
    } restore{*this, saved, savedDatabase};
    // Kept outside the lambda because the choice of the second pass needs it; RunPass itself sees
    // the answer only as text for the End record.
    bool worldAnswer = true;
    RunPass("worldDraw", who, [&] {
      worldAnswer = drawable.worldDraw(&worldDrawObject);
      return std::string(worldAnswer ? "true" : "false");
    });
    // The second pass starts with the traits worldDraw left behind, as nothing resets them in
    // between. Transforms do not carry over, because RunPass has cut the stack back.
    if (!worldAnswer)
      RunPass("viewportDraw", who, [&] {
        drawable.viewportDraw(&viewportDrawObject);
        return std::string();
      });
  }
};

namespace recorder {

// Traits.
void RecorderTraits::setColor(Adesk::UInt16 color) {
  // Keeps both colour fields in step. An index that the colour class does not accept is still
  // stored as the index, and the true colour is set to the method "none" so that the previous
  // colour does not linger there.
  m_impl.traits.color = color;
  if (m_impl.traits.trueColor.setColorIndex(static_cast<Adesk::Int16>(color)) != Acad::eOk)
    m_impl.traits.trueColor.setColorMethod(AcCmEntityColor::kNone);
  m_impl.Trait("color", std::to_string(color));
}
void RecorderTraits::setTrueColor(const AcCmEntityColor& color) {
  m_impl.traits.trueColor = color;
  // The index follows the true colour, so color() does not go on answering the value of an earlier
  // setColor.
  m_impl.traits.color = static_cast<Adesk::UInt16>(color.colorIndex());
  m_impl.Trait("trueColor", Colour(color));
}
void RecorderTraits::setLayer(AcDbObjectId layerId) {
  m_impl.traits.layer = layerId;
  m_impl.Trait("layer", Id(layerId));
}
void RecorderTraits::setLineType(AcDbObjectId linetypeId) {
  m_impl.traits.linetype = linetypeId;
  m_impl.Trait("lineType", Id(linetypeId));
}
void RecorderTraits::setSelectionMarker(Adesk::LongPtr marker) {
  // Holds until it is set again; a nested entity starts at 0 and the caller's marker returns after
  // it. The marker passed to polyline is kept apart, in that record's number.
  m_impl.traits.marker = marker;
  m_impl.Trait("selectionMarker", std::to_string(marker));
}
void RecorderTraits::setFillType(AcGiFillType fillType) {
  m_impl.traits.fillType = fillType;
  m_impl.Trait("fillType", std::to_string(static_cast<int>(fillType)));
}
void RecorderTraits::setLineWeight(AcDb::LineWeight lineWeight) {
  m_impl.traits.lineWeight = lineWeight;
  m_impl.Trait("lineWeight", std::to_string(static_cast<int>(lineWeight)));
}
void RecorderTraits::setLineTypeScale(double scale) {
  m_impl.traits.linetypeScale = scale;
  m_impl.Trait("lineTypeScale", Num(scale));
}
void RecorderTraits::setThickness(double thickness) {
  m_impl.traits.thickness = thickness;
  m_impl.Trait("thickness", Num(thickness));
}
void RecorderTraits::setTransparency(const AcCmTransparency& transparency) {
  m_impl.traits.transparency = transparency;
  m_impl.Trait("transparency", Transparency(transparency));
}
// The getters read the current traits, so a drawing sees the entity's own property until it sets
// something else. Reading adds no record.
Adesk::UInt16 RecorderTraits::color() const { return m_impl.traits.color; }
AcCmEntityColor RecorderTraits::trueColor() const { return m_impl.traits.trueColor; }
AcDbObjectId RecorderTraits::layerId() const { return m_impl.traits.layer; }
AcDbObjectId RecorderTraits::lineTypeId() const { return m_impl.traits.linetype; }
AcGiFillType RecorderTraits::fillType() const { return m_impl.traits.fillType; }
AcDb::LineWeight RecorderTraits::lineWeight() const { return m_impl.traits.lineWeight; }
double RecorderTraits::lineTypeScale() const { return m_impl.traits.linetypeScale; }
double RecorderTraits::thickness() const { return m_impl.traits.thickness; }
AcCmTransparency RecorderTraits::transparency() const { return m_impl.traits.transparency; }

// Context.
Adesk::Boolean RecorderContext::isPlotGeneration() const { return m_impl.plotGeneration; }
Adesk::Boolean RecorderContext::isPsOut() const { return m_impl.psOut; }
// A database set on the recorder wins over the one of the entity being drawn. A nested drawable
// that is not an entity still gets the enclosing entity's database; with neither, the answer is
// null.
AcDbDatabase* RecorderContext::database() const {
  return m_impl.database ? m_impl.database : m_impl.drawnDatabase;
}

// Geometry.
template <class Base>
void RecorderGeometry<Base>::getModelToWorldTransform(AcGeMatrix3d& xform) const {
  xform = m_impl.Model();
}
template <class Base>
void RecorderGeometry<Base>::getWorldToModelTransform(AcGeMatrix3d& xform) const {
  // Inverts the whole composed transform, so it needs one that has an inverse; a scaling by 0, for
  // instance, has none.
  xform = m_impl.Model().inverse();
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::pushModelTransform(const AcGeVector3d& normal) {
  // A refused normal is recorded but pushes nothing. The caller must look at the answer and leave
  // out its pop, which would otherwise remove an earlier transform or be refused itself.
  if (!kvs::standin::host::UsableDirection(normal)) {
    m_impl.Add(GiRecord::Kind::Push, "pushModelTransform", "normal=" + Vector(normal) + " refused");
    return Adesk::kFalse;
  }
  return m_impl.Push(AcGeMatrix3d::planeToWorld(normal), "normal=" + Vector(normal));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::pushModelTransform(const AcGeMatrix3d& xform) {
  return m_impl.Push(xform, Matrix(xform));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::popModelTransform() {
  return m_impl.Pop();
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circle(const AcGePoint3d& center, double radius,
                                              const AcGeVector3d& normal) const {
  // The two circle forms share a name and are told apart by their data: this one has one point, a
  // normal and a radius, the other three points and neither vectors nor values.
  GiRecord record = Impl::Primitive("circle", Point(center) + " " + Num(radius) + " " + Vector(normal), {center});
  record.vectors = {normal};
  record.values = {radius};
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circle(const AcGePoint3d& first, const AcGePoint3d& second,
                                              const AcGePoint3d& third) const {
  return m_impl.Take(
      Impl::Primitive("circle", Point(first) + " " + Point(second) + " " + Point(third), {first, second, third}));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circularArc(const AcGePoint3d& center, double radius,
                                                   const AcGeVector3d& normal, const AcGeVector3d& startVector,
                                                   double sweepAngle, AcGiArcType arcType) const {
  GiRecord record = Impl::Primitive("circularArc",
                                    Point(center) + " " + Num(radius) + " " + Vector(normal) + " " +
                                        Vector(startVector) + " " + Num(sweepAngle) + " " +
                                        std::to_string(static_cast<int>(arcType)),
                                    {center});
  // The position in the lists is all that tells the entries apart: normal before start vector,
  // radius before sweep angle. A change of order changes the meaning of the record.
  record.vectors = {normal, startVector};
  record.values = {radius, sweepAngle};
  record.number = arcType;
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circularArc(const AcGePoint3d& start, const AcGePoint3d& point,
                                                   const AcGePoint3d& end, AcGiArcType arcType) const {
  GiRecord record = Impl::Primitive(
      "circularArc",
      Point(start) + " " + Point(point) + " " + Point(end) + " " + std::to_string(static_cast<int>(arcType)),
      {start, point, end});
  // The arc type is in number for both arc forms; the count of points, 1 or 3, shows which form
  // was called.
  record.number = arcType;
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                                                const AcGeVector3d* pNormal, Adesk::LongPtr lBaseSubEntMarker) const {
  // A null pointer is accepted together with a count of 0 and gives a polyline without points.
  if (nbPoints && !pVertexList) kvs::testing::misuse("GiRecorder: polyline of " + std::to_string(nbPoints) + " points without points");
  std::vector<AcGePoint3d> points(pVertexList, pVertexList + nbPoints);
  std::string args = std::to_string(nbPoints);
  for (const AcGePoint3d& p : points) args += " " + Point(p);
  args += " normal=" + (pNormal ? Vector(*pNormal) : std::string("-"));
  args += " marker=" + std::to_string(lBaseSubEntMarker);
  // The text has to be finished by now, since the points are moved into the record and the local
  // vector can no longer be read.
  GiRecord record = Impl::Primitive("polyline", std::move(args), std::move(points));
  // Without a normal the vectors stay empty and the text shows "-", so a missing normal differs
  // from any given one.
  if (pNormal) record.vectors = {*pNormal};
  // For a polyline, number is the marker, while for arcs it is the arc type; read it only together
  // with the record's name.
  record.number = lBaseSubEntMarker;
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::ellipticalArc(const AcGePoint3d& center, const AcGeVector3d& normal,
                                                     double majorAxisLength, double minorAxisLength,
                                                     double startDegreeInRads, double endDegreeInRads,
                                                     double tiltDegreeInRads, AcGiArcType arcType) const {
  GiRecord record = Impl::Primitive("ellipticalArc",
                                    Point(center) + " " + Vector(normal) + " " + Num(majorAxisLength) + " " +
                                        Num(minorAxisLength) + " " + Num(startDegreeInRads) + " " +
                                        Num(endDegreeInRads) + " " + Num(tiltDegreeInRads) + " " +
                                        std::to_string(static_cast<int>(arcType)),
                                    {center});
  record.vectors = {normal};
  // Five plain doubles in the order of the parameters: major and minor length, start, end, tilt.
  // They are stored as passed, with no range applied to the angles.
  record.values = {majorAxisLength, minorAxisLength, startDegreeInRads, endDegreeInRads, tiltDegreeInRads};
  record.number = arcType;
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::xline(const AcGePoint3d& first, const AcGePoint3d& second) const {
  // Both points are kept as given. The line is not cut to any extents here, so whoever reads the
  // record has to deal with its infinite length; the same goes for ray.
  return m_impl.Take(Impl::Primitive("xline", Point(first) + " " + Point(second), {first, second}));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::ray(const AcGePoint3d& base, const AcGePoint3d& through) const {
  return m_impl.Take(Impl::Primitive("ray", Point(base) + " " + Point(through), {base, through}));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::shell(Adesk::UInt32 nbVertex, const AcGePoint3d* pVertexList,
                                             Adesk::UInt32 faceListSize, const Adesk::Int32* pFaceList,
                                             const AcGiEdgeData* pEdgeData, const AcGiFaceData* pFaceData,
                                             const AcGiVertexData* pVertexData, const resbuf*,
                                             bool bAutoGenerateNormals) const {
  // Null pointers are accepted for empty lists; only a count without its data is reported.
  if ((nbVertex && !pVertexList) || (faceListSize && !pFaceList))
    kvs::testing::misuse("GiRecorder: shell without its vertices or faces");
  std::vector<AcGePoint3d> points(pVertexList, pVertexList + nbVertex);
  // Vertices and faces are copied, so the record does not depend on the caller's arrays after the
  // call.
  std::vector<Adesk::Int32> faces(pFaceList, pFaceList + faceListSize);
  std::string args = std::to_string(nbVertex);
  for (const AcGePoint3d& p : points) args += " " + Point(p);
  args += " faces=";
  // The list is written flat, counts and indices alike: one face over four vertices reads
  // "4,0,1,2,3".
  for (Adesk::UInt32 i = 0; i < faceListSize; ++i) args += (i ? "," : "") + std::to_string(faces[i]);
  GiRecord record = Impl::Primitive("shell", std::move(args), std::move(points));
  record.faceList = std::move(faces);
  record.autoNormals = bAutoGenerateNormals;
  // Counts from the list in the record, because the local one has been moved away. The result says
  // how many edge and face entries the caller's data arrays must have.
  const ShellCounts counts = CountShell(nbVertex, record.faceList);
  // The data cannot be counted over a face list that runs past its end or names a missing vertex: the
  // shell is refused.
  if (counts.valid) CopyData(record, counts.edges, counts.faces, nbVertex, pEdgeData, pFaceData, pVertexData);
  // Added after CopyData, since the text describes the data now held in the record.
  record.args += DataText(record) + (counts.valid ? "" : " refused");
  // A refused shell is recorded too, so a test can see what was sent; only the answer tells the
  // drawing about the refusal.
  m_impl.Take(std::move(record));
  return counts.valid ? Adesk::kTrue : Adesk::kFalse;
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::mesh(Adesk::UInt32 rows, Adesk::UInt32 columns, const AcGePoint3d* pVertexList,
                                            const AcGiEdgeData* pEdgeData, const AcGiFaceData* pFaceData,
                                            const AcGiVertexData* pVertexData, bool bAutoGenerateNormals) const {
  // Widened before multiplying, so a large grid does not wrap around in 32 bits.
  const std::size_t count = static_cast<std::size_t>(rows) * columns;
  if (count && !pVertexList) kvs::testing::misuse("GiRecorder: mesh without its vertices");
  std::vector<AcGePoint3d> points(pVertexList, pVertexList + count);
  std::string args = std::to_string(rows) + " " + std::to_string(columns);
  for (const AcGePoint3d& p : points) args += " " + Point(p);
  GiRecord record = Impl::Primitive("mesh", std::move(args), std::move(points));
  record.rows = rows;
  record.columns = columns;
  record.autoNormals = bAutoGenerateNormals;
  // Edges along the columns plus edges along the rows: 3 rows and 4 columns give 2*4 + 3*3 = 17.
  // The check for zero is needed because rows - 1 is unsigned and would wrap to a huge count.
  const std::size_t edges = rows && columns ? std::size_t(rows - 1) * columns + std::size_t(columns - 1) * rows : 0;
  // One face for each cell between neighbouring rows and columns, so 3 by 4 vertices give 2*3 = 6.
  // A single row or column has edges but no faces.
  const std::size_t faces = rows && columns ? std::size_t(rows - 1) * (columns - 1) : 0;
  CopyData(record, edges, faces, count, pEdgeData, pFaceData, pVertexData);
  record.args += DataText(record);
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::text(const AcGePoint3d& position, const AcGeVector3d& normal,
                                            const AcGeVector3d& direction, double height, double width,
                                            double oblique, const ACHAR* pMsg) const {
  GiRecord record = Impl::Primitive("text",
                                    Point(position) + " " + Vector(normal) + " " + Vector(direction) + " " +
                                        Num(height) + " " + Num(width) + " " + Num(oblique) + " " + Quoted(pMsg),
                                    {position});
  record.vectors = {normal, direction};
  // Height, width, oblique: the same order in which the form with a text style stores its size, X
  // scale and oblique angle, so both can be read alike.
  record.values = {height, width, oblique};
  // This form has no length parameter; -1 is also what the other form treats as "the whole
  // string".
  record.number = -1;
  record.text = pMsg ? pMsg : u"";
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::text(const AcGePoint3d& position, const AcGeVector3d& normal,
                                            const AcGeVector3d& direction, const ACHAR* pMsg, Adesk::Int32 length,
                                            Adesk::Boolean raw, const AcGiTextStyle& textStyle) const {
  GiRecord record = Impl::Primitive(
      "text",
      Point(position) + " " + Vector(normal) + " " + Vector(direction) + " " + Quoted(pMsg, length) +
          " length=" + std::to_string(length) + " raw=" + (raw ? "1" : "0") + " " + StyleText(textStyle),
      {position});
  record.vectors = {normal, direction};
  record.values = {textStyle.textSize(), textStyle.xScale(), textStyle.obliquingAngle()};
  record.number = length;
  std::u16string_view message(pMsg ? pMsg : u"");
  // A negative length takes the whole message, and a length past the end is cut to it. For
  // "ABCDE", 3 gives "ABC", while 9 and -1 give "ABCDE".
  if (length >= 0) message = message.substr(0, std::min(message.size(), static_cast<std::size_t>(length)));
  record.text = std::u16string(message);
  record.raw = raw;
  record.textStyle = textStyle;
  return m_impl.Take(std::move(record));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::draw(AcGiDrawable* drawable) const {
  // A null drawable is answered with false and leaves no trace in the records.
  if (!drawable) return Adesk::kFalse;
  // Recorded before the depth goes up: called at depth 0, this record has depth 0 and the
  // drawable's passes have depth 1. There is no End for it; the return to the lower depth marks
  // its end.
  m_impl.Add(GiRecord::Kind::Begin, "draw", "");
  ++m_impl.depth;
  struct Depth {
    int& depth;
    // Works through a reference to the recorder's counter, so the depth also comes back when the
    // nested drawing throws.
    ~Depth() { --depth; }
  } depth{m_impl.depth};
  m_impl.DrawPasses(*drawable);
  return Adesk::kTrue;
}

// Draw contexts.
AcGiRegenType RecorderWorldDraw::regenType() const { return m_impl.regenType; }
AcGiSubEntityTraits& RecorderWorldDraw::subEntityTraits() const { return m_impl.traitsObject; }
AcGiGeometry* RecorderWorldDraw::rawGeometry() const { return &m_impl.worldGeometry; }
AcGiContext* RecorderWorldDraw::context() { return &m_impl.contextObject; }
Adesk::Boolean RecorderWorldDraw::regenAbort() const { return m_impl.RegenAbort(); }
Adesk::Boolean RecorderWorldDraw::isDragging() const { return m_impl.dragging; }
double RecorderWorldDraw::deviation(const AcGiDeviationType type, const AcGePoint3d& point) const {
  return m_impl.Deviation(type, point);
}
Adesk::UInt32 RecorderWorldDraw::numberOfIsolines() const { return m_impl.isolines; }
AcGiWorldGeometry& RecorderWorldDraw::geometry() const { return m_impl.worldGeometry; }

AcGiRegenType RecorderViewportDraw::regenType() const { return m_impl.regenType; }
AcGiSubEntityTraits& RecorderViewportDraw::subEntityTraits() const { return m_impl.traitsObject; }
AcGiGeometry* RecorderViewportDraw::rawGeometry() const { return &m_impl.viewportGeometry; }
AcGiContext* RecorderViewportDraw::context() { return &m_impl.contextObject; }
Adesk::Boolean RecorderViewportDraw::regenAbort() const { return m_impl.RegenAbort(); }
Adesk::Boolean RecorderViewportDraw::isDragging() const { return m_impl.dragging; }
double RecorderViewportDraw::deviation(const AcGiDeviationType type, const AcGePoint3d& point) const {
  return m_impl.Deviation(type, point);
}
Adesk::UInt32 RecorderViewportDraw::numberOfIsolines() const { return m_impl.isolines; }
AcGiViewportGeometry& RecorderViewportDraw::geometry() const { return m_impl.viewportGeometry; }
AcGiViewport& RecorderViewportDraw::viewport() const { return m_impl.viewport; }
AcDbObjectId RecorderViewportDraw::viewportObjectId() const { return m_impl.viewport.objectId; }

}  // namespace recorder

// A number set by the test wins. Otherwise the id comes from the system variable CVPORT, and a
// failed query or a value that is not positive gives 0.
Adesk::ULongPtr TestViewport::viewportId() const {
  if (number) return *number;
  resbuf value{};
  return acedGetVar(u"CVPORT", &value) == RTNORM && value.resval.rint > 0
             ? static_cast<Adesk::ULongPtr>(value.resval.rint)
             : 0;
}

GiRecorder::GiRecorder() : m_impl(std::make_unique<Impl>()) {}
// Defaulted here and not in the class, because the unique_ptr needs the complete Impl to delete
// it.
GiRecorder::~GiRecorder() = default;

void GiRecorder::setRegenType(AcGiRegenType type) {
  if (type != kAcGiStandardDisplay && type != kAcGiShadedDisplay && type != kAcGiSaveWorldDrawForProxy)
    kvs::testing::misuse("GiRecorder: regen type " + std::to_string(static_cast<int>(type)) + " is not 2, 4 or 6");
  m_impl->regenType = type;
}
void GiRecorder::setPlotGeneration(bool on) { m_impl->plotGeneration = on; }
void GiRecorder::setPsOut(bool on) { m_impl->psOut = on; }
void GiRecorder::setDragging(bool on) { m_impl->dragging = on; }
// The calls are counted from construction or the last clear, not from this setting, so calls
// already made count towards the limit.
void GiRecorder::setRegenAbortFrom(int call) { m_impl->abortFrom = call; }
int GiRecorder::regenAbortCalls() const { return m_impl->abortCalls; }
void GiRecorder::setDeviation(AcGiDeviationType type, double deviation) {
  // Any value is answered as set, so that tests can show how a drawing refuses a deviation <= 0.
  if (type < 0 || type >= Impl::kDeviationTypes)
    kvs::testing::misuse("GiRecorder: deviation of type " + std::to_string(static_cast<int>(type)));
  // The function has to go, as Deviation would otherwise prefer it and ignore the new fixed value.
  m_impl->deviations[type] = nullptr;
  m_impl->fixedDeviations[type] = deviation;
}
void GiRecorder::setDeviation(AcGiDeviationType type, std::function<double(const AcGePoint3d&)> deviation) {
  // An empty function is reported because it would silently mean the fixed value. To leave a
  // function again, set a fixed deviation.
  if (type < 0 || type >= Impl::kDeviationTypes || !deviation)
    kvs::testing::misuse("GiRecorder: deviation function of type " + std::to_string(static_cast<int>(type)));
  m_impl->deviations[type] = std::move(deviation);
}
const std::vector<GiRecorder::DeviationQuestion>& GiRecorder::deviationQuestions() const { return m_impl->questions; }
void GiRecorder::setIsolines(Adesk::UInt32 isolines) { m_impl->isolines = isolines; }
void GiRecorder::setInitialTraits(const GiTraits& traits) {
  m_impl->initialTraits = traits;
  // While a pass is running, its current traits are left alone and the new ones apply from the
  // next entity on. Outside a pass they take effect at once, also for primitives sent directly to
  // a context.
  if (m_impl->passes.empty()) m_impl->traits = traits;
}
const GiTraits& GiRecorder::initialTraits() const { return m_impl->initialTraits; }
// Null removes the setting, and the context answers with the drawn entity's database again.
void GiRecorder::setDatabase(AcDbDatabase* database) { m_impl->database = database; }
TestViewport& GiRecorder::testViewport() { return m_impl->viewport; }
AcGiWorldDraw& GiRecorder::worldDraw() { return m_impl->worldDrawObject; }
AcGiViewportDraw& GiRecorder::viewportDraw() { return m_impl->viewportDrawObject; }
// Starts an outermost drawable directly, without the "draw" record and the extra depth that a
// nested one gets.
void GiRecorder::drawPasses(AcGiDrawable& drawable) { m_impl->DrawPasses(drawable); }
// A reference to the live list: further drawing adds to it and clear empties it, so copy the
// records to keep them.
const std::vector<GiRecord>& GiRecorder::records() const { return m_impl->records; }

// Affects only what is recorded from now on; records already in the list stay. Deviation questions
// and abort calls are collected either way.
void GiRecorder::setKeepRecords(bool keep) { m_impl->keepRecords = keep; }

// Forgets what was drawn but keeps the settings, such as regen type, deviations, isolines and
// database. Call it between drawings and not from inside one, since a running pass still needs its
// entry in passes when its body returns.
void GiRecorder::clear() {
  m_impl->records.clear();
  m_impl->stack.clear();
  m_impl->passes.clear();
  m_impl->depth = 0;
  m_impl->traits = m_impl->initialTraits;
  // Makes the limit of setRegenAbortFrom, which itself stays set, count anew for the next drawing.
  m_impl->abortCalls = 0;
  m_impl->questions.clear();
}

}  // namespace kvs::testing::host
