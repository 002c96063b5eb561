// kvsDbObject3dSolid: a platform 3D body kept in the drawing as a host 3D solid. The host draws, snaps
// to and shades the solid's own body; transformations and grips go to the platform object first and
// then to the body.
#pragma once

#include "KVSEntity/CKVSEntity2.h"

#include <KvGeL/KvGe.h>

#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>

// The host status of a solid that is never exploded.
inline constexpr Acad::ErrorStatus KVS_SOLID_NOT_EXPLODED = static_cast<Acad::ErrorStatus>(159);

class kvsDbObject3dSolid : public AcDb3dSolid, public CKVSEntity2 {
 public:
  ACRX_DECLARE_MEMBERS(kvsDbObject3dSolid)
  kvsDbObject3dSolid() = default;
  // The CKVSEntity2 part goes first (it releases the platform object), then the host solid.
  ~kvsDbObject3dSolid() override = default;

  // Registers the class "kvsDbObject3dSolid" under "AcDb3dSolid" (the module's registration routine)
  // when the host does not know it yet, rebuilds the hierarchy and installs the placement write-back of
  // the platform entity's update (WriteModuleSolidPlacement); the class.
  static AcRxClass* rxInit();
  // Installs the placement write-back of the platform entity's update (WriteModuleSolidPlacement).
  static void installPlacementWriteBack();
  // The pseudo-constructor the host is given: a new object on the host heap, null when the heap fails.
  static AcRxObject* pseudoConstructor();

  // ---- The mix-in's operations: linetype scale 1.0, the host's ids and access checks ----
  KVS_ENTITY2_HOST_NAMES(AcDb3dSolid)
  double linetypeScale() const override { return 1.0; }
  AcDbObjectId objectId(AcDbObjectId& id) const override { return id = AcDb3dSolid::objectId(); }
  AcDbObjectId ownerId(AcDbObjectId& id) const override { return id = AcDb3dSolid::ownerId(); }
  void assertReadEnabled() const override { AcDb3dSolid::assertReadEnabled(); }
  void assertWriteEnabled(bool autoUndo = true, bool recordModified = true) override {
    AcDb3dSolid::assertWriteEnabled(autoUndo, recordModified);
  }

  // ---- The accumulated placement ----
  // Each transformation the platform object took is pre-multiplied into it; the identity when new.
  const KvGeMatrix3d& placement() const { return m_placement; }
  // Replaces the placement with the sink's, moving the body by the change from the old value to the new
  // one. S_FALSE (nothing changed) when the sink gives no placement.
  HRESULT takeSinkPlacement(IKvEntity* sink);
  // True while applyPartialUndo runs.
  bool inPartialUndo() const { return m_bInPartialUndo; }

  // ---- Host overrides ----
  // Refused with 159.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  // The sink's grip points in its order (none without a platform object or sink); eOk.
  Acad::ErrorStatus getGripPoints(AcGePoint3dArray& gripPoints, AcDbIntArray& osnapModes,
                                  AcDbIntArray& geomIds) const override;
  // The grip-data form answers 1 at once: the host asks the point form.
  Acad::ErrorStatus getGripPoints(AcDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                  const AcGeVector3d& curViewDir, int bitflags) const override;

  // The host fields, version 1, the placement's 128 bytes and the platform-object block. Under a deep
  // clone's id translation the object joins the deep clone's filed set.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  // Reads nothing: 301 always (the drawing keeps the record as a proxy). Under a deep clone's id
  // translation the object leaves the filed set.
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // The entity's groups, the class's DXF name, 90 = 1 and the platform object's property pairs.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  // 301 without a platform object (traced), 52 without the class's marker, 301 for data that end at
  // once or do not start with 90 below 2; bad pairs are reported and skipped; then the platform
  // object's update. A refused record leaves the solid as it was.
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;

  void modified(const AcDbObject* dbObj) override;
  void erased(const AcDbObject* dbObj, Adesk::Boolean erasing = true) override;
  // The entity's partial undo with the flag set; an exception answers 2.
  Acad::ErrorStatus applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj) override;

 protected:
  // The host body inside an exception guard: an exception ends the world draw with false.
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override;
  void subViewportDraw(AcGiViewportDraw* draw) override;
  Acad::ErrorStatus subErase(bool erasing) override;
  Acad::ErrorStatus subClose() override;
  // 136 for a matrix that is not uniformly scaled and orthogonal; the identity (within the platform's
  // 3D tolerance) or no platform object change nothing. Otherwise the platform object is transformed
  // and, when it took the transformation, the placement and the body follow. eOk.
  Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;
  Acad::ErrorStatus subMoveGripPointsAt(const AcDbVoidPtrArray& gripAppData, const AcGeVector3d& offset,
                                        int bitflags) override;
  void subGripStatus(AcDb::GripStat status) override;
  // The stretch forms: as the grip forms with the sink's stretch points.
  Acad::ErrorStatus subGetStretchPoints(AcGePoint3dArray& stretchPoints) const override;
  Acad::ErrorStatus subMoveStretchPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) override;

 private:
  Acad::ErrorStatus appendSinkPoints(AcGePoint3dArray& points, bool stretch) const;
  // The moves of both forms; the flag says which.
  Acad::ErrorStatus moveSinkPoints(const AcDbIntArray& indices, const AcGeVector3d& offset, bool stretch);
  // Moves the host body alone, through the host solid's transformation; false (reported) when the host
  // refuses the platform's matrix and the body stays.
  bool moveBody(const KvGeMatrix3d& change);

  KvGeMatrix3d m_placement;
  bool m_bInPartialUndo = false;
};
