// The dimensional creation frame and the distance, radius and diameter creation steps.
#include "Constraints2d/C2dDimSteps.h"

#include "Constraints2d/ConstraintDimCreation.h"
#include "Constraints2d/ConstraintGeomLog.h"
#include "Constraints2d/ConstraintGeomSelection.h"
#include "Constraints2d/ConstraintHelpers.h"
#include "Constraints2d/ConstraintSubentGeometry.h"
#include "Constraints2d/ConstraintVariables.h"
#include "Managers/OwnerLookups.h"

#include <GeoCore/GePlaneMatrix.h>
#include <Host/AcDbCurves.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <cmath>
#include <memory>
#include <utility>

namespace kvs::gate::constraints {
namespace {

using PathList = AcDbFullSubentPathList;
// A half turn in radians, the border between the two sides of an edge in OnWrongSide.
constexpr double kPi = 3.141592653589793;
constexpr double kParamUnset = Kvs2dConstraintInfo::kParamUnset;

// Clears the erase-dimension setting for the step and puts it back on the way out.
class KeepDimensionsOfErasedDependencies {
 public:
  // The setting belongs to the whole process, not to one object, so the old value is read in the
  // initializer before the body clears it.
  KeepDimensionsOfErasedDependencies() : m_previous(AcDbAssocDimDependencyBodyBase::getEraseDimensionIfDependencyIsErased()) {
    AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(false);
  }
  // Runs on every way out of the scope, including an exception, and restores the saved value
  // rather than assuming it was true.
  ~KeepDimensionsOfErasedDependencies() { AcDbAssocDimDependencyBodyBase::setEraseDimensionIfDependencyIsErased(m_previous); }
  // A copy would put the setting back a second time, perhaps over a later change, so copying is
  // barred.
  KeepDimensionsOfErasedDependencies(const KeepDimensionsOfErasedDependencies&) = delete;
  KeepDimensionsOfErasedDependencies& operator=(const KeepDimensionsOfErasedDependencies&) = delete;

 private:
  bool m_previous;
};

bool IsEdge(const AcDbFullSubentPath& path) { return path.subentId().type() == AcDb::kEdgeSubentType; }

// Whether the other operand lies on the wrong side of the reference edge for the value: the angle from
// the edge's direction to the other point, about the plane normal, above pi for a positive or unset
// value, below pi for a negative one. A zero value is never on the wrong side.
bool OnWrongSide(double value, const AcGeVector3d& dir, const AcGeVector3d& toOther, const AcGeVector3d& normal) {
  // With the edge along +x and the normal +z, a point towards +y gives pi/2 and one towards -y
  // gives 3pi/2. So for a value of 5 the -y side is wrong, and for -5 the +y side is.
  const double angle = kvs::standin::GeAngleTo(dir, toOther, normal);
  // The unset value is tested by equality, so its own sign never matters; it is treated like a
  // positive distance. The comparison is strict, so an angle of exactly pi counts as the right
  // side.
  if (value == kParamUnset || value > 0.0) return angle > kPi;
  if (value < 0.0) return angle < kPi;
  return false;
}

// The end points of one edge or open curve: the closest edge's ends with a known point, else the start
// and end of the whole curve in world coordinates.
HRESULT EndPointsOfOneEntity(const DimStepId& entId, const DimStepPt& pt, int idx, DimStepPt& startPt,
                             DimStepPt& endPt) {
  // Only this branch uses idx; without a known point the ends come from the whole entity.
  if (!isPointUnknown(pt)) {
    AcDbFullSubentPath edgePath;
    ERRRET2(_s_util_getClosestEdgeSubEntPath(entId, pt, idx, edgePath, nullptr, &startPt, &endPt));
    return S_OK;
  }
  OpenedObjPtr<AcDbEntity> pEnt;
  KvGeMatrix3d transform;
  // The curve reports its ends in its own coordinates, so the transform is fetched along with the
  // entity and applied to both ends below.
  openEntityOfComplexIdWithTransform(pEnt, entId, transform);
  RETERRIF(pEnt.isNull(), E_FAIL);
  RETERRIF(!pEnt->isKindOf(AcDbCurve::desc()), E_INVALIDARG);
  const AcDbCurve* pCurve = AcDbCurve::cast(pEnt.get());
  // A closed curve starts and ends at the same point, which leaves no distance to measure.
  RETERRIF(pCurve->isClosed(), E_INVALIDARG);
  AcGePoint3d start, end;
  constexpr Acad::ErrorStatus eOk = Acad::eOk;
  RETERRIF(eOk != pCurve->getStartPoint(start), E_FAIL);
  RETERRIF(eOk != pCurve->getEndPoint(end), E_FAIL);
  startPt = ac2kv(start).transformBy(transform);
  endPt = ac2kv(end).transformBy(transform);
  return S_OK;
}

}  // namespace

// Failures before the body runs return directly, since nothing has been made yet. From the body
// on, a failure travels as an exception, and its code is dropped: an E_INVALIDARG thrown inside
// reaches the caller as E_FAIL.
HRESULT RunDimensionalStep(C2dConstrMan& man, AcDbObjectId& odidDimVar, DimStepOut& pConstr,
                           const DimStepBody& body) {
  // Cleared before the first check, so the early returns below also leave both outputs empty.
  odidDimVar.setNull();
  pConstr = nullptr;
  // The last two members are references to the caller's outputs, so whatever the body stores is
  // visible outside at once and must be cleared again on failure.
  DimStepFrame frame{man, nullptr, nullptr, AcDbObjectId(), AcDbObjectIdArray(), odidDimVar, pConstr};
  OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
  const AcDbObjectId mAcScopeId = man.groupHostId();
  KVS_GUARDED_OPEN_AS(pCG2d, "pCG2d = AcDbAssoc2dConstraintGroup::cast(openObject(mAcScopeId, AcDb::kForWrite))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(mAcScopeId, AcDb::kForWrite);
    pCG2d = AcDbAssoc2dConstraintGroup::cast(pObj.get());
  });
  RETERRIF(pCG2d.isNull(), E_FAIL);
  frame.pDb = pCG2d->database();
  KVS_RETERRIF_AS(!getTableRecordFromObject(frame.spaceId, pCG2d.get()), E_FAIL,
                  "!getTableRecordFromObject(spaceId, pCG2d)");
  KVS_RETERRIF_AS(!frame.pDb || frame.spaceId.isNull(), E_FAIL, "pDb.isNull() || spaceId.isNull()");

