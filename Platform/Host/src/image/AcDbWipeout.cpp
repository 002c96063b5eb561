// The raster image's clip boundary and placement, their filing, the wipeout's point fitting, and the
// classes' typed opens.
#include <Host/AcDbWipeout.h>

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

#include <algorithm>
#include <cmath>

using kvs::standin::host::ObjectAccess;
using kvs::standin::host::ReadAfterParent;
using kvs::standin::host::ReadCount;
using kvs::standin::host::Unreadable;
using kvs::standin::host::WriteCount;

KVS_HOST_DEFINE_CLASS(AcDbRasterImage, AcDbEntity, u"IMAGE")
KVS_HOST_DEFINE_CLASS(AcDbWipeout, AcDbRasterImage, u"WIPEOUT")

namespace {

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const AcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool ValidBoundary(AcDbRasterImage::ClipBoundaryType type, const std::vector<AcGePoint2d>& points) {
  if (!std::all_of(points.begin(), points.end(), [](const AcGePoint2d& p) { return Finite(p); })) return false;
  switch (type) {
    case AcDbRasterImage::kInvalid: return points.empty();
    case AcDbRasterImage::kRect: return points.size() == 2;
    case AcDbRasterImage::kPoly: return points.size() >= 3;
    default: return false;
  }
}

bool ValidOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v) {
  if (!Finite(origin.asVector()) || !Finite(u) || !Finite(v)) return false;
  return !u.isZeroLength() && !v.isZeroLength() && !u.isParallelTo(v);
}

template <class Class>
Acad::ErrorStatus TypedOpen(Class*& out, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  out = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !Class::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  out = static_cast<Class*>(object);
  return status;
}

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

std::function<void()> AcDbRasterImage::kvsSnapshot() {
  std::function<void()> parent = AcDbEntity::kvsSnapshot();
  return [this, saved = m_data, parent]() {
    m_data = saved;
    if (parent) parent();
  };
}

Acad::ErrorStatus AcDbRasterImage::dwgOutFields(AcDbDwgFiler* filer) const {
  if (Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeInt32(m_data.clipType);
  WriteCount(*filer, m_data.boundary.size());
  for (const AcGePoint2d& p : m_data.boundary) filer->writePoint2d(p);
  filer->writePoint3d(m_data.origin);
  filer->writeVector3d(m_data.u);
  filer->writeVector3d(m_data.v);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbRasterImage::dwgInFields(AcDbDwgFiler* filer) {
  auto parent = [&] { return AcDbEntity::dwgInFields(filer); };
  return ReadAfterParent(*this, *filer, parent, [&]() -> Acad::ErrorStatus {
    Data d;
    Adesk::Int32 type = 0;
    filer->readInt32(&type);
    std::size_t count = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    for (std::size_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      AcGePoint2d p;
      filer->readPoint2d(&p);
      d.boundary.push_back(p);
    }
    filer->readPoint3d(&d.origin);
    filer->readVector3d(&d.u);
    filer->readVector3d(&d.v);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (type < kInvalid || type > kPoly) return Unreadable(*filer);
    d.clipType = static_cast<ClipBoundaryType>(type);
    if (!ValidBoundary(d.clipType, d.boundary) || !ValidOrientation(d.origin, d.u, d.v)) return Unreadable(*filer);
    m_data = std::move(d);
    return Acad::eOk;
  });
}

Acad::ErrorStatus AcDbWipeout::fitPointsToImage(AcGePoint2dArray& points, AcGePoint2d& minPoint, double& scale,
                                                bool flipY) {
  if (points.length() < 2 || !Finite(minPoint)) return Acad::eInvalidInput;
  double extent = 0.0;
  for (const AcGePoint2d& p : points.items()) {
    if (!Finite(p)) return Acad::eInvalidInput;
    extent = std::max({extent, p.x - minPoint.x, p.y - minPoint.y});
  }
  if (!(extent > 0.0) || !std::isfinite(extent)) return Acad::eInvalidInput;
  for (int i = 0; i < points.length(); ++i) {
    AcGePoint2d fitted((points[i].x - minPoint.x) / extent, (points[i].y - minPoint.y) / extent);
    if (flipY) fitted.y = 1.0 - fitted.y;
    points[i] = fitted;
  }
  scale = extent;
  return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbRasterImage*& image, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return TypedOpen<AcDbRasterImage>(image, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenObject(AcDbWipeout*& wipeout, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return TypedOpen<AcDbWipeout>(wipeout, id, mode, openErased);
}
