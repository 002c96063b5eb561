// The queries of curve, image and viewport measures.
#include "PropManager2/CurveImageQueries.h"

#include "EntityMonitor/KvMonitorFunctions.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdListLookup.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbRasterImage.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbWipeout.h>

#include <iterator>

namespace {

// The texts of the viewport's fixed standard scales, from value 2 on (0 and 1 are list entries).
constexpr const WCHAR* kFixedScaleTexts[] = {
    u"1:1",          u"1:2",         u"1:4",         u"1:5",         u"1:8",         u"1:10",
    u"1:16",         u"1:20",        u"1:30",        u"1:40",        u"1:50",        u"1:100",
    u"2:1",          u"4:1",         u"8:1",         u"10:1",        u"100:1",       u"1/128\"= 1'",
    u"1/64\"= 1'",   u"1/32\"= 1'",  u"1/16\"= 1'",  u"3/32\"= 1'",  u"1/8\" = 1'",  u"3/16\"= 1'",
    u"1/4\" = 1'",   u"3/8\" = 1'",  u"1/2\" = 1'",  u"3/4\" = 1'",  u"1\" = 1'",    u"1 1/2\"= 1'",
    u"3\" = 1'",     u"6\" = 1'",    u"1' = 1'"};
constexpr int kFirstFixedScale = 2;
static_assert(std::size(kFixedScaleTexts) == 33);

const StdPropertyMaps& Maps() {
  return gPropertyState.stdMaps;
}

AcDbDatabase* DatabaseOf(const AcDbObject* object) {
  return object->database() ? object->database() : acdbHostApplicationServices()->workingDatabase();
}

// The image's edges as the host gives them.
struct ImageFrame {
  AcGePoint3d origin;
  AcGeVector3d u, v;
};
ImageFrame FrameOf(const AcDbRasterImage* image) {
  ImageFrame frame;
  image->getOrientation(frame.origin, frame.u, frame.v);
  return frame;
}

// The widths of one vertex.
struct VertexWidths {
  double start = 0.0, end = 0.0;
};
bool ReadWidths(const AcDbObjectId& vertexId, VertexWidths& widths) {
  AcDb2dVertex* vertex = nullptr;
  if (acdbOpenObject(vertex, vertexId, AcDb::kForRead) != Acad::eOk) return false;
  widths = {vertex->startWidth(), vertex->endWidth()};
  vertex->close();
  return true;
}

}  // namespace

AcGePoint3d GetCurveStartPoint(const AcDbCurve* curve) {
  AcGePoint3d point;
  curve->getStartPoint(point);
  return point;
}

AcGePoint3d GetCurveEndPoint(const AcDbCurve* curve) {
  AcGePoint3d point;
  curve->getEndPoint(point);
  return point;
}

double GetCurveLength(const AcDbCurve* curve) {
  double endParam = 0.0, length = 0.0;
  if (curve->getEndParam(endParam) != Acad::eOk) return 0.0;
  curve->getDistAtParam(endParam, length);
  return length;
}

double GetCurveArea(const AcDbCurve* curve) {
  double area = 0.0;
  if (curve) curve->getArea(area);
  return area;
}

double GetArcTotalAngle(const AcDbArc* arc) {
  const AcDbDatabase* database = DatabaseOf(arc);
  const double angleBase = database ? database->angbase() : 0.0;
  const double direction = database && database->angdir() ? -1.0 : 1.0;
  return KvNormalizeAngle((arc->endAngle() - arc->startAngle() - angleBase) * direction);
}

double Get2dPolylineGlobalWidth(const AcDb2dPolyline* polyline) {
  AcDbObjectIterator* vertices = polyline->vertexIterator();
  if (!vertices) return 0.0;
  bool counted = false;
  double width = 0.0;
  for (vertices->start(); !vertices->done(); vertices->step()) {
    VertexWidths widths;
    if (!ReadWidths(vertices->objectId(), widths)) continue;
    if (widths.start != widths.end || (counted && widths.start != width)) {
      width = 0.0;
      break;
    }
    if (!counted) width = widths.start;
    counted = true;
  }
  delete vertices;
  return width;
}

AcGeVector3d GetSplineFitTangent(const AcDbSpline* spline, bool atStart) {
  if (!spline->hasFitData()) return AcGeVector3d();
  AcGePoint3dArray points;
  int degree = 0;
  double tolerance = 0.0;
  Adesk::Boolean tangentsExist = false;
  AcGeVector3d start, end;
  if (spline->getFitData(points, degree, tolerance, tangentsExist, start, end) != Acad::eOk || !tangentsExist)
    return AcGeVector3d();
  return atStart ? start : end;
}

AcGePoint3d GetImagePosition(const AcDbRasterImage* image) {
  return FrameOf(image).origin;
}

double GetImageWidth(const AcDbRasterImage* image) {
  return FrameOf(image).u.length();
}

double GetImageHeight(const AcDbRasterImage* image) {
  return FrameOf(image).v.length();
}

double GetImageRotation(const AcDbRasterImage* image) {
  // u projected into the XY plane: its x and y.
  const AcGeVector3d u = FrameOf(image).u;
  return AcGeVector2d(u.x, u.y).angle();
}

double GetImageScale(const AcDbRasterImage* image) {
  if (AcDbWipeout::cast(image)) return 1.0;
  return image->scale().x;
}

KvsStringW GetImageName(const AcDbRasterImage* image) {
  AcDbDictionary* dictionary = nullptr;
  if (acdbOpenObject(dictionary, AcDbRasterImageDef::imageDictionary(DatabaseOf(image)), AcDb::kForRead) != Acad::eOk)
    return KvsStringW();
  const ACHAR* key = nullptr;
  KvsStringW name;
  if (dictionary->nameAt(image->imageDefId(), key) == Acad::eOk && key) name = key;
  dictionary->close();
  return name;
}

KvsStringW GetImagePath(const AcDbRasterImage* image) {
  AcDbRasterImageDef* definition = nullptr;
  if (acdbOpenObject(definition, image->imageDefId(), AcDb::kForRead) != Acad::eOk) return KvsStringW();
  KvsStringW path(definition->sourceFileName());
  definition->close();
  return path;
}

KvsStringW GetViewportScaleName(const AcDbViewport* viewport) {
  const int scale = viewport->standardScale();
  if (scale < kFirstFixedScale) return StdListText(Maps().standardScaleNames, scale);
  const int fixed = scale - kFirstFixedScale;
  if (fixed >= static_cast<int>(std::size(kFixedScaleTexts))) return KvsStringW();
  return KvsStringW(kFixedScaleTexts[fixed]);
}

KvsStringW GetShadePlotName(const AcDbViewport* viewport) {
  const int type = viewport->shadePlot();
  return StdListText(Maps().shadePlotNames, type >= 1 && type <= 3 ? type : 0);
}
