// The host's viewports as the drawing keeps them: the paper-space viewport entity, view records made
// current, the current viewport of the working drawing, and the exchange between the live viewports
// and the viewport table.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcGe.h>

#include <vector>

// A viewport of a layout (DXF "VIEWPORT"): its size on the sheet (width, height, around its centre
// point), the part of the drawing it shows (view centre and view height, in the shown space's
// coordinates) and its number. Sizes are above 0 and finite, points finite (eInvalidInput otherwise,
// nothing changed). A new viewport is 12 × 9 around the origin, shows view height 9 around (6, 4.5)
// and has number 0 (off); the host numbers viewports as it turns them on, tests with kvsSetNumber.
// The view looks from the view direction (z at first) at the view target (the origin), turned by the
// twist angle (0); the model-to-paper matrix follows from these (kvsModelToPaper). A viewport may be
// clipped by another entity of its database (its non-rectangular clip entity), used while the clip is on.
class KVS_HOST_API AcDbViewport : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbViewport)

  double width() const { return m_data.width; }
  [[nodiscard]] Acad::ErrorStatus setWidth(double width);
  double height() const { return m_data.height; }
  [[nodiscard]] Acad::ErrorStatus setHeight(double height);
  AcGePoint3d centerPoint() const { return m_data.center; }
  [[nodiscard]] Acad::ErrorStatus setCenterPoint(const AcGePoint3d& center);
  AcGePoint2d viewCenter() const { return m_data.viewCenter; }
  [[nodiscard]] Acad::ErrorStatus setViewCenter(const AcGePoint2d& center);
  double viewHeight() const { return m_data.viewHeight; }
  [[nodiscard]] Acad::ErrorStatus setViewHeight(double height);
  // Sheet units per drawing unit: height / view height (both are kept above 0).
  double customScale() const { return m_data.height / m_data.viewHeight; }
  // Sets the view height to height / scale and the standard scale to kCustomScale; eInvalidInput
  // (nothing changed) for a scale not above 0 or not finite, or a view height that would not be.
  [[nodiscard]] Acad::ErrorStatus setCustomScale(double scale);
  // The standard scale: kScaleToFit (0), kCustomScale (1, at first), or one of the host's fixed scales
  // 2 (1:1) to kLastStandardScale (34, 1' = 1'); the stand-in keeps any value up to 127, so callers meet
  // values they do not know, and computes no scale from it. eInvalidInput for another value.
  enum StandardScaleType : int { kScaleToFit = 0, kCustomScale = 1, kLastStandardScale = 34 };
  StandardScaleType standardScale() const { return m_data.standardScale; }
  [[nodiscard]] Acad::ErrorStatus setStandardScale(StandardScaleType scale);
  // How the viewport plots: kAsDisplayed (0, at first) to kRenderPreset (5); the stand-in keeps any
  // value up to 15, so callers meet types they do not know. eInvalidInput for another value. Not filed.
  enum ShadePlotType : int { kAsDisplayed = 0, kWireframe = 1, kHidden = 2, kRendered = 3, kVisualStyle = 4,
                             kRenderPreset = 5 };
  ShadePlotType shadePlot() const { return m_data.shadePlot; }
  [[nodiscard]] Acad::ErrorStatus setShadePlot(ShadePlotType type);
  // Locked against zoom and pan (off at first; filed).
  bool isLocked() const { return m_data.locked; }
  void setLocked();
  void setUnlocked();
  AcGePoint3d viewTarget() const { return m_data.viewTarget; }
  [[nodiscard]] Acad::ErrorStatus setViewTarget(const AcGePoint3d& target);
  // Kept as a unit vector; eInvalidInput for a zero or non-finite vector.
  AcGeVector3d viewDirection() const { return m_data.viewDirection; }
  [[nodiscard]] Acad::ErrorStatus setViewDirection(const AcGeVector3d& direction);
  double twistAngle() const { return m_data.twistAngle; }
  [[nodiscard]] Acad::ErrorStatus setTwistAngle(double angle);
  // Perspective view (off at first) and the lens length in millimetres (50 at first; above 0 and
  // finite, eInvalidInput otherwise). kvsModelToPaper ignores both: it is the parallel view.
  bool isPerspectiveOn() const { return m_data.perspective; }
  void setPerspectiveOn();
  void setPerspectiveOff();
  double lensLength() const { return m_data.lensLength; }
  [[nodiscard]] Acad::ErrorStatus setLensLength(double length);
  // From model space to the sheet: model points in the view's coordinates (origin the view target, z
  // along the view direction, x and y by the arbitrary-axis rule, then turned by the twist angle), the
  // view centre moved onto the centre point, scaled by height / view height (z too, so the matrix can
  // be inverted).
  AcGeMatrix3d kvsModelToPaper() const;

  // The clip entity: null, or an entity of the viewport's database (any database while the viewport is
  // not resident); eInvalidInput otherwise. Setting it does not turn the clip on.
  AcDbObjectId nonRectClipEntityId() const { return m_data.clipEntity; }
  [[nodiscard]] Acad::ErrorStatus setNonRectClipEntityId(AcDbObjectId id);
  bool isNonRectClipOn() const { return m_data.clipOn; }
  void setNonRectClipOn();
  void setNonRectClipOff();
  // The view's back clip, front clip and front clip at the eye (all off at first; not filed).
  bool isBackClipOn() const { return m_data.backClip; }
  void setBackClipOn();
  void setBackClipOff();
  bool isFrontClipOn() const { return m_data.frontClip; }
  void setFrontClipOn();
  void setFrontClipOff();
  bool isFrontClipAtEyeOn() const { return m_data.frontClipAtEye; }
  void setFrontClipAtEyeOn();
  void setFrontClipAtEyeOff();
  // Whether the viewport holds layer property overrides (colour, linetype and the like of its own for
  // some layer); the stand-in keeps only the state (off at first; not filed), which kvsSetLayerOverrides
  // sets (needs write access once resident).
  bool kvsHasLayerOverrides() const { return m_data.layerOverrides; }
  void kvsSetLayerOverrides(bool has);

  // The viewport's number (CVPORT while it is current); 0 while off. Not filed.
  int number() const { return m_number; }
  // Test control: the number the host gave the viewport (0 and above, else eInvalidInput); a number
  // above 0 turns it on, 0 off.
  [[nodiscard]] Acad::ErrorStatus kvsSetNumber(int number);
  // On or off (off at first; filed). Turning a viewport on numbers it as the host does, with the
  // lowest number from 2 up that no other viewport of its space holds (2 while not resident); turning
  // it off numbers it 0. Both need write access once resident.
  bool isOn() const { return m_data.on; }
  void setOn();
  void setOff();
  // The layers frozen in this viewport only (none at first; kept in memory and by undo, not filed). The
  // setters need write access once the viewport is resident (eNotOpenForWrite); ids already frozen or
  // not frozen are skipped.
  bool isLayerFrozenInViewport(const AcDbObjectId& layerId) const;
  Acad::ErrorStatus freezeLayersInViewport(const AcDbObjectIdArray& layerIds);
  Acad::ErrorStatus thawLayersInViewport(const AcDbObjectIdArray& layerIds);
  // Redraws the viewport's view; journaled to "host.gfx" as "updateDisplay <id>". eOk.
  Acad::ErrorStatus updateDisplay() const;

  // The sheet rectangle (its corners at the centre point's height).
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  // After the entity's fields: width, height, centre point, view centre, view height, view target, view
  // direction, twist angle, clip entity (soft pointer, not checked on reading), clip flag, perspective
  // flag, lens length, the on flag, the standard scale and the locked flag; a value the setters refuse
  // makes the record unreadable. A viewport read as on is numbered when it is next turned on.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // DXF "VIEWPORT" (src/dxf/ViewportGroups.cpp).
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsEntitySnapshot() override;

 protected:
  // Moves the centre point and scales the size by a uniformly scaled orthogonal matrix (the viewport
  // stays upright on the sheet); eCannotScaleNonUniformly otherwise. The view and the clip entity stay.
  [[nodiscard]] Acad::ErrorStatus subTransformBy(const AcGeMatrix3d& xform) override;

 private:
  struct Data {
    double width = 12.0, height = 9.0;
    AcGePoint3d center;
    AcGePoint2d viewCenter{6.0, 4.5};
    double viewHeight = 9.0;
    AcGePoint3d viewTarget;
    AcGeVector3d viewDirection{0, 0, 1};
    double twistAngle = 0.0;
    AcDbObjectId clipEntity;
    bool clipOn = false;
    bool perspective = false;
    double lensLength = 50.0;
    bool on = false;
    StandardScaleType standardScale = kCustomScale;
    bool locked = false;
    ShadePlotType shadePlot = kAsDisplayed;
    bool backClip = false, frontClip = false, frontClipAtEye = false;
    bool layerOverrides = false;
    std::vector<AcDbObjectId> frozenLayers;
  } m_data;
  int m_number = 0;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a viewport.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbViewport*& viewport, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);