  // Declared outside the try block so that the setting is still cleared while the clean-up below
  // erases dependencies; otherwise that erasing would run under the caller's setting.
  const KeepDimensionsOfErasedDependencies keepDimensions;
  bool failed = false;
  try {
    // The body adds each new object's id to frame.cleanupObjectIds as soon as it has it; an object
    // not listed there would outlive a failed step.
    body(frame);
  } catch (...) {
    failed = true;
  }
  if (!failed) return S_OK;
  // Whatever was thrown: what the step made goes, newest first, then the geometry nodes it added.
  _s_util_eraseObjects(frame.cleanupObjectIds);
  // The group is still open for write here, so the open pointer is handed over instead of the
  // group being opened again.
  man.removeCreatedGeometry(pCG2d);
  // The body may have filled an output before it threw, and the objects behind it are now gone.
  odidDimVar.setNull();
  pConstr = nullptr;
  return E_FAIL;
}

// The order follows the ids: the value dependency needs the variable, and the constraint needs
// both dependencies. Errors are thrown, so this may only run inside the body of
// RunDimensionalStep, which catches them and undoes the listed objects.
void DimStepTail(DimStepFrame& frame, AcDbObjectId dimId, int namingType, double value, bool negate,
                 const AddDimConstraint& addConstraint) {
  C2dConstrMan& man = frame.man;
  const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
  KvsStringW strName, strExpression;
  double measurement = value;
  ERRTHROW2(_s_util_getNameAndExpressionFromDimension(pCG2d->owningNetwork(), dimId, namingType, strName,
                                                      strExpression, measurement));
  // The unset value must be replaced before the negation, because once negated it would no longer
  // be recognised. For example, an unset value with a measurement of 25 and negate set becomes 25,
  // then -25, and an expression of 25 becomes -25 too.
  if (value == kParamUnset) value = measurement;
  if (negate) {
    value = -value;
    strExpression = KvsStringW(u"-") + strExpression;
  }
  AcDbObjectId variableId;
  ERRTHROW2(man._addNewVariableToAssocNetwork(pCG2d, value, strName, strExpression, variableId));
  frame.cleanupObjectIds.append(variableId);
  AcDbObjectId varDepId;
  ERRTHROW2(_s_util_addValueDependency(pCG2d, variableId, varDepId));
  frame.cleanupObjectIds.append(varDepId);
  AcDbObjectId dimDepId;
  // The clean-up list itself is passed in, because this call either makes a dependency or erases
  // the dimension, and the list has to match the outcome. dimDepId can therefore be null when the
  // constraint is added.
  ERRTHROW2(man._util_processDimDependency(frame.cleanupObjectIds, dimId, dimDepId));
  ERRTHROW2(addConstraint(frame, varDepId, dimDepId));
  // Set only after the constraint was accepted, as nothing after this line can fail.
  frame.odidDimVar = variableId;
}

