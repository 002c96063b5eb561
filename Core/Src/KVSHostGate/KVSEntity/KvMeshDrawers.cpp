// Meshes and 3D images.
//
// Implementation notes: a platform grid mesh numbers its edges along the rows first (row by row), then
// along the columns (column by column); the host numbers the edges between rows first (row by row), then
// those along the rows. Per-edge data is reordered into the host's numbering, so each value stays on its
// edge. A data array whose length is not the count of its elements is left out rather than read past its
// end.
#include "KVSEntity/KvDrawers.h"

#include "EntCvt/CEntCvt.h"

#include <KvTyp/KvTypImage.h>
#include <KvsHostBridge.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

template <class T>
bool HasOnePer(const KvsArray<T>& values, std::int64_t count) {
  return count > 0 && values.GetSize() == count;
}

std::vector<AcGePoint3d> HostPoints(const KvsArray<KvGePoint3d>& points) {
  std::vector<AcGePoint3d> result;
  result.reserve(static_cast<std::size_t>(points.GetSize()));
  for (int i = 0; i < points.GetSize(); ++i) result.push_back(kv2ac(points[i]));
  return result;
}

std::vector<AcGeVector3d> HostVectors(const KvsArray<KvGeVector3d>& vectors) {
  std::vector<AcGeVector3d> result;
  result.reserve(static_cast<std::size_t>(vectors.GetSize()));
  for (int i = 0; i < vectors.GetSize(); ++i) result.push_back(kv2ac(vectors[i]));
  return result;
}

std::vector<AcCmEntityColor> HostColours(const KvsArray<DWORD>& colours) {
  std::vector<AcCmEntityColor> result;
  result.reserve(static_cast<std::size_t>(colours.GetSize()));
  for (int i = 0; i < colours.GetSize(); ++i) result.push_back(CEntCvt::ColorToAcEntityColor(colours[i]));
  return result;
}

// The edge count of a face list (each face a positive count of indices inside the vertices); -1 when
// the list is empty or malformed.
std::int64_t FaceListEdges(const KvsArray<std::int32_t>& faces, std::int64_t vertexCount) {
  const std::int64_t size = faces.GetSize();
  std::int64_t edges = 0;
  for (std::int64_t i = 0; i < size;) {
    const std::int64_t count = faces[static_cast<int>(i)];
    if (count <= 0 || count > size - i - 1) return -1;
    for (std::int64_t k = 1; k <= count; ++k) {
      const std::int64_t index = faces[static_cast<int>(i + k)];
      if (index < 0 || index >= vertexCount) return -1;
    }
    edges += count;
    i += count + 1;
  }
  return edges > 0 ? edges : -1;
}

// The face-list form: one filled shell with the vertex normals and edge visibilities it has.
void DrawFaceListMesh(const kvsMesh& mesh, AcGiCommonDraw* draw) {
  const std::int64_t vertexCount = mesh.vertices.GetSize();
  const std::int64_t edgeCount = FaceListEdges(mesh.faces, vertexCount);
  if (edgeCount < 0) return;
  const std::vector<AcGePoint3d> points = HostPoints(mesh.vertices);
  std::vector<AcGeVector3d> normals;
  AcGiVertexData vertexData;
  if (HasOnePer(mesh.normals, vertexCount)) {
    normals = HostVectors(mesh.normals);
    vertexData.setNormals(normals.data(), kAcGiNoOrientation);
  }
  AcGiEdgeData edgeData;
  const bool edgeVisibility = HasOnePer(mesh.edgeVisibilities, edgeCount);
  if (edgeVisibility) edgeData.setVisibility(mesh.edgeVisibilities.GetData());
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  const AcGiFillType found = traits.fillType();
  traits.setFillType(kAcGiFillAlways);
  KvShellMarkDrawn(draw, static_cast<Adesk::UInt32>(points.size()), points.data(),
                   static_cast<Adesk::UInt32>(mesh.faces.GetSize()), mesh.faces.GetData(),
                   edgeVisibility ? &edgeData : nullptr, nullptr, normals.empty() ? nullptr : &vertexData,
                   nullptr, true);
  traits.setFillType(found);
}

