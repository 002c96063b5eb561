// Shells, the boundary-edge shell and the background colour, with the drawers' module-wide state.
//
// Implementation notes: the boundary-edge shell counts how many faces use each edge. Up to 2^24 vertex
// pairs (4096 vertices) it counts in a module-wide table of n × n counters that is reused from call to
// call: each call advances a one-byte generation, a counter whose stamp is of an older generation counts
// as 0, and the table is zeroed only when the generation wraps or the table grows. Above that size a
// table would not fit in memory (n × n runs into billions), so the pairs are counted in a hash map of
// the edges the face list holds. Counters stop at 2: only "exactly one face" matters.
#include "KVSEntity/KvDrawers.h"

#include "KVSEntity/KvDrawerState.h"

#include <Host/AcGs.h>
#include <KvTyp/KvTyp.h>

#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

namespace {

bool gShellEmitted = false;
KvDrawerState* gState = nullptr;

// Vertex pairs counted in the module table; larger shells count in a hash map.
constexpr std::uint64_t kMaxTableEntries = std::uint64_t{1} << 24;
// The key of an edge whose index lies outside the vertices: not counted, never visible.
constexpr std::uint64_t kSkippedEdge = std::numeric_limits<std::uint64_t>::max();

// The key of every edge of the face list, in edge order (each loop's edge k from its vertex k to the
// next, holes included). False for a loop count of 0 or one that runs past the end of the list.
bool CollectEdges(const AcArray<Adesk::Int32>& faceList, std::uint64_t vertexCount,
                  std::vector<std::uint64_t>& keys) {
  const std::int64_t size = faceList.length();
  for (std::int64_t i = 0; i < size;) {
    const std::int64_t count = std::llabs(static_cast<std::int64_t>(faceList[static_cast<int>(i)]));
    if (count == 0 || count > size - i - 1) return false;
    const int first = static_cast<int>(i + 1);
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t a = faceList[first + static_cast<int>(k)];
      const std::int64_t b = faceList[first + static_cast<int>((k + 1) % count)];
      const auto inside = [&](std::int64_t v) {
        return v >= 0 && static_cast<std::uint64_t>(v) < vertexCount;
      };
      if (!inside(a) || !inside(b)) {
        keys.push_back(kSkippedEdge);
        continue;
      }
      const auto low = static_cast<std::uint64_t>(a < b ? a : b);
      const auto high = static_cast<std::uint64_t>(a < b ? b : a);
      keys.push_back(low * vertexCount + high);
    }
    i += count + 1;
  }
  return true;
}

// Counts the edges in the module table and answers each edge's visibility.
void CountInTable(const std::vector<std::uint64_t>& keys, std::uint64_t pairs,
                  std::vector<Adesk::UInt8>& visible) {
  KvDrawerState& state = KvTheDrawerState();
  std::vector<KvDrawerState::EdgeCounter>& table = state.edgeCounters;
  if (pairs > table.size()) {
    table.assign(pairs, KvDrawerState::EdgeCounter());
    state.generation = 0;
  } else if (++state.generation == 0) {
    table.assign(table.size(), KvDrawerState::EdgeCounter());
  }
  const std::uint8_t generation = state.generation;
  for (std::uint64_t key : keys) {
    if (key == kSkippedEdge) continue;
    KvDrawerState::EdgeCounter& counter = table[key];
    if (counter.stamp != generation) counter = {0, generation};
    if (counter.count < 2) ++counter.count;
  }
  for (std::uint64_t key : keys)
    visible.push_back(key != kSkippedEdge && table[key].count == 1 ? kAcGiVisible : kAcGiInvisible);
}

// Counts the edges in a hash map of the pairs used and answers each edge's visibility.
void CountInMap(const std::vector<std::uint64_t>& keys, std::vector<Adesk::UInt8>& visible) {
  std::unordered_map<std::uint64_t, std::uint8_t> counts;
  counts.reserve(keys.size());
  for (std::uint64_t key : keys) {
    if (key == kSkippedEdge) continue;
    std::uint8_t& count = counts[key];
    if (count < 2) ++count;
  }
  for (std::uint64_t key : keys)
    visible.push_back(key != kSkippedEdge && counts[key] == 1 ? kAcGiVisible : kAcGiInvisible);
}

AcCmEntityColor FromColorRef(DWORD bgr) {
  return AcCmEntityColor(static_cast<Adesk::UInt8>(bgr & 0xFF), static_cast<Adesk::UInt8>((bgr >> 8) & 0xFF),
                         static_cast<Adesk::UInt8>((bgr >> 16) & 0xFF));
}

}  // namespace

KvDrawerState& KvTheDrawerState() {
  if (!gState) gState = new KvDrawerState;
  return *gState;
}

void KvReleaseDrawerState() {
  delete gState;
  gState = nullptr;
}

void KvShellMarkDrawn(AcGiCommonDraw* draw, Adesk::UInt32 vertexCount, const AcGePoint3d* vertices,
                      Adesk::UInt32 faceListSize, const Adesk::Int32* faceList, const AcGiEdgeData* edgeData,
                      const AcGiFaceData* faceData, const AcGiVertexData* vertexData, const resbuf* extra,
                      bool autoNormals) {
  if (!draw) return;
  gShellEmitted = true;
  draw->rawGeometry()->shell(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData,
                             extra, autoNormals);
}
bool KvShellEmitted() {
  return gShellEmitted;
}
void KvClearShellEmitted() {
  gShellEmitted = false;
}

bool KvShellWithBoundaryEdges(const AcGePoint3dArray& vertices, const AcArray<Adesk::Int32>& faceList,
                              AcGiCommonDraw* draw, const AcGiVertexData* vertexData) {
  if (!draw || vertices.length() == 0 || faceList.length() == 0) return false;
  try {
    const auto vertexCount = static_cast<std::uint64_t>(vertices.length());
    std::vector<std::uint64_t> keys;
    if (!CollectEdges(faceList, vertexCount, keys)) return false;
    std::vector<Adesk::UInt8> visible;
    visible.reserve(keys.size());
    const std::uint64_t pairs = vertexCount * vertexCount;
    if (pairs <= kMaxTableEntries)
      CountInTable(keys, pairs, visible);
    else
      CountInMap(keys, visible);
    AcGiEdgeData edges;
    edges.setVisibility(visible.data());
    KvShellMarkDrawn(draw, static_cast<Adesk::UInt32>(vertices.length()), vertices.asArrayPtr(),
                     static_cast<Adesk::UInt32>(faceList.length()), faceList.asArrayPtr(), &edges, nullptr,
                     vertexData, nullptr, true);
    return true;
  } catch (...) {
    return false;
  }
}

void KvGetBackgroundColor(AcCmEntityColor& colour, bool layout) {
  KvDrawerState& state = KvTheDrawerState();
  const LONG stamp = gpKvObjManager ? gpKvObjManager->GetRefreshStamp() : 0;
  if (!state.coloursRead || state.coloursStamp != stamp) {
    // A failed read keeps the colours read before and is tried again at the next call.
    AcColorSettings colours;
    if (acedGetCurrentColors(&colours)) {
      state.colours = colours;
      state.coloursRead = true;
      state.coloursStamp = stamp;
    }
  }
  colour = FromColorRef(layout ? state.colours.dwGfxLayoutBkColor : state.colours.dwGfxModelBkColor);
}
