// What the hover asks of the platform: hit records and their order, the area manager, the mesh-based 3D
// objects (their mesh, sub-entity geometry and face images) and the arc of a polyline bulge.
#pragma once

#include <KvGeL/KvGe.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypImage.h>
#include <KvsIds.h>

#include <cstdint>

// ---- Hit records -------------------------------------------------------------------------------------
// One candidate under the cursor: either a host body (hostObject set, opaque to the platform) or a
// platform object (objectId). The sub-entity kind and index come from the graphics marker (kind = marker
// modulo 4: 1 face, 2 edge, 3 vertex; index = marker / 4).
//
// Order: each hit's depth is its point projected on the look direction (point · lookDirection). Two hits
// whose depths differ by more than the hit tolerance rank by depth, the nearer to the viewer (smaller
// depth) first. Within the tolerance a vertex ranks before an edge, an edge before a face and a face
// before a hit of any other kind; hits of the same kind within the tolerance are equal. The two static
// values are the platform's state: the caller sets them before it compares or sorts.
class KVS_KVTYP_API kvHitBase {
 public:
  void* hostObject = nullptr;      // the host object of a host body hit; null for a platform object
  kvsWorkID objectId;              // the platform object hit
  KvsArray<std::uint64_t> path;    // the full sub-entity path: the caller's ids, top first (opaque)
  std::int32_t subentKind = 0;     // 1 face, 2 edge, 3 vertex, 0 none
  std::int32_t subentIndex = 0;
  std::int64_t marker = 0;         // the graphics marker the kind and index came from
  kvsComplexWorkID complexId;      // the platform complex id of the path
  KvGeMatrix3d transform;          // the path's overall transform (object to drawing)
  KvGeMatrix3d inverse;            // and its inverse
  KvGePoint3d point;               // the hit point (drawing coordinates)
  KvGeVector3d direction;          // the face normal or the edge tangent at the point
  double distance = 0.0;           // the signed distance from the view plane through the reference point

  // The hit tolerance and the look direction the order uses (0 and (0, 0, -1) at load).
  static double s_hitTolerance;
  static KvGeVector3d s_lookDirection;
  static void setHitTolerance(double tolerance) { s_hitTolerance = tolerance; }
  static void setLookDirection(const KvGeVector3d& direction) { s_lookDirection = direction; }

  // Sets kind and index from a marker (0x7F7F7F7F counts as 0).
  void setMarker(std::int64_t value);

  bool operator<(const kvHitBase& other) const { return compare(other) < 0; }
  bool operator>(const kvHitBase& other) const { return compare(other) > 0; }
  bool operator==(const kvHitBase& other) const { return compare(other) == 0; }
  // -1, 0 or 1 by the order above.
  int compare(const kvHitBase& other) const;
  // Sorts hits in the order above, keeping hits that are equal in their given order (an insertion sort,
  // which stays sound although "equal within the tolerance" is not transitive).
  static void sort(KvsArray<kvHitBase>& hits);
};
template <>
struct KvsIsRawMovable<kvHitBase> : std::true_type {};

// ---- Area manager ------------------------------------------------------------------------------------
// The platform's area manager: which platform area (a room, a zone) contains a point.
struct IKvAreaManager {
  // The id of the area at the point into area: S_OK; S_FALSE and the null id when no area holds it.
  virtual HRESULT GetAreaAtPoint(const KvGePoint3d& point, kvsWorkID& area) = 0;

 protected:
  ~IKvAreaManager() = default;
};

// Starts at this layer's recording area manager (KvTyp/Testing/KvTypHitsTesting.h); the KvTyp reset
// installs it again before each test.
extern KVS_KVTYP_API IKvAreaManager* gpKvAreaManager;

// ---- Mesh-based 3D objects ---------------------------------------------------------------------------
// The class flag word bit of a platform object whose geometry is a mesh (IKvObjManager::GetClassFlags).
inline constexpr DWORD KVS_CLASS_FLAG_MESH_BASED = 0x4000;

// A platform object that is a mesh-based 3D object answers this interface: its mesh and the geometry of
// its sub-entities, both in the object's own coordinates.
inline constexpr IID IID_IKv3dMeshBased = KvsPlatformGuid(0x00000040, KVS_GUID_GROUP_3D_MODELING);
class IKv3dMeshBased : public virtual IKvObject {
 public:
  // The object's mesh into mesh: S_OK, or a failure (mesh unchanged) when it has none.
  virtual HRESULT Get3dMesh(kvsMesh& mesh) = 0;
  // The geometry of the sub-entity of a graphics marker into geometry: S_OK; a failure and the null
  // item when the marker names none.
  virtual HRESULT GetSubentGeometry(std::int64_t marker, KvsEntityGeometry& geometry) = 0;
};

// The first intersection of the line with the mesh of the object (found through gpKvObjManager):
// triangle by triangle (faces of more than three vertices as fans), the one with the smallest parameter
// along the line's direction. Point and unit face normal into point and normal; false (both unchanged)
// when the object is unknown, is no mesh-based object, or the line misses every face. In the object's
// own coordinates.
KVS_KVTYP_API bool kvsIntersectLineAnd3dMeshEnt(const kvsWorkID& objectId, const KvGeLine3d& line,
                                                KvGePoint3d& point, KvGeVector3d& normal);
// The same over a mesh itself (face-list and grid forms).
KVS_KVTYP_API bool kvsIntersectLineAndMesh(const kvsMesh& mesh, const KvGeLine3d& line, KvGePoint3d& point,
                                           KvGeVector3d& normal);
// The geometry of a sub-entity of a mesh-based object in its own coordinates: S_OK; E_FAIL and the null
// item for an unknown object, one that is no mesh-based object or a marker that names nothing.
KVS_KVTYP_API HRESULT kvsGetGeomFor3dMeshBasedObj_ocs(const kvsWorkID& objectId, std::int64_t marker,
                                                      KvsEntityGeometry& geometry);
// The 3D image of the face a hit names (the hit's object and sub-entity index), in the object's own
// coordinates, with one reference for the caller. E_FAIL and null when the hit is no face hit of a
// mesh-based object or the index is outside its faces.
KVS_KVTYP_API HRESULT kvsGet3dImageFrom3dHit(const kvHitBase& hit, Kv3dImage** image);

// ---- Arcs of bulges ----------------------------------------------------------------------------------
// The circular arc from start to end with the bulge (tan of a quarter of the sweep, positive counter-
// clockwise about the normal) into arc: true. False (arc unchanged) for a bulge of 0, a non-finite one,
// coincident ends or a zero normal.
KVS_KVTYP_API bool KVSGeomMakeArc(const KvGePoint3d& start, const KvGePoint3d& end, double bulge,
                                  KvGeCircArc3d& arc, const KvGeVector3d& normal = KvGeVector3d(0.0, 0.0, 1.0));
