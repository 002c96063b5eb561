// The offset dimension's filing: its members as one platform stream block, the DWG record around that
// stream (size, bytes and the host ids the stream met) and the DXF record.
//
// Implementation notes: read takes every item into locals and changes the members only when the whole
// block was read. The DWG size is checked (KvFiledLengthFits) before any buffer is sized, and a refused
// record puts the whole object back (kvsFilingSnapshot) before answering eMakeMeProxy.
#include "Dimensions/KvOffsetDimension.h"

#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "Managers/OwnerLookups.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>

#include <Host/AcDbFiler.h>

#include <cstdint>
#include <tuple>

namespace {

// The source name the failures of this class are reported under.
constexpr const char* kSource = "AcDbOffsetDimension";
constexpr std::int32_t kBlockVersion = 1;
constexpr std::int32_t kBlockSubVersion = 3;
constexpr Adesk::Int16 kRecordVersion = 1;

// A failing stream item: reported with the plain form's text, its code answered.
#define OFFSET_ITEM(expr)                                                                \
  if (const HRESULT offsetCode_ = (expr); FAILED(offsetCode_)) {                         \
    ReportError(offsetCode_, KVS_MACRO_PLAIN_TEXT_(ERRRET), kSource, __LINE__);          \
    return offsetCode_;                                                                  \
  } else                                                                                 \
    (void)0

}  // namespace

HRESULT KvOffsetDimension::write(IKvsStream* pStream) const {
  if (!pStream) {
    ReportError(E_INVALIDARG, u"RETERRIF marco, expr: !pStream ", kSource, __LINE__);
    return E_INVALIDARG;
  }
  OFFSET_ITEM(pStream->putVersion(kBlockVersion, kBlockSubVersion));
  OFFSET_ITEM(pStream->writeDouble(m_offsetDistance));
  OFFSET_ITEM(pStream->writeDouble(m_measuredLength));
  OFFSET_ITEM(pStream->writeGeometryList(m_dimensionLine, true));
  OFFSET_ITEM(pStream->writePoint(m_firstOrigin));
  OFFSET_ITEM(pStream->writePoint(m_secondOrigin));
  OFFSET_ITEM(pStream->writeVector(m_firstTangent));
  OFFSET_ITEM(pStream->writeVector(m_secondTangent));
  OFFSET_ITEM(pStream->writePoint(m_firstLineEnd));
  OFFSET_ITEM(pStream->writePoint(m_textBasePoint));
  OFFSET_ITEM(pStream->writePoint(m_secondLineEnd));
  OFFSET_ITEM(pStream->writeVector(m_firstArrowDirection));
  OFFSET_ITEM(pStream->writeVector(m_textDirection));
  OFFSET_ITEM(pStream->writeVector(m_secondArrowDirection));
  OFFSET_ITEM(m_firstReference.write(pStream));
  OFFSET_ITEM(pStream->writeDouble(m_secondReference.m_parameter));
  OFFSET_ITEM(pStream->writeDouble(m_startParameter));
  OFFSET_ITEM(pStream->writeDouble(m_stepParameter));
  OFFSET_ITEM(pStream->writeDouble(m_endParameter));
  OFFSET_ITEM(pStream->writeInt(static_cast<std::int32_t>(m_flags)));
  OFFSET_ITEM(pStream->writeDouble(m_factor));
  OFFSET_ITEM(pStream->writeVector(m_referenceAxis));
  OFFSET_ITEM(pStream->writeVersionBlockEnd());
  return S_OK;
}

