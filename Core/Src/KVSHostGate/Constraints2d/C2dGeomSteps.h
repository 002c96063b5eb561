// The creation steps of the geometric constraint kinds, installed as the defaults of the replaceable
// creation steps (C2dCreationSteps.h). Each empties the out holder first, checks its operands, selects
// their sub-entities, adds the geometry to the manager's group and the constraint on it. A step that
// fails after adding geometry removes the geometry it made.
#pragma once

#include "Constraints2d/C2dCreationSteps.h"

namespace kvs::gate::constraints {

using StepId = C2dCreationSteps::Id;
using StepPt = C2dCreationSteps::Pt;
using StepOut = C2dCreationSteps::Out;
using StepKind = C2dCreationSteps::Kind;

HRESULT CreateCoincident(C2dConstrMan& man, const StepId& id1, const StepId& id2, const StepPt& pt1,
                         const StepPt& pt2, int idx1, int idx2, StepOut& pConstr);
HRESULT Create2Edges(C2dConstrMan& man, StepKind constraintType, const StepId& id1, const StepId& id2,
                     const StepPt& pt1, const StepPt& pt2, int idx1, int idx2, StepOut& pConstr);
HRESULT CreateHorizOrVert(C2dConstrMan& man, StepKind constraintType, const StepId& entId, const StepPt& pt, int idx,
                          StepOut& pConstr);
HRESULT CreateHorizOrVert2Pts(C2dConstrMan& man, StepKind constraintType, const StepId& id1, const StepId& id2,
                              const StepPt& pt1, const StepPt& pt2, int idx1, int idx2, StepOut& pConstr);
HRESULT CreateFix(C2dConstrMan& man, const StepId& entId, const StepPt& pt, int idx, StepOut& pConstr);
HRESULT CreateSmooth(C2dConstrMan& man, const StepId& entId1, const StepId& entId2, const StepPt& pt1,
                     const StepPt& pt2, int idx1, int idx2, StepOut& pConstr);
HRESULT CreateSymmetric(C2dConstrMan& man, const StepId& id1, const StepId& id2, const StepId& idSym,
                        const StepPt& pt1, const StepPt& pt2, const StepPt& ptSym, int idx1, int idx2, int idxSym,
                        StepOut& pConstr);
HRESULT CreateEqualGeom(C2dConstrMan& man, const StepId& id1, const StepId& id2, const StepPt& pt1,
                        const StepPt& pt2, int idx1, int idx2, StepOut& pConstr);

}  // namespace kvs::gate::constraints
