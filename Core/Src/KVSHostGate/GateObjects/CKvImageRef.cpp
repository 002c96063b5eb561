// CKvImageRef: placement, file name and clip boundary, the copy to and from the host image, the stream,
// the reread hook and the factory.
#include "GateObjects/CKvImageRef.h"

#include <Host/AcDbRasterImage.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <vector>

HRESULT CKvImageRef::getTransform(KvGeMatrix3d& matrix) {
  matrix = ac2kv(m_pixelToModel);
  return S_OK;
}

HRESULT CKvImageRef::setClipBoundary(bool rectangle, const KvsArray<KvGePoint3d>& points) {
  writeEnabled(0);
  if (points.GetSize() == 0) {
    m_clip = 0;
    m_clipType = kKvImageClipNone;
    return S_OK;
  }
  m_clip = 1;
  m_clipType = rectangle ? kKvImageClipRect : kKvImageClipPolygon;
  const AcGeMatrix3d toPixels = m_pixelToModel.inverse();
  m_clipPoints.setLogicalLength(points.GetSize());
  for (int i = 0; i < points.GetSize(); ++i) {
    const AcGePoint3d pixel = toPixels * kv2ac(points[i]);
    m_clipPoints[i] = AcGePoint2d(pixel.x, pixel.y);
  }
  return S_OK;
}

HRESULT CKvImageRef::getClipBoundary(bool& rectangle, KvsArray<KvGePoint3d>& points) {
  points.RemoveAll();
  if (m_clipType == kKvImageClipNone) return S_FALSE;
  rectangle = m_clipType == kKvImageClipRect;
  points.SetSize(m_clipPoints.length());
  for (int i = 0; i < m_clipPoints.length(); ++i)
    points[i] = ac2kv(m_pixelToModel * AcGePoint3d(m_clipPoints[i].x, m_clipPoints[i].y, 0.0));
  return S_OK;
}

HRESULT CKvImageRef::setFileName(const WCHAR* stName) {
  writeEnabled(0);
  RETERRIF(!stName || !*stName, E_INVALIDARG);
  m_fileName = stName;
  return S_OK;
}

HRESULT CKvImageRef::setOrientation(const KvGePoint3d& origin, const KvGeVector3d& u, const KvGeVector3d& v) {
  writeEnabled(0);
  m_origin = origin;
  m_u = u;
  m_v = v;
  return S_OK;
}

HRESULT CKvImageRef::getOrientation(KvGePoint3d& origin, KvGeVector3d& u, KvGeVector3d& v) {
  origin = m_origin;
  u = m_u;
  v = m_v;
  return S_OK;
}

HRESULT CKvImageRef::readFromImage(AcDbEntity* pEnt) {
  if (!pEnt) return E_INVALIDARG;
  RETERRIF(pEnt->isA() != AcDbRasterImage::desc(), E_INVALIDARG);
  auto* pRI = static_cast<AcDbRasterImage*>(pEnt);
  AcDbRasterImageDef* pRID = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pRID, pRI->imageDefId(), AcDb::kForRead), E_FAIL);
  m_fileName = KvsStringW(pRID->sourceFileName());
  pRID->close();

  pRI->getPixelToModelTransform(m_pixelToModel);
  AcGePoint3d origin;
  AcGeVector3d u, v;
  pRI->getOrientation(origin, u, v);
  m_origin = ac2kv(origin);
  m_u = ac2kv(u);
  m_v = ac2kv(v);
  m_clipType = pRI->clipBoundaryType();
  m_clipPoints = pRI->clipBoundary();

  m_show = pRI->isSetDisplayOpt(AcDbRasterImage::kShow) ? 1 : 0;
  m_showUnaligned = pRI->isSetDisplayOpt(AcDbRasterImage::kShowUnAligned) ? 1 : 0;
  m_clip = pRI->isSetDisplayOpt(AcDbRasterImage::kClip) ? 1 : 0;
  m_transparent = pRI->isSetDisplayOpt(AcDbRasterImage::kTransparent) ? 1 : 0;
  m_brightness = pRI->brightness();
  m_contrast = pRI->contrast();
  m_fade = pRI->fade();
  return S_OK;
}

