// The 3D image: triangles and polylines added in batches, vertex normals completed on demand, attached
// geometry items, and the value operations (copy, comparison, transform, box).
#include "SameElements.h"

#include <KvTyp/KvTypImage.h>

#include <cstdint>
#include <vector>

namespace kvs::standin {

// Stores a 3D image as flat arrays of vertices, normals, faces and polylines plus attached
// geometry items, behind one data block that the image owns. Batches are checked whole before
// being appended, so a refused one changes nothing. Missing normals stay as zero vectors until
// prepare computes them from the faces. Copying, comparing and the bounding box go through the
// read methods, while adding, preparing and transforming work on the data block directly.
struct Kv3dImageData {
  KvsArray<KvGePoint3d> vertices;
  KvsArray<KvGeVector3d> normals;  // empty, or one per vertex
  KvsArray<std::int32_t> faces;
  KvsArray<KvGePoint3d> polylinePoints;
  KvsArray<std::int32_t> polylineCounts;
  kvsGeomEntArray geometry;
  DWORD faceColor = KVS_COLOR_UNSET;
  DWORD edgeColor = KVS_COLOR_UNSET;
};

}  // namespace kvs::standin

namespace {

using kvs::standin::SameElements;
using kvs::standin::kWithinTol;

// Deeper nesting of images inside attached items than this is not searched for a cycle (and refused).
constexpr int kMaxImageNesting = 16;

constexpr auto kEqual = [](const auto& a, const auto& b) { return a == b; };

// True when the item holds the image, directly or through the images of the items attached to its
// image; nesting past kMaxImageNesting counts as holding it.
bool Holds(const KvsEntityGeometry& item, const Kv3dImage* image, int depth) {
  const Kv3dImage* held = item.image3d();
  if (!held) return false;
  // The image of the item being added is depth 0; an image met at depth 16 counts as a cycle,
  // which also bounds the recursion.
  if (held == image || depth >= kMaxImageNesting) return true;
  const kvsGeomEntArray& attached = held->geometry();
  for (int i = 0; i < attached.GetSize(); ++i)
    if (Holds(attached[i], image, depth + 1)) return true;
  return false;
}

}  // namespace

Kv3dImage::Kv3dImage() : m_pData(new kvs::standin::Kv3dImageData) {
  AddInterface(IID_Kv3dImage, this);
}

Kv3dImage::~Kv3dImage() {
  delete m_pData;
}

// ---- Write side ----

HRESULT Kv3dImage::addTriangles(std::int32_t /*code*/, const KvGePoint3d* vertices,
                                const KvGeVector3d* normals, const std::int32_t* indices,
                                std::int32_t numVertices, std::int32_t numTriangles, double /*value*/) {
  if (numVertices < 0 || numTriangles < 0) return E_INVALIDARG;
  if ((numVertices > 0 && !vertices) || (numTriangles > 0 && !indices)) return E_POINTER;
  // Counted in 64 bits, because three times a large triangle count does not fit in 32.
  const std::int64_t indexCount = std::int64_t(numTriangles) * 3;
  for (std::int64_t i = 0; i < indexCount; ++i)
    if (indices[i] < 0 || indices[i] >= numVertices) return E_INVALIDARG;
  kvs::standin::Kv3dImageData& data = *m_pData;
  // Indices count from the start of their own batch and are shifted by the vertices already
  // stored: with 4 present, triangle 0,1,2 is stored as 3,4,5,6, the leading 3 being its corner
  // count.
  const std::int32_t base = data.vertices.GetSize();
  // Normals stay empty or one per vertex: the side that has none gets zero vectors (prepare fills them).
  if (normals && data.normals.GetSize() == 0)
    for (std::int32_t i = 0; i < base; ++i) data.normals.Add(KvGeVector3d(0.0, 0.0, 0.0));
  const bool keepNormals = data.normals.GetSize() > 0;
  for (std::int32_t i = 0; i < numVertices; ++i) {
    data.vertices.Add(vertices[i]);
    if (keepNormals) data.normals.Add(normals ? normals[i] : KvGeVector3d(0.0, 0.0, 0.0));
  }
  for (std::int32_t t = 0; t < numTriangles; ++t) {
    data.faces.Add(3);
    for (int k = 0; k < 3; ++k) data.faces.Add(base + indices[std::int64_t(t) * 3 + k]);
  }
  return S_OK;
}