// A named view: what a viewport shows (target, centre in the view's plane, width and height). Used
// here as a value made current with acedSetCurrentView; there is no view table yet. Sizes above 0 and
// finite, points finite (eInvalidInput otherwise). A new view shows 12 × 9 around (6, 4.5), target the
// origin.
class KVS_HOST_API AcDbViewTableRecord : public AcDbSymbolTableRecord {
 public:
  ACRX_DECLARE_MEMBERS(AcDbViewTableRecord)
  AcGePoint3d target() const { return m_data.target; }
  [[nodiscard]] Acad::ErrorStatus setTarget(const AcGePoint3d& target);
  AcGePoint2d centerPoint() const { return m_data.center; }
  [[nodiscard]] Acad::ErrorStatus setCenterPoint(const AcGePoint2d& center);
  double width() const { return m_data.width; }
  [[nodiscard]] Acad::ErrorStatus setWidth(double width);
  double height() const { return m_data.height; }
  [[nodiscard]] Acad::ErrorStatus setHeight(double height);

 private:
  struct Data {
    AcGePoint3d target;
    AcGePoint2d center{6.0, 4.5};
    double width = 12.0, height = 9.0;
  } m_data;
};

// ---- The current viewport ---------------------------------------------------------------------
// In model space (the working database's TILEMODE 1) the current viewport is the record "*Active" of
// its viewport table; in paper space (TILEMODE 0) it is the viewport entity of paper space whose
// number is CVPORT (CVPORT 1: the layout's own viewport).

