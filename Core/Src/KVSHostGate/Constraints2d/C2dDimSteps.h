// The creation steps of the distance, radius and diameter constraint kinds, installed as the defaults of
// the replaceable creation steps (C2dCreationSteps.h), and the frame every dimensional step runs in.
//
// The frame holds the manager's group open for write for the whole step, with the erase-dimension
// setting cleared; the kind's body runs in one guarded block and throws the code of a failure. On any
// exception the objects the step made (dimension, variable, value and dimension dependencies) are erased
// newest first, the geometry nodes it added are removed, and the step answers E_FAIL.
#pragma once

#include "Constraints2d/C2dCreationSteps.h"

#include <functional>

namespace kvs::gate::constraints {

using DimStepId = C2dCreationSteps::Id;
using DimStepPt = C2dCreationSteps::Pt;
using DimStepOut = C2dCreationSteps::Out;

// What a dimensional step's body works with.
struct DimStepFrame {
  C2dConstrMan& man;
  OpenedObjPtr<AcDbAssoc2dConstraintGroup> pCG2d;  // open for write; open the group nowhere else
  AcDbDatabase* pDb = nullptr;
  AcDbObjectId spaceId;  // the block table record that owns the group
  // Every host object the step made, in creation order.
  AcDbObjectIdArray cleanupObjectIds;
  AcDbObjectId& odidDimVar;
  DimStepOut& pConstr;
};

// A kind's body: runs inside the guarded block, throws failures as KvsThrowCode.
using DimStepBody = std::function<void(DimStepFrame& frame)>;
// Runs the body in the frame: S_OK, or E_FAIL whatever the body threw. The out variable id is null and
// the out holder empty unless S_OK.
HRESULT RunDimensionalStep(C2dConstrMan& man, AcDbObjectId& odidDimVar, DimStepOut& pConstr,
                           const DimStepBody& body);

// Adds the host constraint on the value dependency and the dimension dependency (null without kept
// dimensions) into frame.pConstr.
using AddDimConstraint =
    std::function<HRESULT(DimStepFrame& frame, const AcDbObjectId& varDepId, const AcDbObjectId& dimDepId)>;
// The shared tail, once the dimension is made and listed: the variable's name and expression from the
// dimension (value the measurement, or the unset value to take the dimension's), with negate the value
// and expression negated ("-" put in front), the variable, its value dependency, the dimension
// dependency (or the dimension erased), then the constraint; the variable id goes out last.
void DimStepTail(DimStepFrame& frame, AcDbObjectId dimId, int namingType, double value, bool negate,
                 const AddDimConstraint& addConstraint);

HRESULT CreateAlignedDim(C2dConstrMan& man, double value, const DimStepId& id1, const DimStepId& id2,
                         const DimStepPt& pt1, const DimStepPt& pt2, int idx1, int idx2, AcDbObjectId& odidDimVar,
                         DimStepOut& pConstr);
HRESULT CreateAlignedDim1Ent(C2dConstrMan& man, double value, const DimStepId& entId, const DimStepPt& pt, int idx,
                             AcDbObjectId& odidDimVar, DimStepOut& pConstr);
HRESULT CreateHorizVertDim(C2dConstrMan& man, double value, const DimStepId& id1, const DimStepId& id2,
                           const DimStepPt& pt1, const DimStepPt& pt2, int idx1, int idx2, bool fHorizontal,
                           AcDbObjectId& odidDimVar, DimStepOut& pConstr);
HRESULT CreateRotatedDim1Ent(C2dConstrMan& man, double value, const DimStepId& entId, const DimStepPt& pt, int idx,
                             bool fHorizontal, AcDbObjectId& odidDimVar, DimStepOut& pConstr);
HRESULT CreateRadialOrDiamDim(C2dConstrMan& man, double value, bool fRadial, const DimStepId& entId,
                              const DimStepPt& pt, int idx, AcDbObjectId& odidDimVar, DimStepOut& pConstr);

}  // namespace kvs::gate::constraints
