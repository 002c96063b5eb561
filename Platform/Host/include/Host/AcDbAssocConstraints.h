// 2D constraint groups: their nodes (constrained geometry, implicit points, geometric and explicit
// constraints) and the group itself, an action on a plane. Included by Host/AcDbAssoc.h.
//
// Implementation notes:
// - Nodes are run-time objects owned by their group; a pointer stays valid while the group is open
//   and the node is not deleted (after an aborted transaction the group holds its earlier nodes).
// - Node ids count from 1 in each group, across every kind of node, and are never given again.
// - Geometry is keyed by full sub-entity path. An edge gives a line node (a line, a straight polyline
//   segment, a ray), a circle node (a circle) or an arc node (an arc, a bulged segment), an ellipse
//   node or a spline node. A vertex of a point entity gives a point node. Each of these has one
//   geometry dependency on the entity (the path's sub-entity as its persistent id).
// - Implicit points come with their curve: start, end and mid of an open curve, the centre of a circle
//   or an arc; a closed ellipse or spline has none. A vertex path of a curve gives the implicit point
//   of the first edge (in the entity's edge order) that has the vertex: a polyline's inner vertex is
//   the end point of the segment before it, its first vertex the start of segment 0, a closed
//   polyline's first vertex the start of segment 0 too. pointIndex() is -1.
// - Points are kept in the plane's coordinates (origin and axes of the work plane), as when the node
//   was made; nothing follows the entities afterwards.
#pragma once

#include <Host/AcDbAssocCore.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGePlane.h>

#include <memory>
#include <vector>

class AcDbAssoc2dConstraintGroup;
class AcGeomConstraint;

// A node of a constraint graph.
class KVS_HOST_API AcGraphNode : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcGraphNode)
  using Id = int;
  static constexpr Id kNullId = 0;
  Id nodeId() const { return m_nodeId; }

 private:
  friend struct AssocNodeAccess;
  Id m_nodeId = kNullId;
};

// A node of a 2D constraint group.
class KVS_HOST_API AcConstraintGroupNode : public AcGraphNode {
 public:
  ACRX_DECLARE_MEMBERS(AcConstraintGroupNode)
  AcDbObjectId owningConstraintGroupId() const { return m_groupId; }

 private:
  friend struct AssocNodeAccess;
  AcDbObjectId m_groupId;
};

// Geometry of a group.
class KVS_HOST_API AcConstrainedGeometry : public AcConstraintGroupNode {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedGeometry)
  // The geometry dependency on the entity; null for an implicit point.
  AcDbObjectId geomDependencyId() const { return m_geomDependencyId; }
  // The path the node was made for (an implicit point: its vertex path when it has one); eOk with an
  // empty list for a point without a path.
  Acad::ErrorStatus getFullSubentPaths(AcArray<AcDbFullSubentPath>& paths) const;
  // The kind of the geometry (AcGe::kPosition3d 5 for points, else the edge curve's kind).
  int geometryKind() const { return m_kind; }

 private:
  friend struct AssocNodeAccess;
  AcDbObjectId m_geomDependencyId;
  AcDbFullSubentPath m_path;
  bool m_hasPath = false;
  int m_kind = 0;
};

class KVS_HOST_API AcConstrainedPoint : public AcConstrainedGeometry {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedPoint)
  // In the plane's coordinates.
  AcGePoint3d point() const { return m_point; }

 private:
  friend struct AssocNodeAccess;
  AcGePoint3d m_point;
};

class KVS_HOST_API AcConstrainedImplicitPoint : public AcConstrainedPoint {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedImplicitPoint)
  enum ImplicitPointType : int {
    kStartImplicit = 0,
    kEndImplicit = 1,
    kMidImplicit = 2,
    kCenterImplicit = 3,
    kDefineImplicit = 4,
  };
  ImplicitPointType pointType() const { return m_type; }
  int pointIndex() const { return -1; }
  // The node id of the curve the point belongs to.
  AcGraphNode::Id constrainedCurveId() const { return m_curveId; }

 private:
  friend struct AssocNodeAccess;
  ImplicitPointType m_type = kStartImplicit;
  AcGraphNode::Id m_curveId = kNullId;
};

// A curve of a group, with its implicit points.
class KVS_HOST_API AcConstrainedCurve : public AcConstrainedGeometry {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedCurve)
  // The node ids of its implicit points, in the order start, end, mid, centre (those it has).
  const std::vector<AcGraphNode::Id>& implicitPointIds() const { return m_implicitPoints; }

 private:
  friend struct AssocNodeAccess;
  std::vector<AcGraphNode::Id> m_implicitPoints;
};

