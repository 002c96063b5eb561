// Hit records and their order, and the mesh-based 3D objects: line intersection, sub-entity geometry
// and face images.
#include <KvTyp/KvTypHits.h>

#include <cmath>
#include <limits>
#include <vector>

// Shared by all hits and read by compare, so a change can alter the order of a list already
// sorted. At zero, only exactly equal depths let the kind decide.
double kvHitBase::s_hitTolerance = 0.0;
// Depth is measured along this vector. Looking down Z, a point at z 10 has depth -10 and comes
// before one at z 2 with depth -2.
KvGeVector3d kvHitBase::s_lookDirection(0.0, 0.0, -1.0);

namespace {

// Rank of a sub-entity kind within the tolerance: vertex, edge, face, then the rest.
int KindRank(std::int32_t kind) {
  switch (kind) {
    case 3: return 0;
    case 2: return 1;
    case 1: return 2;
    default: return 3;
  }
}

// The mesh-based part of the object registered under the id, with one reference; null when none.
IKv3dMeshBased* MeshBasedObject(const kvsWorkID& id) {
  if (!gpKvObjManager || id.isNull()) return nullptr;
  IKvObject* object = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) return nullptr;
  void* part = nullptr;
  const HRESULT query = object->QueryInterface(IID_IKv3dMeshBased, &part);
  object->Release();
  return SUCCEEDED(query) ? static_cast<IKv3dMeshBased*>(part) : nullptr;
}

// The vertex indices of each face of a valid mesh (grid quads as four corners).
std::vector<std::vector<std::int32_t>> MeshFaces(const kvsMesh& mesh) {
  std::vector<std::vector<std::int32_t>> faces;
  if (!mesh.isValid()) return faces;
  if (mesh.isGrid()) {
    for (std::int32_t r = 0; r + 1 < mesh.rows; ++r)
      for (std::int32_t c = 0; c + 1 < mesh.columns; ++c) {
        // With 4 columns the first quad is 0, 1, 5, 4: along one row and back along the next, so
        // the corners run round the face.
        const std::int32_t a = r * mesh.columns + c;
        faces.push_back({a, a + 1, a + 1 + mesh.columns, a + mesh.columns});
      }
    return faces;
  }
  // Each face is a corner count followed by its indices: 3, 0, 1, 2, 3, 0, 2, 3 is two triangles.
  // The inner bound stops a count that runs past the list.
  for (int at = 0; at < mesh.faces.GetSize();) {
    const std::int32_t count = mesh.faces[at++];
    std::vector<std::int32_t> face;
    for (std::int32_t k = 0; k < count && at < mesh.faces.GetSize(); ++k) face.push_back(mesh.faces[at++]);
    faces.push_back(std::move(face));
  }
  return faces;
}

// The line parameter where the line crosses the triangle (Möller-Trumbore over the infinite line);
// false when it misses or runs parallel to it.
bool CrossTriangle(const KvGeLine3d& line, const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c,
                   double& param) {
  const KvGeVector3d e1 = b - a;
  const KvGeVector3d e2 = c - a;
  const KvGeVector3d p = line.direction().crossProduct(e2);
  const double det = e1.dotProduct(p);
  // Near zero the line is parallel to the plane or the triangle has no area, and the divisions
  // below would be meaningless.
  if (std::fabs(det) < 1e-14) return false;
  const KvGeVector3d s = line.pointOnLine() - a;
  const double u = s.dotProduct(p) / det;
  // The small slack keeps a line through an edge shared by two triangles from missing both.
  if (u < -1e-12 || u > 1.0 + 1e-12) return false;
  const KvGeVector3d q = s.crossProduct(e1);
  const double v = line.direction().dotProduct(q) / det;
  if (v < -1e-12 || u + v > 1.0 + 1e-12) return false;
  param = e2.dotProduct(q) / det;
  return true;
}

}  // namespace

void kvHitBase::setMarker(std::int64_t value) {
  marker = value == 0x7F7F7F7F ? 0 : value;
  // The marker packs its parts as index * 4 + kind: 9 is kind 1, a face, with index 2.
  subentKind = static_cast<std::int32_t>(marker % 4);
  subentIndex = static_cast<std::int32_t>(marker / 4);
}

int kvHitBase::compare(const kvHitBase& other) const {
  const double mine = point.asVector().dotProduct(s_lookDirection);
  const double theirs = other.point.asVector().dotProduct(s_lookDirection);
  // With a tolerance of 0.5, a vertex 0.3 behind a face still comes first by its rank; 0.8 behind,
  // it comes after.
  if (std::fabs(mine - theirs) > s_hitTolerance) return mine < theirs ? -1 : 1;
  const int rank = KindRank(subentKind);
  const int otherRank = KindRank(other.subentKind);
  return rank == otherRank ? 0 : (rank < otherRank ? -1 : 1);
}