HRESULT KvOffsetDimension::read(IKvsStream* pStream) {
  if (!pStream) {
    ReportError(E_INVALIDARG, u"RETERRIF marco, expr: !pStream ", kSource, __LINE__);
    return E_INVALIDARG;
  }
  assertWriteEnabled();
  std::int32_t version = 0, subVersion = 0;
  OFFSET_ITEM(pStream->getVersion(&version, &subVersion));
  if (version != kBlockVersion) {
    // The version word as the platform reads it: the version in the high half, the sub-version below.
    const auto word = static_cast<std::uint32_t>(version) * 65536u + static_cast<std::uint32_t>(subVersion);
    if (gpKvContext) gpKvContext->ReportUnreadableRecord(u"OffsetDimension", static_cast<std::int32_t>(word));
    return KVS_E_STREAM_FORMAT;
  }
  double offset = 0.0, length = 0.0;
  KvsArray<KvsEntityGeometry> line;
  KvGePoint3d firstOrigin, secondOrigin, firstEnd, textBase, secondEnd;
  KvGeVector3d firstTangent, secondTangent, firstArrow, text, secondArrow;
  KvGeometryParam first;
  OFFSET_ITEM(pStream->readDouble(offset));
  OFFSET_ITEM(pStream->readDouble(length));
  OFFSET_ITEM(pStream->readGeometryList(line));
  OFFSET_ITEM(pStream->readPoint(firstOrigin));
  OFFSET_ITEM(pStream->readPoint(secondOrigin));
  OFFSET_ITEM(pStream->readVector(firstTangent));
  OFFSET_ITEM(pStream->readVector(secondTangent));
  OFFSET_ITEM(pStream->readPoint(firstEnd));
  OFFSET_ITEM(pStream->readPoint(textBase));
  OFFSET_ITEM(pStream->readPoint(secondEnd));
  OFFSET_ITEM(pStream->readVector(firstArrow));
  OFFSET_ITEM(pStream->readVector(text));
  OFFSET_ITEM(pStream->readVector(secondArrow));
  OFFSET_ITEM(first.read(pStream));
  KvGeometryParam second = first;
  OFFSET_ITEM(pStream->readDouble(second.m_parameter));
  double start = 0.0, step = 0.0, end = 0.0;
  std::int32_t flags = 0;
  OFFSET_ITEM(pStream->readDouble(start));
  OFFSET_ITEM(pStream->readDouble(step));
  OFFSET_ITEM(pStream->readDouble(end));
  OFFSET_ITEM(pStream->readInt(flags));
  double factor = 1.0;
  if (subVersion > 1) {
    OFFSET_ITEM(pStream->readDouble(factor));
  }
  KvGeVector3d axis = firstArrow;
  if (subVersion > 2) {
    OFFSET_ITEM(pStream->readVector(axis));
  }
  OFFSET_ITEM(pStream->readVersionBlockEnd());

  m_offsetDistance = offset;
  m_measuredLength = length;
  m_dimensionLine = line;
  m_firstOrigin = firstOrigin;
  m_secondOrigin = secondOrigin;
  m_firstTangent = firstTangent;
  m_secondTangent = secondTangent;
  m_firstLineEnd = firstEnd;
  m_textBasePoint = textBase;
  m_secondLineEnd = secondEnd;
  m_firstArrowDirection = firstArrow;
  m_textDirection = text;
  m_secondArrowDirection = secondArrow;
  m_firstReference = first;
  m_secondReference = second;
  m_startParameter = start;
  m_stepParameter = step;
  m_endParameter = end;
  m_flags = static_cast<Adesk::UInt32>(flags);
  m_factor = factor;
  m_referenceAxis = axis;
  return S_OK;
}

Acad::ErrorStatus KvOffsetDimension::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeInt16(kRecordVersion);
  CAcGateStreamIdsWatcher watcher;
  KvsStreamPtr pStream;
  HRESULT hr = E_OUTOFMEMORY;
  if (SUCCEEDED(kvsCreateStream(pStream)) && pStream.p) {
    pStream->setMode(static_cast<DWORD>(KvEffectiveFilerType(filer->filerType())));
    StreamIdsWatcherRun watching(watcher);
    hr = write(pStream.p);
  }
  if (FAILED(hr)) {
    ReportError(hr, u"ERRRET3 marco, expr:write(pStream) ", kSource, __LINE__);
    return Acad::eRecordNotReadable;
  }
  const DWORD size = pStream->getStreamDataSize(0);
  filer->writeInt32(static_cast<Adesk::Int32>(size));
  filer->writeBytes(pStream->getStreamData(0), size);
  watcher.WriteIds(filer, database() ? database() : filer->database(), nullptr);
  return filer->filerStatus();
}