class KVS_HOST_API AcConstrainedLine : public AcConstrainedCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedLine)
};
class KVS_HOST_API AcConstrainedCircle : public AcConstrainedCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedCircle)
};
class KVS_HOST_API AcConstrainedArc : public AcConstrainedCircle {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedArc)
};
class KVS_HOST_API AcConstrainedEllipse : public AcConstrainedCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedEllipse)
};
class KVS_HOST_API AcConstrainedSpline : public AcConstrainedCurve {
 public:
  ACRX_DECLARE_MEMBERS(AcConstrainedSpline)
};

// A constraint between geometries of its group.
class KVS_HOST_API AcGeomConstraint : public AcConstraintGroupNode {
 public:
  ACRX_DECLARE_MEMBERS(AcGeomConstraint)
  enum GeomConstraintType : int {
    kHorizontal = 0,
    kVertical = 1,
    kParallel = 2,
    kPerpendicular = 3,
    kNormal = 4,
    kColinear = 5,
    kCoincident = 6,
    kConcentric = 7,
    kTangent = 8,
    kEqualRadius = 9,
    kEqualLength = 10,
    kSymmetric = 11,
    kG2Smooth = 12,
    kFix = 13,
  };
  // The geometries in the order given; eOk.
  Acad::ErrorStatus getConnectedGeometries(AcArray<AcConstrainedGeometry*>& geometries) const;
  // The constraints a composite owns (none here).
  virtual Acad::ErrorStatus getOwnedConstraints(AcArray<AcGeomConstraint*>& constraints) const;
  // The composite that owns this constraint; kNullId for a constraint of its own.
  AcGraphNode::Id owningCompositeConstraintId() const { return m_ownerId; }
  // False unless a test sets it (kvs::testing::host::setImplied).
  bool isImplied() const { return m_implied; }

 private:
  friend class AcCompositeConstraint;
  friend struct AssocNodeAccess;
  std::vector<AcGraphNode::Id> m_geometries;
  std::vector<AcGraphNode::Id> m_owned;
  AcGraphNode::Id m_ownerId = kNullId;
  bool m_implied = false;
};

class KVS_HOST_API AcHorizontalConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcHorizontalConstraint)
};
class KVS_HOST_API AcVerticalConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcVerticalConstraint)
};
class KVS_HOST_API AcParallelConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcParallelConstraint)
};
class KVS_HOST_API AcPerpendicularConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcPerpendicularConstraint)
};
class KVS_HOST_API AcColinearConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcColinearConstraint)
};
class KVS_HOST_API AcPointCoincidenceConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcPointCoincidenceConstraint)
};
class KVS_HOST_API AcPointCurveConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcPointCurveConstraint)
};
class KVS_HOST_API AcMidPointConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcMidPointConstraint)
};
class KVS_HOST_API AcConcentricConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcConcentricConstraint)
};
class KVS_HOST_API AcTangentConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcTangentConstraint)
};
class KVS_HOST_API AcEqualRadiusConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcEqualRadiusConstraint)
};
class KVS_HOST_API AcEqualLengthConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcEqualLengthConstraint)
};
class KVS_HOST_API AcSymmetricConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcSymmetricConstraint)
};
class KVS_HOST_API AcFixedConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcFixedConstraint)
};
// A constraint made of constraints it owns.
class KVS_HOST_API AcCompositeConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcCompositeConstraint)
  Acad::ErrorStatus getOwnedConstraints(AcArray<AcGeomConstraint*>& constraints) const override;
};
// Owns the coincidence of the two curves' meeting points.
class KVS_HOST_API AcG2SmoothConstraint : public AcCompositeConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcG2SmoothConstraint)
};

// A dimensional constraint: its value comes through a value dependency (on a variable), its display
// through a dimension dependency; both ids are kept as given.
class KVS_HOST_API AcExplicitConstraint : public AcGeomConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcExplicitConstraint)
  AcDbObjectId valueDependencyId() const { return m_valueDependencyId; }
  AcDbObjectId dimDependencyId() const { return m_dimDependencyId; }

 private:
  friend struct AssocNodeAccess;
  AcDbObjectId m_valueDependencyId;
  AcDbObjectId m_dimDependencyId;
};