// Two vertices get an aligned dimension and keep the value as given. As soon as one operand is an
// edge, the dimension is a rotated one and the value is signed by the side of the edge, so the
// operands' order and the sign have to be settled before the dimension is made.
HRESULT CreateAlignedDim(C2dConstrMan& man, double value, const DimStepId& id1, const DimStepId& id2,
                         const DimStepPt& pt1, const DimStepPt& pt2, int idx1, int idx2, AcDbObjectId& odidDimVar,
                         DimStepOut& pConstr) {
  return RunDimensionalStep(man, odidDimVar, pConstr, [&](DimStepFrame& frame) {
    const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
    PathList geoms4Add, geoms4Ctr;
    KvGePoint3d vertex1, vertex2;
    // geoms4Add lists what must be in the group, geoms4Ctr the two things the constraint ties, in
    // operand order. Each of the two may be an edge or a vertex.
    ERRTHROW2(_s_util_prepareGeom2(id1, pt1, idx1, id2, pt2, idx2, geoms4Add, geoms4Ctr, &vertex1, &vertex2));
    AcArray<AcConstrainedGeometry*> pConsGeoms;
    KVS_ERRTHROW2_AS(man._addConstrainedGeometry(pCG2d, geoms4Add, pConsGeoms),
                     "_addConstrainedGeometry(geoms4Add, pConsGeoms)");
    const bool isEdge1 = IsEdge(geoms4Ctr[0]);
    const bool isEdge2 = IsEdge(geoms4Ctr[1]);

    AcDbObjectId dimId;
    bool negate = false;
    if (!isEdge1 && !isEdge2) {
      ERRTHROW2(_s_util_createAlignedDim(pCG2d, kv2ac(vertex1), kv2ac(vertex2), AcDbObjectId(), frame.pDb,
                                         frame.spaceId, dimId));
    } else {
      // A vertex operand stands as a segment of no length at its vertex.
      KvGePoint3d start1 = vertex1, end1 = vertex1, start2 = vertex2, end2 = vertex2;
      // Only the end points are wanted from the calls below; the path they return is not read.
      AcDbFullSubentPath edgePath;
      if (isEdge1) {
        ERRTHROW2(_s_util_getLinearEdgeData(id1, pt1, idx1, edgePath, start1, end1));
      }
      if (isEdge2) {
        ERRTHROW2(_s_util_getLinearEdgeData(id2, pt2, idx2, edgePath, start2, end2));
      }
      const AcGeVector3d normal = pCG2d->getWorkPlane().normal();
      if (isEdge1 && !isEdge2) {
        negate = true;
      } else if (!isEdge1) {
        // Vertex first, edge second: with edge 2 from (0,0) to (10,0), normal +z and vertex 1 at
        // (5,-3), the angle is about 329 degrees, so a value of 3 becomes -3.
        negate = OnWrongSide(value, kv2ac(end2 - start2), kv2ac(start1 - start2), normal);
      } else if (OnWrongSide(value, kv2ac(end1 - start1), kv2ac(start2 - start1), normal)) {
        // Wrong side of edge 1: seen from edge 2, either the value is negated or the operands swap.
        if (OnWrongSide(value, kv2ac(end2 - start2), kv2ac(start1 - start2), normal)) {
          negate = true;
        } else {
          std::swap(start1, start2);
          std::swap(end1, end2);
          // The paths swap together with the end points, so that the dimension and the constraint
          // see the operands in the same order.
          const AcDbFullSubentPath first = geoms4Ctr[0];
          geoms4Ctr[0] = geoms4Ctr[1];
          geoms4Ctr[1] = first;
        }
      }
      ERRTHROW2(_s_util_createRotatedDim(pCG2d, kv2ac(start1), kv2ac(end1), kv2ac(start2), kv2ac(end2),
                                         AcDbObjectId(), frame.pDb, frame.spaceId, dimId));
    }
    frame.cleanupObjectIds.append(dimId);
    DimStepTail(frame, dimId, kDimDistance, value, negate,
                [&](DimStepFrame& f, const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId) {
                  // The null argument means no fixed direction, unlike in CreateHorizVertDim. The
                  // captured paths are locals of the body, which is fine as DimStepTail calls this
                  // before it returns.
                  return _s_util_createDistanceConstraint(f.pCG2d, varDepId, dimDepId, geoms4Ctr[0], geoms4Ctr[1],
                                                          nullptr, f.pDb, f.spaceId, f.pConstr);
                });
  });
}

