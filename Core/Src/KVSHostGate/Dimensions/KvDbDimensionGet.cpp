// Takes a host dimension into the platform dimension's data record: the text, the common data and the
// plane, the geometry of the dimension's class, the marker text, the variables, the value and the fit.
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"

#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>

#include <Host/AcDbDimensions.h>

namespace {

// Whether the class's geometry fills the record's centre point (the linear and ordinate classes leave
// it as it was).
bool HasCentre(const AcDbDimension* pDim) {
  return !pDim->isKindOf(AcDbRotatedDimension::desc()) && !pDim->isKindOf(AcDbAlignedDimension::desc()) &&
         !pDim->isKindOf(AcDbOrdinateDimension::desc());
}

// Text position, normal, rotations, the host's flags and a fresh direction.
void ReadCommonData(const AcDbDimension* pDim, KvDimensionData& d) {
  d.constraintDriven = pDim->isConstraintDynamic() ? 1 : 0;
  d.arrow1Flipped = pDim->arrowFirstIsFlipped() ? 1 : 0;
  d.arrow2Flipped = pDim->arrowSecondIsFlipped() ? 1 : 0;
  d.textPosition = ac2kv(pDim->textPosition());
  d.normal = ac2kv(pDim->normal());
  d.textRotation = pDim->textRotation();
  d.horizontalRotation = pDim->horizontalRotation();
  if (pDim->isUsingDefaultTextPosition())
    d.dataFlags |= KVS_DIMDATA_DEFAULT_TEXT_POSITION;
  else
    d.dataFlags &= ~KVS_DIMDATA_DEFAULT_TEXT_POSITION;
  d.direction = KvGeVector3d::kXAxis;
}

// The elevation plane: through the origin moved along the normal by the elevation. The plane matrix is
// the ECS moved onto it.
KvGePlane ElevationPlane(const AcDbDimension* pDim, KvDimensionData& d) {
  const KvGePlane plane(KvGePoint3d::kOrigin + d.normal * pDim->elevation(), d.normal);
  AcGeMatrix3d ecs;
  pDim->getEcs(ecs);
  d.planeMatrix = KvGeMatrix3d::translation(plane.closestPointTo(KvGePoint3d::kOrigin) - KvGePoint3d::kOrigin) *
                  ac2kv(ecs);
  return plane;
}

// The value text's number into the size (the measurement's when the text follows it), then the fit.
void ReadValueAndFit(KvDimensionData& d) {
  if (d.hasDataFlag(KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT)) {
    d.updateMeasurement();
  } else {
    double value = 0.0;
    const bool number = kvdim::ParseDimensionValue(d.valueText, static_cast<wchar_t>(d.dimdsep), value);
    d.techSize.SetValue(number ? value : CTechSize::kNoValue);
  }
  if (d.fitText.IsEmpty()) return;
  KvsStringW field;
  std::int32_t grade = 0;
  if (!kvdim::ParseFitText(d.fitText, field, grade)) return;
  d.techSize.SetField(field.GetString());
  d.techSize.SetQuality(grade);
}

// The defining points onto the plane through the text position.
void ProjectOntoTextPlane(const AcDbDimension* pDim, KvDimensionData& d) {
  const KvGePlane plane(d.textPosition, d.normal);
  d.dimLinePoint = plane.orthoProject(d.dimLinePoint);
  d.xLine1Point = plane.orthoProject(d.xLine1Point);
  d.xLine2Point = plane.orthoProject(d.xLine2Point);
  if (HasCentre(pDim)) d.centerPoint = plane.orthoProject(d.centerPoint);
  if (!kvdim::IsUnsetPoint(d.secondLineStart)) d.secondLineStart = plane.orthoProject(d.secondLineStart);
}

}  // namespace

HRESULT KvDbDimension::get(IKvObject* pSink, AcDbDimension* pDim) {
  if (!pSink || !pDim) return E_INVALIDARG;
  const MComQIPtr<IKvDimensionData, &IID_IKvDimensionData> dimData(pSink);
  KvDimensionData* data = dimData ? dimData->data() : nullptr;
  if (!data) return E_INVALIDARG;
  KvDimensionData& d = *data;
  kvdim::ExchangeParty party;
  party.sink = pSink;
  party.data = data;
  party.offsetDimension = pSink->isKindOf(IID_IKvOffsetDimension);

  d.readDim1(pDim);
  const std::uint32_t keepsText = d.dataFlags & KVS_DIMDATA_HOST_KEEPS_TEXT;
  auto restoreKeepsText = [&d, keepsText] {
    d.dataFlags = (d.dataFlags & ~KVS_DIMDATA_HOST_KEEPS_TEXT) | keepsText;
  };

  if (!d.hasDataFlag(KVS_DIMDATA_HOST_TEXT_NOT_TAKEN)) kvdim::ReadDimensionText(pDim, party);
  ReadCommonData(pDim, d);
  const KvGePlane elevationPlane = ElevationPlane(pDim, d);
  d.secondLineStart = kvdim::UnsetPoint();
  if (FAILED(kvdim::ReadDimensionGeometry(pDim, party))) {
    restoreKeepsText();
    return E_FAIL;
  }
  d.dimLinePoint = elevationPlane.orthoProject(d.dimLinePoint);
  d.textPosition = elevationPlane.orthoProject(d.textPosition);

  kvdim::ReadDimensionMarker(pDim, party);
  const MComQIPtr<IKvDimensionSide, &IID_IKvDimensionSide> side(pSink);
  party.sidesExchanged = side && side->sidesExchanged();
  kvdim::ReadDimensionVariables(pDim, party);
  ReadValueAndFit(d);
  ProjectOntoTextPlane(pDim, d);
  restoreKeepsText();
  return S_OK;
}
