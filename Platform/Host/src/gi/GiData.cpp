// The recorder's copies of shell and mesh data: counted from the face list or the grid, copied array by
// array so that the record outlives the caller's buffers.
#include "gi/GiData.h"

#include <cstdlib>

namespace kvs::standin::host::gi {

namespace {

template <class T>
std::vector<T> Copy(const T* array, std::size_t count) {
  return array ? std::vector<T>(array, array + count) : std::vector<T>();
}

}  // namespace

ShellCounts CountShell(Adesk::UInt32 vertices, const std::vector<Adesk::Int32>& faceList) {
  ShellCounts counts;
  std::size_t i = 0;
  while (i < faceList.size()) {
    const Adesk::Int32 count = faceList[i];
    if (count == 0 || count == INT32_MIN) return {};
    const std::size_t n = static_cast<std::size_t>(std::abs(count));
    if (n > faceList.size() - i - 1) return {};
    for (std::size_t k = 1; k <= n; ++k)
      if (faceList[i + k] < 0 || static_cast<std::size_t>(faceList[i + k]) >= vertices) return {};
    counts.edges += n;
    if (count > 0) ++counts.faces;
    i += n + 1;
  }
  counts.valid = true;
  return counts;
}

void CopyData(kvs::testing::host::GiRecord& record, std::size_t edges, std::size_t faces,
              std::size_t vertices, const AcGiEdgeData* edgeData, const AcGiFaceData* faceData,
              const AcGiVertexData* vertexData) {
  if (edgeData)
    record.edgeData = kvs::testing::host::GiEdgeArrays{
        Copy(edgeData->colors(), edges), Copy(edgeData->trueColors(), edges),
        Copy(edgeData->layerIds(), edges), Copy(edgeData->linetypeIds(), edges),
        Copy(edgeData->visibility(), edges)};
  if (faceData)
    record.faceData = kvs::testing::host::GiFaceArrays{
        Copy(faceData->colors(), faces),     Copy(faceData->trueColors(), faces),
        Copy(faceData->layerIds(), faces),   Copy(faceData->normals(), faces),
        Copy(faceData->visibility(), faces), Copy(faceData->transparency(), faces)};
  if (vertexData)
    record.vertexData = kvs::testing::host::GiVertexArrays{Copy(vertexData->normals(), vertices),
                                                           vertexData->orientationFlag(),
                                                           Copy(vertexData->trueColors(), vertices)};
}

}  // namespace kvs::standin::host::gi
