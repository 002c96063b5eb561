// The recorder behind the host's drawing interfaces: traits, context, geometry and the two draw
// contexts, each adding what it is called with to one record list.
#include <Host/Testing/GiRecorder.h>

#include <Host/AcEd.h>
#include <Host/AcGiTextStyle.h>

#include <Windows/Testing/Testing.h>

#include "db/ObjectAccess.h"
#include "entities/EntitySupport.h"
#include "gi/GiFormat.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace kvs::testing::host {

using namespace kvs::standin::host::gi;
using kvs::standin::host::ObjectAccess;

namespace {

using Impl = GiRecorder::Impl;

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
  Adesk::UInt16 color() const override;
  AcCmEntityColor trueColor() const override;
  AcDbObjectId layerId() const override;
  AcDbObjectId lineTypeId() const override;
  AcGiFillType fillType() const override;
  AcDb::LineWeight lineWeight() const override;
  double lineTypeScale() const override;

 private:
  Impl& m_impl;
};

class RecorderContext : public AcGiContext {
 public:
  explicit RecorderContext(Impl& impl) : m_impl(impl) {}
  Adesk::Boolean isPlotGeneration() const override;
  AcDbDatabase* database() const override;

 private:
  Impl& m_impl;
};

// The primitives, shared by the world and the viewport geometry.
template <class Base>
class RecorderGeometry : public Base {
 public:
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
  Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      double height, double width, double oblique, const ACHAR* pMsg) const override;
  Adesk::Boolean text(const AcGePoint3d& position, const AcGeVector3d& normal, const AcGeVector3d& direction,
                      const ACHAR* pMsg, Adesk::Int32 length, Adesk::Boolean raw,
                      const AcGiTextStyle& textStyle) const override;
  Adesk::Boolean draw(AcGiDrawable* drawable) const override;

 private:
  Impl& m_impl;
};

class RecorderWorldDraw : public AcGiWorldDraw {
 public:
  explicit RecorderWorldDraw(Impl& impl) : m_impl(impl) {}
  AcGiRegenType regenType() const override;
  AcGiSubEntityTraits& subEntityTraits() const override;
  AcGiGeometry* rawGeometry() const override;
  AcGiContext* context() override;
  AcGiWorldGeometry& geometry() const override;

 private:
  Impl& m_impl;
};

class RecorderViewportDraw : public AcGiViewportDraw {
 public:
  explicit RecorderViewportDraw(Impl& impl) : m_impl(impl) {}
  AcGiRegenType regenType() const override;
  AcGiSubEntityTraits& subEntityTraits() const override;
  AcGiGeometry* rawGeometry() const override;
  AcGiContext* context() override;
  AcGiViewportGeometry& geometry() const override;
  AcGiViewport& viewport() const override;
  AcDbObjectId viewportObjectId() const override;

 private:
  Impl& m_impl;
};

}  // namespace

struct GiRecorder::Impl {
  RecorderTraits traitsObject{*this};
  RecorderContext contextObject{*this};
  RecorderGeometry<AcGiWorldGeometry> worldGeometry{*this};
  RecorderGeometry<AcGiViewportGeometry> viewportGeometry{*this};
  RecorderWorldDraw worldDrawObject{*this};
  RecorderViewportDraw viewportDrawObject{*this};
  mutable TestViewport viewport;

  AcGiRegenType regenType = kAcGiStandardDisplay;
  bool plotGeneration = false;
  AcDbDatabase* database = nullptr;      // programmed
  AcDbDatabase* drawnDatabase = nullptr;  // of the entity drawn now
  GiTraits traits;
  // The composed model transforms; a pass owns what it pushed above its base.
  std::vector<AcGeMatrix3d> stack;
  struct Pass {
    std::size_t base;
    bool underflow = false;
  };
  std::vector<Pass> passes;
  std::vector<GiRecord> records;
  int depth = 0;

  AcGeMatrix3d Model() const { return stack.empty() ? AcGeMatrix3d() : stack.back(); }

  void Add(GiRecord::Kind kind, std::string name, std::string args) {
    GiRecord record{kind, std::move(name), std::move(args), depth, {}, {}, {}};
    records.push_back(std::move(record));
  }
  void Trait(std::string name, std::string args) { Add(GiRecord::Kind::Trait, std::move(name), std::move(args)); }
  Adesk::Boolean Primitive(std::string name, std::string args, std::vector<AcGePoint3d> points) {
    GiRecord record{GiRecord::Kind::Primitive, std::move(name), std::move(args), depth, traits, Model(),
                    std::move(points)};
    records.push_back(std::move(record));
    return Adesk::kTrue;
  }

