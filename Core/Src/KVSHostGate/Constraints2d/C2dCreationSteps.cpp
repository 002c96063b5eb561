// The replaceable creation steps and the manager's members that forward to them.
#include "Constraints2d/C2dCreationSteps.h"

#include "Constraints2d/C2dAngularSteps.h"
#include "Constraints2d/C2dDimSteps.h"
#include "Constraints2d/C2dGeomSteps.h"
#include "Constraints2d/ConstraintVariables.h"

namespace {

using Man = C2dCreationSteps::Man;
using Id = C2dCreationSteps::Id;
using Pt = C2dCreationSteps::Pt;
using Out = C2dCreationSteps::Out;
using Kind = C2dCreationSteps::Kind;

// One table serves all managers. It starts with the defaults, and SetC2dCreationSteps fills null
// entries before storing a new table, which is why the members below call their entries without a
// null test.
C2dCreationSteps gSteps = DefaultC2dCreationSteps();

// A template because the entries have different function pointer types. F is deduced from both
// arguments, so pairing an entry with a default of another signature does not compile; a mix-up
// between entries of equal signature does.
template <class F>
void TakeDefault(F& entry, F fallback) {
  if (!entry) entry = fallback;
}

}  // namespace

// A new entry in the table needs a line here and one in SetC2dCreationSteps. Without the first it
// has no default; without the second a caller's table that leaves it null would put a null pointer
// into use.
C2dCreationSteps DefaultC2dCreationSteps() {
  // The empty braces set the pointers to null first, so an entry forgotten below is null and not
  // an arbitrary address.
  C2dCreationSteps steps{};
  namespace geom = kvs::gate::constraints;
  steps.coincident = &geom::CreateCoincident;
  steps.twoEdges = &geom::Create2Edges;
  steps.horizOrVert = &geom::CreateHorizOrVert;
  steps.horizOrVert2Pts = &geom::CreateHorizOrVert2Pts;
  steps.fix = &geom::CreateFix;
  steps.smooth = &geom::CreateSmooth;
  steps.symmetric = &geom::CreateSymmetric;
  steps.equalGeom = &geom::CreateEqualGeom;
  steps.alignedDim = &geom::CreateAlignedDim;
  steps.alignedDim1Ent = &geom::CreateAlignedDim1Ent;
  steps.horizVertDim = &geom::CreateHorizVertDim;
  steps.rotatedDim1Ent = &geom::CreateRotatedDim1Ent;
  steps.radialOrDiamDim = &geom::CreateRadialOrDiamDim;
  steps.arcAngularDim = &geom::CreateArcAngularDim;
  steps.twoLineAngularDim = &geom::Create2LineAngularDim;
  steps.threePointAngularDim = &geom::Create3PointAngularDim;
  // The one entry that takes no manager: it is reached through the free function
  // _s_util_SetVariableValue instead of a member.
  steps.setVariableValue = &kvs::gate::constraints::SetVariableValueStep;
  return steps;
}

// Returns a reference to the live table, so what it shows changes with the next
// SetC2dCreationSteps; copy it to keep a state.
const C2dCreationSteps& CurrentC2dCreationSteps() { return gSteps; }