HRESULT Kv3dImage::addPolylines(std::int32_t /*code*/, const KvGePoint3d* points, const std::int32_t* counts,
                                std::int32_t numPoints, std::int32_t numPolylines, double /*value*/) {
  if (numPoints < 0 || numPolylines < 0) return E_INVALIDARG;
  if ((numPoints > 0 && !points) || (numPolylines > 0 && !counts)) return E_POINTER;
  // The counts must add up to the number of points: counts 3 and 2 need exactly 5 points. The
  // 64-bit sum cannot wrap into a false match.
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < numPolylines; ++i) {
    if (counts[i] < 1) return E_INVALIDARG;
    total += counts[i];
  }
  if (total != numPoints) return E_INVALIDARG;
  m_pData->polylinePoints.Append(numPoints, points);
  m_pData->polylineCounts.Append(numPolylines, counts);
  return S_OK;
}

HRESULT Kv3dImage::addGeometry(const KvsEntityGeometry& item, std::int32_t) {
  // An image reachable from its own attached items would hold a reference to itself and not be
  // freed.
  if (Holds(item, this, 0)) return E_INVALIDARG;
  m_pData->geometry.Add(item);
  return S_OK;
}

void Kv3dImage::setFaceColor(DWORD color) {
  m_pData->faceColor = color;
}

void Kv3dImage::setEdgeColor(DWORD color) {
  m_pData->edgeColor = color;
}

// ---- Read side ----

bool Kv3dImage::hasFaces() const {
  // Looks at the face list, so vertices without triangles do not count as faces.
  return m_pData->faces.GetSize() > 0;
}

bool Kv3dImage::hasPolylines() const {
  return m_pData->polylineCounts.GetSize() > 0;
}

HRESULT Kv3dImage::prepare() {
  kvs::standin::Kv3dImageData& data = *m_pData;
  const int count = data.vertices.GetSize();
  // A normal list of the wrong length cannot be matched to the vertices, so it is dropped and
  // rebuilt from zero.
  if (data.normals.GetSize() != count) {
    data.normals.RemoveAll();
    for (int i = 0; i < count; ++i) data.normals.Add(KvGeVector3d(0.0, 0.0, 0.0));
  }
  // The gaps are noted before summing starts. Testing for zero inside the loop would stop a vertex
  // from collecting after its first triangle; the flags also keep normals that are already set
  // untouched.
  std::vector<bool> missing(std::size_t(count), false);
  bool anyMissing = false;
  for (int i = 0; i < count; ++i) {
    missing[std::size_t(i)] = data.normals[i].isZeroLength();
    anyMissing = anyMissing || missing[std::size_t(i)];
  }
  if (!anyMissing) return S_OK;
  // A triangle's cross product is twice its area along its normal: summing them weights by area.
  for (int f = 0; f + 3 < data.faces.GetSize(); f += 4) {
    const std::int32_t a = data.faces[f + 1], b = data.faces[f + 2], c = data.faces[f + 3];
    // For corners (0,0,0), (2,0,0), (0,2,0) this is (0,0,4), twice the area of 2; alone it
    // normalizes to (0,0,1).
    const KvGeVector3d cross =
        (data.vertices[b] - data.vertices[a]).crossProduct(data.vertices[c] - data.vertices[a]);
    for (std::int32_t v : {a, b, c})
      if (missing[std::size_t(v)]) data.normals[v] += cross;
  }
  // A vertex that no triangle uses, or whose sums cancel out, keeps its zero vector, which has no
  // direction to normalize.
  for (int i = 0; i < count; ++i)
    if (missing[std::size_t(i)] && !data.normals[i].isZeroLength()) data.normals[i].normalize();
  return S_OK;
}

