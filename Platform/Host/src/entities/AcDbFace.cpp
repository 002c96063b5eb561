// The 3D face: four corners and the visibility of its four edges.
#include <Host/AcDbPoint.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbFace, AcDbEntity, u"3DFACE")

AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, bool e0vis, bool e1vis,
                   bool e2vis, bool e3vis)
    : AcDbFace(p0, p1, p2, p2, e0vis, e1vis, e2vis, e3vis) {}

AcDbFace::AcDbFace(const AcGePoint3d& p0, const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                   bool e0vis, bool e1vis, bool e2vis, bool e3vis) {
  const AcGePoint3d corners[4] = {p0, p1, p2, p3};
  for (int i = 0; i < 4; ++i)
    if (Finite(corners[i])) m_data.corners[i] = corners[i];
  const bool visible[4] = {e0vis, e1vis, e2vis, e3vis};
  for (int i = 0; i < 4; ++i) m_data.visible[i] = visible[i];
}

Acad::ErrorStatus AcDbFace::getVertexAt(Adesk::UInt16 index, AcGePoint3d& point) const {
  if (index > 3) return Acad::eInvalidInput;
  point = m_data.corners[index];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::setVertexAt(Adesk::UInt16 index, const AcGePoint3d& point) {
  if (index > 3) return Acad::eInvalidInput;
  return SetIfValid(*this, Finite(point), m_data.corners[index], point);
}

Acad::ErrorStatus AcDbFace::isEdgeVisibleAt(Adesk::UInt16 index, Adesk::Boolean& visible) const {
  if (index > 3) return Acad::eInvalidInput;
  visible = m_data.visible[index];
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::makeEdgeVisibleAt(Adesk::UInt16 index) { return setEdgeVisible(index, true); }

Acad::ErrorStatus AcDbFace::makeEdgeInvisibleAt(Adesk::UInt16 index) { return setEdgeVisible(index, false); }

Acad::ErrorStatus AcDbFace::setEdgeVisible(Adesk::UInt16 index, bool visible) {
  if (index > 3) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.visible[index], visible);
}

Acad::ErrorStatus AcDbFace::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents();
  for (const AcGePoint3d& corner : m_data.corners) extents.addPoint(corner);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbFace::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbEntity::dwgOutFields(filer); }, [&] {
    for (const AcGePoint3d& corner : m_data.corners) filer->writePoint3d(corner);
    for (bool visible : m_data.visible) filer->writeBool(visible);
  });
}

Acad::ErrorStatus AcDbFace::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    Data data;
    for (AcGePoint3d& corner : data.corners) filer->readPoint3d(&corner);
    for (bool& visible : data.visible) filer->readBool(&visible);
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    for (const AcGePoint3d& corner : data.corners)
      if (!Finite(corner)) return Unreadable(*filer);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbFace::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbFace*& face, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(face, id, mode, openErased);
}
