// The host's subdivision mesh: vertices, faces that index them, a subdivision level and optional vertex
// normals. The stand-in keeps the level but computes no subdivision.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGeArrays.h>

// Registered as "AcDbSubDMesh" (DXF "MESH"). The face list holds each face as its vertex count
// followed by that many vertex indices. A new mesh is empty (no vertices, no faces, level 0).
class KVS_HOST_API AcDbSubDMesh : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbSubDMesh)
  AcDbSubDMesh() = default;

  // Replaces the mesh and drops the vertex normals. eInvalidInput (nothing changed) for a vertex that
  // is not finite, a face of fewer than 3 vertices or one running past the list, an index outside the
  // vertices, or a level outside 0..kvsMaxSubDLevel.
  [[nodiscard]] Acad::ErrorStatus setSubDMesh(const AcGePoint3dArray& vertices, const AcArray<Adesk::Int32>& faces, int subDLevel);
  static constexpr int kvsMaxSubDLevel = 4;

  Acad::ErrorStatus getVertices(AcGePoint3dArray& vertices) const;
  Acad::ErrorStatus getFaceArray(AcArray<Adesk::Int32>& faces) const;
  Acad::ErrorStatus numOfVertices(int& count) const;
  Acad::ErrorStatus numOfFaces(int& count) const;
  Acad::ErrorStatus subDLevel(int& level) const;

  // One normal per vertex (none after setSubDMesh). eInvalidInput (nothing changed) for another count
  // or a vector that is not finite or of zero length; the normals are kept as unit vectors.
  [[nodiscard]] Acad::ErrorStatus setVertexNormalArray(const AcGeVector3dArray& normals);
  // eNotApplicable (the array emptied) while the mesh has none.
  Acad::ErrorStatus getVertexNormalArray(AcGeVector3dArray& normals) const;

  // The box of the vertices; eInvalidExtents without vertices.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    AcGePoint3dArray vertices;
    AcArray<Adesk::Int32> faces;
    int faceCount = 0;
    int level = 0;
    AcGeVector3dArray normals;
  };
  Data m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object of another class.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbSubDMesh*& mesh, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);