namespace {

constexpr AcDbRasterImage::ImageDisplayOpt kDisplayOptions[] = {
    AcDbRasterImage::kShow, AcDbRasterImage::kShowUnAligned, AcDbRasterImage::kClip,
    AcDbRasterImage::kTransparent};

// What writeToImage changes in a host image, taken before and put back when the host refuses a value.
struct ImageState {
  explicit ImageState(const AcDbRasterImage& image)
      : clipType(image.clipBoundaryType()),
        clip(image.clipBoundary()),
        brightness(image.brightness()),
        contrast(image.contrast()),
        fade(image.fade()) {
    image.getOrientation(origin, u, v);
    for (int i = 0; i < 4; ++i) display[i] = image.isSetDisplayOpt(kDisplayOptions[i]) != 0;
  }

  // The values put back are the host's own.
  void Restore(AcDbRasterImage& image) const {
    (void)image.setOrientation(origin, u, v);
    (void)image.setClipBoundary(clipType, clip);
    for (int i = 0; i < 4; ++i) image.setDisplayOpt(kDisplayOptions[i], display[i]);
    (void)image.setBrightness(brightness);
    (void)image.setContrast(contrast);
    (void)image.setFade(fade);
  }

  AcGePoint3d origin;
  AcGeVector3d u, v;
  AcDbRasterImage::ClipBoundaryType clipType;
  AcGePoint2dArray clip;
  bool display[4] = {};
  Adesk::Int8 brightness, contrast, fade;
};

}  // namespace

HRESULT CKvImageRef::writeToImage(AcDbEntity* pEnt) {
  if (!pEnt) return E_INVALIDARG;
  RETERRIF(pEnt->isA() != AcDbRasterImage::desc(), E_INVALIDARG);
  auto* pRI = static_cast<AcDbRasterImage*>(pEnt);
  if (kv2ac(m_u).isZeroLength() || kv2ac(m_v).isZeroLength()) {
    const AcGeVector2d size = pRI->imageSize(false);
    m_u = KvGeVector3d(size.x, 0.0, 0.0);
    m_v = KvGeVector3d(0.0, size.y, 0.0);
  }
  const ImageState before(*pRI);
  bool taken = pRI->setOrientation(kv2ac(m_origin), kv2ac(m_u), kv2ac(m_v));
  if (taken && m_clipType != kKvImageClipNone && m_clipPoints.length() > 0) {
    taken = pRI->setClipBoundary(static_cast<AcDbRasterImage::ClipBoundaryType>(m_clipType), m_clipPoints) ==
            Acad::eOk;
  } else if (taken) {
    AcGeVector2d whole(0.0, 0.0);
    taken = pRI->setClipBoundaryToWholeImage(whole) == Acad::eOk;
  }
  if (taken) {
    pRI->setDisplayOpt(AcDbRasterImage::kShow, m_show != 0);
    pRI->setDisplayOpt(AcDbRasterImage::kShowUnAligned, m_showUnaligned != 0);
    pRI->setDisplayOpt(AcDbRasterImage::kClip, m_clip != 0);
    pRI->setDisplayOpt(AcDbRasterImage::kTransparent, m_transparent != 0);
    taken = pRI->setBrightness(m_brightness) == Acad::eOk && pRI->setContrast(m_contrast) == Acad::eOk &&
            pRI->setFade(m_fade) == Acad::eOk;
  }
  if (!taken) {
    // The image keeps what it had: a refused value leaves no half-written placement behind.
    before.Restore(*pRI);
    RETERR(E_FAIL);
  }
  return S_OK;
}

HRESULT CKvImageRef::write(IKvsStream* pStream) {
  HRESULT hr = pStream->putVersion(1, 1);
  if (SUCCEEDED(hr)) hr = pStream->writeString(m_fileName.GetString(), -1, 0, true);
  if (SUCCEEDED(hr)) hr = pStream->writePoint(m_origin);
  if (SUCCEEDED(hr)) hr = pStream->writeVector(m_u);
  if (SUCCEEDED(hr)) hr = pStream->writeVector(m_v);
  if (SUCCEEDED(hr)) hr = pStream->writeInt(m_clipType);
  if (SUCCEEDED(hr)) hr = pStream->writeInt(m_clipPoints.length());
  for (int i = 0; i < m_clipPoints.length() && SUCCEEDED(hr); ++i) {
    hr = pStream->writeDouble(m_clipPoints[i].x);
    if (SUCCEEDED(hr)) hr = pStream->writeDouble(m_clipPoints[i].y);
  }
  for (BYTE flag : {m_show, m_showUnaligned, m_clip, m_transparent})
    if (SUCCEEDED(hr)) hr = pStream->writeBool(flag != 0);
  for (std::int8_t level : {m_brightness, m_contrast, m_fade})
    if (SUCCEEDED(hr)) hr = pStream->writeByte(static_cast<BYTE>(level));
  if (SUCCEEDED(hr)) hr = pStream->writeMatrix(ac2kv(m_pixelToModel));
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}

