// The gate's 2D constraints manager: one manager bound to one host constraint group (an action of one
// associative network, in one plane), found or made for a scope, that creates, deletes and reads the
// group's constraints.
//
// Implementation notes:
// - A constraint's platform id is the sub-entity id (type 14) of the group's platform id with the
//   constraint's node id as index, made and split by gpKvSubentIdent.
// - Every operation on the group binds first (init): a manager whose group or network no longer opens
//   binds anew from the scope it was obtained for (m_Id4Init). No host object stays open between calls.
// - The creation steps of each kind are members that forward to replaceable functions
//   (C2dCreationSteps.h).
// - The storage is a KT block; a failed allocation makes the new-expression answer null.
#pragma once

#include "Constraints2d/C2dEvalCallback.h"
#include "Constraints2d/OpenedObjPtr.h"

#include <Host/AcDbAssoc.h>
#include <IKvDocuments.h>
#include <IKvs2dConstraintsManager.h>
#include <KvGeL/KvGePlane.h>
#include <KvTyp/KvTypSketch.h>
#include <KvsMem.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The sub-entity type of constraint ids.
inline constexpr std::int32_t KVS_SUBENT_CONSTRAINT = 14;
// The object manager's mode word in which a sketch may stand without a gate document.
inline constexpr DWORD KVS_2DC_SKETCH_MODE = 64;