// The current viewport's id: "*Active" in model space, the current viewport entity in paper space; null
// without a working database or without such an entity.
KVS_HOST_API AcDbObjectId acedActiveViewportId();
// The current viewport entity of the working database: null in model space, without a working
// database, or when paper space holds no viewport numbered CVPORT.
KVS_HOST_API AcDbObjectId acedGetCurViewportObjectId();
// The database's current viewport record: "*Active" while the database's TILEMODE is 1, null in paper
// space or for a null database.
KVS_HOST_API AcDbObjectId acdbGetCurVportTableRecordId(AcDbDatabase* database);

// Makes the view current in the current viewport of the working database. Without a viewport: in model
// space "*Active" takes the view's centre, width, height and target; in paper space the current viewport
// entity takes the view's centre as its view centre and the view's height as its view height. With a
// viewport, that viewport (open for write) takes them. Journaled to "host.gfx" as "setCurrentView
// <cx>,<cy> <width> <height>". eInvalidInput for a null view; eNoDatabase without a working database;
// eNotApplicable in paper space without a current viewport entity; an open failure's status.
KVS_HOST_API Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport* viewport);

// Writes the live viewports of the working drawing into its viewport table, and the table back into
// the live viewports. The stand-in's live viewports are the table records themselves, so both only
// count (kvs::testing::host::viewportWrites) and journal "vports2VportTableRecords" /
// "vportTableRecords2Vports" to "host.gfx". eNoDatabase without a working database.
KVS_HOST_API Acad::ErrorStatus acedVports2VportTableRecords();
KVS_HOST_API Acad::ErrorStatus acedVportTableRecords2Vports();