HRESULT CreateAlignedDim1Ent(C2dConstrMan& man, double value, const DimStepId& entId, const DimStepPt& pt, int idx,
                             AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  // Cleared here as well, because finding the end points can fail before the forwarded step gets
  // to clear them.
  odidDimVar.setNull();
  pConstr = nullptr;
  KvGePoint3d startPt, endPt;
  ERRRET2(EndPointsOfOneEntity(entId, pt, idx, startPt, endPt));
  // The same entity serves as both operands, told apart by its two ends. Going through the
  // manager's member means that the installed aligned step is used.
  ERRRET2(man._createAlignedDimConstraint(value, entId, entId, startPt, endPt, idx, idx, odidDimVar, pConstr));
  return S_OK;
}

// The sign of the value is expressed by the order of the operands, so the value is passed on
// unchanged and never negated.
HRESULT CreateHorizVertDim(C2dConstrMan& man, double value, const DimStepId& id1, const DimStepId& id2,
                           const DimStepPt& pt1, const DimStepPt& pt2, int idx1, int idx2, bool fHorizontal,
                           AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  return RunDimensionalStep(man, odidDimVar, pConstr, [&](DimStepFrame& frame) {
    const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
    // For an unset or positive value operand 1 is the one with the smaller coordinate along the axis,
    // for a negative value the one with the larger; zero keeps the order.
    DimStepId entId1 = id1, entId2 = id2;
    DimStepPt ptRef1 = pt1, ptRef2 = pt2;
    int idxSeg1 = idx1, idxSeg2 = idx2;
    // Horizontal and vertical refer to the axes of the group's work plane, so the points are
    // compared in plane coordinates, not world ones.
    const AcGeMatrix3d toPlane = kvs::standin::GeWorldToPlane(pCG2d->getWorkPlane());
    const AcGePoint3d planePt1 = toPlane * kv2ac(pt1);
    const AcGePoint3d planePt2 = toPlane * kv2ac(pt2);
    const bool firstIsGreater = fHorizontal ? planePt1.x > planePt2.x : planePt1.y > planePt2.y;
    // With x at 8 and 3 and a horizontal value of 5, the operands swap and run from 3 to 8; with
    // -5 they stay. Equal coordinates leave the order for a positive value and swap it for a
    // negative one.
    const bool swap = value == kParamUnset || value > 0.0 ? firstIsGreater : value < 0.0 && !firstIsGreater;
    if (swap) {
      // Entity, point and index describe one operand and have to move together.
      std::swap(entId1, entId2);
      std::swap(ptRef1, ptRef2);
      std::swap(idxSeg1, idxSeg2);
    }

    PathList geoms4Add, geoms4Ctr;
    KvGePoint3d vertex1, vertex2;
    ERRTHROW2(_s_util_prepareGeom2(entId1, ptRef1, idxSeg1, entId2, ptRef2, idxSeg2, geoms4Add, geoms4Ctr, &vertex1,
                                   &vertex2));
    AcArray<AcConstrainedGeometry*> pConsGeoms;
    KVS_ERRTHROW2_AS(man._addConstrainedGeometry(pCG2d, geoms4Add, pConsGeoms),
                     "_addConstrainedGeometry(geoms4Add, pConsGeoms)");
    // The direction needs both vertex positions.
    THROWERRIF(isPointUnknown(vertex1) || isPointUnknown(vertex2), E_INVALIDARG);

    AcGeVector3d l_vDistCtrDir = kv2ac(vertex2 - vertex1);
    l_vDistCtrDir.transformBy(_s_util_getGroupPlaneInverse(pCG2d));
    LOGERRIF(std::fabs(l_vDistCtrDir.z) > 1e-6, E_UNEXPECTED);
    // Dropping the other axis leaves the measured part: (3,4,0) gives (3,0,0) and a distance of 3
    // when horizontal, (0,4,0) and 4 when vertical.
    if (fHorizontal) {
      l_vDistCtrDir.y = 0.0;
    } else {
      l_vDistCtrDir.x = 0.0;
    }
    double distance = value;
    // The length must be read before normalize, which would make it 1. This also means that the
    // tail gets a real distance rather than the unset value.
    if (distance == kParamUnset) distance = l_vDistCtrDir.length();
    l_vDistCtrDir.normalize();

    AcDbObjectId dimId;
    ERRTHROW2(_s_util_createFixedRotDim(pCG2d, kv2ac(vertex1), kv2ac(vertex2), l_vDistCtrDir, AcDbObjectId(),
                                        frame.pDb, frame.spaceId, dimId));
    frame.cleanupObjectIds.append(dimId);
    DimStepTail(frame, dimId, kDimDistance, distance, false,
                [&](DimStepFrame& f, const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId) {
                  return _s_util_createDistanceConstraint(f.pCG2d, varDepId, dimDepId, geoms4Ctr[0], geoms4Ctr[1],
                                                          &l_vDistCtrDir, f.pDb, f.spaceId, f.pConstr);
                });
  });
}