Acad::ErrorStatus KvOffsetDimension::dwgInFields(AcDbDwgFiler* filer) {
  const std::function<void()> restore = kvsFilingSnapshot();
  const auto refuse = [&restore] {
    if (restore) restore();
    return Acad::eRecordNotReadable;
  };
  if (const Acad::ErrorStatus status = AcDbEntity::dwgInFields(filer); status != Acad::eOk) return refuse();

  Adesk::Int16 version = 0;
  if (!KvFiledReadOk(filer, filer->readInt16(&version))) return refuse();
  if (version != kRecordVersion) {
    if (gpKvContext) gpKvContext->ReportUnreadableRecord(u"KvOffsetDimension", version);
    return refuse();
  }
  Adesk::Int32 dwSize = 0;
  if (!KvFiledReadOk(filer, filer->readInt32(&dwSize))) return refuse();
  if (dwSize == 0) {
    ReportError(E_ABORT, u"RETERRIF3 marco, expr: dwSize == 0 ", kSource, __LINE__);
    return refuse();
  }
  // A size the record cannot hold is refused before any buffer is sized for it.
  if (!KvFiledLengthFits(filer, dwSize)) return refuse();

  KvsStreamPtr pStream;
  kvsCreateStream(pStream);
  KvsArray<BYTE>* pStreamOwnBuffer = pStream.p ? pStream->getStreamOwnBuffer() : nullptr;
  if (!pStreamOwnBuffer) {
    ReportError(E_FAIL, u"RETERRIF3 marco, expr: !pStreamOwnBuffer ", kSource, __LINE__);
    return refuse();
  }
  try {
    pStreamOwnBuffer->SetSize(dwSize);
  } catch (...) {
    return refuse();
  }
  if (pStreamOwnBuffer->GetSize() != dwSize) return refuse();
  if (!KvFiledReadOk(filer,
                     filer->readBytes(pStreamOwnBuffer->GetData(), static_cast<Adesk::UIntPtr>(dwSize))))
    return refuse();
  CAcGateStreamIdsWatcher watcher;
  if (watcher.ReadIds(filer, filer->database() ? filer->database() : database(), nullptr) != Acad::eOk)
    return refuse();
  if (const HRESULT hr = pStream->setStreamRawData(pStreamOwnBuffer->GetData(), static_cast<DWORD>(dwSize));
      FAILED(hr)) {
    ReportError(hr, u"ERRRET3 marco, expr:pStream->setStreamRawData(pStreamOwnBuffer->GetData(), dwSize) ",
                kSource, __LINE__);
    return refuse();
  }
  pStream->setMode(static_cast<DWORD>(KvEffectiveFilerType(filer->filerType())));
  HRESULT hr = E_FAIL;
  {
    StreamIdsWatcherRun watching(watcher);
    pStream->resetRead();
    hr = read(pStream.p);
  }
  if (FAILED(hr)) {
    ReportError(hr, u"ERRRET3 marco, expr:read(pStream) ", kSource, __LINE__);
    return refuse();
  }
  return Acad::eOk;
}

Acad::ErrorStatus KvOffsetDimension::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  const AcRxClass* aClass = desc();
  filer->writeString(AcDb::kDxfSubclass, aClass && aClass->dxfName() ? aClass->dxfName() : u"");
  return filer->filerStatus();
}

Acad::ErrorStatus KvOffsetDimension::dxfInFields(AcDbDxfFiler*) { return Acad::eRecordNotReadable; }

std::function<void()> KvOffsetDimension::kvsEntitySnapshot() {
  std::function<void()> base = AcDbAlignedDimension::kvsEntitySnapshot();
  auto saved = std::make_tuple(m_offsetDistance, m_dimensionLine, m_firstReference, m_secondReference,
                               m_startParameter, m_stepParameter, m_endParameter, m_firstArrowDirection,
                               m_textDirection, m_secondArrowDirection, m_firstLineEnd, m_textBasePoint,
                               m_secondLineEnd, m_firstTangent, m_secondTangent, m_firstOrigin, m_secondOrigin,
                               m_flags, m_measuredLength, m_factor, m_referenceAxis);
  return [this, base, saved] {
    if (base) base();
    std::tie(m_offsetDistance, m_dimensionLine, m_firstReference, m_secondReference, m_startParameter,
             m_stepParameter, m_endParameter, m_firstArrowDirection, m_textDirection, m_secondArrowDirection,
             m_firstLineEnd, m_textBasePoint, m_secondLineEnd, m_firstTangent, m_secondTangent, m_firstOrigin,
             m_secondOrigin, m_flags, m_measuredLength, m_factor, m_referenceAxis) = saved;
  };
}
