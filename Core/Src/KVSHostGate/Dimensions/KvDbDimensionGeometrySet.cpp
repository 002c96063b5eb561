// The geometry of each host dimension class written from the platform dimension's record. Every value
// is written only when the host's differs (reals compared exactly), so a matching read-only value is
// never written.
#include "Dimensions/KvDbDimensionExchange.h"

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <Host/AcDbDimensions.h>
#include <IKvModeler.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kvdim {

namespace {

constexpr std::int32_t kOrdinateKind = 17;
constexpr std::int32_t kKindMask = 0x1F;

bool Same(const AcGePoint3d& a, const KvGePoint3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool Same(const AcGeVector3d& a, const KvGeVector3d& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Writes a point through the class's setter when the getter answers another one.
template <class D, class B>
void WritePoint(D* dim, AcGePoint3d (B::*get)() const, Acad::ErrorStatus (B::*set)(const AcGePoint3d&),
                const KvGePoint3d& point) {
  if (!Same((dim->*get)(), point)) (dim->*set)(kv2ac(point));
}

template <class D, class B>
void WriteReal(D* dim, double (B::*get)() const, Acad::ErrorStatus (B::*set)(double), double value) {
  if ((dim->*get)() != value) (dim->*set)(value);
}

// The extension arc angles of the radial and diametric classes.
template <class D>
void WriteArcAngles(D* dim, const KvDimensionData& data) {
  WriteReal(dim, &D::extArcStartAngle, &D::setExtArcStartAngle, data.extArcStartAngle);
  WriteReal(dim, &D::extArcEndAngle, &D::setExtArcEndAngle, data.extArcEndAngle);
}

// The text position as the host keeps it, unless the record uses the default position.
void WriteSetTextPosition(AcDbDimension* dim, const KvDimensionData& data, const KvGePoint3d& position) {
  const KvGePoint3d origin;
  const bool byDefault = data.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION) ||
                         (position.x == origin.x && position.y == origin.y && position.z == origin.z);
  if (byDefault) return;
  if (dim->isUsingDefaultTextPosition() || !Same(dim->textPosition(), position))
    dim->setTextPosition(kv2ac(position));
}

// The circle or arc the measured object reference is on: a sub-entity's geometry comes from the 3D
// server, any other from the reference itself, in world coordinates.
std::optional<MeasuredCircle> MeasuredCircleOf(const KvGeometryParam& reference) {
  KvsEntityGeometry geometry;
  HRESULT hr = E_FAIL;
  if (reference.m_complexId.subentId().type != 0) {
    if (gp3dServer)
      hr = gp3dServer->GetSubentGeometry(reference.m_complexId, KVS_SUBENT_GEOMETRY_WORLD, geometry);
  } else {
    hr = reference.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry);
  }
  if (hr != S_OK || geometry.geometryType() != KvsEntityGeometry::kCircArc) return std::nullopt;
  return MeasuredCircle{geometry.circarc().center(), geometry.circarc().radius()};
}

bool Codirectional(const KvGeVector3d& a, const AcGeVector3d& axis) {
  if (a.isZeroLength()) return false;
  const KvGeVector3d unit = a.normal();
  const KvGeVector3d b = ac2kv(axis).normal();
  return unit.crossProduct(b).length() <= 1e-4 && unit.dotProduct(b) > 0.0;
}

void WriteRotated(AcDbRotatedDimension* dim, KvDimensionData& data) {
  WritePoint(dim, &AcDbRotatedDimension::xLine1Point, &AcDbRotatedDimension::setXLine1Point,
             data.xLine1Point);
  WritePoint(dim, &AcDbRotatedDimension::xLine2Point, &AcDbRotatedDimension::setXLine2Point,
             data.xLine2Point);
  WritePoint(dim, &AcDbRotatedDimension::dimLinePoint, &AcDbRotatedDimension::setDimLinePoint,
             data.dimLinePoint);
  AcGeMatrix3d ecs;
  dim->getEcs(ecs);
  KvGeVector3d inPlane = data.direction;
  inPlane.transformBy(ac2kv(ecs).inverse());
  WriteReal(dim, &AcDbRotatedDimension::rotation, &AcDbRotatedDimension::setRotation,
            std::atan2(inPlane.y, inPlane.x));
  WriteReal(dim, &AcDbRotatedDimension::oblique, &AcDbRotatedDimension::setOblique, data.obliqueAngle);
  // An ordinate kind on a rotated dimension takes the ordinate layout, which the variables then write.
  if ((data.kind & kKindMask) == kOrdinateKind) {
    data.dimFlags |= KVS_DIMFLAG_SAH;
    data.dimtad = 0;
    data.dimjust = 4;
  }
}

void WriteAligned(AcDbAlignedDimension* dim, const KvDimensionData& data) {
  WritePoint(dim, &AcDbAlignedDimension::xLine1Point, &AcDbAlignedDimension::setXLine1Point,
             data.xLine1Point);
  WritePoint(dim, &AcDbAlignedDimension::xLine2Point, &AcDbAlignedDimension::setXLine2Point,
             data.xLine2Point);
  WritePoint(dim, &AcDbAlignedDimension::dimLinePoint, &AcDbAlignedDimension::setDimLinePoint,
             data.dimLinePoint);
  WriteReal(dim, &AcDbAlignedDimension::oblique, &AcDbAlignedDimension::setOblique, data.obliqueAngle);
}

// The offset dimension's own data come back from the platform offset dimension; a getter that fails
// leaves the entity's value as it is.
void WriteOffset(KvOffsetDimension* dim, IKvOffsetDimension* platform, KvDimensionData& data) {
  KvGeVector3d firstTangent = dim->firstTangent(), secondTangent = dim->secondTangent();
  if (SUCCEEDED(platform->getTangents(firstTangent, secondTangent)))
    dim->setTangents(firstTangent, secondTangent);
  KvGePoint3d firstOrigin = dim->firstOrigin(), secondOrigin = dim->secondOrigin();
  if (SUCCEEDED(platform->getExtensionOrigins(firstOrigin, secondOrigin)))
    dim->setOrigins(firstOrigin, secondOrigin);
  KvOffsetDimensionGeometry geometry;
  if (SUCCEEDED(platform->getGeometry(geometry))) {
    dim->setDimensionLine(geometry.pieces);
    dim->setReferences(geometry.firstReference, geometry.secondReference);
    dim->setParameters(geometry.startParameter, geometry.stepParameter, geometry.endParameter);
  }
  KvGeVector3d firstArrow = dim->firstArrowDirection(), text = dim->textDirection(),
               secondArrow = dim->secondArrowDirection();
  if (SUCCEEDED(platform->getDirections(firstArrow, text, secondArrow)))
    dim->setDirections(firstArrow, text, secondArrow);
  KvGePoint3d firstEnd = dim->firstLineEnd(), textBase = dim->textBasePoint(),
              secondEnd = dim->secondLineEnd();
  if (SUCCEEDED(platform->getDimensionLine(firstEnd, textBase, secondEnd)))
    dim->setLineEnds(firstEnd, textBase, secondEnd);
  double distance = dim->offsetDistance();
  if (SUCCEEDED(platform->getOffsetDistance(distance))) dim->setOffsetDistance(distance);
  double length = dim->measuredLength();
  if (SUCCEEDED(platform->getMeasuredLength(length))) dim->setMeasuredLength(length);
  DWORD flags = dim->flags();
  if (SUCCEEDED(platform->getFlags(flags))) dim->setFlags(flags);
  // The factor the read handed to the entity-prototype part is the record's DIMLFAC.
  const double factor = data.dimlfac;
  dim->setFactor(factor);
  if (dim->dimaltf() != factor) dim->setDimaltf(factor);
  if (dim->dimlfac() != factor) dim->setDimlfac(factor);
  dim->setReferenceAxis(data.direction);
  WritePoint(dim, &AcDbAlignedDimension::xLine1Point, &AcDbAlignedDimension::setXLine1Point,
             dim->firstOrigin());
  WritePoint(dim, &AcDbAlignedDimension::xLine2Point, &AcDbAlignedDimension::setXLine2Point,
             dim->secondOrigin());
  WritePoint(dim, &AcDbAlignedDimension::dimLinePoint, &AcDbAlignedDimension::setDimLinePoint,
             dim->firstLineEnd());
  WriteReal(dim, &AcDbAlignedDimension::oblique, &AcDbAlignedDimension::setOblique, data.obliqueAngle);
}

void WriteHugeRadius(KvHugeRadius* dim, KvDimensionData& data) {
  JoggedRadiusIn in;
  in.centre = data.centerPoint;
  in.chordPoint = data.xLine1Point;
  in.jogPoint = data.xLine2Point;
  in.overrideCentre = data.dimLinePoint;
  in.direction = data.direction;
  in.normal = data.normal;
  in.circle = MeasuredCircleOf(data.measuredObject);
  in.scale = KvGetDimScale(dim);
  in.gap = dim->dimgap();
  in.textHeight = dim->dimtxt();
  const JoggedRadiusOut out = ComputeJoggedRadius(in);
  data.xLine1Point = out.chordPoint;
  data.xLine2Point = out.jogPoint;
  data.centerPoint = out.centre;
  data.dimLinePoint = out.overrideCentre;
  if (!Same(dim->referenceAxis(), data.direction)) dim->setReferenceAxis(kv2ac(data.direction));
  WritePoint<AcDbRadialDimension>(dim, &AcDbRadialDimension::chordPoint, &AcDbRadialDimension::setChordPoint,
                                  data.xLine1Point);
  WritePoint<AcDbRadialDimension>(dim, &AcDbRadialDimension::center, &AcDbRadialDimension::setCenter,
                                  data.centerPoint);
  if (!Same(dim->overrideCenter(), data.dimLinePoint)) dim->setOverrideCenter(kv2ac(data.dimLinePoint));
  if (!Same(dim->jogPoint(), data.xLine2Point)) dim->setJogPoint(kv2ac(data.xLine2Point));
  WriteArcAngles<AcDbRadialDimension>(dim, data);
}

void WriteRadial(AcDbRadialDimension* dim, const KvDimensionData& data) {
  WritePoint(dim, &AcDbRadialDimension::chordPoint, &AcDbRadialDimension::setChordPoint, data.xLine1Point);
  WritePoint(dim, &AcDbRadialDimension::center, &AcDbRadialDimension::setCenter, data.centerPoint);
  WriteSetTextPosition(dim, data, data.textPosition);
  WriteArcAngles(dim, data);
  const double leader = std::max(
      0.0, data.textPosition.distanceTo(data.centerPoint) - data.xLine1Point.distanceTo(data.centerPoint));
  WriteReal(dim, &AcDbRadialDimension::leaderLength, &AcDbRadialDimension::setLeaderLength, leader);
}

void WriteDiametric(AcDbDiametricDimension* dim, const KvDimensionData& data) {
  DiameterIn in;
  in.chordPoint = data.xLine1Point;
  in.farChordPoint = data.xLine2Point;
  in.textPosition = data.textPosition;
  in.circle = MeasuredCircleOf(data.measuredObject);
  in.scale = KvGetDimScale(dim);
  in.gap = data.dimgap;
  in.textHeight = data.dimtxt;
  in.arrowSize = data.dimasz;
  const DiameterOut out = ComputeDiameter(in);
  WritePoint(dim, &AcDbDiametricDimension::chordPoint, &AcDbDiametricDimension::setChordPoint,
             out.chordPoint);
  WritePoint(dim, &AcDbDiametricDimension::farChordPoint, &AcDbDiametricDimension::setFarChordPoint,
             out.farChordPoint);
  WriteArcAngles(dim, data);
  WriteSetTextPosition(dim, data, out.textPosition);
  WriteReal(dim, &AcDbDiametricDimension::leaderLength, &AcDbDiametricDimension::setLeaderLength,
            out.leaderLength);
}

// Only a constraint-driven dimension keeps its four raw points in the record.
void WriteTwoLine(AcDb2LineAngularDimension* dim, const KvDimensionData& data) {
  if (!data.constraintDriven) return;
  using D = AcDb2LineAngularDimension;
  WritePoint(dim, &D::xLine1Start, &D::setXLine1Start, data.centerPoint);
  WritePoint(dim, &D::xLine1End, &D::setXLine1End, data.xLine1Point);
  WritePoint(dim, &D::xLine2Start, &D::setXLine2Start, data.secondLineStart);
  WritePoint(dim, &D::xLine2End, &D::setXLine2End, data.xLine2Point);
  WritePoint(dim, &D::arcPoint, &D::setArcPoint, data.dimLinePoint);
}

void WriteArcLengthModule(KvArcDimension* dim, const KvDimensionData& data) {
  if (!Same(dim->centerPoint(), data.centerPoint)) dim->setCenterPoint(kv2ac(data.centerPoint));
  if (!Same(dim->xLine1Point(), data.xLine1Point)) dim->setXLine1Point(kv2ac(data.xLine1Point));
  if (!Same(dim->xLine2Point(), data.xLine2Point)) dim->setXLine2Point(kv2ac(data.xLine2Point));
  WritePoint<AcDb3PointAngularDimension>(dim, &AcDb3PointAngularDimension::arcPoint,
                                         &AcDb3PointAngularDimension::setArcPoint, data.dimLinePoint);
}

void WriteThreePoint(AcDb3PointAngularDimension* dim, const ExchangeParty& party) {
  KvDimensionData& data = *party.data;
  using D = AcDb3PointAngularDimension;
  WritePoint(dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point);
  WritePoint(dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point);
  const bool exchanged = ThreePointAngularExchanges(data.centerPoint, data.xLine1Point, data.xLine2Point,
                                                    data.dimLinePoint, data.normal);
  if (exchanged) {
    // The record exchanges its sides while its points stand exchanged.
    std::swap(data.xLine1Point, data.xLine2Point);
    data.exchangeSides();
    std::swap(data.xLine1Point, data.xLine2Point);
  }
  WritePoint(dim, &D::centerPoint, &D::setCenterPoint, data.centerPoint);
  WritePoint(dim, &D::arcPoint, &D::setArcPoint, data.dimLinePoint);
  if (data.hasDataFlag(KVS_DIMDATA_ORDINATE_LAYOUT)) {
    data.dimFlags |= KVS_DIMFLAG_SAH;
    data.dimtad = 0;
    std::int32_t first = data.dimblk1Arrow, second = data.dimblk2Arrow;
    if (party.sidesExchanged) std::swap(first, second);
    data.dimjust = ThreePointAngularJust(exchanged, first, second);
    if (dim->dimjust() != data.dimjust) dim->setDimjust(data.dimjust);
  } else if (dim->dimjust() > 2) {
    data.dimjust = 0;
  }
}

void WriteOrdinate(AcDbOrdinateDimension* dim, const KvDimensionData& data) {
  using D = AcDbOrdinateDimension;
  WritePoint(dim, &D::definingPoint, &D::setDefiningPoint, data.xLine2Point);
  WritePoint(dim, &D::origin, &D::setOrigin, data.xLine1Point);
  WritePoint(dim, &D::leaderEndPoint, &D::setLeaderEndPoint, data.dimLinePoint);
  AcGeMatrix3d ecs;
  dim->getEcs(ecs);
  AcGePoint3d origin;
  AcGeVector3d xAxis, yAxis, zAxis;
  ecs.getCoordSystem(origin, xAxis, yAxis, zAxis);
  if (Codirectional(data.direction, xAxis)) {
    if (!dim->isUsingXAxis()) dim->useXAxis();
  } else if (Codirectional(data.direction, yAxis)) {
    if (!dim->isUsingYAxis()) dim->useYAxis();
  }
}

void WriteArcLength(AcDbArcDimension* dim, const KvDimensionData& data) {
  using D = AcDbArcDimension;
  WritePoint(dim, &D::xLine1Point, &D::setXLine1Point, data.xLine1Point);
  WritePoint(dim, &D::xLine2Point, &D::setXLine2Point, data.xLine2Point);
  WritePoint(dim, &D::centerPoint, &D::setCenterPoint, data.centerPoint);
  WritePoint(dim, &D::arcPoint, &D::setArcPoint, data.dimLinePoint);
}

}  // namespace

