// The geometry reference in a platform stream, and the geometry it refers to.
//
// Implementation notes: the block is version 1.0: target id, the composite id (chain length and ids,
// sub-entity type, index, key kind, key length and bytes, overall transform), point, viewport id,
// transform, parameter, kind. A later minor version may add items at the end; the reader skips them.
#include <KvTyp/KvGeometryParam.h>

#include <KT/KtWatcher.h>
#include <KvTyp/KvTypStream.h>

#include <limits>

namespace {

// A count of items of the tag read from the stream: refused when negative or when that many items
// could not fit in what the stream still holds.
HRESULT ReadCount(IKvsStream* stream, std::int32_t& count, KvsStreamTagType itemTag) {
  HRESULT hr = stream->readInt(count);
  if (FAILED(hr)) return hr;
  if (!kvsStreamCountFits(stream, count, kvsStreamMinItemSize(itemTag))) return KVS_E_STREAM_FORMAT;
  return S_OK;
}

// The distance from a point to an item: to a point item's point, to a curve item's nearest point; an
// item of another kind (text, hatch ...) counts as infinitely far.
double ItemDistance(const KvsEntityGeometry& item, const KvGePoint3d& point) {
  if (item.geometryType() == KvsEntityGeometry::kPoint || item.geometryType() == KvsEntityGeometry::kPoint2)
    return point.distanceTo(item.point());
  if (const KvGeCurve3d* curve = item.asCurve()) return point.distanceTo(curve->evalPoint(curve->paramOf(point)));
  return std::numeric_limits<double>::infinity();
}

// The index of the item nearest the point; the first of equals (and 0 when no distance is a number).
int NearestItemIndex(const kvsGeomEntArray& list, const KvGePoint3d& point) {
  int nearest = 0;
  double best = std::numeric_limits<double>::infinity();
  for (int i = 0; i < list.GetSize(); ++i) {
    const double distance = ItemDistance(list[i], point);
    if (distance < best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

// The reference point in the coordinates of the list: as stored for world coordinates, taken back by
// the inverse transform for object coordinates.
KvGePoint3d ReferencePointIn(std::int32_t mode, const KvGePoint3d& point, const KvGeMatrix3d& transform) {
  if (mode == KVS_GEOMPARAM_WORLD_COORDINATES) return point;
  KvGePoint3d local = point;
  local.transformBy(transform.inverse());
  return local;
}

HRESULT WriteComplexId(IKvsStream* stream, const kvsComplexWorkID& id) {
  HRESULT hr = stream->writeInt(id.length());
  for (int i = 0; SUCCEEDED(hr) && i < id.length(); ++i) hr = stream->writeWorkID(id.at(i));
  const KvSubentIdData& subent = id.subentId();
  if (SUCCEEDED(hr)) hr = stream->writeInt(subent.type);
  if (SUCCEEDED(hr)) hr = stream->writeInt(subent.index);
  if (SUCCEEDED(hr)) hr = stream->writeInt(subent.key.kind);
  if (SUCCEEDED(hr)) hr = stream->writeInt(subent.key.key.GetSize());
  for (int i = 0; SUCCEEDED(hr) && i < subent.key.key.GetSize(); ++i) hr = stream->writeByte(subent.key.key[i]);
  if (SUCCEEDED(hr)) hr = stream->writeMatrix(id.getOverallTfm());
  return hr;
}

HRESULT ReadComplexId(IKvsStream* stream, kvsComplexWorkID& id) {
  std::int32_t length = 0;
  HRESULT hr = ReadCount(stream, length, kMST_WorkID);
  KvsArray<kvsWorkID> links;
  for (std::int32_t i = 0; SUCCEEDED(hr) && i < length; ++i) {
    kvsWorkID link;
    hr = stream->readWorkID(link);
    if (SUCCEEDED(hr)) links.Add(link);
  }
  // A null or repeated link cannot have been written: the chain is damaged.
  if (SUCCEEDED(hr) && !id.setChain(links)) hr = KVS_E_STREAM_FORMAT;
  KvSubentIdData subent;
  std::int32_t keyLength = 0;
  if (SUCCEEDED(hr)) hr = stream->readInt(subent.type);
  if (SUCCEEDED(hr)) hr = stream->readInt(subent.index);
  if (SUCCEEDED(hr)) hr = stream->readInt(subent.key.kind);
  if (SUCCEEDED(hr)) hr = ReadCount(stream, keyLength, kMST_Byte);
  for (std::int32_t i = 0; SUCCEEDED(hr) && i < keyLength; ++i) {
    BYTE value = 0;
    hr = stream->readByte(value);
    if (SUCCEEDED(hr)) subent.key.key.Add(value);
  }
  KvGeMatrix3d transform;
  if (SUCCEEDED(hr)) hr = stream->readMatrix(transform);
  if (FAILED(hr)) return hr;
  if (subent != KvSubentIdData()) id.setSubentId(subent);
  if (!(transform == KvGeMatrix3d())) id.setOverallTfm(transform);
  return S_OK;
}

HRESULT ReadBlock(IKvsStream* stream, KvGeometryParam& param) {
  std::int32_t major = 0;
  HRESULT hr = stream->getCurrentTagType() == kMST_Version ? stream->getVersion(&major) : KVS_E_STREAM_FORMAT;
  if (SUCCEEDED(hr) && major != 1) hr = KVS_E_STREAM_FORMAT;
  if (SUCCEEDED(hr)) hr = stream->readWorkID(param.m_targetId);
  if (SUCCEEDED(hr)) hr = ReadComplexId(stream, param.m_complexId);
  if (SUCCEEDED(hr)) hr = stream->readPoint(param.m_point);
  if (SUCCEEDED(hr)) hr = stream->readWorkID(param.m_viewportId);
  if (SUCCEEDED(hr)) hr = stream->readMatrix(param.m_transform);
  if (SUCCEEDED(hr)) hr = stream->readDouble(param.m_parameter);
  if (SUCCEEDED(hr)) hr = stream->readInt(param.m_kind);
  if (SUCCEEDED(hr)) hr = stream->readVersionBlockEnd();
  return hr;
}

}  // namespace

HRESULT KvGeometryParam::write(IKvsStream* pStream) const {
  if (!pStream) return E_INVALIDARG;
  HRESULT hr = pStream->putVersion(1, 0);
  if (SUCCEEDED(hr)) hr = pStream->writeWorkID(m_targetId);
  if (SUCCEEDED(hr)) hr = WriteComplexId(pStream, m_complexId);
  if (SUCCEEDED(hr)) hr = pStream->writePoint(m_point);
  if (SUCCEEDED(hr)) hr = pStream->writeWorkID(m_viewportId);
  if (SUCCEEDED(hr)) hr = pStream->writeMatrix(m_transform);
  if (SUCCEEDED(hr)) hr = pStream->writeDouble(m_parameter);
  if (SUCCEEDED(hr)) hr = pStream->writeInt(m_kind);
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return hr;
}

// With an ids watcher current the block is read quietly first, so that a block that fails tells the
// watcher nothing; then it is read again and taken over whole.
HRESULT KvGeometryParam::read(IKvsStream* pStream) {
  if (!pStream) return E_INVALIDARG;
  const DWORD start = pStream->getPosition();
  if (KtStreamIdsWatcher::Current()) {
    HRESULT checked = S_OK;
    {
      KtStreamIdsQuiet quiet;
      KvGeometryParam scratch;
      checked = ReadBlock(pStream, scratch);
    }
    pStream->setPosition(start, -1);
    if (FAILED(checked)) return checked;
  }
  KvGeometryParam taken;
  const HRESULT hr = ReadBlock(pStream, taken);
  if (FAILED(hr)) {
    pStream->setPosition(start, -1);
    return hr;
  }
  *this = taken;
  return S_OK;
}

HRESULT KvGeometryParam::getGeometry(std::int32_t mode, KvsEntityGeometry& geometry) const {
  geometry.setNull();
  if (mode != KVS_GEOMPARAM_OBJECT_COORDINATES && mode != KVS_GEOMPARAM_WORLD_COORDINATES) return E_INVALIDARG;
  kvsObjGeomRef reference;
  reference.id = m_targetId;
  if (mode == KVS_GEOMPARAM_WORLD_COORDINATES) reference.transform = m_transform;
  kvsGeomEntArray list;
  const HRESULT hr = reference.getGeometryEx(list, mode);
  if (FAILED(hr)) return hr;
  if (list.GetSize() == 0) return S_FALSE;
  geometry = list[NearestItemIndex(list, ReferencePointIn(mode, m_point, m_transform))];
  return S_OK;
}
