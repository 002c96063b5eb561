// The creation steps of the angular constraint kinds (two lines, an arc, three points), installed as
// the defaults of the replaceable creation steps (C2dCreationSteps.h). The two-line and three-point
// steps run in the dimensional frame (C2dDimSteps.h) and end in its tail; the arc step finds the arc's
// centre and ends and hands them to the three-point step.
#pragma once

#include "Constraints2d/C2dDimSteps.h"

namespace kvs::gate::constraints {

// angle: degrees, or the unset value to take the angle the dimension position selects.
HRESULT Create2LineAngularDim(C2dConstrMan& man, double angle, const DimStepId& id1, const DimStepId& id2,
                              const DimStepPt& pt1, const DimStepPt& pt2, int idx1, int idx2,
                              const DimStepPt& dimPos, AcDbObjectId& odidDimVar, DimStepOut& pConstr);
HRESULT CreateArcAngularDim(C2dConstrMan& man, double angle, const DimStepId& entId, const DimStepPt& pt, int idx,
                            const DimStepPt& dimPos, AcDbObjectId& odidDimVar, DimStepOut& pConstr);
HRESULT Create3PointAngularDim(C2dConstrMan& man, double angle, const DimStepId& id1, const DimStepId& id2,
                               const DimStepId& id3, const DimStepPt& pt1, const DimStepPt& pt2,
                               const DimStepPt& pt3, int idx1, int idx2, int idx3, const DimStepPt& dimPos,
                               AcDbObjectId& odidDimVar, DimStepOut& pConstr);

}  // namespace kvs::gate::constraints
