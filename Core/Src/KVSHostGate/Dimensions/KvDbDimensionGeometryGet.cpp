// The geometry of each host dimension class read into the platform dimension's record.
//
// Implementation notes: the classes are tested in a fixed order because the gate's own dimensions
// derive from host classes further down the list (the offset dimension from the aligned one, the jogged
// radius from the radial one, the arc-length dimension from the three-point angular one).
#include "Dimensions/KvDbDimensionExchange.h"

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <KvTyp/KvTypDimension.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>

#include <Host/AcDbDimensions.h>

#include <cmath>

namespace kvdim {

namespace {

constexpr std::int32_t kKindLinearBits = 0x1E;  // cleared for a skewed rotated dimension
constexpr std::int32_t kKindAlignedClears = 0x1 | 0x2 | 0x8 | 0x10;
constexpr std::int32_t kLinearModeKeepsDirection = 4;
constexpr DWORD kOffsetComputing = 0x10;  // raised while the platform offset dimension takes the data

template <class T>
const T* As(const AcDbDimension* pDim) {
  AcRxClass* kind = T::desc();
  return kind && pDim->isKindOf(kind) ? static_cast<const T*>(pDim) : nullptr;
}

KvGeMatrix3d Ecs(const AcDbDimension* pDim) {
  AcGeMatrix3d ecs;
  pDim->getEcs(ecs);
  return ac2kv(ecs);
}

// The platform offset dimension takes the entity's members, in the order it expects them; the first
// failure is reported and answered after the entity's flags were given back as they are.
HRESULT ReadOffsetDimension(const KvOffsetDimension& entity, const ExchangeParty& party) {
  const MComQIPtr<IKvOffsetDimension, &IID_IKvOffsetDimension> offset(party.sink);
  if (!offset) return E_FAIL;
  HRESULT failure = S_OK;
  auto check = [&failure](HRESULT hr) {
    if (FAILED(hr) && SUCCEEDED(failure)) failure = hr;
  };
  check(offset->setFlags(entity.flags() | kOffsetComputing));
  KvOffsetDimensionGeometry geometry;
  geometry.pieces = entity.dimensionLine();
  geometry.firstReference = entity.firstReference();
  geometry.secondReference = entity.secondReference();
  geometry.startParameter = entity.startParameter();
  geometry.stepParameter = entity.stepParameter();
  geometry.endParameter = entity.endParameter();
  check(offset->setGeometry(geometry));
  check(offset->setOffsetDistance(entity.offsetDistance()));
  check(offset->setTangents(entity.firstTangent(), entity.secondTangent()));
  check(offset->setExtensionOrigins(entity.firstOrigin(), entity.secondOrigin()));
  check(offset->setDirections(entity.firstArrowDirection(), entity.textDirection(),
                              entity.secondArrowDirection()));
  check(offset->setDimensionLine(entity.firstLineEnd(), entity.textBasePoint(), entity.secondLineEnd()));
  check(offset->setMeasuredLength(entity.measuredLength()));
  check(offset->setFlags(entity.flags()));
  const MComQIPtr<IKvDimensionScale, &IID_IKvDimensionScale> scale(party.sink);
  if (scale) check(scale->setMeasurementFactor(entity.factor()));
  KvDimensionData& d = *party.data;
  d.dimlfac = d.dimaltf = entity.factor();
  d.direction = entity.referenceAxis();
  RETERRIF(FAILED(failure), failure);
  return S_OK;
}

void ReadRotated(const AcDbRotatedDimension& dim, const ExchangeParty& party) {
  KvDimensionData& d = *party.data;
  d.direction = KvGeVector3d(std::cos(dim.rotation()), std::sin(dim.rotation()), 0.0).transformBy(Ecs(&dim));
  d.xLine1Point = ac2kv(dim.xLine1Point());
  d.xLine2Point = ac2kv(dim.xLine2Point());
  d.dimLinePoint = ac2kv(dim.dimLinePoint());
  d.obliqueAngle = dim.oblique();
  const MComQIPtr<IKvLinearDimension, &IID_IKvLinearDimension> linear(party.sink);
  if (linear && linear->linearMode() == kLinearModeKeepsDirection &&
      !d.direction.isParallelTo(d.xLine2Point - d.xLine1Point))
    d.kind = (d.kind & ~kKindLinearBits) | KVS_DIMKIND_ROTATED_SKEW;
  d.dataFlags &= ~KVS_DIMDATA_ORDINATE_LAYOUT;
}

void ReadAligned(const AcDbAlignedDimension& dim, KvDimensionData& d) {
  d.xLine1Point = ac2kv(dim.xLine1Point());
  d.xLine2Point = ac2kv(dim.xLine2Point());
  KvGeVector3d along = d.xLine2Point - d.xLine1Point;
  along -= d.normal * along.dotProduct(d.normal);
  if (!along.isZeroLength()) d.direction = along.normal();
  d.dimLinePoint = ac2kv(dim.dimLinePoint());
  d.obliqueAngle = dim.oblique();
  d.kind = (d.kind & ~kKindAlignedClears) | KVS_DIMKIND_ALIGNED;
  d.dataFlags &= ~KVS_DIMDATA_ORDINATE_LAYOUT;
}

void ReadHugeRadius(const KvHugeRadius& dim, KvDimensionData& d) {
  d.direction = ac2kv(dim.referenceAxis());
  d.xLine2Point = ac2kv(dim.jogPoint());
  d.xLine1Point = ac2kv(dim.chordPoint());
  d.centerPoint = ac2kv(dim.center());
  d.dimLinePoint = ac2kv(dim.overrideCenter());
  d.extArcStartAngle = dim.extArcStartAngle();
  d.extArcEndAngle = dim.extArcEndAngle();
}

void ReadDiametric(const AcDbDiametricDimension& dim, KvDimensionData& d) {
  d.xLine1Point = ac2kv(dim.chordPoint());
  d.xLine2Point = ac2kv(dim.farChordPoint());
  d.centerPoint = d.xLine1Point + (d.xLine2Point - d.xLine1Point) * 0.5;
  d.extArcStartAngle = dim.extArcStartAngle();
  d.extArcEndAngle = dim.extArcEndAngle();
}

void ReadThreePointAngular(const AcDb3PointAngularDimension& dim, KvDimensionData& d) {
  d.xLine1Point = ac2kv(dim.xLine1Point());
  d.xLine2Point = ac2kv(dim.xLine2Point());
  d.centerPoint = ac2kv(dim.centerPoint());
  d.dimLinePoint = ac2kv(dim.arcPoint());
}

void ReadRadial(const AcDbRadialDimension& dim, KvDimensionData& d) {
  d.xLine1Point = d.xLine2Point = ac2kv(dim.chordPoint());
  d.centerPoint = ac2kv(dim.center());
  d.extArcStartAngle = dim.extArcStartAngle();
  d.extArcEndAngle = dim.extArcEndAngle();
  d.dimLinePoint = ac2kv(dim.textPosition());
}

void ReadTwoLineAngular(const AcDb2LineAngularDimension& dim, KvDimensionData& d) {
  TwoLineAngularIn in;
  in.s1 = ac2kv(dim.xLine1Start());
  in.e1 = ac2kv(dim.xLine1End());
  in.s2 = ac2kv(dim.xLine2Start());
  in.e2 = ac2kv(dim.xLine2End());
  in.arcPoint = ac2kv(dim.arcPoint());
  in.normal = d.normal;
  in.constraintDriven = d.constraintDriven != 0;
  const TwoLineAngularOut out = ComputeTwoLineAngular(in);
  d.xLine1Point = out.first;
  d.xLine2Point = out.second;
  d.centerPoint = out.centre;
  d.secondLineStart = out.secondLineStart.value_or(UnsetPoint());
  d.dimLinePoint = out.dimLinePoint;
}

// The axes are the dimension's own (its ECS), as the host measures an ordinate along them.
void ReadOrdinate(const AcDbOrdinateDimension& dim, KvDimensionData& d) {
  KvGePoint3d origin;
  KvGeVector3d xAxis, yAxis, zAxis;
  Ecs(&dim).getCoordSystem(origin, xAxis, yAxis, zAxis);
  d.direction = (dim.isUsingXAxis() ? xAxis : yAxis).normal();
  d.xLine1Point = ac2kv(dim.origin());
  d.xLine2Point = ac2kv(dim.definingPoint());
  d.dimLinePoint = ac2kv(dim.leaderEndPoint());
  d.dataFlags |= KVS_DIMDATA_ORDINATE_LAYOUT;
}

void ReadArcLength(const AcDbArcDimension& dim, KvDimensionData& d) {
  d.xLine1Point = ac2kv(dim.xLine1Point());
  d.xLine2Point = ac2kv(dim.xLine2Point());
  d.dimLinePoint = ac2kv(dim.arcPoint());
  d.centerPoint = ac2kv(dim.centerPoint());
}

}  // namespace

HRESULT ReadDimensionGeometry(const AcDbDimension* pDim, const ExchangeParty& party) {
  RETERRIF(!pDim || !party.data, E_INVALIDARG);
  KvDimensionData& d = *party.data;
  if (const auto* offset = As<KvOffsetDimension>(pDim); offset && party.offsetDimension)
    return ReadOffsetDimension(*offset, party);
  if (const auto* rotated = As<AcDbRotatedDimension>(pDim)) {
    ReadRotated(*rotated, party);
    return S_OK;
  }
  if (const auto* aligned = As<AcDbAlignedDimension>(pDim)) {
    ReadAligned(*aligned, d);
    return S_OK;
  }
  if (const auto* huge = As<KvHugeRadius>(pDim)) {
    ReadHugeRadius(*huge, d);
    return S_OK;
  }
  if (const auto* diametric = As<AcDbDiametricDimension>(pDim)) {
    ReadDiametric(*diametric, d);
    return S_OK;
  }
  if (const auto* angular = As<AcDb3PointAngularDimension>(pDim)) {
    ReadThreePointAngular(*angular, d);
    return S_OK;
  }
  if (const auto* radial = As<AcDbRadialDimension>(pDim)) {
    ReadRadial(*radial, d);
    return S_OK;
  }
  if (const auto* twoLine = As<AcDb2LineAngularDimension>(pDim)) {
    ReadTwoLineAngular(*twoLine, d);
    return S_OK;
  }
  if (const auto* ordinate = As<AcDbOrdinateDimension>(pDim)) {
    ReadOrdinate(*ordinate, d);
    return S_OK;
  }
  if (const auto* arc = As<AcDbArcDimension>(pDim)) {
    ReadArcLength(*arc, d);
    return S_OK;
  }
  return E_FAIL;
}

}  // namespace kvdim
