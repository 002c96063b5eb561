// Writes the platform dimension's data record into a host dimension: plane, text position, scale and
// arrow flips, the geometry of the class, the rotations, then (unless the host keeps them) the
// variables, the text, the factors, the "KVS_DIM1" data and the marker. Each host value is written only
// when it differs.
#include "Dimensions/KvDbDimension.h"
#include "Dimensions/KvDbDimensionExchange.h"
#include "Dimensions/KvDimScale.h"

#include <Host/AcDbDimensions.h>
#include <IKvEntities.h>
#include <KvTyp/KvTypDimension.h>
#include <KvsHostBridge.h>
#include <KvsPtr.h>

#include <cmath>

namespace {

constexpr double kRotationTolerance = 1e-4;

// What set learns once about the platform dimension; false without a data record.
bool TakeParty(IKvObject* pSink, kvdim::ExchangeParty& party) {
  MComQIPtr<IKvDimensionData, &IID_IKvDimensionData> dataPart;
  dataPart = pSink;
  party.sink = pSink;
  party.data = dataPart ? dataPart->data() : nullptr;
  if (!party.data) return false;
  MComQIPtr<IKvDimensionSide, &IID_IKvDimensionSide> sides;
  sides = pSink;
  party.sidesExchanged = sides && sides->sidesExchanged();
  party.offsetDimension = pSink->isKindOf(IID_IKvOffsetDimension);
  return true;
}

// The default position is used for bit 0x8000 or a position at the origin, the set position otherwise.
void WriteTextPosition(AcDbDimension* pDim, const KvDimensionData& data) {
  const KvGePoint3d& position = data.textPosition;
  const bool byDefault = data.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION) ||
                         (position.x == 0.0 && position.y == 0.0 && position.z == 0.0);
  if (byDefault) {
    if (!pDim->isUsingDefaultTextPosition()) pDim->useDefaultTextPosition();
    return;
  }
  const AcGePoint3d present = pDim->textPosition();
  if (pDim->isUsingDefaultTextPosition() || present.x != position.x || present.y != position.y ||
      present.z != position.z)
    pDim->setTextPosition(kv2ac(position));
}

// The elevation is the signed distance of the dimension line point from the plane through the origin
// with the record's normal.
void WritePlane(AcDbDimension* pDim, const KvDimensionData& data) {
  if (data.normal.isZeroLength()) return;
  const KvGeVector3d normal = data.normal.normal();
  const double elevation = data.dimLinePoint.asVector().dotProduct(normal);
  if (pDim->elevation() != elevation) pDim->setElevation(elevation);
  // The host keeps its normal at unit length: compared so, a second write finds it equal.
  const AcGeVector3d present = pDim->normal();
  if (present.x != normal.x || present.y != normal.y || present.z != normal.z) pDim->setNormal(kv2ac(normal));
}

// The adapter's dimension scale (its entity-prototype part, reached as the platform dimension's owner)
// and the arrow flips.
void WriteScaleAndFlips(AcDbDimension* pDim, IKvObject* pSink, const KvDimensionData& data) {
  MComQIPtr<IKvEntity, &IID_IKvEntity> entity;
  entity = pSink;
  if (entity) KvSetDimScale(pDim, entity->getDimScale());
  if (pDim->arrowFirstIsFlipped() != (data.arrow1Flipped != 0))
    pDim->setArrowFirstIsFlipped(data.arrow1Flipped != 0);
  if (pDim->arrowSecondIsFlipped() != (data.arrow2Flipped != 0))
    pDim->setArrowSecondIsFlipped(data.arrow2Flipped != 0);
}

void WriteRotations(AcDbDimension* pDim, const KvDimensionData& data) {
  if (std::fabs(pDim->textRotation() - data.textRotation) > kRotationTolerance)
    pDim->setTextRotation(data.textRotation);
  if (std::fabs(pDim->horizontalRotation() - data.horizontalRotation) > kRotationTolerance)
    pDim->setHorizontalRotation(data.horizontalRotation);
}

}  // namespace

HRESULT KvDbDimension::set(AcDbDimension* pDim, IKvObject* pSink) {
  if (!pDim || !pSink) return E_INVALIDARG;
  kvdim::ExchangeParty party;
  if (!TakeParty(pSink, party)) return E_INVALIDARG;
  KvDimensionData& data = *party.data;
  data.dataFlags &= ~KVS_DIMDATA_HOST_TEXT_NOT_TAKEN;
  if (data.textFormat >= 2 && data.textFormat <= 4) data.textFormat = 5;

  WriteTextPosition(pDim, data);
  WritePlane(pDim, data);
  WriteScaleAndFlips(pDim, pSink, data);
  if (const HRESULT hr = kvdim::WriteDimensionGeometry(pDim, party); FAILED(hr)) return hr;
  WriteRotations(pDim, data);
  // The host keeps its own variables and text: only the geometry is written.
  if (data.hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT)) return S_FALSE;

  kvdim::WriteDimensionVariables(pDim, party);
  kvdim::WriteDimensionText(pDim, party);
  kvdim::WriteDimensionFactors(pDim, party);
  data.writeDim1(pDim);
  kvdim::WriteDimensionMarker(pDim, party);
  return S_OK;
}
