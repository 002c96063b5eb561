// The creation steps of each constraint kind and the setting of a variable's value, as replaceable
// functions: the manager's members forward to them with the manager; tests install recording steps.
#pragma once

#include "Constraints2d/C2dConstrMan.h"

#include <Host/AcDbAssoc.h>

struct C2dCreationSteps {
  using Man = C2dConstrMan;
  using Id = kvsComplexWorkID;
  using Pt = KvGePoint3d;
  using Out = OpenedObjPtr<AcGeomConstraint>;
  using Kind = AcGeomConstraint::GeomConstraintType;

  // Geometric kinds.
  HRESULT (*coincident)(Man&, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2, Out&);
  HRESULT (*twoEdges)(Man&, Kind kind, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2,
                      Out&);
  HRESULT (*horizOrVert)(Man&, Kind kind, const Id& id, const Pt& pt, int idx, Out&);
  HRESULT (*horizOrVert2Pts)(Man&, Kind kind, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1,
                             int idx2, Out&);
  HRESULT (*fix)(Man&, const Id& id, const Pt& pt, int idx, Out&);
  HRESULT (*smooth)(Man&, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2, Out&);
  HRESULT (*symmetric)(Man&, const Id& id1, const Id& id2, const Id& idSym, const Pt& pt1, const Pt& pt2,
                       const Pt& ptSym, int idx1, int idx2, int idxSym, Out&);
  HRESULT (*equalGeom)(Man&, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2, Out&);
  // Distance, radius and diameter kinds: the value, the operands, the out variable and constraint.
  HRESULT (*alignedDim)(Man&, double value, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1,
                        int idx2, AcDbObjectId& odidDimVar, Out&);
  HRESULT (*alignedDim1Ent)(Man&, double value, const Id& id, const Pt& pt, int idx, AcDbObjectId& odidDimVar, Out&);
  HRESULT (*horizVertDim)(Man&, double value, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1,
                          int idx2, bool fHorizontal, AcDbObjectId& odidDimVar, Out&);
  HRESULT (*rotatedDim1Ent)(Man&, double value, const Id& id, const Pt& pt, int idx, bool fHorizontal,
                            AcDbObjectId& odidDimVar, Out&);
  HRESULT (*radialOrDiamDim)(Man&, double value, bool fRadial, const Id& id, const Pt& pt, int idx,
                             AcDbObjectId& odidDimVar, Out&);
  // Angular kinds: the angle in degrees (or the unset value), the dimension text's position.
  HRESULT (*arcAngularDim)(Man&, double angle, const Id& id, const Pt& pt, int idx, const Pt& dimPos,
                           AcDbObjectId& odidDimVar, Out&);
  HRESULT (*twoLineAngularDim)(Man&, double angle, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2,
                               int idx1, int idx2, const Pt& dimPos, AcDbObjectId& odidDimVar, Out&);
  HRESULT (*threePointAngularDim)(Man&, double angle, const Id& id1, const Id& id2, const Id& id3, const Pt& pt1,
                                  const Pt& pt2, const Pt& pt3, int idx1, int idx2, int idx3, const Pt& dimPos,
                                  AcDbObjectId& odidDimVar, Out&);
  // A variable's new value and expression (null: none).
  HRESULT (*setVariableValue)(const AcDbObjectId& varId, const AcDbEvalVariant& value, const ACHAR* expression);
};

// The steps installed now.
const C2dCreationSteps& CurrentC2dCreationSteps();
// The defaults: the geometric kinds' steps (C2dGeomSteps.h), the distance, radius and diameter kinds'
// (C2dDimSteps.h), the angular kinds' (C2dAngularSteps.h) and the setting of a variable's value
// (ConstraintVariables.h).
C2dCreationSteps DefaultC2dCreationSteps();
// Installs steps (a null entry takes the default's) and answers the ones they replaced.
C2dCreationSteps SetC2dCreationSteps(const C2dCreationSteps& steps);

// The variable's value and expression (null: none), through the installed step.
HRESULT _s_util_SetVariableValue(const AcDbObjectId& varId, const AcDbEvalVariant& value, const ACHAR* expression);