// Installs a table and returns the one it replaces, so a caller can put the old steps back by
// passing the result in again. A null entry means the default, not the step now in use: a table
// with only fix set gives that fix and sixteen defaults, even if another step had been replaced
// earlier. To change one step on top of the present ones, start from a copy of
// CurrentC2dCreationSteps.
C2dCreationSteps SetC2dCreationSteps(const C2dCreationSteps& steps) {
  // Copied by value before the assignment below, which would otherwise overwrite what is to be
  // returned.
  const C2dCreationSteps previous = gSteps;
  const C2dCreationSteps defaults = DefaultC2dCreationSteps();
  // The gaps are filled in a copy, because the argument is const and may even be the live table
  // itself; gSteps is assigned once, when no entry is null any more.
  C2dCreationSteps next = steps;
  TakeDefault(next.coincident, defaults.coincident);
  TakeDefault(next.twoEdges, defaults.twoEdges);
  TakeDefault(next.horizOrVert, defaults.horizOrVert);
  TakeDefault(next.horizOrVert2Pts, defaults.horizOrVert2Pts);
  TakeDefault(next.fix, defaults.fix);
  TakeDefault(next.smooth, defaults.smooth);
  TakeDefault(next.symmetric, defaults.symmetric);
  TakeDefault(next.equalGeom, defaults.equalGeom);
  TakeDefault(next.alignedDim, defaults.alignedDim);
  TakeDefault(next.alignedDim1Ent, defaults.alignedDim1Ent);
  TakeDefault(next.horizVertDim, defaults.horizVertDim);
  TakeDefault(next.rotatedDim1Ent, defaults.rotatedDim1Ent);
  TakeDefault(next.radialOrDiamDim, defaults.radialOrDiamDim);
  TakeDefault(next.arcAngularDim, defaults.arcAngularDim);
  TakeDefault(next.twoLineAngularDim, defaults.twoLineAngularDim);
  TakeDefault(next.threePointAngularDim, defaults.threePointAngularDim);
  TakeDefault(next.setVariableValue, defaults.setVariableValue);
  // Later calls through any manager use the new steps from here on, including managers that
  // already exist.
  gSteps = next;
  return previous;
}

// Goes through the table like the members do, so replacing setVariableValue also changes what
// callers of this function get.
HRESULT _s_util_SetVariableValue(const AcDbObjectId& varId, const AcDbEvalVariant& value, const ACHAR* expression) {
  return gSteps.setVariableValue(varId, value, expression);
}

// ---- The manager's members ----------------------------------------------------------------------

HRESULT C2dConstrMan::_createCoincidentConstraint(const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2,
                                                  int idx1, int idx2, ConstrOut& pConstr) {
  // The pattern for the members below: the manager passes itself as the first argument, since the
  // step is a plain function without a this, and the step's HRESULT and outputs go back to the
  // caller unchanged. Checks on the operands are up to the step.
  return gSteps.coincident(*this, id1, id2, pt1, pt2, idx1, idx2, pConstr);
}

HRESULT C2dConstrMan::_create2EdgesConstraint(AcGeomConstraint::GeomConstraintType kind, const Id& id1, const Id& id2,
                                              const Pt& pt1, const Pt& pt2, int idx1, int idx2, ConstrOut& pConstr) {
  // One entry serves several constraint types, so a replacement has to look at kind and not assume
  // a single type.
  return gSteps.twoEdges(*this, kind, id1, id2, pt1, pt2, idx1, idx2, pConstr);
}

HRESULT C2dConstrMan::_createHorizOrVertConstraint(AcGeomConstraint::GeomConstraintType kind, const Id& id,
                                                   const Pt& pt, int idx, ConstrOut& pConstr) {
  // Takes one operand; the form with two operands has its own entry, so replacing this one leaves
  // the other as it was.
  return gSteps.horizOrVert(*this, kind, id, pt, idx, pConstr);
}

HRESULT C2dConstrMan::_createHorizOrVertConstraint2Pts(AcGeomConstraint::GeomConstraintType kind, const Id& id1,
                                                       const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2,
                                                       ConstrOut& pConstr) {
  return gSteps.horizOrVert2Pts(*this, kind, id1, id2, pt1, pt2, idx1, idx2, pConstr);
}

HRESULT C2dConstrMan::_createFixConstraint(const Id& id, const Pt& pt, int idx, ConstrOut& pConstr) {
  return gSteps.fix(*this, id, pt, idx, pConstr);
}

HRESULT C2dConstrMan::_createSmoothConstraint(const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1,
                                              int idx2, ConstrOut& pConstr) {
  // Has an entry apart from twoEdges and gets no kind, so a replacement of twoEdges is not called
  // for constraints made through this member.
  return gSteps.smooth(*this, id1, id2, pt1, pt2, idx1, idx2, pConstr);
}

