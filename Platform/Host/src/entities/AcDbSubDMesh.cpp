// The subdivision mesh: vertices, face list, level and vertex normals, with their checks and filing.
#include <Host/AcDbSubDMesh.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbSubDMesh, AcDbEntity, u"MESH")

namespace {

// The number of faces of a well-formed face list, or -1.
int CountFaces(const AcArray<Adesk::Int32>& faces, int vertexCount) {
  int count = 0;
  for (int at = 0; at < faces.length(); ++count) {
    const Adesk::Int32 size = faces[at];
    if (size < 3 || size > faces.length() - at - 1) return -1;
    for (int i = 1; i <= size; ++i)
      if (faces[at + i] < 0 || faces[at + i] >= vertexCount) return -1;
    at += size + 1;
  }
  return count;
}

bool FiniteAll(const AcGePoint3dArray& points) {
  for (int i = 0; i < points.length(); ++i)
    if (!Finite(points[i])) return false;
  return true;
}

bool UsableAll(const AcGeVector3dArray& vectors) {
  for (int i = 0; i < vectors.length(); ++i)
    if (!UsableDirection(vectors[i])) return false;
  return true;
}

bool ValidLevel(int level) { return level >= 0 && level <= AcDbSubDMesh::kvsMaxSubDLevel; }

}  // namespace

Acad::ErrorStatus AcDbSubDMesh::setSubDMesh(const AcGePoint3dArray& vertices, const AcArray<Adesk::Int32>& faces,
                                            int subDLevel) {
  const int faceCount = CountFaces(faces, vertices.length());
  if (faceCount < 0 || !FiniteAll(vertices) || !ValidLevel(subDLevel)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data = Data{vertices, faces, faceCount, subDLevel, {}};
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::getVertices(AcGePoint3dArray& vertices) const {
  vertices = m_data.vertices;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::getFaceArray(AcArray<Adesk::Int32>& faces) const {
  faces = m_data.faces;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::numOfVertices(int& count) const {
  count = m_data.vertices.length();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::numOfFaces(int& count) const {
  count = m_data.faceCount;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::subDLevel(int& level) const {
  level = m_data.level;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::setVertexNormalArray(const AcGeVector3dArray& normals) {
  if (normals.length() != m_data.vertices.length() || !UsableAll(normals)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.normals = AcGeVector3dArray();
  for (int i = 0; i < normals.length(); ++i) m_data.normals.append(normals[i].normal());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::getVertexNormalArray(AcGeVector3dArray& normals) const {
  normals = m_data.normals;
  return normals.length() == 0 ? Acad::eNotApplicable : Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::getGeomExtents(AcDbExtents& extents) const {
  extents = AcDbExtents();
  if (m_data.vertices.length() == 0) return Acad::eInvalidExtents;
  for (int i = 0; i < m_data.vertices.length(); ++i) extents.addPoint(m_data.vertices[i]);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSubDMesh::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbEntity::dwgOutFields(filer); }, [&] {
    filer->writeInt32(m_data.level);
    WriteCount(*filer, static_cast<std::size_t>(m_data.vertices.length()));
    for (int i = 0; i < m_data.vertices.length(); ++i) filer->writePoint3d(m_data.vertices[i]);
    WriteCount(*filer, static_cast<std::size_t>(m_data.faces.length()));
    for (int i = 0; i < m_data.faces.length(); ++i) filer->writeInt32(m_data.faces[i]);
    WriteCount(*filer, static_cast<std::size_t>(m_data.normals.length()));
    for (int i = 0; i < m_data.normals.length(); ++i) filer->writeVector3d(m_data.normals[i]);
  });
}

Acad::ErrorStatus AcDbSubDMesh::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    Data data;
    filer->readInt32(&data.level);
    std::size_t count = 0;
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    for (std::size_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      AcGePoint3d point;
      filer->readPoint3d(&point);
      data.vertices.append(point);
    }
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    for (std::size_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      Adesk::Int32 item = 0;
      filer->readInt32(&item);
      data.faces.append(item);
    }
    if (Acad::ErrorStatus status = ReadCount(*filer, count); status != Acad::eOk) return status;
    for (std::size_t i = 0; i < count && filer->filerStatus() == Acad::eOk; ++i) {
      AcGeVector3d normal;
      filer->readVector3d(&normal);
      data.normals.append(normal);
    }
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    data.faceCount = CountFaces(data.faces, data.vertices.length());
    const bool normalsFit = data.normals.length() == 0 || data.normals.length() == data.vertices.length();
    if (data.faceCount < 0 || !ValidLevel(data.level) || !FiniteAll(data.vertices) || !normalsFit ||
        !UsableAll(data.normals))
      return Unreadable(*filer);
    for (int i = 0; i < data.normals.length(); ++i) data.normals[i] = UnitAsFiled(data.normals[i]);
    m_data = std::move(data);
    return Acad::eOk;
  });
}

std::function<void()> AcDbSubDMesh::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

Acad::ErrorStatus acdbOpenObject(AcDbSubDMesh*& mesh, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return OpenTyped(mesh, id, mode, openErased);
}