  Adesk::Boolean Push(const AcGeMatrix3d& xform, std::string args) {
    stack.push_back(Model() * xform);
    Add(GiRecord::Kind::Push, "pushModelTransform", std::move(args));
    return Adesk::kTrue;
  }
  Adesk::Boolean Pop() {
    if (passes.empty() || stack.size() <= passes.back().base) {
      if (!passes.empty()) passes.back().underflow = true;
      Add(GiRecord::Kind::Pop, "popModelTransform", "refused");
      return Adesk::kFalse;
    }
    stack.pop_back();
    Add(GiRecord::Kind::Pop, "popModelTransform", "");
    return Adesk::kTrue;
  }

  // One pass of a drawable: its records, then the misuse check of its transforms.
  template <class Body>
  void RunPass(const std::string& pass, const std::string& who, Body&& body) {
    Add(GiRecord::Kind::Begin, pass, who);
    passes.push_back({stack.size()});
    std::string answer;
    try {
      answer = body();
    } catch (...) {
      stack.resize(std::min(stack.size(), passes.back().base));
      passes.pop_back();
      throw;
    }
    const Pass done = passes.back();
    passes.pop_back();
    const std::size_t left = stack.size() - done.base;
    stack.resize(done.base);
    Add(GiRecord::Kind::End, pass, answer.empty() ? who : who + " " + answer);
    if (left)
      kvs::testing::misuse("GiRecorder: " + pass + " of " + who + " ended with " + std::to_string(left) +
                           " model transform(s) still pushed");
    if (done.underflow)
      kvs::testing::misuse("GiRecorder: " + pass + " of " + who + " popped a model transform it did not push");
  }

