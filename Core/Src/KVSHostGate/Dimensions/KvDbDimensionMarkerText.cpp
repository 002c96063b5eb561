// The marker's text exchanged between a host dimension and the platform dimension's record: read
// through the platform's text-format object, written by making, filling or erasing the marker.
#include "KvDbDimensionExchange.h"

#include "Dimensions/KvConvertFormattedText.h"
#include "Dimensions/KvDbMarker.h"
#include "EntCvt/CEntCvt.h"
#include "IGate/GateFlags.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>

namespace {

// What the marker text is converted with when read from the host.
constexpr DWORD kMarkerConvertFlags = 4096;
constexpr DWORD kMarkerConvertOptions = 1;
constexpr double kFillScale = 1.1;
// DIMTFILL: no fill, the drawing's background colour; any other value fills with DIMTFILLCLR.
constexpr std::int32_t kFillNone = 0;
constexpr std::int32_t kFillBackground = 1;

// The platform text of a marker's host contents: converted by a text-format object, or the contents
// as they are without one (or when it fails).
KvsStringW PlatformMarkerText(const KvsStringW& contents) {
  KvsStringW text = contents;
  if (!gpKvObjManager) return text;
  IKvObject* object = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvFormattedText, &object, 0)) || !object) return text;
  KvFormattedTextHolder holder;
  void* part = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IKvFormattedText, &part)) && part)
    holder.attach(static_cast<IKvFormattedText*>(part));
  object->Release();
  IKvFormattedText* format = holder.get();
  if (format && SUCCEEDED(format->SetText(contents)) &&
      SUCCEEDED(format->Convert(kMarkerConvertFlags, kMarkerConvertOptions)))
    text = format->GetText();
  return text;
}

// The holder of the platform dimension's linked objects: its owner, the database part. Null when the
// platform dimension is no entity or has no owner.
IKvDbObject* LinkHolder(IKvObject* sink) {
  MComQIPtr<IKvEntity, &IID_IKvEntity> entity(sink);
  return entity ? entity->owner() : nullptr;
}

// The marker's platform id, made when it has none yet.
kvsWorkID MarkerWorkId(const AcDbObjectId& markerId) {
  kvsWorkID workId;
  if (!gIdsManager.LookupByAcadId(markerId, workId, true)) workId.setNull();
  return workId;
}

// The marker (open for write) erased without touching the platform dimension's marker text, which the
// caller is emptying itself.
void EraseMarker(const AcDbObjectId& markerId) {
  AcDbEntity* marker = nullptr;
  if (OpenObject(marker, markerId, AcDb::kForWrite) != S_OK || !marker) {
    LOGERR(E_FAIL);
    return;
  }
  const bool raised = gMarkerEraseFromDimension;
  gMarkerEraseFromDimension = true;
  LOGERRIF(marker->erase() != Acad::eOk, E_FAIL);
  gMarkerEraseFromDimension = raised;
  if (gbForcedDraw) marker->draw();
  CloseObject(marker);
}

// The background fill DIMTFILL asks for, each property written only when it differs.
void ApplyFill(KvDbMarker* marker, const KvDimensionData& data) {
  const bool fill = data.dimtfill != kFillNone;
  const bool background = data.dimtfill == kFillBackground;
  if (marker->backgroundFillOn() != fill) marker->setBackgroundFill(fill);
  if (!fill) return;
  if (marker->useBackgroundColorOn() != background) marker->setUseBackgroundColor(background);
  if (!background) {
    const AcCmColor colour = CEntCvt::ColorToAc(static_cast<DWORD>(data.dimtfillclr));
    AcCmColor present;
    if (marker->getBackgroundFillColor(present) != Acad::eOk || present != colour) {
      LOGERRIF(marker->setBackgroundFillColor(colour) != Acad::eOk, E_FAIL);
    }
  }
  double scale = 0.0;
  if (marker->getBackgroundScaleFactor(scale) != Acad::eOk || scale != kFillScale)
    (void)marker->setBackgroundScaleFactor(kFillScale);  // a constant
}

// The existing marker takes the text and fill and is placed under the dimension again (the dimension
// is open for write here, so the marker is moved at once rather than by its reaction to the close).
void FillMarker(const AcDbObjectId& markerId, AcDbDimension* pDim, const KvsStringW& hostText,
                const KvDimensionData& data) {
  AcDbObject* object = nullptr;
  if (OpenObject(object, markerId, AcDb::kForWrite) != S_OK || !object) {
    LOGERR(E_FAIL);
    return;
  }
  if (auto* marker = KvDbMarker::cast(object)) {
    if (hostText != marker->kvsContents()) marker->setText(hostText);
    ApplyFill(marker, data);
    marker->followHost(pDim);
  }
  CloseObject(object);
}

}  // namespace

namespace kvdim {

void ReadDimensionMarker(const AcDbDimension* pDim, const ExchangeParty& party) {
  if (!pDim || !party.data) return;
  const AcDbObjectId markerId = KvDbMarker::FindMarker(pDim);
  if (markerId.isNull()) return;
  AcDbObject* object = nullptr;
  if (OpenObject(object, markerId, AcDb::kForRead) != S_OK || !object) return;
  KvsStringW contents;
  if (const auto* marker = KvDbMarker::cast(object)) contents = marker->kvsContents();
  CloseObject(object);
  party.data->markerText = PlatformMarkerText(contents);
}

void WriteDimensionMarker(AcDbDimension* pDim, const ExchangeParty& party) {
  if (!pDim || !party.data) return;
  const KvDimensionData& data = *party.data;
  const AcDbObjectId markerId = KvDbMarker::FindMarker(pDim);
  IKvDbObject* holder = LinkHolder(party.sink);

  if (data.markerText.IsEmpty()) {
    if (markerId.isNull()) return;
    const kvsWorkID workId = MarkerWorkId(markerId);
    if (holder && !workId.isNull()) {
      LOGERR2(holder->RemoveDependentId(workId, false));
    }
    EraseMarker(markerId);
    return;
  }

  KvsStringW hostText;
  KvFormattedTextHolder formatter;
  KvConvertFormattedText(hostText, data.markerText, formatter);
  if (!markerId.isNull()) {
    FillMarker(markerId, pDim, hostText, data);
    return;
  }
  // A marker follows its dimension by id: a dimension not yet in a drawing gets its marker at the next
  // write, once it has one.
  if (pDim->objectId().isNull()) return;
  const AcDbObjectId madeId = KvDbMarker::CreateMarker(pDim, hostText, AcGePoint3d::kOrigin);
  if (madeId.isNull()) {
    LOGERR(E_FAIL);
    return;
  }
  const kvsWorkID workId = MarkerWorkId(madeId);
  if (holder && !workId.isNull()) {
    LOGERR2(holder->AddDependentId(workId, false));
  }
}

}  // namespace kvdim
