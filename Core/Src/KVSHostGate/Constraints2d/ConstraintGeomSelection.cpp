// Selecting the constrained geometry and the constrained paths of one to three operands.
#include "Constraints2d/ConstraintGeomSelection.h"

#include <KvsDebug.h>

namespace {

// In prepareGeom1 to 3 the vertex path starts out default-constructed, with a null subentity type,
// so this test also tells whether the lookup found a vertex for the operand.
bool IsVertex(const AcDbFullSubentPath& path) { return path.subentId().type() == AcDb::kVertexSubentType; }

// Keeps duplicates, unlike _s_util_appendMissingPaths. geoms4Ctr needs this: it holds one entry
// per operand, even when two operands resolve to the same edge.
void Append(AcDbFullSubentPathList& to, const AcDbFullSubentPathList& from) {
  for (int i = 0; i < from.length(); ++i) to.append(from[i]);
}

}  // namespace

// Adds to out without clearing it, so callers pass a fresh list.
void _s_util_intersectPaths(const AcDbFullSubentPathList& a, const AcDbFullSubentPathList& b,
                            AcDbFullSubentPathList& out) {
  if (a.isEmpty() || b.isEmpty()) return;
  for (int i = 0; i < a.length(); ++i)
    if (pathListContains(b, a[i])) out.append(a[i]);
}

// The lookup sees paths appended earlier in the same loop, so a path repeated in b goes in once: a
// = {e1}, b = {e2, e1, e2} gives {e1, e2}.
void _s_util_appendMissingPaths(AcDbFullSubentPathList& a, const AcDbFullSubentPathList& b) {
  for (int i = 0; i < b.length(); ++i)
    if (!pathListContains(a, b[i])) a.append(b[i]);
}

HRESULT _s_util_selectGeom1(const AcDbFullSubentPath& vertexPath, const AcDbFullSubentPathList& edgePaths,
                            AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr) {
  // The outputs are emptied before the inputs are read, so edgePaths must not be the same list as
  // either output.
  geoms4Add.removeAll();
  geoms4Ctr.removeAll();
  if (IsVertex(vertexPath)) {
    // Only the first edge is taken, even when several meet at the vertex. With no edges the vertex
    // stands in for itself, so geoms4Add is never empty on success.
    geoms4Add.append(edgePaths.isEmpty() ? vertexPath : edgePaths[0]);
    geoms4Ctr.append(vertexPath);
    return S_OK;
  }
  if (edgePaths.isEmpty()) return E_INVALIDARG;
  geoms4Add.append(edgePaths[0]);
  geoms4Ctr.append(edgePaths[0]);
  return S_OK;
}

HRESULT _s_util_selectGeom2(const AcDbFullSubentPath& vertexPath1, const AcDbFullSubentPathList& edgePaths1,
                            const AcDbFullSubentPath& vertexPath2, const AcDbFullSubentPathList& edgePaths2,
                            AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr) {
  geoms4Add.removeAll();
  geoms4Ctr.removeAll();
  if (IsVertex(vertexPath1) && IsVertex(vertexPath2)) {
    // This compares paths, not positions: two different vertices at the same point pass.
    RETERRIF(vertexPath1 == vertexPath2, E_INVALIDARG);
    AcDbFullSubentPathList common;
    _s_util_intersectPaths(edgePaths1, edgePaths2, common);
    // With v1 on {e4, e1} and v2 on {e1, e2}, the result is geoms4Add {e1} and geoms4Ctr {v1, v2}.
    // Taking each vertex's first edge instead would add e4 without need.
    if (!common.isEmpty()) {
      geoms4Add = common;
      geoms4Ctr.append(vertexPath1);
      geoms4Ctr.append(vertexPath2);
      return S_OK;
    }
  }
  ERRRET2(_s_util_selectGeom1(vertexPath1, edgePaths1, geoms4Add, geoms4Ctr));
  // The second operand needs its own lists, because _s_util_selectGeom1 clears its outputs and
  // would wipe the first operand's result. If the second selection fails, the first operand's
  // paths stay in the outputs, so they count only on success.
  AcDbFullSubentPathList geoms4Add_addon, geoms4Ctr_addon;
  ERRRET2(_s_util_selectGeom1(vertexPath2, edgePaths2, geoms4Add_addon, geoms4Ctr_addon));
  // Two operands on the same edge e1 give geoms4Add {e1} but geoms4Ctr {e1, e1}.
  _s_util_appendMissingPaths(geoms4Add, geoms4Add_addon);
  Append(geoms4Ctr, geoms4Ctr_addon);
  return S_OK;
}