void kvHitBase::sort(KvsArray<kvHitBase>& hits) {
  // An insertion sort by neighbour swaps; equal hits keep their order because only a smaller one
  // moves forward.
  for (int i = 1; i < hits.GetSize(); ++i)
    for (int j = i; j > 0 && hits[j] < hits[j - 1]; --j) {
      kvHitBase moved = hits[j];
      hits[j] = hits[j - 1];
      hits[j - 1] = moved;
    }
}

bool kvsIntersectLineAndMesh(const kvsMesh& mesh, const KvGeLine3d& line, KvGePoint3d& point,
                             KvGeVector3d& normal) {
  if (line.direction().isZeroLength()) return false;
  // The smallest parameter wins, negative ones included, so the crossing may lie behind
  // pointOnLine: parameters -3 and 5 give -3.
  double best = std::numeric_limits<double>::infinity();
  KvGeVector3d bestNormal;
  for (const auto& face : MeshFaces(mesh)) {
    // Splits the face into a fan from its first corner: a quad gives 0, 1, 2 and 0, 2, 3.
    for (std::size_t k = 1; k + 1 < face.size(); ++k) {
      const KvGePoint3d& a = mesh.vertices[face[0]];
      const KvGePoint3d& b = mesh.vertices[face[k]];
      const KvGePoint3d& c = mesh.vertices[face[k + 1]];
      double param = 0.0;
      if (!CrossTriangle(line, a, b, c, param) || param >= best) continue;
      // The normal follows the corner order of the face and is not turned towards the line.
      const KvGeVector3d n = (b - a).crossProduct(c - a);
      if (n.isZeroLength()) continue;
      best = param;
      bestNormal = n.normal();
    }
  }
  if (!std::isfinite(best)) return false;
  point = line.evalPoint(best);
  normal = bestNormal;
  return true;
}

bool kvsIntersectLineAnd3dMeshEnt(const kvsWorkID& objectId, const KvGeLine3d& line, KvGePoint3d& point,
                                  KvGeVector3d& normal) {
  IKv3dMeshBased* object = MeshBasedObject(objectId);
  if (!object) return false;
  kvsMesh mesh;
  const HRESULT hr = object->Get3dMesh(mesh);
  object->Release();
  return SUCCEEDED(hr) && kvsIntersectLineAndMesh(mesh, line, point, normal);
}

HRESULT kvsGetGeomFor3dMeshBasedObj_ocs(const kvsWorkID& objectId, std::int64_t marker,
                                        KvsEntityGeometry& geometry) {
  geometry.setNull();
  IKv3dMeshBased* object = MeshBasedObject(objectId);
  if (!object) return E_FAIL;
  const HRESULT hr = object->GetSubentGeometry(marker, geometry);
  object->Release();
  // A success that delivers no geometry counts as failure, and a partly filled item is cleared
  // again.
  if (FAILED(hr) || geometry.isNull()) {
    geometry.setNull();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT kvsGet3dImageFrom3dHit(const kvHitBase& hit, Kv3dImage** image) {
  if (!image) return E_POINTER;
  *image = nullptr;
  if (hit.subentKind != 1) return E_FAIL;
  IKv3dMeshBased* object = MeshBasedObject(hit.objectId);
  if (!object) return E_FAIL;
  kvsMesh mesh;
  const HRESULT hr = object->Get3dMesh(mesh);
  object->Release();
  if (FAILED(hr)) return E_FAIL;
  const auto faces = MeshFaces(mesh);
  // The index counts faces in the order in which MeshFaces lists them.
  if (hit.subentIndex < 0 || static_cast<std::size_t>(hit.subentIndex) >= faces.size()) return E_FAIL;
  const auto& face = faces[static_cast<std::size_t>(hit.subentIndex)];
  std::vector<KvGePoint3d> vertices;
  // Corners are copied in face order, so the triangles below index this short list from 0, not the
  // mesh.
  for (std::int32_t index : face) vertices.push_back(mesh.vertices[index]);
  std::vector<std::int32_t> triangles;
  for (std::int32_t k = 1; k + 1 < static_cast<std::int32_t>(face.size()); ++k)
    triangles.insert(triangles.end(), {0, k, k + 1});
  auto* made = new Kv3dImage();
  // This reference passes to the caller on success and is given back when addTriangles fails.
  made->AddRef();
  if (FAILED(made->addTriangles(0, vertices.data(), nullptr, triangles.data(),
                                static_cast<std::int32_t>(vertices.size()),
                                static_cast<std::int32_t>(triangles.size() / 3), 0.0))) {
    made->Release();
    return E_FAIL;
  }
  *image = made;
  return S_OK;
}