class KVS_HOST_API AcDistanceConstraint : public AcExplicitConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcDistanceConstraint)
  enum DirectionType : int { kNotDirected = 0, kFixedDirection = 1, kPerpendicularToLine = 2 };
  DirectionType directionType() const { return m_directionType; }
  // A fixed direction: the unit vector in the plane's coordinates (z 0); zero otherwise.
  AcGeVector3d direction() const { return m_direction; }
  // The line node a kPerpendicularToLine distance is measured across; kNullId otherwise.
  AcGraphNode::Id directionLineId() const { return m_lineId; }

 private:
  friend struct AssocNodeAccess;
  DirectionType m_directionType = kNotDirected;
  AcGeVector3d m_direction;
  AcGraphNode::Id m_lineId = kNullId;
};

class KVS_HOST_API AcRadiusDiameterConstraint : public AcExplicitConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcRadiusDiameterConstraint)
  enum RadiusDiameterConstrType : int { kCircleRadius = 0, kCircleDiameter = 1 };
  RadiusDiameterConstrType constrType() const { return m_type; }

 private:
  friend struct AssocNodeAccess;
  RadiusDiameterConstrType m_type = kCircleRadius;
};

class KVS_HOST_API AcAngleConstraint : public AcExplicitConstraint {
 public:
  ACRX_DECLARE_MEMBERS(AcAngleConstraint)
  enum SectorType : int { kParallelAntiClockwise = 0, kAntiParallelClockwise = 1, kParallelClockwise = 2,
                          kAntiParallelAntiClockwise = 3 };
  SectorType sectorType() const { return m_sector; }

 private:
  friend struct AssocNodeAccess;
  SectorType m_sector = kParallelAntiClockwise;
};

class KVS_HOST_API Ac3PointAngleConstraint : public AcAngleConstraint {
 public:
  ACRX_DECLARE_MEMBERS(Ac3PointAngleConstraint)
};

