// The raster image: clip boundary, placement, definition, display options, its frame and filing.
#include <Host/AcDbRasterImage.h>

#include "db/ObjectFiling.h"
#include "image/ImageOpen.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbWipeout.h>

#include <algorithm>
#include <cmath>

using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;

// Keeps an image's placement, clip boundary, display settings and link to its definition, and
// derives its outline from them. u and v span the whole image while the clip boundary is in
// pixels, so getPixelToModelTransform divides them by frameSize; getVertices maps the outline
// through that transform, and the extents and explode build on getVertices. Setters that can
// refuse a value check it before they call assertWriteEnabled and change m_data, and dwgInFields
// applies the same rules to a whole record. The pixel size belongs to the definition; m_cachedSize
// holds the last one read and is not filed.
KVS_HOST_DEFINE_CLASS(AcDbRasterImage, AcDbEntity, u"IMAGE")

namespace {

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const AcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rule shared by setClipBoundary and dwgInFields. A rectangle is given by two opposite corners
// or by all four, and kInvalid, which stands for no clipping, must come without points.
bool ValidBoundary(AcDbRasterImage::ClipBoundaryType type, const std::vector<AcGePoint2d>& points) {
  if (!std::all_of(points.begin(), points.end(), [](const AcGePoint2d& p) { return Finite(p); })) return false;
  switch (type) {
    case AcDbRasterImage::kInvalid: return points.empty();
    case AcDbRasterImage::kRect: return points.size() == 2 || points.size() == 4;
    case AcDbRasterImage::kPoly: return points.size() >= 3;
    default: return false;
  }
}

// u and v must span a plane: if one were zero or both parallel, their cross product would vanish
// and getPixelToModelTransform would have no normal.
bool ValidOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v) {
  if (!Finite(origin.asVector()) || !Finite(u) || !Finite(v)) return false;
  return !u.isZeroLength() && !v.isZeroLength() && !u.isParallelTo(v);
}

bool ValidLevel(Adesk::Int8 value) { return value >= 0 && value <= 100; }

// Only the four lowest bits are display options; dwgInFields refuses a record with another bit
// set.
constexpr Adesk::UInt32 kAllDisplayOptions = 0xF;

}  // namespace

Acad::ErrorStatus AcDbRasterImage::setClipBoundary(ClipBoundaryType type, const AcGePoint2dArray& points) {
  if (!ValidBoundary(type, points.items())) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.clipType = type;
  m_data.boundary = points.items();
  return Acad::eOk;
}

AcDbRasterImage::ClipBoundaryType AcDbRasterImage::clipBoundaryType() const { return m_data.clipType; }

AcGePoint2dArray AcDbRasterImage::clipBoundary() const {
  AcGePoint2dArray points;
  for (const AcGePoint2d& p : m_data.boundary) points.append(p);
  return points;
}

// size is input and output: a zero pair is replaced by frameSize(), and the caller sees the size
// that was used. With a 640 by 480 definition, (0,0) becomes (640,480) and the boundary runs from
// (0,0) to (640,480), while (0,480) is refused because only one side is zero.
Acad::ErrorStatus AcDbRasterImage::setClipBoundaryToWholeImage(AcGeVector2d& size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y)) return Acad::eInvalidInput;
  if (size.x == 0.0 && size.y == 0.0) size = frameSize();
  if (!(size.x > 0.0) || !(size.y > 0.0)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.clipType = kRect;
  m_data.boundary = {AcGePoint2d(0.0, 0.0), AcGePoint2d(size.x, size.y)};
  return Acad::eOk;
}

Adesk::Boolean AcDbRasterImage::setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v) {
  if (!ValidOrientation(origin, u, v)) return false;
  assertWriteEnabled();
  m_data.origin = origin;
  m_data.u = u;
  m_data.v = v;
  return true;
}

void AcDbRasterImage::getOrientation(AcGePoint3d& origin, AcGeVector3d& u, AcGeVector3d& v) const {
  origin = m_data.origin;
  u = m_data.u;
  v = m_data.v;
}

Acad::ErrorStatus AcDbRasterImage::setImageDefId(AcDbObjectId id) {
  assertWriteEnabled();
  m_data.imageDef = id;
  // The old size is dropped before the refresh; otherwise the previous definition's size would
  // survive when the new one is null or cannot be opened.
  m_cachedSize = AcGeVector2d(0.0, 0.0);
  imageSize(false);
  return Acad::eOk;
}

AcDbObjectId AcDbRasterImage::imageDefId() const { return m_data.imageDef; }

