// The shared numbering of a geometry list's edges.
#include "KVSEntity/KvEdgeWalk.h"

void KvWalkEdges(const kvsGeomEntArray& /*list*/, const KvsArray<KvElementOverride>& /*overrides*/,
                 bool /*drawAll*/, const std::function<bool(const KvEdgeItem&)>& /*visit*/) {}