// A 2D constraint group: an action on a plane holding constrained geometry and constraints.
//
// Geometry each geometric kind takes (node kinds: P a point or implicit point, L a line, C a circle or
// arc, E an ellipse, S a spline); the nodes of one constraint are distinct, and anything else is
// refused with eInvalidInput and nothing added:
//   0 horizontal, 1 vertical   one L, C, E or S; or two nodes of any kind
//   2 parallel, 3 perpendicular, 5 colinear   two L
//   6 coincident   two nodes, at least one P (two P: AcPointCoincidenceConstraint, else
//                  AcPointCurveConstraint)
//   7 concentric   two of C, E
//   8 tangent      two of L, C, E
//   9 equal radius, 10 equal length   two of L, C
//   11 symmetric   three: two nodes of any kind, then an L (the symmetry line)
//   12 G2 smooth   two curves of L, C, S with at least one S, or two implicit points of such curves
//                  (at least one of a spline); owns the coincidence of the curves' meeting points
//                  (the given points, or the nearest pair of end points)
//   13 fix         one node of any kind
//   4 and any other value   nothing
class KVS_HOST_API AcDbAssoc2dConstraintGroup : public AcDbAssocAction {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssoc2dConstraintGroup)
  // On the XY plane.
  AcDbAssoc2dConstraintGroup();
  explicit AcDbAssoc2dConstraintGroup(const AcGePlane& plane);
  ~AcDbAssoc2dConstraintGroup() override;

  const AcGePlane& getWorkPlane() const;
  // Needs write access. Moves the plane. The fault "host.assoc.transformActionBy" (keyed by the
  // group's id name) answers its status and changes nothing.
  Acad::ErrorStatus transformActionBy(const AcGeMatrix3d& transform) override;

  // Every change below needs write access (eNotOpenForWrite) and the group resident (eNoDatabase).
  // Adds the geometry of the path (see the notes above). A path present already answers
  // eAlreadyInGroup (260) with its node; so does the vertex path of a curve already in the group.
  // eInvalidInput for an empty path or an id outside the entity, eWrongSubentityType for a type other
  // than edge or vertex, eNotApplicable for an entity without the sub-entity protocol extension; the
  // entity's open status when it cannot be read.
  [[nodiscard]] Acad::ErrorStatus addConstrainedGeometry(const AcDbFullSubentPath& path, AcConstrainedGeometry*& geometry);
  // The node of the path; a missing one is eKeyNotFound unless createArtificial, which adds it as
  // addConstrainedGeometry does (and answers eOk).
  Acad::ErrorStatus getConstrainedGeometry(const AcDbFullSubentPath& path, AcConstrainedGeometry*& geometry,
                                           bool createArtificial = false);
  // The geometric kinds of the table above, on the nodes of the paths (which must be in the group:
  // eInvalidInput otherwise). ucs is accepted and not used. The fault "host.assoc.addGeometricalConstraint"
  // (keyed by the group's id name) answers its status and adds nothing.
  [[nodiscard]] Acad::ErrorStatus addGeometricalConstraint(AcGeomConstraint::GeomConstraintType type,
                                             const AcArray<AcDbFullSubentPath>& paths,
                                             AcGeomConstraint** newConstraint = nullptr,
                                             const AcGeMatrix3d* ucs = nullptr);
  // Explicit constraints on nodes of this group (eInvalidInput for null, foreign or repeated nodes).
  // A fixed direction needs a vector not perpendicular to the plane; kPerpendicularToLine a line node.
  [[nodiscard]] Acad::ErrorStatus addDistanceConstraint(AcConstrainedGeometry* geometry1, AcConstrainedGeometry* geometry2,
                                          AcDistanceConstraint::DirectionType directionType,
                                          const AcDbObjectId& valueDependencyId, const AcDbObjectId& dimDependencyId,
                                          const AcGeVector3d* fixedDirection = nullptr,
                                          const AcConstrainedLine* directionLine = nullptr,
                                          AcDistanceConstraint** newConstraint = nullptr);
  // A circle or arc node only; type 0 radius or 1 diameter.
  [[nodiscard]] Acad::ErrorStatus addRadiusDiameterConstraint(AcConstrainedGeometry* circle,
                                                AcRadiusDiameterConstraint::RadiusDiameterConstrType type,
                                                const AcDbObjectId& valueDependencyId,
                                                const AcDbObjectId& dimDependencyId,
                                                AcRadiusDiameterConstraint** newConstraint = nullptr);
  // Two line nodes; sector 0 to 3.
  [[nodiscard]] Acad::ErrorStatus addAngleConstraint(AcConstrainedLine* line1, AcConstrainedLine* line2,
                                       AcAngleConstraint::SectorType sectorType, const AcDbObjectId& valueDependencyId,
                                       const AcDbObjectId& dimDependencyId,
                                       AcAngleConstraint** newConstraint = nullptr);
  // Three point nodes; sector 0 to 3.
  [[nodiscard]] Acad::ErrorStatus add3PointAngleConstraint(AcConstrainedPoint* point1, AcConstrainedPoint* point2,
                                             AcConstrainedPoint* point3, AcAngleConstraint::SectorType sectorType,
                                             const AcDbObjectId& valueDependencyId,
                                             const AcDbObjectId& dimDependencyId,
                                             Ac3PointAngleConstraint** newConstraint = nullptr);

  // Removes the constraint and those it owns and erases its value and dimension dependencies (a failed
  // erase answers its status and nothing changes); its geometry stays. eInvalidInput for a
  // constraint of another group or an owned one.
  Acad::ErrorStatus deleteConstraint(AcGeomConstraint* constraint);

  // Removes a geometry node made from a path (not an implicit point) and erases its geometry dependency
  // (the entity loses that persistent reactor); a curve's implicit points go with it. eInvalidInput for
  // a node of another group, an implicit point, or a node that a constraint uses (itself or one of its
  // implicit points); a failed erase answers its status and nothing changes.
  Acad::ErrorStatus deleteConstrainedGeometry(AcConstrainedGeometry* geometry);

  // The constraints in creation order, owned ones (a G2 constraint's coincidence) left out.
  Acad::ErrorStatus getConstraints(AcArray<AcGeomConstraint*>& constraints) const;
  // Every geometry node in creation order, implicit points included.
  Acad::ErrorStatus getConstrainedGeometries(AcArray<AcConstrainedGeometry*>& geometries) const;
  // The node of the id; null when there is none.
  AcConstraintGroupNode* getGroupNodePtr(AcGraphNode::Id nodeId) const;

  std::function<void()> kvsSnapshot() override;

 protected:
  // Erasing the group erases (and unerasing unerases) the dependencies of its geometry and constraints.
  Acad::ErrorStatus subErase(bool erasing) override;

 private:
  friend struct AssocNodeAccess;
  struct Data;
  Acad::ErrorStatus CheckWritable();
  std::shared_ptr<Data> m_pData;
};