HRESULT _s_util_selectGeom3(const AcDbFullSubentPath& vertexPath1, const AcDbFullSubentPathList& edgePaths1,
                            const AcDbFullSubentPath& vertexPath2, const AcDbFullSubentPathList& edgePaths2,
                            const AcDbFullSubentPath& vertexPath3, const AcDbFullSubentPathList& edgePaths3,
                            AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr) {
  geoms4Add.removeAll();
  geoms4Ctr.removeAll();
  const bool V1 = IsVertex(vertexPath1), V2 = IsVertex(vertexPath2), V3 = IsVertex(vertexPath3);
  // The vertex flags must be tested first: operands without a vertex can carry equal null paths,
  // and comparing those alone would refuse valid input such as two edges.
  RETERRIF(V1 && V2 && vertexPath1 == vertexPath2, E_INVALIDARG);
  RETERRIF(V1 && V3 && vertexPath1 == vertexPath3, E_INVALIDARG);
  RETERRIF(V2 && V3 && vertexPath2 == vertexPath3, E_INVALIDARG);

  AcDbFullSubentPathList geoms4Add_addon, geoms4Ctr_addon;
  // These branches find two vertex operands to hand to _s_util_selectGeom2 together, since only
  // that function looks for an edge shared by a pair.
  if (V1 && V2) {
    if (V3) {
      AcDbFullSubentPathList common12, common23, common;
      _s_util_intersectPaths(edgePaths1, edgePaths2, common12);
      _s_util_intersectPaths(edgePaths2, edgePaths3, common23);
      // Leaves the edges that carry all three vertices: {e1, e2}, {e1} and {e3, e1} give {e1} at
      // each step. Only such an edge can serve as geometry for all three operands.
      _s_util_intersectPaths(common12, common23, common);
      if (!common.isEmpty()) {
        geoms4Add = common;
        geoms4Ctr.append(vertexPath1);
        geoms4Ctr.append(vertexPath2);
        geoms4Ctr.append(vertexPath3);
        return S_OK;
      }
    }
    // Reached when operand 3 is no vertex or no edge carries all three. Only operands 1 and 2 are
    // searched for a shared edge; operand 3 brings its own first choice.
    ERRRET2(_s_util_selectGeom2(vertexPath1, edgePaths1, vertexPath2, edgePaths2, geoms4Add, geoms4Ctr));
    ERRRET2(_s_util_selectGeom1(vertexPath3, edgePaths3, geoms4Add_addon, geoms4Ctr_addon));
    _s_util_appendMissingPaths(geoms4Add, geoms4Add_addon);
    Append(geoms4Ctr, geoms4Ctr_addon);
  } else if (V1 && V3) {
    // The middle operand's path goes between the other two, keeping operand order.
    ERRRET2(_s_util_selectGeom2(vertexPath1, edgePaths1, vertexPath3, edgePaths3, geoms4Add, geoms4Ctr));
    // The splice below relies on exactly two entries here and one in the addon list: {v1, v3} and
    // {e2} become {v1, e2, v3}.
    RETERRIF(geoms4Ctr.length() != 2, E_UNEXPECTED);
    ERRRET2(_s_util_selectGeom1(vertexPath2, edgePaths2, geoms4Add_addon, geoms4Ctr_addon));
    RETERRIF(geoms4Ctr_addon.length() != 1, E_UNEXPECTED);
    _s_util_appendMissingPaths(geoms4Add, geoms4Add_addon);
    // Must be a copy, not a reference, because the element is removed from the list before it is
    // appended again.
    const AcDbFullSubentPath last = geoms4Ctr.last();
    geoms4Ctr.removeLast();
    geoms4Ctr.append(geoms4Ctr_addon[0]);
    geoms4Ctr.append(last);
  } else if (V2 && V3) {
    // The single operand comes first here, so plain appending already gives operand order.
    ERRRET2(_s_util_selectGeom1(vertexPath1, edgePaths1, geoms4Add, geoms4Ctr));
    ERRRET2(_s_util_selectGeom2(vertexPath2, edgePaths2, vertexPath3, edgePaths3, geoms4Add_addon, geoms4Ctr_addon));
    _s_util_appendMissingPaths(geoms4Add, geoms4Add_addon);
    Append(geoms4Ctr, geoms4Ctr_addon);
  } else {
    // At most one operand is a vertex, so there is no pair to match and each is selected alone.
    ERRRET2(_s_util_selectGeom1(vertexPath1, edgePaths1, geoms4Add, geoms4Ctr));
    ERRRET2(_s_util_selectGeom1(vertexPath2, edgePaths2, geoms4Add_addon, geoms4Ctr_addon));
    _s_util_appendMissingPaths(geoms4Add, geoms4Add_addon);
    Append(geoms4Ctr, geoms4Ctr_addon);
    // The addon lists can be reused because _s_util_selectGeom1 clears them, so operand 2's paths
    // are not appended twice.
    ERRRET2(_s_util_selectGeom1(vertexPath3, edgePaths3, geoms4Add_addon, geoms4Ctr_addon));
    _s_util_appendMissingPaths(geoms4Add, geoms4Add_addon);
    Append(geoms4Ctr, geoms4Ctr_addon);
  }
  return S_OK;
}