HRESULT CreateRotatedDim1Ent(C2dConstrMan& man, double value, const DimStepId& entId, const DimStepPt& pt, int idx,
                             bool fHorizontal, AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  odidDimVar.setNull();
  pConstr = nullptr;
  KvGePoint3d startPt, endPt;
  ERRRET2(EndPointsOfOneEntity(entId, pt, idx, startPt, endPt));
  // Either end may come first, since the forwarded step orders the two by coordinate itself.
  ERRRET2(man._createHorizVertDimConstraint(value, entId, entId, startPt, endPt, idx, idx, fHorizontal, odidDimVar,
                                            pConstr));
  return S_OK;
}

HRESULT CreateRadialOrDiamDim(C2dConstrMan& man, double value, bool fRadial, const DimStepId& entId,
                              const DimStepPt& pt, int idx, AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  return RunDimensionalStep(man, odidDimVar, pConstr, [&](DimStepFrame& frame) {
    const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
    AcDbFullSubentPath edgeEntPath;
    ERRTHROW2(_s_util_getClosestEdgeSubEntPath(entId, pt, idx, edgeEntPath));
    // Owned here, so the curve is freed on the throws below too; arc is only a view of it and must
    // not outlive it.
    const std::unique_ptr<AcGeCurve3d> pCrv(_s_util_getEdgeCurve(entId, edgeEntPath));
    THROWERRIF(!pCrv, E_FAIL);
    const AcGe::EntityId curveType = pCrv->type();
    // Guards the static_cast below: a line, an ellipse or a spline stops here.
    THROWERRIF(curveType != AcGe::kCircArc3d, E_INVALIDARG);
    const auto& arc = static_cast<const AcGeCircArc3d&>(*pCrv);

    AcDbObjectId dimId;
    if (fRadial) {
      ERRTHROW2(_s_util_createRadialDim(pCG2d, entId, arc, AcDbObjectId(), frame.pDb, frame.spaceId, dimId));
    } else {
      ERRTHROW2(_s_util_createDiametricDim(pCG2d, arc, AcDbObjectId(), frame.pDb, frame.spaceId, dimId));
    }
    // Here the dimension is made before the geometry is added, so it has to be listed now for a
    // failing add to erase it.
    frame.cleanupObjectIds.append(dimId);

    PathList geoms4Add;
    geoms4Add.append(edgeEntPath);
    AcArray<AcConstrainedGeometry*> pConsGeoms;
    KVS_ERRTHROW2_AS(man._addConstrainedGeometry(pCG2d, geoms4Add, pConsGeoms),
                     "_addConstrainedGeometry(geoms4Add, pConsGeoms)");
    const int constrType = fRadial ? AcRadiusDiameterConstraint::kCircleRadius : AcRadiusDiameterConstraint::kCircleDiameter;
    DimStepTail(frame, dimId, fRadial ? kDimRadius : kDimDiameter, value, false,
                [&](DimStepFrame& f, const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId) {
                  // This constraint takes the constrained geometry itself, not a path; one edge
                  // was added, hence index 0.
                  return _s_util_createRadiusDiameterConstraint(constrType, f.pCG2d, varDepId, dimDepId,
                                                                pConsGeoms[0], f.pDb, f.spaceId, f.pConstr);
                });
  });
}

}  // namespace kvs::gate::constraints