// Const, yet it refreshes m_cachedSize. The definition is opened only when getCachedValue is false
// and the id is not null; if opening fails, the last known size is returned, so the result can be
// stale or (0,0).
AcGeVector2d AcDbRasterImage::imageSize(bool getCachedValue) const {
  if (getCachedValue || m_data.imageDef.isNull()) return m_cachedSize;
  AcDbRasterImageDef* definition = nullptr;
  if (acdbOpenObject(definition, m_data.imageDef, AcDb::kForRead) == Acad::eOk) {
    m_cachedSize = definition->size();
    definition->close();
  }
  return m_cachedSize;
}

// Gives a size that is fit to divide by. When the definition has none, 1 by 1 takes its place, and
// one pixel then spans the whole of u and v.
AcGeVector2d AcDbRasterImage::frameSize() const {
  const AcGeVector2d size = imageSize(false);
  if (size.x > 0.0 && size.y > 0.0 && std::isfinite(size.x) && std::isfinite(size.y)) return size;
  return AcGeVector2d(1.0, 1.0);
}

// Model length of one pixel along each side: a u of length 20 over 640 pixels gives 0.03125.
AcGeVector2d AcDbRasterImage::scale() const {
  const AcGeVector2d size = frameSize();
  return AcGeVector2d(m_data.u.length() / size.x, m_data.v.length() / size.y);
}

Adesk::Boolean AcDbRasterImage::getPixelToModelTransform(AcGeMatrix3d& transform) const {
  const AcGeVector2d size = frameSize();
  const AcGeVector3d normal = m_data.u.crossProduct(m_data.v).normal();
  // One pixel step is u / width and v / height. With origin (10,0,0), u (20,0,0) and a width of
  // 200, the step is 0.1, so pixel (50,0) lands on (15,0,0).
  transform.setCoordSystem(m_data.origin, m_data.u / size.x, m_data.v / size.y, normal);
  return true;
}

void AcDbRasterImage::setDisplayOpt(ImageDisplayOpt option, Adesk::Boolean value) {
  assertWriteEnabled();
  // Setting is masked so that no bit outside kAllDisplayOptions gets in, which would make the
  // filed record unreadable to dwgInFields. Clearing needs no mask.
  if (value)
    m_data.displayOptions |= (option & kAllDisplayOptions);
  else
    m_data.displayOptions &= ~static_cast<Adesk::UInt32>(option);
}

Adesk::Boolean AcDbRasterImage::isSetDisplayOpt(ImageDisplayOpt option) const {
  return (m_data.displayOptions & option) != 0;
}

Acad::ErrorStatus AcDbRasterImage::setBrightness(Adesk::Int8 value) {
  if (!ValidLevel(value)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.brightness = value;
  return Acad::eOk;
}
Adesk::Int8 AcDbRasterImage::brightness() const { return m_data.brightness; }

// Skips both the range check and assertWriteEnabled, so m_data can hold levels outside 0 to 100.
// dwgOutFields writes them as they are, and dwgInFields then refuses that record.
void AcDbRasterImage::kvsSetLevelsUnchecked(Adesk::Int8 brightness, Adesk::Int8 contrast, Adesk::Int8 fade) {
  m_data.brightness = brightness;
  m_data.contrast = contrast;
  m_data.fade = fade;
}

Acad::ErrorStatus AcDbRasterImage::setContrast(Adesk::Int8 value) {
  if (!ValidLevel(value)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.contrast = value;
  return Acad::eOk;
}
Adesk::Int8 AcDbRasterImage::contrast() const { return m_data.contrast; }

Acad::ErrorStatus AcDbRasterImage::setFade(Adesk::Int8 value) {
  if (!ValidLevel(value)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.fade = value;
  return Acad::eOk;
}
Adesk::Int8 AcDbRasterImage::fade() const { return m_data.fade; }

std::function<void()> AcDbRasterImage::kvsSnapshot() {
  std::function<void()> parent = AcDbEntity::kvsSnapshot();
  // The state is copied by value now and put back when the function runs, this class's part before
  // the parent's. It captures this, so it must not be called after the object is gone.
  return [this, saved = m_data, size = m_cachedSize, parent]() {
    m_data = saved;
    m_cachedSize = size;
    if (parent) parent();
  };
}

Acad::ErrorStatus AcDbRasterImage::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  // The order and types of these writes are the record's format: dwgInFields reads the same
  // sequence, so a change here needs the same change there.
  filer->writeInt32(m_data.clipType);
  WriteCount(*filer, m_data.boundary.size());
  for (const AcGePoint2d& p : m_data.boundary) filer->writePoint2d(p);
  filer->writePoint3d(m_data.origin);
  filer->writeVector3d(m_data.u);
  filer->writeVector3d(m_data.v);
  filer->writeHardPointerId(m_data.imageDef);
  filer->writeUInt32(m_data.displayOptions);
  filer->writeInt8(m_data.brightness);
  filer->writeInt8(m_data.contrast);
  filer->writeInt8(m_data.fade);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbRasterImage::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&]() -> Acad::ErrorStatus {
    // The record is read into a local Data and moved into m_data only after every check, so a
    // failed read leaves the image's own fields as they were.
    Data d;
    Adesk::Int32 type = 0;
    filer->readInt32(&type);
    std::size_t count = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    // The filer's status is tested on each round, so a count larger than the data stops soon after
    // the first failed read instead of filling the list up to count.
    for (std::size_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      AcGePoint2d p;
      filer->readPoint2d(&p);
      d.boundary.push_back(p);
    }
    filer->readPoint3d(&d.origin);
    filer->readVector3d(&d.u);
    filer->readVector3d(&d.v);
    filer->readHardPointerId(&d.imageDef);
    filer->readUInt32(&d.displayOptions);
    filer->readInt8(&d.brightness);
    filer->readInt8(&d.contrast);
    filer->readInt8(&d.fade);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    // The range is tested on the integer before the cast, so that only values between the enum's
    // ends become a ClipBoundaryType.
    if (type < kInvalid || type > kPoly) return Unreadable(*filer);
    d.clipType = static_cast<ClipBoundaryType>(type);
    if (!ValidBoundary(d.clipType, d.boundary) || !ValidOrientation(d.origin, d.u, d.v)) return Unreadable(*filer);
    if ((d.displayOptions & ~kAllDisplayOptions) != 0 || !ValidLevel(d.brightness) || !ValidLevel(d.contrast) ||
        !ValidLevel(d.fade))
      return Unreadable(*filer);
    m_data = std::move(d);
    return Acad::eOk;
  });
}

