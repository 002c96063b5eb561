// kvsDbObject: the custom host entity in which a drawing keeps one platform object. The host drives it
// like any curve; it answers by forwarding to its CKVSEntity2 part or by asking the platform object's
// entity part directly.
#pragma once

#include "IGate/KvsHostCallbacks.h"
#include "KVSEntity/CKVSEntity2.h"

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>

#include <string>

class kvsDbObject : public AcDbCurve, public CKVSEntity2 {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbObject)
  // No platform object, no converter, host fields first, the class's own descriptor.
  kvsDbObject() = default;
  // As the default, with a converter and the pointer stored beside it.
  kvsDbObject(KvsHostFilingCallback converter, void* converterContext)
      : m_pfnConverter(converter), m_pConverterContext(converterContext) {}
  // Drops the entity's grip entry (freeing its platform grips); then the CKVSEntity2 part (it releases
  // the platform object), then the host base.
  ~kvsDbObject() override;

  // Registers the class "kvsDbObject" under "AcDbCurve" (the module's registration routine) when the
  // host does not know it yet and rebuilds the hierarchy; the class.
  static AcRxClass* rxInit();
  // The pseudo-constructor the host is given: a new object on the host heap, null when the heap fails.
  static AcRxObject* pseudoConstructor();

  // The mix-in's answers for this host object: the host's linetype scale, ids and access checks.
  KVS_ENTITY2_HOST_ANSWERS(AcDbCurve)

  // ---- The host class this object reports ----
  // Null for a plain kvsDbObject, whose isA answers the class of kvsDbObject.
  AcRxClass* instanceClass() const { return m_pInstanceClass; }
  void setInstanceClass(AcRxClass* instanceClass) { m_pInstanceClass = instanceClass; }

  // ---- Legacy conversion and the low-level gate's callbacks ----
  KvsHostFilingCallback converter() const { return m_pfnConverter; }
  void setConverter(KvsHostFilingCallback callback) { m_pfnConverter = callback; }
  // The pointer stored with the converter. The low-level gate keeps its one-time callback there: the
  // callback its slot 2 runs at the entity's first open through it (null when none or already run).
  void* converterContext() const { return m_pConverterContext; }
  KvsHostOneTimeCallback oneTimeCallback() const {
    return reinterpret_cast<KvsHostOneTimeCallback>(m_pConverterContext);
  }
  void setOneTimeCallback(KvsHostOneTimeCallback callback) {
    m_pConverterContext = reinterpret_cast<void*>(callback);
  }
  // With a converter, whether the host entity fields are read before it runs (true by default).
  bool hostFieldsFirst() const { return m_bHostFieldsFirst; }
  void setHostFieldsFirst(bool first) { m_bHostFieldsFirst = first; }
  // True while applyPartialUndo runs.
  bool inPartialUndo() const { return m_bInPartialUndo; }

  // ---- Host queries ----
  // 30 without a platform object; otherwise the platform entity's bound block flattened to z = 0.
  // A platform object without a valid bound block answers 30 as well.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  // Appends the platform entity's snap points of the mode (pick and last point passed on, the marker,
  // view and geometry ids not); always eOk, with no points without a platform object.
  Acad::ErrorStatus getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark, const AcGePoint3d& pickPoint,
                                   const AcGePoint3d& lastPoint, const AcGeMatrix3d& viewXform,
                                   AcGePoint3dArray& snapPoints, AcGeIntArray& geomIds) const override;
  // The mix-in's explode; a failure answers eNotApplicable.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  // A kvsDbObject never reports a plane of its own (getPlane answers the platform curve's).
  bool isPlanar() const override { return false; }
  // The class's part of handing its place over to newObject (the host's handOverTo runs it before the
  // hand-over itself): the base's part, then, with this object held open, the mix-in's hand-over of the
  // platform object. eInvalidInput without a new object.
  Acad::ErrorStatus subHandOverTo(AcDbObject* newObject) override;

  // ---- The curve interface (kvsDbObjectCurve.cpp: queries; kvsDbObjectSplit.cpp: split, extend) ----
  // Each answers from the curve of the platform object's sink (its curve query). Without a platform
  // object or sink, when the query fails or its item holds no curve, the failure is reported and the
  // query answers eNotApplicable (isClosed false). Points are the curve's, parameters its own.
  bool isClosed() const override;
  // kPlanar with the curve's plane, else kLinear with a plane holding its line, else kNonPlanar with
  // the plane untouched; eOk in each case.
  Acad::ErrorStatus getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const override;
  Acad::ErrorStatus getStartParam(double& param) const override;
  Acad::ErrorStatus getEndParam(double& param) const override;
  // eNotApplicable for a curve without that end.
  Acad::ErrorStatus getStartPoint(AcGePoint3d& point) const override;
  Acad::ErrorStatus getEndPoint(AcGePoint3d& point) const override;
  Acad::ErrorStatus getPointAtParam(double param, AcGePoint3d& point) const override;
  Acad::ErrorStatus getParamAtPoint(const AcGePoint3d& point, double& param) const override;
  // The length from the start of the interval to the parameter, and the parameter at such a length.
  Acad::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Acad::ErrorStatus getParamAtDist(double dist, double& param) const override;
  // With extend: not supported (traced) and eNotImplementedYet, so that the host falls back; else the
  // nearest curve point.
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                      Adesk::Boolean extend = Adesk::kFalse) const override;
  // pointOnCurve starts as the given point. With extend: traced, eNotImplementedYet; else the curve point
  // nearest along direction, eNotApplicable when there is none (a zero direction).
  Acad::ErrorStatus getClosestPointTo(const AcGePoint3d& givenPoint, const AcGeVector3d& direction,
                                      AcGePoint3d& pointOnCurve, Adesk::Boolean extend = Adesk::kFalse) const override;
  // The curve cut at the points (or at the points of the parameters), in order: one new kvsDbObject
  // per piece (a host clone of this one, not resident, owned by the caller) whose platform object has
  // a new work id, a cleared GUID and extra pair, and the piece as its sink's curve. All or nothing:
  // on any failure eNotApplicable and nothing appended. An empty list: eOk, nothing appended.
  Acad::ErrorStatus getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const override;
  Acad::ErrorStatus getSplitCurves(const AcGePoint3dArray& points, AcDbVoidPtrArray& curveSegments) const override;
  // Moves the nearer end of the curve's interval to the parameter: eInvalidInput (3) for a parameter
  // inside it, eNotApplicable when the curve cannot take it or the sink refuses it.
  Acad::ErrorStatus extend(double newParam) override;
  // Moves the start or the end to a point on the curve's continuation beyond it (for a polyline, its
  // first or last segment's): eInvalidInput for a point elsewhere, eNotApplicable for a closed polyline
  // or one without segments and when the sink refuses the curve.
  Acad::ErrorStatus extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) override;

  // ---- Filing (kvsDbObjectFiling.cpp, kvsDbObjectLegacyRead.cpp: DWG; kvsDbObjectDxf.cpp: DXF) ----
  // The host fields, outer version 1, the platform-object block and no trailing references; clears the
  // converter. Under a deep clone's id translation the object joins the deep clone's filed set.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // Reads what dwgOutFields wrote (outer versions up to 3), or an older record through the converter.
  // eRecordNotReadable (301) for a record that cannot be read, the host base's status when its fields
  // fail; the platform context hears of newer and broken records.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  // ---- Notifications as a persistent reactor of other host objects ----
  // Tells the platform object manager that the watched object changed (a dependency of kind 1): an
  // attribute stands for its block reference, a field for the object that carries it. Nothing without
  // a platform object, while its bit 0x4 is set, or for a database being saved.
  void modified(const AcDbObject* dbObj) override;
  // Tells the platform object manager of an erase (kind 2), with the erased object held open; nothing
  // for an unerase, without a platform object or while its bit 0x4 is set.
  void erased(const AcDbObject* dbObj, Adesk::Boolean erasing = true) override;
  // The host's partial undo with m_bInPartialUndo set; an exception it throws is logged and swallowed.
  // Always eOk.
  Acad::ErrorStatus applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj) override;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  void subViewportDraw(AcGiViewportDraw* draw) override;
  Acad::ErrorStatus subErase(bool erasing) override;
  Acad::ErrorStatus subClose() override;
  Acad::ErrorStatus subGetSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker gsMark,
                                                const AcGePoint3d& pickPoint, const AcGeMatrix3d& viewXform,
                                                int& numPaths, AcDbFullSubentPath*& subentPaths, int numInserts,
                                                AcDbObjectId* entAndInsertStack) const override;
  Acad::ErrorStatus subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& subPath,
                                                AcArray<Adesk::GsMarker>& gsMarkers) const override;
  AcDbEntity* subSubentPtr(const AcDbFullSubentPath& id) const override;
  Acad::ErrorStatus subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType, AcGePoint3dArray& points,
                                     Adesk::GsMarker thisGsMarker, Adesk::GsMarker otherGsMarker) const override;
  Acad::ErrorStatus subIntersectWith(const AcDbEntity* entity, AcDb::Intersect intType, const AcGePlane& projPlane,
                                     AcGePoint3dArray& points, Adesk::GsMarker thisGsMarker,
                                     Adesk::GsMarker otherGsMarker) const override;

  // ---- Grips, stretch points and transform (kvsDbObjectGrips.cpp) ----
  // The platform base's grip or stretch points (base only), appended only when it answers S_OK; the
  // snap-mode and geometry-id arrays are left alone. Always eOk.
  Acad::ErrorStatus subGetGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                     AcDbIntArray& geomIds) const override;
  Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& stretchPoints) const override;
  // The platform base moves the points with the indices (nothing for a zero offset or without a
  // platform object), inside the editing context; an entity not in a database updates its platform
  // object after. Always eOk.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  // Host grip data for the platform object's grips (kept as the entity's entry of gGripDataByEntity);
  // eNotImplementedYet without a platform object or sink or when it gives none.
  Acad::ErrorStatus subGetGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                     const AcGeVector3d& curViewDir, int bitflags) const override;
  // The platform grips the move changes go to the platform object, inside the editing context;
  // eNotImplementedYet without a platform object or sink, else eOk.
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                        int bitflags) override;
  // kGripsToBeDeleted: the entity's platform grips destroyed and its entry forgotten.
  void subGripStatus(AcDb::GripStat status) override;
  // eCannotScaleNonUniformly for a matrix that is not uniformly scaled and orthogonal (nothing
  // changed); otherwise the platform object transformed inside the editing context and eOk, whatever
  // the platform answers.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  // The normal read from the host fields on; oldClassName (null: none) goes to the platform object.
  Acad::ErrorStatus readRecord(AcDbDwgFiler* filer, const ACHAR* oldClassName);
  // The read through the converter. eOk with oldClassName set: the converter only named the record's
  // class, and the normal read is to run with it.
  Acad::ErrorStatus readLegacy(AcDbDwgFiler* filer, std::string& oldClassName);
  // A sink of the flat part's class makes the object report the host class "RoVeFlatPart", when the
  // host knows that class.
  void adoptFlatPartClass();
  // The sink's curve, filled into item (with the extended properties when asked): the item's curve, or
  // null, the failure reported, without a platform object or sink, when the query fails or the item
  // holds no curve.
  KvGeCurve3d* sinkCurve(KvsEntityGeometry& item, KvGeomExtendedPropArray* properties = nullptr) const;
  // Gives the extended curve to the sink (called with the object held open): syncEntity, the sink's
  // setter, the entity base's update. eOk, or eNotApplicable when the sink refuses it.
  Acad::ErrorStatus storeExtended(const KvsEntityGeometry& item, const KvGeomExtendedPropArray* properties);
  // The index forms of the grip and stretch moves.
  Acad::ErrorStatus moveByIndex(const AcDbIntArray& indices, const AcGeVector3d& offset, bool stretch);

  // Cleared by the (const) DWG write.
  mutable KvsHostFilingCallback m_pfnConverter = nullptr;
  void* m_pConverterContext = nullptr;
  bool m_bHostFieldsFirst = true;
  AcRxClass* m_pInstanceClass = nullptr;
  bool m_bInPartialUndo = false;
};

// The class registered under the name "AcDbTable" (the host's table, or the module's stand-in for it
// while old tables are converted); null when none is.
AcRxClass* TableClass();