// Everything is read into locals and taken only when the whole block reads, so a damaged block changes
// nothing. The clip point count is checked against what the stream still holds before anything is made.
HRESULT CKvImageRef::read(IKvsStream* pStream) {
  std::int32_t major = 0, minor = 0;
  HRESULT hr = pStream->getVersion(&major, &minor);
  if (FAILED(hr)) return hr;
  if (major != 1) return KVS_E_STREAM_FORMAT;

  KvsStringW fileName;
  KvGePoint3d origin;
  KvGeVector3d u, v;
  std::int32_t clipType = 0, count = 0;
  std::vector<AcGePoint2d> points;
  bool flags[4] = {};
  BYTE levels[3] = {};
  KvGeMatrix3d matrix = ac2kv(m_pixelToModel);

  hr = pStream->readString(fileName);
  if (SUCCEEDED(hr)) hr = pStream->readPoint(origin);
  if (SUCCEEDED(hr)) hr = pStream->readVector(u);
  if (SUCCEEDED(hr)) hr = pStream->readVector(v);
  if (SUCCEEDED(hr)) hr = pStream->readInt(clipType);
  if (SUCCEEDED(hr)) hr = pStream->readInt(count);
  // Each point is two double items in the stream: a count of more than the bytes left can hold cannot
  // be right, and the points made for it take no more memory than the stream's bytes.
  if (SUCCEEDED(hr) && !kvsStreamCountFits(pStream, count, 2 * kvsStreamMinItemSize(kMST_Double)))
    hr = KVS_E_STREAM_FORMAT;
  if (SUCCEEDED(hr)) points.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < points.size() && SUCCEEDED(hr); ++i) {
    hr = pStream->readDouble(points[i].x);
    if (SUCCEEDED(hr)) hr = pStream->readDouble(points[i].y);
  }
  for (bool& flag : flags)
    if (SUCCEEDED(hr)) hr = pStream->readBool(flag);
  for (BYTE& level : levels)
    if (SUCCEEDED(hr)) hr = pStream->readByte(level);
  if (SUCCEEDED(hr) && minor >= 1) hr = pStream->readMatrix(matrix);
  if (SUCCEEDED(hr)) hr = pStream->readVersionBlockEnd();
  if (FAILED(hr)) return hr;

  m_fileName = fileName;
  m_origin = origin;
  m_u = u;
  m_v = v;
  m_clipType = clipType;
  m_clipPoints.removeAll();
  for (const AcGePoint2d& p : points) m_clipPoints.append(p);
  m_show = flags[0] ? 1 : 0;
  m_showUnaligned = flags[1] ? 1 : 0;
  m_clip = flags[2] ? 1 : 0;
  m_transparent = flags[3] ? 1 : 0;
  m_brightness = static_cast<std::int8_t>(levels[0]);
  m_contrast = static_cast<std::int8_t>(levels[1]);
  m_fade = static_cast<std::int8_t>(levels[2]);
  m_pixelToModel = kv2ac(matrix);
  return S_OK;
}

HRESULT ReadImagePart(IKvEntity* part, AcDbEntity* entity) {
  if (!part || !entity) return S_FALSE;
  auto* image = dynamic_cast<CKvImageRef*>(part);
  return image ? image->readFromImage(entity) : S_FALSE;
}

HRESULT NewKvImageRef(IKvObject** object) {
  // Nowhere to hand the object to: nothing is made.
  if (!object) return E_INVALIDARG;
  auto* made = new CKvImageRef;  // null when the allocation fails
  *object = made ? static_cast<IKvObject*>(static_cast<IKvImageRef*>(made)) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}
