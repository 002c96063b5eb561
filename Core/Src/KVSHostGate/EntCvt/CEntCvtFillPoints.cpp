// The fillers of points, construction lines, rays, meshes and triangles.
#include "EntCvt/CEntCvtFillers.h"

#include "EntCvt/EntCvtPlane.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDbPoint.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbXline.h>
#include <Host/AcEd.h>

namespace kvs::gate {

HRESULT FillPoint(AcDbPoint* pP, const KvGePoint3d& point, AcDbDatabase* pDb) {
  RETERRIF(!pP, E_INVALIDARG);
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double rotation = 0.0;
  if (pDb) {
    // The point lies in the current user coordinate system's plane, turned by its x direction.
    AcGeMatrix3d ucs;
    acedGetCurrentUCS(ucs);
    normal = AcGeVector3d(AcGeVector3d::kZAxis).transformBy(ucs).normal();
    rotation = -AngleInPlane(pDb->ucsxdir(), normal);
  }
  return WriteChecked(pP, [&](AcDbPoint& p) {
    if (p.setPosition(kv2ac(point)) != Acad::eOk) return false;
    return !pDb || (p.setNormal(normal) == Acad::eOk && p.setEcsRotation(rotation) == Acad::eOk);
  });
}

HRESULT FillRay(AcDbRay* pR, const KvGeRay3d& ray) {
  RETERRIF(!pR, E_INVALIDARG);
  KvGePoint3d pnt;
  RETERRIF(!ray.hasStartPoint(pnt), E_NOTIMPL);
  return WriteChecked(pR, [&](AcDbRay& r) {
    return r.setBasePoint(kv2ac(pnt)) == Acad::eOk &&
           r.setUnitDir(kv2ac(ray.direction()).normal()) == Acad::eOk;
  });
}

HRESULT FillXline(AcDbXline* pXL, const KvGeLine3d& line) {
  RETERRIF(!pXL, E_INVALIDARG);
  return WriteChecked(pXL, [&](AcDbXline& x) {
    return x.setBasePoint(kv2ac(line.pointOnLine())) == Acad::eOk &&
           x.setUnitDir(kv2ac(line.direction()).normal()) == Acad::eOk;
  });
}

HRESULT FillMesh(AcDbSubDMesh* pM, const kvsMesh& mesh) {
  RETERRIF(!pM, E_INVALIDARG);
  RETERRIF(!mesh.isValid(), E_INVALIDARG);
  AcGePoint3dArray vertices;
  for (int i = 0; i < mesh.vertices.GetSize(); ++i) vertices.append(kv2ac(mesh.vertices[i]));
  AcArray<Adesk::Int32> faces;
  if (mesh.isGrid()) {  // each grid cell becomes a four-sided face
    for (std::int32_t r = 0; r + 1 < mesh.rows; ++r)
      for (std::int32_t c = 0; c + 1 < mesh.columns; ++c) {
        const std::int32_t corner = r * mesh.columns + c;
        for (const std::int32_t index : {4, corner, corner + 1, corner + mesh.columns + 1, corner + mesh.columns})
          faces.append(index);
      }
  }
  for (int i = 0; i < mesh.faces.GetSize(); ++i) faces.append(mesh.faces[i]);
  AcGeVector3dArray normals;
  for (int i = 0; i < mesh.normals.GetSize(); ++i) normals.append(kv2ac(mesh.normals[i]));
  // A vertex or normal the host refuses (not finite, a normal of zero length) leaves the mesh as it was.
  return WriteChecked(pM, [&](AcDbSubDMesh& m) {
    return m.setSubDMesh(vertices, faces, 0) == Acad::eOk &&
           (normals.isEmpty() || m.setVertexNormalArray(normals) == Acad::eOk);
  });
}

HRESULT FillFace(AcDbFace* pF, const kvsTriangle& triangle) {
  RETERRIF(!pF, E_INVALIDARG);
  // The fourth corner repeats the third; every edge is visible. A corner the host refuses leaves the
  // face as it was.
  return WriteChecked(pF, [&](AcDbFace& f) {
    for (Adesk::UInt16 i = 0; i < 4; ++i)
      if (f.setVertexAt(i, kv2ac(triangle.points[i < 3 ? i : 2])) != Acad::eOk ||
          f.makeEdgeVisibleAt(i) != Acad::eOk)
        return false;
    return true;
  });
}

}  // namespace kvs::gate