HRESULT WriteDimensionGeometry(AcDbDimension* pDim, const ExchangeParty& party) {
  if (!pDim || !party.data) return E_INVALIDARG;
  KvDimensionData& data = *party.data;
  if (auto* rotated = AcDbRotatedDimension::cast(pDim)) {
    WriteRotated(rotated, data);
    return S_OK;
  }
  if (auto* offset = KvOffsetDimension::cast(pDim); offset && party.offsetDimension) {
    MComQIPtr<IKvOffsetDimension, &IID_IKvOffsetDimension> platform;
    platform = party.sink;
    if (platform) {
      WriteOffset(offset, platform, data);
      return S_OK;
    }
  }
  if (auto* aligned = AcDbAlignedDimension::cast(pDim)) {
    WriteAligned(aligned, data);
    return S_OK;
  }
  if (auto* huge = KvHugeRadius::cast(pDim)) {
    WriteHugeRadius(huge, data);
    return S_OK;
  }
  if (auto* radial = AcDbRadialDimension::cast(pDim)) {
    WriteRadial(radial, data);
    return S_OK;
  }
  if (auto* diametric = AcDbDiametricDimension::cast(pDim)) {
    WriteDiametric(diametric, data);
    return S_OK;
  }
  if (auto* twoLine = AcDb2LineAngularDimension::cast(pDim)) {
    WriteTwoLine(twoLine, data);
    return S_OK;
  }
  if (auto* arcModule = KvArcDimension::cast(pDim)) {
    WriteArcLengthModule(arcModule, data);
    return S_OK;
  }
  if (auto* threePoint = AcDb3PointAngularDimension::cast(pDim)) {
    WriteThreePoint(threePoint, party);
    return S_OK;
  }
  if (auto* ordinate = AcDbOrdinateDimension::cast(pDim)) {
    WriteOrdinate(ordinate, data);
    return S_OK;
  }
  if (auto* arcLength = AcDbArcDimension::cast(pDim)) {
    WriteArcLength(arcLength, data);
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace kvdim