class C2dConstrMan : public IKvs2dConstraintsManager, public C2dEvalCallback {
 public:
  // plane: the plane a document-scoped group is looked up and made on (null: the document's UCS).
  explicit C2dConstrMan(const KvGePlane* plane);
  // The end of life: an empty group of a document scope is erased with the manager.
  ~C2dConstrMan() override;

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }

  // ---- IKvs2dConstraintsManager ----
  HRESULT createConstraint(const Kvs2dConstraintInfo& info, kvsWorkID& idNew, bool bEvaluate,
                           bool bKeepDimension) override;  // 3
  HRESULT deleteConstraint(const kvsWorkID& idConstraint) override;  // 4
  HRESULT getConstraintInfo(const kvsWorkID& idConstraint, Kvs2dConstraintInfo* info) override;  // 5
  HRESULT listConstraints(kvsWorkIDArray* ids, Kvs2dConstraintsByObject* byObject, bool bWithImplied) override;
  HRESULT getObjectsConstraints(const KvsHashsetEx<kvsComplexWorkID>& objects, kvsWorkIDArray& ids,
                                kvsWorkIDArray* partial, bool bWithImplied) override;  // 8
  HRESULT setConstraintValue(const kvsWorkID& idConstraint, double value) override;
  HRESULT getConstraintValue(const kvsWorkID& idConstraint, double* value) override;
  kvsWorkID getConstraintVariableId(const kvsWorkID& idConstraint) override;  // 11
  HRESULT evaluate(bool flag) override;  // 12
  HRESULT getPlane(KvGePlane& plane) override;
  HRESULT setPlane(const KvGePlane& plane) override;
  HRESULT transformBy(const KvGeMatrix3d& transform) override;  // 15
  kvsWorkID getDocumentId() override;  // 16
  kvsWorkID getGroupId() override;
  kvsWorkID getSketchId() override;
  HRESULT setConstraintsVisibility(bool bVisible, std::int32_t kindMask) override;  // 19
  HRESULT _slot20() override;
  HRESULT _slot21() override;
  HRESULT transferConstraints(const kvsWorkID& idScopeFrom, const kvsWorkIDArray& objectIds,
                              const KvGePlane* plane) override;  // 22
  HRESULT evaluateDocument(bool flag) override;  // 23
  HRESULT _slot24() override;
  HRESULT _slot25() override;
  HRESULT _slot26() override;
  HRESULT _slot27() override;
  HRESULT purgeEmptyGroups() override;  // 28
  HRESULT eraseGroup() override;
  bool getBlockWorkSet(KvsHashsetEx<kvsWorkID>* set) override;  // 30
  kvsWorkID _slot31() override;
  std::int32_t _slot32() override;

  // ---- Binding ----
  // Binds the manager to the group of the scope: S_OK when bound, S_FALSE when the scope has no group
  // and create is false (or the group is the one bound already), a failure code otherwise (logged; the
  // members stay as they stand).
  HRESULT init(const kvsWorkID& scopeId, bool create = true);

  // The constraint of a constraint id, open for read through its group (into pGroup when given); an
  // empty holder for a null or unknown id or a group that does not open.
  OpenedObjPtr<AcGeomConstraint> findConstraint(const kvsWorkID& idConstraint, OpenedObjPtr<AcGeomConstraint>& pConstr,
                                                OpenedObjPtr<AcDbAssoc2dConstraintGroup>* pGroup = nullptr);
  // The constraint id of a node of a group; the null id for a null node.
  static kvsWorkID constraintIdFromNode(const AcConstraintGroupNode* node);
  // Sets the variable's value (no expression).
  HRESULT setVariableValue(const AcDbObjectId& varId, double value);

  // ---- Creation steps (C2dCreationSteps.h) ----
  using Id = kvsComplexWorkID;
  using Pt = KvGePoint3d;
  using ConstrOut = OpenedObjPtr<AcGeomConstraint>;
  HRESULT _createCoincidentConstraint(const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2,
                                      ConstrOut& pConstr);
  HRESULT _create2EdgesConstraint(AcGeomConstraint::GeomConstraintType kind, const Id& id1, const Id& id2,
                                  const Pt& pt1, const Pt& pt2, int idx1, int idx2, ConstrOut& pConstr);
  HRESULT _createHorizOrVertConstraint(AcGeomConstraint::GeomConstraintType kind, const Id& id, const Pt& pt, int idx,
                                       ConstrOut& pConstr);
  HRESULT _createHorizOrVertConstraint2Pts(AcGeomConstraint::GeomConstraintType kind, const Id& id1, const Id& id2,
                                           const Pt& pt1, const Pt& pt2, int idx1, int idx2, ConstrOut& pConstr);
  HRESULT _createFixConstraint(const Id& id, const Pt& pt, int idx, ConstrOut& pConstr);
  HRESULT _createSmoothConstraint(const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2,
                                  ConstrOut& pConstr);
  HRESULT _createSymmetricConstraint(const Id& id1, const Id& id2, const Id& idSym, const Pt& pt1, const Pt& pt2,
                                     const Pt& ptSym, int idx1, int idx2, int idxSym, ConstrOut& pConstr);
  HRESULT _createEqualGeomConstraint(const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2, int idx1, int idx2,
                                     ConstrOut& pConstr);
  HRESULT _createAlignedDimConstraint(double value, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2,
                                      int idx1, int idx2, AcDbObjectId& odidDimVar, ConstrOut& pConstr);
  HRESULT _createAlignedDimConstraint_1Ent(double value, const Id& id, const Pt& pt, int idx,
                                           AcDbObjectId& odidDimVar, ConstrOut& pConstr);
  HRESULT _createHorizVertDimConstraint(double value, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2,
                                        int idx1, int idx2, bool fHorizontal, AcDbObjectId& odidDimVar,
                                        ConstrOut& pConstr);
  HRESULT _createRotatedDimConstraint_1Ent(double value, const Id& id, const Pt& pt, int idx, bool fHorizontal,
                                           AcDbObjectId& odidDimVar, ConstrOut& pConstr);
  HRESULT _createRadialOrDiamDimConstraint(double value, bool fRadial, const Id& id, const Pt& pt, int idx,
                                           AcDbObjectId& odidDimVar, ConstrOut& pConstr);
  HRESULT _createArcAngularDimConstraint(double angle, const Id& id, const Pt& pt, int idx, const Pt& dimPos,
                                         AcDbObjectId& odidDimVar, ConstrOut& pConstr);
  HRESULT _create2LineAngularDimConstraint(double angle, const Id& id1, const Id& id2, const Pt& pt1, const Pt& pt2,
                                           int idx1, int idx2, const Pt& dimPos, AcDbObjectId& odidDimVar,
                                           ConstrOut& pConstr);
  HRESULT _create3PointAngularDimConstraint(double angle, const Id& id1, const Id& id2, const Id& id3, const Pt& pt1,
                                            const Pt& pt2, const Pt& pt3, int idx1, int idx2, int idx3,
                                            const Pt& dimPos, AcDbObjectId& odidDimVar, ConstrOut& pConstr);

  // ---- Angular creation (C2dAngularSector.cpp) ----
  // The sector (0 to 3) of the angle between the lines start1-end1 and start2-end2 (world coordinates)
  // that the dimension position (unknown: sector 0, nothing computed) selects, with that angle in
  // degrees and the distance from the lines' meeting point to the position, both in the group's plane;
  // angle and radius stay the unset value where they cannot be computed.
  int _s_util_calcAngularSector(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const Pt& start1,
                                const Pt& end1, const Pt& start2, const Pt& end2, const Pt& dimPos, double& angle,
                                double& radius);

  // ---- Geometric creation (C2dConstrManGeom.cpp) ----
  // Adds each path to the group (opened for write here) as constrained geometry, in order; a path in
  // the group already counts as added (status 260). pConsGeoms receives the nodes. The nodes the call
  // makes are recorded for the running creation.
  HRESULT _addConstrainedGeometry(const AcArray<AcDbFullSubentPath>& geoms4Add,
                                  AcArray<AcConstrainedGeometry*>& pConsGeoms);
  // The same on the caller's holder of the group, open for write; opens nothing.
  HRESULT _addConstrainedGeometry(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp,
                                  const AcArray<AcDbFullSubentPath>& geoms4Add,
                                  AcArray<AcConstrainedGeometry*>& pConsGeoms);
  // Adds the geometric constraint of the kind on the paths (their nodes in the group), with the group
  // and its network open for write during the call; the holder receives it (empty on failure).
  HRESULT _addGeomConstraint(AcGeomConstraint::GeomConstraintType kind, const AcArray<AcDbFullSubentPath>& geoms4Ctr,
                             ConstrOut& pConstr);
  // Removes the geometry nodes the running creation made (curves with their implicit points); geometry
  // that was in the group before stays. S_OK, or E_FAIL (logged) when one cannot go.
  HRESULT removeCreatedGeometry();
  // The same on the caller's holder of the group, open for write; opens nothing.
  HRESULT removeCreatedGeometry(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp);
  // Takes back a creation that failed after its step returned a constraint: the constraint (with its
  // value and dimension dependencies), the variable and the new geometry nodes.
  HRESULT undoCreation(const AcDbObjectId& odidDimVar);

  // ---- Variables of dimensional constraints (C2dConstrManVariables.cpp) ----
  // A new variable of the manager's network with the name, the value (1.0 for the unset value) and then
  // its evaluated expression. The group is not used. A variable whose creation fails half-way is erased
  // again (E_FAIL); variableId is null unless S_OK.
  HRESULT _addNewVariableToAssocNetwork(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCGrp, double value,
                                        const KvsStringW& strName, const KvsStringW& strExpression,
                                        AcDbObjectId& variableId);
  // With kept dimensions: a dimension dependency (not a read dependency) on the dimension, appended to
  // the clean-up list. Without: the dimension is erased, its id leaves the list and becomes null.
  HRESULT _util_processDimDependency(AcDbObjectIdArray& cleanupObjectIds, AcDbObjectId& dimId,
                                     AcDbObjectId& dimDepId);
  // The variable that drives a dimensional constraint (through its value dependency); the null id for a
  // geometric or unknown constraint.
  AcDbObjectId _s_util_getDimConstraintVariableId(const kvsWorkID& idConstraint);

  // ---- State the creation steps read ----
  const AcDbObjectId& groupHostId() const { return mAcScopeId; }
  const AcDbObjectId& networkHostId() const { return mAcTopNetId; }
  bool keepDimension() const { return m_bKeepDimension; }
  bool isInitialized() const { return m_bInitialized; }
  const kvsWorkID& scopeId() const { return m_Id4Init; }

  // The module's null id, returned by value where an operation has no id.
  static const kvsWorkID s_nullId;

 private:
  // init's step 7: the group (and its network) of the document or sketch, found or made.
  HRESULT findOrMakeGroup(IKvDocument* pDoc, IKvPlanarSketch* pPS, DWORD mode, bool create, AcDbObjectId& odidScope,
                          AcDbObjectId& odidTopNet);
  // init's step 7c with a sketch that has no group: a new group on the sketch's plane.
  HRESULT makeSketchGroup(IKvPlanarSketch* pPS, const AcDbObjectId& recordId, AcDbObjectId& odidScope,
                          AcDbObjectId& odidTopNet);
  // createConstraint's steps 7 to 10 (they throw the codes of their failures).
  HRESULT dispatchCreation(const Kvs2dConstraintInfo& info, kvsWorkID& idNew, bool bEvaluate,
                           AcDbObjectId& odidDimVar);

  AcDbObjectId mAcScopeId;
  AcDbObjectId mAcTopNetId;
  kvsWorkID m_idSketch;
  bool m_bKeepDimension = true;
  kvsWorkID m_Id4Init;
  kvsWorkID m_idDocument;
  bool m_bInitialized = false;
  KvGePlane m_plane;
  bool m_bHasPlane = false;
  // What the running creation made: the geometry nodes it added itself (not those in the group before)
  // and the constraint its step returned. Emptied at the start of each creation.
  std::vector<AcGraphNode::Id> m_createdNodes;
  AcGraphNode::Id m_createdConstraint = AcGraphNode::kNullId;
};