HRESULT _s_util_prepareGeom1(const kvsComplexWorkID& entId, const KvGePoint3d& ptRef, std::int32_t idxPolylineSeg,
                             AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr) {
  geoms4Add.removeAll();
  geoms4Ctr.removeAll();
  AcDbFullSubentPathList edgePaths;
  AcDbFullSubentPath vtxPath;
  ERRRET2(_s_util_getEdgesAndVertexSubEntPaths(entId, ptRef, idxPolylineSeg, 0, edgePaths, vtxPath));
  ERRRET2(_s_util_selectGeom1(vtxPath, edgePaths, geoms4Add, geoms4Ctr));
  RETERRIF(geoms4Add.isEmpty(), E_UNEXPECTED);
  RETERRIF(geoms4Ctr.length() != 1, E_UNEXPECTED);
  return S_OK;
}

HRESULT _s_util_prepareGeom2(const kvsComplexWorkID& entId1, const KvGePoint3d& ptRef1, std::int32_t idxPolylineSeg1,
                             const kvsComplexWorkID& entId2, const KvGePoint3d& ptRef2, std::int32_t idxPolylineSeg2,
                             AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr,
                             KvGePoint3d* pVertex1, KvGePoint3d* pVertex2) {
  geoms4Add.removeAll();
  geoms4Ctr.removeAll();
  // Both positions are reset before the first lookup, so a failure on operand 1 does not leave a
  // stale position for operand 2. Either pointer may be null.
  if (pVertex1) setPointToUnknown(*pVertex1);
  if (pVertex2) setPointToUnknown(*pVertex2);
  AcDbFullSubentPathList edgePaths1, edgePaths2;
  AcDbFullSubentPath vtxPath1, vtxPath2;
  ERRRET2(_s_util_getEdgesAndVertexSubEntPaths(entId1, ptRef1, idxPolylineSeg1, 0, edgePaths1, vtxPath1, nullptr,
                                               nullptr, pVertex1));
  ERRRET2(_s_util_getEdgesAndVertexSubEntPaths(entId2, ptRef2, idxPolylineSeg2, 1, edgePaths2, vtxPath2, nullptr,
                                               nullptr, pVertex2));
  // Selection waits until both operands are resolved, since finding a shared edge needs both edge
  // lists.
  ERRRET2(_s_util_selectGeom2(vtxPath1, edgePaths1, vtxPath2, edgePaths2, geoms4Add, geoms4Ctr));
  RETERRIF(geoms4Add.isEmpty(), E_UNEXPECTED);
  RETERRIF(geoms4Ctr.length() != 2, E_UNEXPECTED);
  return S_OK;
}

HRESULT _s_util_prepareGeom3(const kvsComplexWorkID& entId1, const KvGePoint3d& ptRef1, std::int32_t idxPolylineSeg1,
                             const kvsComplexWorkID& entId2, const KvGePoint3d& ptRef2, std::int32_t idxPolylineSeg2,
                             const kvsComplexWorkID& entId3, const KvGePoint3d& ptRef3, std::int32_t idxPolylineSeg3,
                             AcDbFullSubentPathList& geoms4Add, AcDbFullSubentPathList& geoms4Ctr,
                             KvGePoint3d* pVertex1, KvGePoint3d* pVertex2, KvGePoint3d* pVertex3) {
  geoms4Add.removeAll();
  geoms4Ctr.removeAll();
  for (KvGePoint3d* vertex : {pVertex1, pVertex2, pVertex3})
    if (vertex) setPointToUnknown(*vertex);
  AcDbFullSubentPathList edgePaths1, edgePaths2, edgePaths3;
  AcDbFullSubentPath vtxPath1, vtxPath2, vtxPath3;
  ERRRET2(_s_util_getEdgesAndVertexSubEntPaths(entId1, ptRef1, idxPolylineSeg1, 0, edgePaths1, vtxPath1, nullptr,
                                               nullptr, pVertex1));
  ERRRET2(_s_util_getEdgesAndVertexSubEntPaths(entId2, ptRef2, idxPolylineSeg2, 1, edgePaths2, vtxPath2, nullptr,
                                               nullptr, pVertex2));
  ERRRET2(_s_util_getEdgesAndVertexSubEntPaths(entId3, ptRef3, idxPolylineSeg3, 2, edgePaths3, vtxPath3, nullptr,
                                               nullptr, pVertex3));
  ERRRET2(_s_util_selectGeom3(vtxPath1, edgePaths1, vtxPath2, edgePaths2, vtxPath3, edgePaths3, geoms4Add,
                              geoms4Ctr));
  RETERRIF(geoms4Add.isEmpty(), E_UNEXPECTED);
  // The count holds even when operands share a path, because geoms4Ctr is joined without removing
  // duplicates.
  RETERRIF(geoms4Ctr.length() != 3, E_UNEXPECTED);
  return S_OK;
}