// The host's edge number of each platform grid edge, in platform order.
std::vector<std::size_t> GridEdgeOrder(std::size_t rows, std::size_t columns) {
  std::vector<std::size_t> order;
  order.reserve(rows * (columns - 1) + (rows - 1) * columns);
  const std::size_t alongRows = (rows - 1) * columns;  // host: edges between rows come first
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j + 1 < columns; ++j) order.push_back(alongRows + i * (columns - 1) + j);
  for (std::size_t j = 0; j < columns; ++j)
    for (std::size_t i = 0; i + 1 < rows; ++i) order.push_back(i * columns + j);
  return order;
}

// Per-edge values of a grid, moved from platform order into host order.
template <class T, class Convert>
std::vector<T> InHostOrder(const std::vector<std::size_t>& order, int count, Convert convert) {
  std::vector<T> result(order.size());
  for (int e = 0; e < count; ++e) result[order[static_cast<std::size_t>(e)]] = convert(e);
  return result;
}

// The grid form: one mesh primitive with the edge, face and vertex data the mesh has.
void DrawGridMesh(const kvsMesh& mesh, AcGiCommonDraw* draw, AcDbDatabase* database) {
  const std::int64_t rows = mesh.rows, columns = mesh.columns;
  if (rows < 2 || columns < 2 || rows * columns != mesh.vertices.GetSize()) return;
  const std::int64_t edgeCount = (rows - 1) * columns + (columns - 1) * rows;
  const std::int64_t faceCount = (rows - 1) * (columns - 1);
  const std::int64_t vertexCount = rows * columns;
  const std::vector<AcGePoint3d> points = HostPoints(mesh.vertices);

  // Made only for a grid that has per-edge data, so its count fits the platform's arrays.
  std::vector<std::size_t> order;
  const auto edgeOrder = [&]() -> const std::vector<std::size_t>& {
    if (order.empty())
      order = GridEdgeOrder(static_cast<std::size_t>(rows), static_cast<std::size_t>(columns));
    return order;
  };
  const int edges = static_cast<int>(edgeCount);
  std::vector<AcDbObjectId> linetypes;
  std::vector<Adesk::UInt8> edgeVisibility;
  std::vector<AcCmEntityColor> edgeColours;
  AcGiEdgeData edgeData;
  if (HasOnePer(mesh.edgeLinetypes, edgeCount)) {
    linetypes = InHostOrder<AcDbObjectId>(
        edgeOrder(), edges, [&](int e) { return CEntCvt::GetLinetypeId(mesh.edgeLinetypes[e], database); });
    edgeData.setLineTypes(linetypes.data());
  }
  if (HasOnePer(mesh.edgeVisibilities, edgeCount)) {
    edgeVisibility =
        InHostOrder<Adesk::UInt8>(edgeOrder(), edges, [&](int e) { return mesh.edgeVisibilities[e]; });
    edgeData.setVisibility(edgeVisibility.data());
  }
  if (HasOnePer(mesh.edgeColors, edgeCount)) {
    edgeColours = InHostOrder<AcCmEntityColor>(
        edgeOrder(), edges, [&](int e) { return CEntCvt::ColorToAcEntityColor(mesh.edgeColors[e]); });
    edgeData.setTrueColors(edgeColours.data());
  }
  const bool hasEdgeData = !linetypes.empty() || !edgeVisibility.empty() || !edgeColours.empty();

  std::vector<AcGeVector3d> faceNormals;
  std::vector<AcCmTransparency> faceTransparency;
  std::vector<AcCmEntityColor> faceColours;
  AcGiFaceData faceData;
  bool hasFaceData = false;
  if (HasOnePer(mesh.faceNormals, faceCount)) {
    faceNormals = HostVectors(mesh.faceNormals);
    faceData.setNormals(faceNormals.data());
    hasFaceData = true;
  }
  if (HasOnePer(mesh.faceVisibilities, faceCount)) {
    faceData.setVisibility(mesh.faceVisibilities.GetData());
    hasFaceData = true;
  }
  if (HasOnePer(mesh.faceTransparencies, faceCount)) {
    for (int f = 0; f < mesh.faceTransparencies.GetSize(); ++f)
      faceTransparency.emplace_back(mesh.faceTransparencies[f]);
    faceData.setTransparency(faceTransparency.data());
    hasFaceData = true;
  }
  if (HasOnePer(mesh.faceColors, faceCount)) {
    faceColours = HostColours(mesh.faceColors);
    faceData.setTrueColors(faceColours.data());
    hasFaceData = true;
  }

  std::vector<AcGeVector3d> vertexNormals;
  std::vector<AcCmEntityColor> vertexColours;
  AcGiVertexData vertexData;
  if (HasOnePer(mesh.normals, vertexCount)) {
    vertexNormals = HostVectors(mesh.normals);
    vertexData.setNormals(vertexNormals.data(), kAcGiNoOrientation);
  }
  if (HasOnePer(mesh.vertexColors, vertexCount)) {
    vertexColours = HostColours(mesh.vertexColors);
    vertexData.setTrueColors(vertexColours.data());
  }
  const bool hasVertexData = !vertexNormals.empty() || !vertexColours.empty();

  draw->rawGeometry()->mesh(static_cast<Adesk::UInt32>(rows), static_cast<Adesk::UInt32>(columns),
                            points.data(), hasEdgeData ? &edgeData : nullptr,
                            hasFaceData ? &faceData : nullptr, hasVertexData ? &vertexData : nullptr, true);
}

