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
#include <KvsDebug.h>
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
bool WriteTextPosition(const kvdim::ExchangeParty& party, AcDbDimension* pDim, const KvDimensionData& data) {
  const KvGePoint3d& position = data.textPosition;
  const bool byDefault = data.hasDataFlag(KVS_DIMDATA_DEFAULT_TEXT_POSITION) ||
                         (position.x == 0.0 && position.y == 0.0 && position.z == 0.0);
  const bool wasDefault = pDim->isUsingDefaultTextPosition();
  const AcGePoint3d present = pDim->textPosition();
  // Put back: the position the host held (which it took), then its default use (takes no value).
  const auto putBack = [pDim, wasDefault, present] {
    (void)pDim->setTextPosition(present);
    if (wasDefault) (void)pDim->useDefaultTextPosition();
  };
  if (byDefault) return wasDefault || party.Took(pDim->useDefaultTextPosition(), putBack);
  if (!wasDefault && present.x == position.x && present.y == position.y && present.z == position.z) return true;
  return party.Took(pDim->setTextPosition(kv2ac(position)), putBack);
}

// The elevation is the signed distance of the dimension line point from the plane through the origin
// with the record's normal.
bool WritePlane(const kvdim::ExchangeParty& party, AcDbDimension* pDim, const KvDimensionData& data) {
  if (data.normal.isZeroLength()) return true;
  const KvGeVector3d normal = data.normal.normal();
  const double elevation = data.dimLinePoint.asVector().dotProduct(normal);
  if (!kvdim::WriteChanged(party, pDim, &AcDbDimension::elevation, &AcDbDimension::setElevation, elevation))
    return false;
  // The host keeps its normal at unit length: compared so, a second write finds it equal.
  const AcGeVector3d present = pDim->normal();
  if (present.x == normal.x && present.y == normal.y && present.z == normal.z) return true;
  return party.Took(pDim->setNormal(kv2ac(normal)), [pDim, present] { (void)pDim->setNormal(present); });
}

// The adapter's dimension scale (its entity-prototype part, reached as the platform dimension's owner)
// and the arrow flips.
bool WriteScaleAndFlips(const kvdim::ExchangeParty& party, AcDbDimension* pDim, const KvDimensionData& data) {
  MComQIPtr<IKvEntity, &IID_IKvEntity> entity;
  entity = party.sink;
  if (entity) {
    const double oldScale = pDim->dimscale();
    if (!party.Took(KvSetDimScale(pDim, entity->getDimScale()),
                    [pDim, oldScale] { (void)pDim->setDimscale(oldScale); }))
      return false;
  }
  const bool first = data.arrow1Flipped != 0, second = data.arrow2Flipped != 0;
  if (pDim->arrowFirstIsFlipped() != first &&
      !party.Took(pDim->setArrowFirstIsFlipped(first), [pDim, first] { (void)pDim->setArrowFirstIsFlipped(!first); }))
    return false;
  if (pDim->arrowSecondIsFlipped() == second) return true;
  return party.Took(pDim->setArrowSecondIsFlipped(second),
                    [pDim, second] { (void)pDim->setArrowSecondIsFlipped(!second); });
}

bool WriteRotations(const kvdim::ExchangeParty& party, AcDbDimension* pDim, const KvDimensionData& data) {
  const double text = pDim->textRotation(), horizontal = pDim->horizontalRotation();
  if (std::fabs(text - data.textRotation) > kRotationTolerance &&
      !party.Took(pDim->setTextRotation(data.textRotation), [pDim, text] { (void)pDim->setTextRotation(text); }))
    return false;
  if (std::fabs(horizontal - data.horizontalRotation) <= kRotationTolerance) return true;
  return party.Took(pDim->setHorizontalRotation(data.horizontalRotation),
                    [pDim, horizontal] { (void)pDim->setHorizontalRotation(horizontal); });
}

// The steps that write the host dimension; the first failure ends them (reported).
HRESULT WriteAll(AcDbDimension* pDim, const kvdim::ExchangeParty& party) {
  KvDimensionData& data = *party.data;
  RETERRIF(!WriteTextPosition(party, pDim, data), KVS_E_DIM_VALUE_REFUSED);
  RETERRIF(!WritePlane(party, pDim, data), KVS_E_DIM_VALUE_REFUSED);
  RETERRIF(!WriteScaleAndFlips(party, pDim, data), KVS_E_DIM_VALUE_REFUSED);
  ERRRET2(kvdim::WriteDimensionGeometry(pDim, party));
  RETERRIF(!WriteRotations(party, pDim, data), KVS_E_DIM_VALUE_REFUSED);
  // The host keeps its own variables and text: only the geometry is written.
  if (data.hasDataFlag(KVS_DIMDATA_HOST_KEEPS_TEXT)) return S_FALSE;

  ERRRET2(kvdim::WriteDimensionVariables(pDim, party));
  ERRRET2(kvdim::WriteDimensionText(pDim, party));
  ERRRET2(kvdim::WriteDimensionFactors(pDim, party));
  return S_OK;
}

}  // namespace

HRESULT KvDbDimension::set(AcDbDimension* pDim, IKvObject* pSink) {
  if (!pDim || !pSink) return E_INVALIDARG;
  kvdim::ExchangeParty party;
  if (!TakeParty(pSink, party)) return E_INVALIDARG;
  KvDimensionData& data = *party.data;
  data.dataFlags &= ~KVS_DIMDATA_HOST_TEXT_NOT_TAKEN;
  if (data.textFormat >= 2 && data.textFormat <= 4) data.textFormat = 5;

  // A value the host refuses fails the set and puts back every value it took before, so the host
  // dimension is left as it was.
  kvdim::HostWrites writes;
  party.writes = &writes;
  const HRESULT hr = WriteAll(pDim, party);
  if (FAILED(hr)) {
    writes.Undo();
    return hr;
  }
  if (hr == S_FALSE) return S_FALSE;
  data.writeDim1(pDim);
  kvdim::WriteDimensionMarker(pDim, party);
  return S_OK;
}