// The read methods here return references into the image's own data, so later additions or
// transforms show through them.
const KvsArray<KvGePoint3d>& Kv3dImage::vertices() const {
  return m_pData->vertices;
}
const KvsArray<KvGeVector3d>& Kv3dImage::normals() const {
  return m_pData->normals;
}
const KvsArray<std::int32_t>& Kv3dImage::faceList() const {
  return m_pData->faces;
}
const KvsArray<KvGePoint3d>& Kv3dImage::polylinePoints() const {
  return m_pData->polylinePoints;
}
const KvsArray<std::int32_t>& Kv3dImage::polylineCounts() const {
  return m_pData->polylineCounts;
}
const kvsGeomEntArray& Kv3dImage::geometry() const {
  return m_pData->geometry;
}
DWORD Kv3dImage::faceColor() const {
  return m_pData->faceColor;
}
DWORD Kv3dImage::edgeColor() const {
  return m_pData->edgeColor;
}

// ---- Values ----

void Kv3dImage::copyFrom(const Kv3dImage& other) {
  // Copying onto itself has nothing to do.
  if (&other == this) return;
  // Through the other's read side, so that a test's image copies as it answers.
  kvs::standin::Kv3dImageData copy;
  // Gathered in a local first, so this image's data is replaced in one step after the other has
  // been read.
  copy.vertices = other.vertices();
  copy.normals = other.normals();
  copy.faces = other.faceList();
  copy.polylinePoints = other.polylinePoints();
  copy.polylineCounts = other.polylineCounts();
  copy.geometry = other.geometry();
  copy.faceColor = other.faceColor();
  copy.edgeColor = other.edgeColor();
  *m_pData = copy;
}

void Kv3dImage::transformBy(const KvGeMatrix3d& matrix) {
  kvs::standin::Kv3dImageData& data = *m_pData;
  for (int i = 0; i < data.vertices.GetSize(); ++i) data.vertices[i].transformBy(matrix);
  // Scaling in the matrix would change a normal's length, hence the normalize. Zero vectors are
  // skipped, so they still mark gaps for prepare.
  for (int i = 0; i < data.normals.GetSize(); ++i)
    if (!data.normals[i].isZeroLength()) data.normals[i].transformBy(matrix).normalize();
  for (int i = 0; i < data.polylinePoints.GetSize(); ++i) data.polylinePoints[i].transformBy(matrix);
  data.geometry.transformBy(matrix);
}

kvsBoundBlock Kv3dImage::boundBlock() const {
  kvsBoundBlock block;
  for (int i = 0; i < vertices().GetSize(); ++i) block.extend(vertices()[i]);
  for (int i = 0; i < polylinePoints().GetSize(); ++i) block.extend(polylinePoints()[i]);
  // The box of the attached items is merged only when valid, so that a list without extent does
  // not distort the result.
  const kvsBoundBlock attached = geometry().getBoundBlock();
  if (attached.isValid()) block.extend(attached);
  return block;
}

bool Kv3dImage::isEqualTo(const Kv3dImage& other) const {
  if (&other == this) return true;
  // Stored normals take part, so of two images built alike, one prepared and one not can compare
  // as different.
  return SameElements(vertices(), other.vertices(), kWithinTol) &&
         SameElements(normals(), other.normals(), kWithinTol) &&
         SameElements(faceList(), other.faceList(), kEqual) &&
         SameElements(polylinePoints(), other.polylinePoints(), kWithinTol) &&
         SameElements(polylineCounts(), other.polylineCounts(), kEqual) && geometry() == other.geometry() &&
         faceColor() == other.faceColor() && edgeColor() == other.edgeColor();
}
