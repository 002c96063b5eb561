// The angular creation steps: the angle between two line segments, the angle of an arc and the angle
// at a vertex between two points.
#include "Constraints2d/C2dAngularSteps.h"

#include "Constraints2d/ConstraintAngularCreation.h"
#include "Constraints2d/ConstraintGeomLog.h"
#include "Constraints2d/ConstraintGeomSelection.h"
#include "Constraints2d/ConstraintSubentGeometry.h"
#include "Constraints2d/ConstraintVariables.h"

#include <GeoCore/GePlaneMatrix.h>
#include <Host/AcGeCurveQueries.h>
#include <Host/AcGeCurves.h>
#include <KvGeL/KvGePointUnknown.h>
#include <KvTyp/KvTypDimHelpers.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <memory>
#include <utility>

namespace kvs::gate::constraints {
namespace {

using PathList = AcDbFullSubentPathList;
// Stands for an angle that was not given. The steps compare it with ==, so it has to travel
// through them unchanged.
constexpr double kParamUnset = Kvs2dConstraintInfo::kParamUnset;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

HRESULT Create2LineAngularDim(C2dConstrMan& man, double angle, const DimStepId& id1, const DimStepId& id2,
                              const DimStepPt& pt1, const DimStepPt& pt2, int idx1, int idx2,
                              const DimStepPt& dimPos, AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  return RunDimensionalStep(man, odidDimVar, pConstr, [&](DimStepFrame& frame) {
    const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
    AcDbFullSubentPath edgeEntPath1, edgeEntPath2;
    KvGePoint3d start1, end1, start2, end2;
    ERRTHROW2(_s_util_getLinearEdgeData(id1, pt1, idx1, edgeEntPath1, start1, end1));
    ERRTHROW2(_s_util_getLinearEdgeData(id2, pt2, idx2, edgeEntPath2, start2, end2));
    // One edge picked twice encloses no angle, so it is refused before anything is added to the
    // group.
    THROWERRIF(edgeEntPath1 == edgeEntPath2, E_INVALIDARG);

    double angParam = angle;
    double calcAngle = kParamUnset, radius = kParamUnset;
    const int sector = man._s_util_calcAngularSector(pCG2d, start1, end1, start2, end2, dimPos, calcAngle, radius);
    // A given angle wins over the measured one. With an unknown position calcAngle is itself
    // unset, so angParam then stays unset.
    if (angParam == kParamUnset) angParam = calcAngle;

    std::int32_t iArcPrSector = 0;
    const KvGeVector3d normal = ac2kv(pCG2d->getWorkPlane().normal());
    THROWERRIF(!kvDimHlp_getAngularDimData(normal, dimPos, start1, end1, start2, end2, radius, iArcPrSector), E_FAIL);

    AcDbObjectId dimId;
    ERRTHROW2(_s_util_create2LinesAngularDim(pCG2d, sector, iArcPrSector, kv2ac(start1), kv2ac(end1), kv2ac(start2),
                                             kv2ac(end2), radius, AcDbObjectId(), frame.pDb, frame.spaceId, dimId));
    // The dimension goes on the clean-up list as soon as it exists, ahead of the steps below that
    // can still fail.
    frame.cleanupObjectIds.append(dimId);

    PathList geoms4Add;
    geoms4Add.append(edgeEntPath1);
    geoms4Add.append(edgeEntPath2);
    AcArray<AcConstrainedGeometry*> pConsGeoms;
    KVS_ERRTHROW2_AS(man._addConstrainedGeometry(pCG2d, geoms4Add, pConsGeoms),
                     "_addConstrainedGeometry(geoms4Add, pConsGeoms)");
    // The lambda below indexes nodes 0 and 1, and they stand in the order of geoms4Add: first
    // line, then second line.
    THROWERRIF(pConsGeoms.length() != 2, E_UNEXPECTED);
    // The same sector goes into the dimension, the kind (sector 2 gives kDimAngleFirst + 2) and
    // the constraint; the three have to agree.
    DimStepTail(frame, dimId, kDimAngleFirst + sector, angParam, false,
                [&](DimStepFrame& f, const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId) {
                  return _s_util_create2LineAngleConstraint(f.pCG2d, varDepId, dimDepId, pConsGeoms[0],
                                                            pConsGeoms[1], sector, f.pDb, f.spaceId, f.pConstr);
                });
  });
}

// Reduces the arc to a three-point angle with the centre as vertex and the arc's ends as legs. It
// opens no dimensional frame of its own, which is why it clears both outputs itself before the
// first early return.
HRESULT CreateArcAngularDim(C2dConstrMan& man, double angle, const DimStepId& entId, const DimStepPt& pt, int idx,
                            const DimStepPt& dimPos, AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  odidDimVar.setNull();
  pConstr = nullptr;
  AcDbFullSubentPath edgeEntPath;
  ERRRET2(_s_util_getClosestEdgeSubEntPath(entId, pt, idx, edgeEntPath));
  std::unique_ptr<AcGeCurve3d> pCrv(_s_util_getEdgeCurve(entId, edgeEntPath));
  RETERRIF(!pCrv, E_FAIL);
  if (pCrv->type() != AcGe::kCircArc3d) {
    RETERR(E_FAIL);
  }
  // The cast is valid only because the type was checked just above.
  const auto& arc = static_cast<const AcGeCircArc3d&>(*pCrv);
  const KvGePoint3d center = ac2kv(arc.center());
  KvGePoint3d startPt = ac2kv(arc.startPoint());
  KvGePoint3d endPt = ac2kv(arc.endPoint());
  double angParam = angle;
  if (angParam == kParamUnset) {
    // An arc from 30 to 120 degrees measures 90 here.
    angParam = (arc.endAng() - arc.startAng()) * kDegreesPerRadian;
    // A position off the arc measures the rest of the circle.
    if (!isPointUnknown(dimPos)) {
      // The position usually lies at another radius than the arc, so a point of the circle at the
      // position's parameter is tested instead of the position itself.
      const AcGePoint3d onCircle = arc.evalPoint(acgeParamOf(arc, kv2ac(dimPos)));
      if (!acgeIsOn(arc, onCircle)) {
        // The ends change places together with the angle, so that the legs still bound the part
        // being measured: the 90 degree arc becomes 270 degrees, running from its old end to its
        // old start.
        std::swap(startPt, endPt);
        angParam = 360.0 - angParam;
      }
    }
  }
  // arc refers to the curve freed here and must not be used below; center, startPt and endPt are
  // copies.
  pCrv.reset();
  // When angParam is set by now, the three-point step skips its own measuring and leg swapping, so
  // the order of startPt and endPt chosen above stands. All three points carry the arc's own id
  // and index.
  ERRRET2(man._create3PointAngularDimConstraint(angParam, entId, entId, entId, center, startPt, endPt, idx, idx, idx,
                                                dimPos, odidDimVar, pConstr));
  return S_OK;
}

HRESULT Create3PointAngularDim(C2dConstrMan& man, double angle, const DimStepId& id1, const DimStepId& id2,
                               const DimStepId& id3, const DimStepPt& pt1, const DimStepPt& pt2,
                               const DimStepPt& pt3, int idx1, int idx2, int idx3, const DimStepPt& dimPos,
                               AcDbObjectId& odidDimVar, DimStepOut& pConstr) {
  return RunDimensionalStep(man, odidDimVar, pConstr, [&](DimStepFrame& frame) {
    const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d = frame.pCG2d;
    PathList geoms4Add, geoms4Ctr;
    KvGePoint3d vertex1, vertex2, vertex3;
    // vertex1 is the corner of the angle, vertex2 and vertex3 end its legs. geoms4Ctr holds their
    // paths in the same order.
    ERRTHROW2(_s_util_prepareGeom3(id1, pt1, idx1, id2, pt2, idx2, id3, pt3, idx3, geoms4Add, geoms4Ctr, &vertex1,
                                   &vertex2, &vertex3));
    double calcAngle = kParamUnset, radius = kParamUnset;
    // Both lines start at vertex1, so radius is the distance from the corner to the position in
    // the group's plane, and swapping the legs later does not change it. The sector is dropped:
    // this step works with sector 0 and picks the side by ordering the legs.
    man._s_util_calcAngularSector(pCG2d, vertex1, vertex2, vertex1, vertex3, dimPos, calcAngle, radius);

    std::int32_t iArcPtSector = 0;
    const AcGeVector3d normal = pCG2d->getWorkPlane().normal();
    THROWERRIF(!kvDimHlp_getAngularDimData(ac2kv(normal), dimPos, vertex1, vertex2, vertex1, vertex3, radius,
                                           iArcPtSector),
               E_FAIL);

    double angParam = angle;
    if (angParam == kParamUnset) {
      angParam = calcAngle;
      if (!isPointUnknown(dimPos)) {
        // Points and paths must swap together, because the dimension is drawn from the vertices
        // and the constraint is made from geoms4Ctr. Entry 0, the corner, stays.
        const auto swapLegs = [&] {
          std::swap(vertex2, vertex3);
          const AcDbFullSubentPath second = geoms4Ctr[1];
          geoms4Ctr[1] = geoms4Ctr[2];
          geoms4Ctr[2] = second;
        };
        AcGeVector3d legA = kv2ac(vertex2 - vertex1), legB = kv2ac(vertex3 - vertex1);
        AcGeVector3d c = legA.crossProduct(legB).normal();
        // A cross product against the plane's normal means the legs run clockwise. Swapping them
        // makes the angle count counterclockwise about the normal.
        if (!acgeIsCodirectionalTo(normal, c)) {
          swapLegs();
          legA = kv2ac(vertex2 - vertex1);
          legB = kv2ac(vertex3 - vertex1);
          c = normal;
        }
        angParam = kvs::standin::GeAngleTo(legA, legB, c) * kDegreesPerRadian;
        // The position in the oblique frame of the legs: outside their wedge the rest of the turn is meant.
        const AcGePoint3d local =
            AcGeMatrix3d().setCoordSystem(kv2ac(vertex1), legA, legB, c).inverse() * kv2ac(dimPos);
        // Only the signs of the coordinates matter, so the legs need not have unit length. With
        // legs along x and y (90 degrees), the position (-1, 1) has a negative x and lies outside,
        // so the legs swap and the angle becomes 270.
        const bool outside = angParam < 180.0 ? local.x < 0.0 || local.y < 0.0 : local.x > 0.0 && local.y > 0.0;
        if (outside) {
          swapLegs();
          angParam = 360.0 - angParam;
        }
      }
    }

    AcArray<AcConstrainedGeometry*> pConsGeoms;
    // The returned nodes are not used here; the constraint below takes the paths in geoms4Ctr,
    // which may have been swapped by now.
    KVS_ERRTHROW2_AS(man._addConstrainedGeometry(pCG2d, geoms4Add, pConsGeoms),
                     "_addConstrainedGeometry(geoms4Add, pConsGeoms)");
    AcDbObjectId dimId;
    ERRTHROW2(_s_util_create3PointAngularDim(pCG2d, 0, iArcPtSector, kv2ac(vertex1), kv2ac(vertex3), kv2ac(vertex2),
                                             radius, AcDbObjectId(), frame.pDb, frame.spaceId, dimId));
    frame.cleanupObjectIds.append(dimId);
    DimStepTail(frame, dimId, kDimAngleFirst, angParam, false,
                [&](DimStepFrame& f, const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId) {
                  return _s_util_create3PointAngleConstraint(f.pCG2d, varDepId, dimDepId, geoms4Ctr[0], geoms4Ctr[1],
                                                             geoms4Ctr[2], 0, f.pDb, f.spaceId, f.pConstr);
                });
  });
}

}  // namespace kvs::gate::constraints
