// The polygon mesh in its two forms: validity, element counts, equality, transforms and box.
#include "SameElements.h"

#include <KvTyp/KvTypGeometry.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

using kvs::standin::SameElements;
using kvs::standin::kWithinTol;

// A grid larger than this has no valid size: its edge count (about twice its vertices) must fit an int.
constexpr std::int64_t kMaxGridVertices = std::numeric_limits<std::int32_t>::max() / 4;


// The array is empty or has exactly count entries.
template <class T>
bool NoneOrEach(const KvsArray<T>& values, std::int64_t count) {
  // Attribute arrays are optional: empty means the attribute is not given, while a partly filled
  // array is invalid.
  return values.GetSize() == 0 || values.GetSize() == count;
}

bool GridSizeValid(std::int32_t rows, std::int32_t columns) {
  // The product is formed in 64 bits, since two large 32-bit sizes would overflow before the
  // comparison.
  return rows >= 2 && columns >= 2 && std::int64_t(rows) * columns <= kMaxGridVertices;
}

}  // namespace

bool kvsMesh::isValid() const {
  if (isGrid()) {
    if (!GridSizeValid(rows, columns) || vertices.GetSize() != std::int64_t(rows) * columns) return false;
  } else {
    // The list holds each face as a count followed by that many vertex indices. For
    // 3,0,1,2,4,0,2,3,4 the index i goes 0, 4, 9: a triangle and a quadrilateral.
    for (int i = 0; i < faces.GetSize();) {
      const std::int32_t count = faces[i];
      // Checked before the indices are read; subtracting from the size avoids the overflow that i
      // + count could cause with a huge count.
      if (count < 3 || count > faces.GetSize() - i - 1) return false;
      for (int k = 1; k <= count; ++k)
        if (faces[i + k] < 0 || faces[i + k] >= vertices.GetSize()) return false;
      i += count + 1;
    }
  }
  const int vertexCount = vertices.GetSize();
  const int edgeCount = numEdges();
  const int faceCount = numFaces();
  return NoneOrEach(normals, vertexCount) && NoneOrEach(vertexColors, vertexCount) &&
         NoneOrEach(edgeLinetypes, edgeCount) && NoneOrEach(edgeVisibilities, edgeCount) &&
         NoneOrEach(edgeColors, edgeCount) && NoneOrEach(faceNormals, faceCount) &&
         NoneOrEach(faceVisibilities, faceCount) && NoneOrEach(faceTransparencies, faceCount) &&
         NoneOrEach(faceColors, faceCount);
}

int kvsMesh::numFaces() const {
  if (isGrid()) return GridSizeValid(rows, columns) ? (rows - 1) * (columns - 1) : 0;
  int faceCount = 0;
  // A negative count is taken as 0, so each step advances by at least one entry and the loop ends
  // even on a list that isValid() would refuse.
  for (int i = 0; i < faces.GetSize(); i += std::max(faces[i], 0) + 1) ++faceCount;
  return faceCount;
}

int kvsMesh::numEdges() const {
  // Edges along the rows plus edges along the columns: 3 rows of 4 vertices give 3 * 3 + 2 * 4 =
  // 17.
  if (isGrid()) return GridSizeValid(rows, columns) ? rows * (columns - 1) + (rows - 1) * columns : 0;
  int edgeCount = 0;
  // Counts edges face by face, so a side shared by two faces counts twice and has two entries in
  // the edge arrays: two triangles give 6.
  for (int i = 0; i < faces.GetSize(); i += std::max(faces[i], 0) + 1) edgeCount += std::max(faces[i], 0);
  return edgeCount;
}

bool kvsMesh::operator==(const kvsMesh& other) const {
  return rows == other.rows && columns == other.columns &&
         SameElements(vertices, other.vertices, kWithinTol) && SameElements(faces, other.faces) &&
         SameElements(normals, other.normals, kWithinTol) && SameElements(vertexColors, other.vertexColors) &&
         SameElements(edgeLinetypes, other.edgeLinetypes) &&
         SameElements(edgeVisibilities, other.edgeVisibilities) &&
         SameElements(edgeColors, other.edgeColors) &&
         SameElements(faceNormals, other.faceNormals, kWithinTol) &&
         SameElements(faceVisibilities, other.faceVisibilities) &&
         SameElements(faceTransparencies, other.faceTransparencies) &&
         SameElements(faceColors, other.faceColors);
}

void kvsMesh::transformBy(const KvGeMatrix3d& matrix) {
  for (int i = 0; i < vertices.GetSize(); ++i) vertices[i].transformBy(matrix);
  // Normals are brought back to unit length because a scaling matrix would change it.
  for (int i = 0; i < normals.GetSize(); ++i) normals[i].transformBy(matrix).normalize();
  for (int i = 0; i < faceNormals.GetSize(); ++i) faceNormals[i].transformBy(matrix).normalize();
}

kvsBoundBlock kvsMesh::boundBlock() const {
  kvsBoundBlock block;
  // Takes in every vertex, whether or not a face uses it.
  for (int i = 0; i < vertices.GetSize(); ++i) block.extend(vertices[i]);
  return block;
}
