// The recorder's copies of the edge, face and vertex data given with a shell or mesh.
#pragma once

#include <Host/AcGi.h>
#include <Host/Testing/GiRecorder.h>

#include <cstddef>
#include <vector>

namespace kvs::standin::host::gi {

// The edges and faces a shell's face list makes; not valid when a count is 0 or runs past the list's
// end, or a loop names a vertex that is not there.
struct ShellCounts {
  bool valid = false;
  std::size_t edges = 0;
  std::size_t faces = 0;
};
ShellCounts CountShell(Adesk::UInt32 vertices, const std::vector<Adesk::Int32>& faceList);

// Copies every array the data gives, with that many entries, into the record.
void CopyData(kvs::testing::host::GiRecord& record, std::size_t edges, std::size_t faces,
              std::size_t vertices, const AcGiEdgeData* edgeData, const AcGiFaceData* faceData,
              const AcGiVertexData* vertexData);

}  // namespace kvs::standin::host::gi