  void DrawPasses(AcGiDrawable& drawable) {
    const GiTraits saved = traits;
    AcDbDatabase* const savedDatabase = drawnDatabase;
    std::string who = "drawable";
    if (auto* entity = dynamic_cast<AcDbEntity*>(&drawable)) {
      who = ObjectAccess::Name(*entity);
      drawnDatabase = entity->database();
      traits = GiTraits();
      traits.trueColor = entity->entityColor();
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
    bool worldAnswer = true;
    RunPass("worldDraw", who, [&] {
      worldAnswer = drawable.worldDraw(&worldDrawObject);
      return std::string(worldAnswer ? "true" : "false");
    });
    if (!worldAnswer)
      RunPass("viewportDraw", who, [&] {
        drawable.viewportDraw(&viewportDrawObject);
        return std::string();
      });
  }
};

namespace {

// Traits.
void RecorderTraits::setColor(Adesk::UInt16 color) {
  m_impl.traits.color = color;
  if (m_impl.traits.trueColor.setColorIndex(static_cast<Adesk::Int16>(color)) != Acad::eOk)
    m_impl.traits.trueColor.setColorMethod(AcCmEntityColor::kNone);
  m_impl.Trait("color", std::to_string(color));
}
void RecorderTraits::setTrueColor(const AcCmEntityColor& color) {
  m_impl.traits.trueColor = color;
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
Adesk::UInt16 RecorderTraits::color() const { return m_impl.traits.color; }
AcCmEntityColor RecorderTraits::trueColor() const { return m_impl.traits.trueColor; }
AcDbObjectId RecorderTraits::layerId() const { return m_impl.traits.layer; }
AcDbObjectId RecorderTraits::lineTypeId() const { return m_impl.traits.linetype; }
AcGiFillType RecorderTraits::fillType() const { return m_impl.traits.fillType; }
AcDb::LineWeight RecorderTraits::lineWeight() const { return m_impl.traits.lineWeight; }
double RecorderTraits::lineTypeScale() const { return m_impl.traits.linetypeScale; }

// Context.
Adesk::Boolean RecorderContext::isPlotGeneration() const { return m_impl.plotGeneration; }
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
  xform = m_impl.Model().inverse();
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::pushModelTransform(const AcGeVector3d& normal) {
  if (!kvs::standin::host::UsableDirection(normal)) {
    m_impl.Add(GiRecord::Kind::Push, "pushModelTransform", "normal=" + Vector(normal) + " refused");
    return Adesk::kFalse;
  }
  AcGeVector3d xAxis, yAxis;
  kvs::standin::host::PlaneAxes(normal, xAxis, yAxis);
  AcGeMatrix3d planeToWorld;
  planeToWorld.setCoordSystem(AcGePoint3d::kOrigin, xAxis, yAxis, normal.normal());
  return m_impl.Push(planeToWorld, "normal=" + Vector(normal));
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
  return m_impl.Primitive("circle", Point(center) + " " + Num(radius) + " " + Vector(normal), {center});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circle(const AcGePoint3d& first, const AcGePoint3d& second,
                                              const AcGePoint3d& third) const {
  return m_impl.Primitive("circle", Point(first) + " " + Point(second) + " " + Point(third), {first, second, third});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circularArc(const AcGePoint3d& center, double radius,
                                                   const AcGeVector3d& normal, const AcGeVector3d& startVector,
                                                   double sweepAngle, AcGiArcType arcType) const {
  return m_impl.Primitive("circularArc",
                          Point(center) + " " + Num(radius) + " " + Vector(normal) + " " + Vector(startVector) +
                              " " + Num(sweepAngle) + " " + std::to_string(static_cast<int>(arcType)),
                          {center});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::circularArc(const AcGePoint3d& start, const AcGePoint3d& point,
                                                   const AcGePoint3d& end, AcGiArcType arcType) const {
  return m_impl.Primitive("circularArc",
                          Point(start) + " " + Point(point) + " " + Point(end) + " " +
                              std::to_string(static_cast<int>(arcType)),
                          {start, point, end});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::polyline(Adesk::UInt32 nbPoints, const AcGePoint3d* pVertexList,
                                                const AcGeVector3d* pNormal, Adesk::LongPtr lBaseSubEntMarker) const {
  if (nbPoints && !pVertexList) kvs::testing::misuse("GiRecorder: polyline of " + std::to_string(nbPoints) + " points without points");
  std::vector<AcGePoint3d> points(pVertexList, pVertexList + nbPoints);
  std::string args = std::to_string(nbPoints);
  for (const AcGePoint3d& p : points) args += " " + Point(p);
  args += " normal=" + (pNormal ? Vector(*pNormal) : std::string("-"));
  args += " marker=" + std::to_string(lBaseSubEntMarker);
  return m_impl.Primitive("polyline", std::move(args), std::move(points));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::ellipticalArc(const AcGePoint3d& center, const AcGeVector3d& normal,
                                                     double majorAxisLength, double minorAxisLength,
                                                     double startDegreeInRads, double endDegreeInRads,
                                                     double tiltDegreeInRads, AcGiArcType arcType) const {
  return m_impl.Primitive("ellipticalArc",
                          Point(center) + " " + Vector(normal) + " " + Num(majorAxisLength) + " " +
                              Num(minorAxisLength) + " " + Num(startDegreeInRads) + " " + Num(endDegreeInRads) +
                              " " + Num(tiltDegreeInRads) + " " + std::to_string(static_cast<int>(arcType)),
                          {center});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::xline(const AcGePoint3d& first, const AcGePoint3d& second) const {
  return m_impl.Primitive("xline", Point(first) + " " + Point(second), {first, second});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::ray(const AcGePoint3d& base, const AcGePoint3d& through) const {
  return m_impl.Primitive("ray", Point(base) + " " + Point(through), {base, through});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::shell(Adesk::UInt32 nbVertex, const AcGePoint3d* pVertexList,
                                             Adesk::UInt32 faceListSize, const Adesk::Int32* pFaceList,
                                             const AcGiEdgeData* pEdgeData, const AcGiFaceData* pFaceData,
                                             const AcGiVertexData* pVertexData, const resbuf*,
                                             bool bAutoGenerateNormals) const {
  if ((nbVertex && !pVertexList) || (faceListSize && !pFaceList))
    kvs::testing::misuse("GiRecorder: shell without its vertices or faces");
  std::vector<AcGePoint3d> points(pVertexList, pVertexList + nbVertex);
  std::string args = std::to_string(nbVertex);
  for (const AcGePoint3d& p : points) args += " " + Point(p);
  args += " faces=";
  for (Adesk::UInt32 i = 0; i < faceListSize; ++i) args += (i ? "," : "") + std::to_string(pFaceList[i]);
  args += std::string(" edgeData=") + (pEdgeData ? "1" : "0") + " faceData=" + (pFaceData ? "1" : "0") +
          " vertexData=" + (pVertexData ? "1" : "0") + " normals=" + (bAutoGenerateNormals ? "1" : "0");
  return m_impl.Primitive("shell", std::move(args), std::move(points));
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::text(const AcGePoint3d& position, const AcGeVector3d& normal,
                                            const AcGeVector3d& direction, double height, double width,
                                            double oblique, const ACHAR* pMsg) const {
  return m_impl.Primitive("text",
                          Point(position) + " " + Vector(normal) + " " + Vector(direction) + " " + Num(height) +
                              " " + Num(width) + " " + Num(oblique) + " " + Quoted(pMsg),
                          {position});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::text(const AcGePoint3d& position, const AcGeVector3d& normal,
                                            const AcGeVector3d& direction, const ACHAR* pMsg, Adesk::Int32 length,
                                            Adesk::Boolean raw, const AcGiTextStyle& textStyle) const {
  return m_impl.Primitive("text",
                          Point(position) + " " + Vector(normal) + " " + Vector(direction) + " " +
                              Quoted(pMsg, length) + " length=" + std::to_string(length) + " raw=" +
                              (raw ? "1" : "0") + " style=" + Quoted(textStyle.styleName()) +
                              " size=" + Num(textStyle.textSize()),
                          {position});
}
template <class Base>
Adesk::Boolean RecorderGeometry<Base>::draw(AcGiDrawable* drawable) const {
  if (!drawable) return Adesk::kFalse;
  m_impl.Add(GiRecord::Kind::Begin, "draw", "");
  ++m_impl.depth;
  struct Depth {
    int& depth;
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
AcGiWorldGeometry& RecorderWorldDraw::geometry() const { return m_impl.worldGeometry; }

AcGiRegenType RecorderViewportDraw::regenType() const { return m_impl.regenType; }
AcGiSubEntityTraits& RecorderViewportDraw::subEntityTraits() const { return m_impl.traitsObject; }
AcGiGeometry* RecorderViewportDraw::rawGeometry() const { return &m_impl.viewportGeometry; }
AcGiContext* RecorderViewportDraw::context() { return &m_impl.contextObject; }
AcGiViewportGeometry& RecorderViewportDraw::geometry() const { return m_impl.viewportGeometry; }
AcGiViewport& RecorderViewportDraw::viewport() const { return m_impl.viewport; }
AcDbObjectId RecorderViewportDraw::viewportObjectId() const { return m_impl.viewport.objectId; }

}  // namespace

Adesk::ULongPtr TestViewport::viewportId() const {
  if (number) return *number;
  resbuf value{};
  return acedGetVar(u"CVPORT", &value) == RTNORM && value.resval.rint > 0
             ? static_cast<Adesk::ULongPtr>(value.resval.rint)
             : 0;
}

GiRecorder::GiRecorder() : m_impl(std::make_unique<Impl>()) {}
GiRecorder::~GiRecorder() = default;

void GiRecorder::setRegenType(AcGiRegenType type) {
  if (type != kAcGiStandardDisplay && type != kAcGiShadedDisplay && type != kAcGiSaveWorldDrawForProxy)
    kvs::testing::misuse("GiRecorder: regen type " + std::to_string(static_cast<int>(type)) + " is not 2, 4 or 6");
  m_impl->regenType = type;
}
void GiRecorder::setPlotGeneration(bool on) { m_impl->plotGeneration = on; }
void GiRecorder::setDatabase(AcDbDatabase* database) { m_impl->database = database; }
TestViewport& GiRecorder::testViewport() { return m_impl->viewport; }
AcGiWorldDraw& GiRecorder::worldDraw() { return m_impl->worldDrawObject; }
AcGiViewportDraw& GiRecorder::viewportDraw() { return m_impl->viewportDrawObject; }
void GiRecorder::drawPasses(AcGiDrawable& drawable) { m_impl->DrawPasses(drawable); }
const std::vector<GiRecord>& GiRecorder::records() const { return m_impl->records; }

void GiRecorder::clear() {
  m_impl->records.clear();
  m_impl->stack.clear();
  m_impl->passes.clear();
  m_impl->depth = 0;
  m_impl->traits = GiTraits();
}

}  // namespace kvs::testing::host
