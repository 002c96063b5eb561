// The creation steps of the geometric constraint kinds.
#include "Constraints2d/C2dGeomSteps.h"

#include "Constraints2d/ConstraintGeomLog.h"
#include "Constraints2d/ConstraintGeomSelection.h"
#include "Constraints2d/ConstraintHelpers.h"
#include "Constraints2d/ConstraintSubentGeometry.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvsDebug.h>

namespace kvs::gate::constraints {
namespace {

using PathList = AcDbFullSubentPathList;

// Adds the geometry and then the constraint. When the constraint cannot be added the geometry this
// creation made goes again, so that a failed creation leaves the group as it was.
HRESULT AddGeometryAndConstraint(C2dConstrMan& man, StepKind constraintType, const PathList& geoms4Add,
                                 const PathList& geoms4Ctr, StepOut& pConstr) {
  // The geometry goes in first because the constraint refers to it.
  AcArray<AcConstrainedGeometry*> pConsGeoms;
  HRESULT hr = man._addConstrainedGeometry(geoms4Add, pConsGeoms);
  // A failed add may already have put part of the list into the group, so the created geometry is
  // removed here too, before the error is returned.
  if (FAILED(hr)) {
    man.removeCreatedGeometry();
    ERRRET2(hr);
  }
  hr = man._addGeomConstraint(constraintType, geoms4Ctr, pConstr);
  if (FAILED(hr)) {
    man.removeCreatedGeometry();
    ERRRET2(hr);
  }
  return S_OK;
}

// The class an equal operand counts as: the entity's, except that a polyline picked at a known point
// counts as an arc or a line after the segment under the point.
AcRxClass* EqualOperandClass(const StepId& entId, const StepPt& pt) {
  AcRxClass* cls = nullptr;
  bool polyline = false;
  {
    // The inner scope lets go of the entity before param looks up the same one below. The class
    // descriptor is kept by the runtime, so cls stays usable afterwards.
    OpenedObjPtr<AcDbEntity> pEnt;
    openEntityOfComplexId(pEnt, entId);
    if (pEnt.isNull()) return nullptr;
    cls = pEnt->isA();
    polyline = pEnt->isKindOf(AcDbPolyline::desc());
  }
  // A polyline without a known point keeps its own class, which CreateEqualGeom does not count as
  // circular.
  if (!polyline || isPointUnknown(pt)) return cls;
  KvGeometryParam param;
  param.init(entId, pt, kvsWorkID(), KVS_GEOMPARAM_OBJECT_COORDINATES);
  KvsEntityGeometry geometry;
  const HRESULT hr = param.getGeometry(KVS_GEOMPARAM_WORLD_COORDINATES, geometry);
  // Only S_OK with a circular arc counts as an arc; if the geometry cannot be read, the segment is
  // taken for a line.
  const bool arc = hr == S_OK && geometry.geometryType() == KvsEntityGeometry::kCircArc;
  return arc ? AcDbArc::desc() : AcDbLine::desc();
}

}  // namespace

// The lists are kept apart because what joins the group and what the constraint ties can differ,
// for instance when an operand is a vertex.
HRESULT CreateCoincident(C2dConstrMan& man, const StepId& id1, const StepId& id2, const StepPt& pt1,
                         const StepPt& pt2, int idx1, int idx2, StepOut& pConstr) {
  pConstr = nullptr;
  PathList geoms4Add, geoms4Ctr;
  ERRRET2(_s_util_prepareGeom2(id1, pt1, idx1, id2, pt2, idx2, geoms4Add, geoms4Ctr));
  ERRRET2(AddGeometryAndConstraint(man, AcGeomConstraint::kCoincident, geoms4Add, geoms4Ctr, pConstr));
  return S_OK;
}

// Ties whole edges, not points: each operand is resolved to its closest edge, and the same list
// serves for adding and for constraining.
HRESULT Create2Edges(C2dConstrMan& man, StepKind constraintType, const StepId& id1, const StepId& id2,
                     const StepPt& pt1, const StepPt& pt2, int idx1, int idx2, StepOut& pConstr) {
  pConstr = nullptr;
  // Only kinds that relate two edges pass; a kind such as kCoincident or kFix has its own step and
  // is refused here.
  RETERRIF(constraintType != AcGeomConstraint::kParallel && constraintType != AcGeomConstraint::kPerpendicular &&
               constraintType != AcGeomConstraint::kConcentric && constraintType != AcGeomConstraint::kColinear &&
               constraintType != AcGeomConstraint::kTangent && constraintType != AcGeomConstraint::kEqualLength &&
               constraintType != AcGeomConstraint::kEqualRadius,
           E_INVALIDARG);
  const bool isValidCrv1 = _s_util_isValidConstraintGeom(id1, pt1, idx1, constraintType);
  const bool isValidCrv2 = _s_util_isValidConstraintGeom(id2, pt2, idx2, constraintType);
  RETERRIF(!isValidCrv1 || !isValidCrv2, E_INVALIDARG);
  AcDbFullSubentPath edgeEntPath1, edgeEntPath2;
  ERRRET2(_s_util_getClosestEdgeSubEntPath(id1, pt1, idx1, edgeEntPath1));
  ERRRET2(_s_util_getClosestEdgeSubEntPath(id2, pt2, idx2, edgeEntPath2));
  // An edge cannot be tied to itself. Paths are compared, not entities, so two different edges of
  // one entity still pass.
  RETERRIF(edgeEntPath1 == edgeEntPath2, E_INVALIDARG);
  PathList geoms;
  geoms.append(edgeEntPath1);
  geoms.append(edgeEntPath2);
  ERRRET2(AddGeometryAndConstraint(man, constraintType, geoms, geoms, pConstr));
  return S_OK;
}

// The single-edge form: the edge itself is made horizontal or vertical. CreateHorizOrVert2Pts does
// the same for a pair of operands.
HRESULT CreateHorizOrVert(C2dConstrMan& man, StepKind constraintType, const StepId& entId, const StepPt& pt, int idx,
                          StepOut& pConstr) {
  pConstr = nullptr;
  RETERRIF(constraintType != AcGeomConstraint::kHorizontal && constraintType != AcGeomConstraint::kVertical,
           E_INVALIDARG);
  const bool isValidEnt = _s_util_isValidConstraintGeom(entId, pt, idx, constraintType);
  RETERRIF(!isValidEnt, E_INVALIDARG);
  AcDbFullSubentPath edgeEntPath;
  ERRRET2(_s_util_getClosestEdgeSubEntPath(entId, pt, idx, edgeEntPath));
  PathList geoms;
  geoms.append(edgeEntPath);
  ERRRET2(AddGeometryAndConstraint(man, constraintType, geoms, geoms, pConstr));
  return S_OK;
}

HRESULT CreateHorizOrVert2Pts(C2dConstrMan& man, StepKind constraintType, const StepId& id1, const StepId& id2,
                              const StepPt& pt1, const StepPt& pt2, int idx1, int idx2, StepOut& pConstr) {
  pConstr = nullptr;
  RETERRIF(constraintType != AcGeomConstraint::kHorizontal && constraintType != AcGeomConstraint::kVertical,
           E_INVALIDARG);
  const bool isValidEnt1 = _s_util_isValidConstraintGeom(id1, pt1, idx1, constraintType);
  RETERRIF(!isValidEnt1, E_INVALIDARG);
  const bool isValidEnt2 = _s_util_isValidConstraintGeom(id2, pt2, idx2, constraintType);
  RETERRIF(!isValidEnt2, E_INVALIDARG);
  PathList geoms4Add, geoms4Ctr;
  // Unlike in CreateHorizOrVert, the operands are not forced to edges, so the constraint can line
  // up two vertices.
  ERRRET2(_s_util_prepareGeom2(id1, pt1, idx1, id2, pt2, idx2, geoms4Add, geoms4Ctr));
  ERRRET2(AddGeometryAndConstraint(man, constraintType, geoms4Add, geoms4Ctr, pConstr));
  return S_OK;
}

HRESULT CreateFix(C2dConstrMan& man, const StepId& entId, const StepPt& pt, int idx, StepOut& pConstr) {
  pConstr = nullptr;
  const bool isValidEnt = _s_util_isValidConstraintGeom(entId, pt, idx, AcGeomConstraint::kFix);
  RETERRIF(!isValidEnt, E_INVALIDARG);
  PathList geoms4Add, geoms4Ctr;
  // The operand may resolve to a vertex or an edge, depending on the point, so the lists are
  // filled separately as for two operands.
  ERRRET2(_s_util_prepareGeom1(entId, pt, idx, geoms4Add, geoms4Ctr));
  ERRRET2(AddGeometryAndConstraint(man, AcGeomConstraint::kFix, geoms4Add, geoms4Ctr, pConstr));
  return S_OK;
}

HRESULT CreateSmooth(C2dConstrMan& man, const StepId& entId1, const StepId& entId2, const StepPt& pt1,
                     const StepPt& pt2, int idx1, int idx2, StepOut& pConstr) {
  pConstr = nullptr;
  // Starts at a value that matches no curve type, so a type that was not filled in cannot pass for
  // a spline below.
  int gt1 = -1, gt2 = -1;
  const bool isValidEnt1 = _s_util_isValidConstraintGeom(entId1, pt1, idx1, AcGeomConstraint::kG2Smooth, &gt1);
  const bool isValidEnt2 = _s_util_isValidConstraintGeom(entId2, pt2, idx2, AcGeomConstraint::kG2Smooth, &gt2);
  RETERRIF(!isValidEnt1 || !isValidEnt2, E_INVALIDARG);
  // At least one operand has to be a spline: a line with a spline passes, a line with an arc does
  // not.
  RETERRIF(gt1 != AcGe::kNurbCurve3d && gt2 != AcGe::kNurbCurve3d, E_INVALIDARG);
  RETERRIF(entId1 == entId2, E_INVALIDARG);
  // Smoothness holds at a joint, so both operands need a known point to say where on the curve it
  // is.
  RETERRIF(isPointUnknown(pt1) || isPointUnknown(pt2), E_INVALIDARG);
  PathList geoms4Add, geoms4Ctr;
  ERRRET2(_s_util_prepareGeom2(entId1, pt1, idx1, entId2, pt2, idx2, geoms4Add, geoms4Ctr));
  ERRRET2(AddGeometryAndConstraint(man, AcGeomConstraint::kG2Smooth, geoms4Add, geoms4Ctr, pConstr));
  return S_OK;
}

// There are two modes. With both points known the operands are taken by their points and may be of
// different curve types; otherwise both are taken as whole edges and must be of the same type. The
// mirror line is always an edge.
HRESULT CreateSymmetric(C2dConstrMan& man, const StepId& id1, const StepId& id2, const StepId& idSym,
                        const StepPt& pt1, const StepPt& pt2, const StepPt& ptSym, int idx1, int idx2, int idxSym,
                        StepOut& pConstr) {
  pConstr = nullptr;
  int gt1 = -1, gt2 = -1, gt3 = -1;
  const bool isValidCrv1 = _s_util_isValidConstraintGeom(id1, pt1, idx1, AcGeomConstraint::kSymmetric, &gt1);
  const bool isValidCrv2 = _s_util_isValidConstraintGeom(id2, pt2, idx2, AcGeomConstraint::kSymmetric, &gt2);
  const bool isValidCrv3 = _s_util_isValidConstraintGeom(idSym, ptSym, idxSym, AcGeomConstraint::kSymmetric, &gt3);
  RETERRIF(!isValidCrv1 || !isValidCrv2 || !isValidCrv3, E_INVALIDARG);
  // Vertex mode: the first two operands taken by their points.
  const bool fPts12AreKnown = !isPointUnknown(pt1) && !isPointUnknown(pt2);
  // Without points, two circles pass, while a line with an arc is refused, as is a pair of
  // splines. With both points known all of these pass this test.
  if (gt1 != gt2) {
    RETERRIF(!fPts12AreKnown, E_INVALIDARG);
  } else if (!fPts12AreKnown) {
    RETERRIF(gt1 == AcGe::kNurbCurve3d, E_INVALIDARG);
  }
  // The third operand is the mirror axis, so only straight types are accepted.
  RETERRIF(gt3 != AcGe::kLineSeg3d && gt3 != AcGe::kLine3d && gt3 != AcGe::kRay3d, E_INVALIDARG);

  PathList geoms4Add, geoms4Ctr;
  if (fPts12AreKnown) {
    ERRRET2(_s_util_prepareGeom2(id1, pt1, idx1, id2, pt2, idx2, geoms4Add, geoms4Ctr));
    RETERRIF(geoms4Add.isEmpty(), E_FAIL);
    // The comparisons below read entries 0 and 1, and the axis has to land at index 2.
    RETERRIF(geoms4Ctr.length() != 2, E_FAIL);
  } else {
    AcDbFullSubentPath edgeEntPath1, edgeEntPath2;
    ERRRET2(_s_util_getClosestEdgeSubEntPath(id1, pt1, idx1, edgeEntPath1));
    ERRRET2(_s_util_getClosestEdgeSubEntPath(id2, pt2, idx2, edgeEntPath2));
    for (const AcDbFullSubentPath& path : {edgeEntPath1, edgeEntPath2}) {
      geoms4Add.append(path);
      geoms4Ctr.append(path);
    }
  }
  AcDbFullSubentPath symLineEdgePath3;
  ERRRET2(_s_util_getClosestEdgeSubEntPath(idSym, ptSym, idxSym, symLineEdgePath3));
  // The same vertex or edge given twice would be mirrored onto itself.
  RETERRIF(geoms4Ctr[0] == geoms4Ctr[1], E_INVALIDARG);
  RETERRIF(geoms4Ctr[1] == symLineEdgePath3, E_INVALIDARG);
  // Added last in both modes, which keeps the order of first operand, second operand, axis that
  // the constraint receives.
  geoms4Add.append(symLineEdgePath3);
  geoms4Ctr.append(symLineEdgePath3);
  ERRRET2(AddGeometryAndConstraint(man, AcGeomConstraint::kSymmetric, geoms4Add, geoms4Ctr, pConstr));
  return S_OK;
}

// Picks the kind from the operands' classes and leaves the rest to the manager's two-edge member,
// so the installed two-edge step checks and creates the constraint.
HRESULT CreateEqualGeom(C2dConstrMan& man, const StepId& id1, const StepId& id2, const StepPt& pt1,
                        const StepPt& pt2, int idx1, int idx2, StepOut& pConstr) {
  pConstr = nullptr;
  AcRxClass* const class1 = EqualOperandClass(id1, pt1);
  if (!class1) return E_FAIL;
  AcRxClass* const class2 = EqualOperandClass(id2, pt2);
  if (!class2) return E_FAIL;
  // Compares exact classes, so an object of a class derived from arc or circle does not count as
  // circular.
  const auto circular = [](AcRxClass* cls) { return cls == AcDbArc::desc() || cls == AcDbCircle::desc(); };
  // Equal radius needs both operands circular: an arc and a circle give kEqualRadius, while an arc
  // and a line give kEqualLength, and whether that pair is acceptable is decided by the step it is
  // forwarded to.
  const StepKind kind =
      circular(class1) && circular(class2) ? AcGeomConstraint::kEqualRadius : AcGeomConstraint::kEqualLength;
  ERRRET2(man._create2EdgesConstraint(kind, id1, id2, pt1, pt2, idx1, idx2, pConstr));
  return S_OK;
}

}  // namespace kvs::gate::constraints