Acad::ErrorStatus acdbOpenObject(AcDbRasterImage*& image, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return kvs::standin::host::TypedOpen<AcDbRasterImage>(image, id, mode, openErased);
}

Acad::ErrorStatus AcDbRasterImage::getVertices(AcGePoint3dArray& vertices) const {
  std::vector<AcGePoint2d> outline;
  // A rectangle kept as two corners is expanded to four: (0,0) and (4,3) give (0,0), (4,0), (4,3),
  // (0,3). One kept as four points goes through the next branch unchanged.
  if (m_data.clipType == kRect && m_data.boundary.size() == 2) {
    const AcGePoint2d a = m_data.boundary[0], b = m_data.boundary[1];
    outline = {a, AcGePoint2d(b.x, a.y), b, AcGePoint2d(a.x, b.y)};
  } else if (m_data.clipType != kInvalid) {
    outline = m_data.boundary;
  } else {
    const AcGeVector2d size = frameSize();
    outline = {AcGePoint2d(0.0, 0.0), AcGePoint2d(size.x, 0.0), AcGePoint2d(size.x, size.y),
               AcGePoint2d(0.0, size.y)};
  }
  AcGeMatrix3d toModel;
  getPixelToModelTransform(toModel);
  vertices.setLogicalLength(0);
  for (const AcGePoint2d& p : outline) vertices.append(toModel * AcGePoint3d(p.x, p.y, 0.0));
  vertices.append(vertices[0]);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::subGetGeomExtents(AcDbExtents& extents) const {
  AcGePoint3dArray vertices;
  getVertices(vertices);
  // Collected in a fresh box, so the caller's extents are replaced, not enlarged. They cover the
  // clipped outline, not the whole image.
  AcDbExtents box;
  for (int i = 0; i < vertices.length(); ++i) box.addPoint(vertices[i]);
  extents = box;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::explode(AcDbVoidPtrArray& entitySet) const {
  if (isKindOf(AcDbWipeout::desc())) return Acad::eNotApplicable;
  // The polyline made below has a single elevation, so the image must lie parallel to the XY
  // plane. A mirrored image, whose normal points along negative Z, passes as well.
  if (!m_data.u.crossProduct(m_data.v).isParallelTo(AcGeVector3d::kZAxis)) return Acad::eNotApplicable;
  AcGePoint3dArray vertices;
  getVertices(vertices);
  auto* outline = new AcDbPolyline;
  // getVertices repeats the first point at the end. The loop stops one short of it, and setClosed
  // supplies the last side.
  for (int i = 0; i + 1 < vertices.length(); ++i)
    outline->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(vertices[i].x, vertices[i].y));
  outline->setClosed(true);
  outline->setElevation(m_data.origin.z);
  outline->setPropertiesFrom(this);
  // The polyline is handed over as a raw pointer: it is in no database, and the caller becomes its
  // owner.
  entitySet.append(outline);
  return Acad::eOk;
}