HRESULT C2dConstrMan::_createSymmetricConstraint(const Id& id1, const Id& id2, const Id& idSym, const Pt& pt1,
                                                 const Pt& pt2, const Pt& ptSym, int idx1, int idx2, int idxSym,
                                                 ConstrOut& pConstr) {
  // Arguments are grouped by type, with the symmetry operand last in each group: ids, then points,
  // then indexes. Within a group the types are equal, so a swapped pair would compile and bind the
  // wrong geometry.
  return gSteps.symmetric(*this, id1, id2, idSym, pt1, pt2, ptSym, idx1, idx2, idxSym, pConstr);
}

HRESULT C2dConstrMan::_createEqualGeomConstraint(const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1,
                                                 int idx2, ConstrOut& pConstr) {
  return gSteps.equalGeom(*this, id1, id2, pt1, pt2, idx1, idx2, pConstr);
}

HRESULT C2dConstrMan::_createAlignedDimConstraint(double value, const Id& id1, const Id& id2, const Pt& pt1,
                                                  const Pt& pt2, int idx1, int idx2, AcDbObjectId& odidDimVar,
                                                  ConstrOut& pConstr) {
  // The dimensional steps take the value ahead of the operands and have a second output,
  // odidDimVar, before the constraint.
  return gSteps.alignedDim(*this, value, id1, id2, pt1, pt2, idx1, idx2, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_createAlignedDimConstraint_1Ent(double value, const Id& id, const Pt& pt, int idx,
                                                       AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  return gSteps.alignedDim1Ent(*this, value, id, pt, idx, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_createHorizVertDimConstraint(double value, const Id& id1, const Id& id2, const Pt& pt1,
                                                    const Pt& pt2, int idx1, int idx2, bool fHorizontal,
                                                    AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  // fHorizontal selects between the two directions, so a single replacement has to handle both.
  return gSteps.horizVertDim(*this, value, id1, id2, pt1, pt2, idx1, idx2, fHorizontal, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_createRotatedDimConstraint_1Ent(double value, const Id& id, const Pt& pt, int idx,
                                                       bool fHorizontal, AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  return gSteps.rotatedDim1Ent(*this, value, id, pt, idx, fHorizontal, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_createRadialOrDiamDimConstraint(double value, bool fRadial, const Id& id, const Pt& pt, int idx,
                                                       AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  // The flag stands right after the value here, while fHorizontal in the steps above follows the
  // indexes. A bool and a number convert to each other silently, so the order needs care when a
  // call is changed.
  return gSteps.radialOrDiamDim(*this, value, fRadial, id, pt, idx, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_createArcAngularDimConstraint(double angle, const Id& id, const Pt& pt, int idx,
                                                     const Pt& dimPos, AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  // dimPos has the same type as pt and only its place after the index tells them apart.
  return gSteps.arcAngularDim(*this, angle, id, pt, idx, dimPos, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_create2LineAngularDimConstraint(double angle, const Id& id1, const Id& id2, const Pt& pt1,
                                                       const Pt& pt2, int idx1, int idx2, const Pt& dimPos,
                                                       AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  // Two operands and a separate dimPos; the three-operand form below is another entry, so the two
  // can be replaced independently.
  return gSteps.twoLineAngularDim(*this, angle, id1, id2, pt1, pt2, idx1, idx2, dimPos, odidDimVar, pConstr);
}

HRESULT C2dConstrMan::_create3PointAngularDimConstraint(double angle, const Id& id1, const Id& id2, const Id& id3,
                                                        const Pt& pt1, const Pt& pt2, const Pt& pt3, int idx1,
                                                        int idx2, int idx3, const Pt& dimPos,
                                                        AcDbObjectId& odidDimVar, ConstrOut& pConstr) {
  // The longest list, in the same grouping: three ids, three points, three indexes, then dimPos.
  // The fourth point is thus the dimension's position and not an operand.
  return gSteps.threePointAngularDim(*this, angle, id1, id2, id3, pt1, pt2, pt3, idx1, idx2, idx3, dimPos,
                                     odidDimVar, pConstr);
}
