// The dimension entity helpers.
#include "Dimensions/DimensionHelpers.h"

#include "Dimensions/DimensionMeasurement.h"

#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEd.h>
#include <Host/AcGi.h>
#include <Windows/Strings.h>

#include <cmath>
#include <numbers>

double AngleXY(const AcGePoint3d& a, const AcGePoint3d& b) {
  // Coincident points give atan2(0, 0), which is 0, so callers get a direction along +x and not an
  // error.
  const double angle = std::atan2(b.y - a.y, b.x - a.x);
  // atan2 answers -pi for a direction along -x just below the axis; the range is (-pi, pi].
  return angle <= -std::numbers::pi ? std::numbers::pi : angle;
}

double DistanceXY(const AcGePoint3d& a, const AcGePoint3d& b) { return std::hypot(b.x - a.x, b.y - a.y); }

AcGePoint3d PolarPointXY(const AcGePoint3d& base, double angle, double distance) {
  return AcGePoint3d(base.x + distance * std::cos(angle), base.y + distance * std::sin(angle), 0.0);
}

// The angles are compared as given, without normalising, so all three must lie in the same range.
// With a = 3 and b = -3 the range runs through pi: 3.1 and -3.1 are inside, 0 is outside.
bool IsAngleBetween(double x, double a, double b) {
  if (a <= b) return a <= x && x <= b;
  return x >= a || x <= b;
}

AcGePoint3d MidPoint(const AcGePoint3d& a, const AcGePoint3d& b) {
  return AcGePoint3d((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5);
}

WCHAR LocaleDecimalPoint() {
  const char16_t point = kvs::standin::DecimalPoint();
  return point ? static_cast<WCHAR>(point) : u'.';
}

double GetSysVarReal(const ACHAR* name) {
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM) return 0.0;
  switch (value.restype) {
    case RTREAL: return value.resval.rreal;
    case RTSHORT: return value.resval.rint;
    // For a text variable acedGetVar allocates the string and leaves it to the caller, so it has
    // to be released even though the value is not used.
    case RTSTR: acutDelString(value.resval.rstring); return 0.0;
    default: return 0.0;
  }
}

AcDbTransactionManager* CurrentTransactionManager() {
  // Each step may be missing (no document manager, no current document, no database), and each
  // null falls through to a null answer.
  AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
  AcDbDatabase* database = document ? document->database() : nullptr;
  return database ? database->transactionManager() : nullptr;
}

void DrawDefaultArrow(AcGiWorldDraw* draw, const AcGePoint3d& tip, double rotation, double size) {
  if (!draw) return;
  // The side is longer than the axis by 1 / cos(0.165806) so that the arrowhead is size long.
  const double back = rotation + std::numbers::pi;
  const double side = size / 0.984808;
  // The tip comes first; the other two corners lie behind it, turned by the same angle to either
  // side of the reversed direction.
  const AcGePoint3d vertices[3] = {tip, PolarPointXY(tip, back + 0.165806, side),
                                   PolarPointXY(tip, back - 0.165806, side)};
  // A shell's face list starts each face with its vertex count: 3, then the indices 0, 1, 2. The 4
  // passed to shell is the length of this list, not a number of faces.
  const Adesk::Int32 faces[4] = {3, 0, 1, 2};

  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  // The current colour is repeated for each of the three edges and the one face, because the shell
  // reads one entry per edge and per face from these arrays.
  const short colour = static_cast<short>(traits.color());
  const short edgeColours[3] = {colour, colour, colour};
  const short faceColours[1] = {colour};
  AcGiEdgeData edges;
  edges.setColors(edgeColours);
  AcGiFaceData face;
  face.setColors(faceColours);
  traits.setFillType(kAcGiFillAlways);
  draw->geometry().shell(3, vertices, 4, faces, &edges, &face);
  traits.setFillType(kAcGiFillNever);
}

double GetDimensionText(const AcDbDimension* pOdDim, KvsStringW& text) {
  text.Empty();
  RETERRIF3(!pOdDim, E_INVALIDARG, 0.0);
  KvsStringW measured;
  double value = 0.0;
  // Called even when the user text will hide the measurement, because the value it gives is this
  // function's answer.
  KvGetDimMeasurementText(measured, pOdDim, value);

  // The host hands over an allocated string; it is copied into user and released at once, so no
  // later path has to free it.
  ACHAR* own = pOdDim->dimensionText();
  const KvsStringW user(own);
  acutDelString(own);
  // With a measurement of "12.5", "<> mm" becomes "12.5 mm", and "<> (<>)" becomes "12.5 (<>)",
  // since only the first placeholder is looked for.
  const int placeholder = user.Find(u"<>");
  if (user.IsEmpty())
    text = measured;
  else if (placeholder < 0)
    text = user;
  else
    text = user.Left(placeholder) + measured + user.Mid(placeholder + 2);
  return value;
}