// Each run of the image's polyline points, as its count list gives them, as one polyline primitive.
void DrawImagePolylines(const Kv3dImage& image, AcGiCommonDraw* draw) {
  const KvsArray<KvGePoint3d>& points = image.polylinePoints();
  const KvsArray<std::int32_t>& counts = image.polylineCounts();
  std::int64_t first = 0;
  for (int i = 0; i < counts.GetSize(); ++i) {
    const std::int64_t count = counts[i];
    if (count <= 0 || count > points.GetSize() - first) return;
    std::vector<AcGePoint3d> run;
    run.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) run.push_back(kv2ac(points[static_cast<int>(first + k)]));
    draw->rawGeometry()->polyline(static_cast<Adesk::UInt32>(run.size()), run.data());
    first += count;
  }
}

// The image's triangles as one filled shell whose edges show only on the boundary, or a plain shell when
// the boundary cannot be worked out.
void DrawImageFaces(Kv3dImage& image, AcGiCommonDraw* draw) {
  image.prepare();
  const KvsArray<KvGePoint3d>& vertices = image.vertices();
  const KvsArray<std::int32_t>& faces = image.faceList();
  AcGePoint3dArray points(vertices.GetSize());
  for (int i = 0; i < vertices.GetSize(); ++i) points.append(kv2ac(vertices[i]));
  AcArray<Adesk::Int32> faceList(faces.GetSize());
  for (int i = 0; i < faces.GetSize(); ++i) faceList.append(faces[i]);
  std::vector<AcGeVector3d> normals;
  AcGiVertexData vertexData;
  const bool hasNormals = HasOnePer(image.normals(), vertices.GetSize());
  if (hasNormals) {
    normals = HostVectors(image.normals());
    vertexData.setNormals(normals.data(), kAcGiNoOrientation);
  }
  const AcGiVertexData* data = hasNormals ? &vertexData : nullptr;
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  const AcGiFillType found = traits.fillType();
  traits.setFillType(kAcGiFillAlways);
  if (!KvShellWithBoundaryEdges(points, faceList, draw, data))
    KvShellMarkDrawn(draw, static_cast<Adesk::UInt32>(points.length()), points.asArrayPtr(),
                     static_cast<Adesk::UInt32>(faceList.length()), faceList.asArrayPtr(), nullptr, nullptr,
                     data, nullptr, true);
  traits.setFillType(found);
}

}  // namespace

void KvDrawMesh(const kvsMesh& mesh, AcGiCommonDraw* draw, AcDbDatabase* database) {
  if (!draw) return;
  if (mesh.isGrid())
    DrawGridMesh(mesh, draw, database);
  else
    DrawFaceListMesh(mesh, draw);
}

void KvDraw3dImage(const KvsEntityGeometry& item, AcGiCommonDraw* draw, AcDbDatabase*, AcDbEntity*,
                   bool markers) {
  Kv3dImage* image = item.image3d();
  if (!draw || !image) return;
  if (markers) {
    std::int32_t marker = 0;
    item.getIProperty(kGEP_PartKey, marker);
    draw->subEntityTraits().setSelectionMarker(marker < 0 ? 0 : marker);
  }
  if (image->hasFaces()) DrawImageFaces(*image, draw);
  if (image->hasPolylines()) DrawImagePolylines(*image, draw);
}
