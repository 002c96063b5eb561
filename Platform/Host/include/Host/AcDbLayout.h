// The host's layouts: the page a space is shown on, one per space.
#pragma once

#include <Host/AcDb.h>

#include <Host/AcGeArrays.h>

#include <string>

// Plot settings: how a page is plotted. A layout carries its own; a plotter makes free-standing ones.
// The settings named by role change through the plot settings validator (AcDbPlotSettingsValidator
// below), which checks them against the device catalogue; lineweights and hidden lines are set here.
// A new object plots to no device and no medium, in millimetres, unrotated, not centred, from the
// origin, its layout (type 5; a model object its extents, type 1), at a standard scale (scale to fit
// for a model object, 1:1 otherwise), custom scale 1:1, without style sheet, lineweights or hidden
// lines. Sizes and margins are those of the catalogue's medium, upright (the rotation does not turn
// them).
class KVS_HOST_API AcDbPlotSettings : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPlotSettings)
  enum PlotPaperUnits { kInches = 0, kMillimeters = 1, kPixels = 2 };
  enum PlotRotation { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
  enum PlotType { kDisplay = 0, kExtents = 1, kLimits = 2, kView = 3, kWindow = 4, kLayout = 5 };
  enum StdScaleType { kScaleToFit = 0, k1_1 = 16 };

  AcDbPlotSettings() : AcDbPlotSettings(false) {}
  explicit AcDbPlotSettings(bool modelType);

  bool modelType() const { return m_plot.modelType; }
  // The device name and the medium's canonical name; valid while the object lives and they stay.
  Acad::ErrorStatus getPlotCfgName(const ACHAR*& name) const;
  Acad::ErrorStatus getCanonicalMediaName(const ACHAR*& name) const;
  Acad::ErrorStatus getPlotOrigin(double& x, double& y) const;
  PlotPaperUnits plotPaperUnits() const { return m_plot.units; }
  PlotRotation plotRotation() const { return m_plot.rotation; }
  bool plotCentered() const { return m_plot.centered; }
  PlotType plotType() const { return m_plot.type; }
  Acad::ErrorStatus getPlotWindowArea(double& xMin, double& yMin, double& xMax, double& yMax) const;
  bool useStandardScale() const { return m_plot.standardScale; }
  Acad::ErrorStatus getCustomPrintScale(double& numerator, double& denominator) const;
  Acad::ErrorStatus getCurrentStyleSheet(const ACHAR*& name) const;
  StdScaleType stdScaleType() const { return m_plot.scaleType; }
  bool printLineweights() const { return m_plot.lineweights; }
  // Needs write access once resident.
  void setPrintLineweights(bool on);
  bool plotHidden() const { return m_plot.hidden; }
  void setPlotHidden(bool on);

  // The medium's size in millimetres (width, height). eInvalidInput without a device known to the
  // catalogue or a medium of it; the outputs are then left as they were.
  Acad::ErrorStatus getPlotPaperSize(double& width, double& height) const;
  // The medium's margins in millimetres (left, bottom, right, top), failing as getPlotPaperSize.
  Acad::ErrorStatus getPlotPaperMargins(double& xMin, double& yMin, double& xMax, double& yMax) const;

  // Takes every plot setting of another plot settings object or layout (its model type stays);
  // eWrongObjectType for anything else, eInvalidInput for null. Needs write access once resident.
  [[nodiscard]] Acad::ErrorStatus copyFrom(const AcRxObject* other);

  // After the object's fields: model type, device, medium, origin, units, rotation, centred, plot type,
  // window, standard scale, custom scale, style sheet, standard scale type, lineweights, hidden lines;
  // a value out of its range makes the record unreadable.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // "100 AcDbPlotSettings" with a plain page's groups (the settings are not written); reading skips them.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsSnapshot() override;

 protected:
  friend class AcDbPlotSettingsValidator;
  struct PlotData {
    bool modelType = false;
    std::u16string device, medium, styleSheet;
    double originX = 0, originY = 0;
    PlotPaperUnits units = kMillimeters;
    PlotRotation rotation = k0degrees;
    bool centered = false;
    PlotType type = kLayout;
    double window[4] = {0, 0, 0, 0};
    bool standardScale = true;
    double numerator = 1, denominator = 1;
    StdScaleType scaleType = k1_1;
    bool lineweights = false, hidden = false;
  } m_plot;
};

// Changes plot settings by role, each checked against the device catalogue; every setter answers a
// status and changes nothing unless eOk. eInvalidInput for null settings or a refused value,
// eNotOpenForWrite for resident settings not open for write. Accepted: a listed device (with a medium
// of its own or none: null keeps the medium when the device has it, else takes the device's first),
// media of the device, paper units 1 (millimetres), rotation 0 and 1, plot types 1, 4 and 5, standard
// scale types 0 and 16, finite origins and windows, and custom scales of two positive finite numbers.
// The fault point "host.validator" (keyed by the setter's name) answers its status with nothing
// changed.
class KVS_HOST_API AcDbPlotSettingsValidator {
 public:
  [[nodiscard]] Acad::ErrorStatus setPlotCfgName(AcDbPlotSettings* settings, const ACHAR* device, const ACHAR* medium = nullptr);
  [[nodiscard]] Acad::ErrorStatus setCanonicalMediaName(AcDbPlotSettings* settings, const ACHAR* medium);
  [[nodiscard]] Acad::ErrorStatus setPlotOrigin(AcDbPlotSettings* settings, double x, double y);
  [[nodiscard]] Acad::ErrorStatus setPlotPaperUnits(AcDbPlotSettings* settings, AcDbPlotSettings::PlotPaperUnits units);
  [[nodiscard]] Acad::ErrorStatus setPlotRotation(AcDbPlotSettings* settings, AcDbPlotSettings::PlotRotation rotation);
  [[nodiscard]] Acad::ErrorStatus setPlotCentered(AcDbPlotSettings* settings, bool centered);
  [[nodiscard]] Acad::ErrorStatus setPlotType(AcDbPlotSettings* settings, AcDbPlotSettings::PlotType type);
  [[nodiscard]] Acad::ErrorStatus setPlotWindowArea(AcDbPlotSettings* settings, double xMin, double yMin, double xMax,
                                      double yMax);
  [[nodiscard]] Acad::ErrorStatus setUseStandardScale(AcDbPlotSettings* settings, bool on);
  [[nodiscard]] Acad::ErrorStatus setCustomPrintScale(AcDbPlotSettings* settings, double numerator, double denominator);
  // A style sheet of the configuration manager's list, or null or "" for none.
  [[nodiscard]] Acad::ErrorStatus setCurrentStyleSheet(AcDbPlotSettings* settings, const ACHAR* name);
  [[nodiscard]] Acad::ErrorStatus setStdScaleType(AcDbPlotSettings* settings, AcDbPlotSettings::StdScaleType type);
  // The device names in the host's order (names live as long as the process); the list is emptied first.
  Acad::ErrorStatus plotDeviceList(AcArray<const ACHAR*>& devices) const;
};

// The layout of a space: its name, its block record (model or paper space) and its tab order. Kept in
// the layout dictionary (AcDbDatabase::layoutDictionaryId) and reached from the space's record
// (AcDbBlockTableRecord::getLayoutId).
class KVS_HOST_API AcDbLayout : public AcDbPlotSettings {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLayout)
  // The name, valid while the layout lives and its name is unchanged.
  Acad::ErrorStatus getLayoutName(const ACHAR*& name) const;
  // Needs write access once resident; eInvalidInput for null or empty.
  [[nodiscard]] Acad::ErrorStatus setLayoutName(const ACHAR* name);
  AcDbObjectId getBlockTableRecordId() const { return m_data.block; }
  // eInvalidInput for an id that is neither null nor a block record. The layout of model space is of
  // model type (AcDbPlotSettings::modelType).
  [[nodiscard]] Acad::ErrorStatus setBlockTableRecordId(AcDbObjectId id);
  int getTabOrder() const { return m_data.tabOrder; }
  // eInvalidInput below 0.
  [[nodiscard]] Acad::ErrorStatus setTabOrder(int order);

  // After the plot settings' fields: name, block record (soft pointer), tab order.
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  // "100 AcDbLayout": 1 name, 70, 71 tab order, limits, base, extents and UCS (defaults), 330 block
  // record. Reading takes the name, tab order and block record back.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  std::function<void()> kvsSnapshot() override;

 private:
  struct Data {
    std::u16string name;
    AcDbObjectId block;
    int tabOrder = 0;
  } m_data;
};

// Typed open: eNotThatKindOfClass (nothing left open) for an object that is not a layout.
KVS_HOST_API Acad::ErrorStatus acdbOpenObject(AcDbLayout*& layout, AcDbObjectId id, AcDb::OpenMode mode,
                                              bool openErased = false);

// Receives layout notifications: layoutSwitched when the working drawing's current layout changes,
// layoutToBeRemoved before a layout is deleted, layoutCreated after createLayout (AcDbLayoutManager
// below). layoutRemoved is never sent.
class KVS_HOST_API AcDbLayoutManagerReactor : public AcRxObject {
 public:
  virtual void layoutCreated(const ACHAR* /*newLayoutName*/, const AcDbObjectId& /*layoutId*/) {}
  virtual void layoutToBeRemoved(const ACHAR* /*layoutName*/, const AcDbObjectId& /*layoutId*/) {}
  virtual void layoutRemoved(const ACHAR* /*layoutName*/, const AcDbObjectId& /*layoutId*/) {}
  virtual void layoutSwitched(const ACHAR* /*newLayoutName*/, const AcDbObjectId& /*newLayoutId*/) {}
};

// The host's layout manager (acdbHostApplicationServices()->layoutManager()), over the working
// database's layouts. Names compare without case.
//
// The current layout is "Model" while TILEMODE is 1, else the current paper layout ("Layout1" until
// another is chosen; not filed). A change of it, by setCurrentLayout or by TILEMODE set through
// acedSetVar, sends in this order: (when TILEMODE changes) headerSysVarChanged and sysVarChanged of
// TILEMODE, then sysVarChanged CTAB, then "layoutSwitched <name> <layout>" to the layout reactors.
// Events go to host.events first; every registry fires over a snapshot.
class KVS_HOST_API AcDbLayoutManager {
 public:
  // Makes the named layout current (nothing fires when it is current already). eInvalidInput for a
  // null name, eNoDatabase without a working database, eKeyNotFound for a name without a layout.
  [[nodiscard]] Acad::ErrorStatus setCurrentLayout(const ACHAR* name);
  // The current layout's name (CTAB); with allowModel false, the current paper layout's even while
  // TILEMODE is 1. eNoDatabase without a working database.
  Acad::ErrorStatus getActiveLayoutName(std::u16string& name, bool allowModel = true) const;
  // Deletes a paper layout: (the current one is first left for "Layout1"), "layoutToBeRemoved <name>
  // <layout>" to the layout reactors, then the layout (its dictionary entry taken out) and its block
  // record erased, each with its objectErased. The fault point "host.layout.delete" (keyed by the name)
  // answers its status with nothing changed. eInvalidInput for a null name, eNoDatabase, eKeyNotFound;
  // eNotApplicable for "Model" and for "Layout1", whose block record is the database's paper space.
  Acad::ErrorStatus deleteLayout(const ACHAR* name);
  // Makes a paper layout of that name, last in tab order, with a block record of its own
  // ("*Paper_Space<n>", the first n free), in the database (the working one when null), then sends
  // "layoutCreated <name> <layout>" to the layout reactors; both ids are null unless eOk. The fault
  // point "host.layout.create" (keyed by the name) answers its status with nothing made. eInvalidInput
  // for a null or empty name, eNoDatabase, eDuplicateRecordName for a name a layout has.
  Acad::ErrorStatus createLayout(const ACHAR* name, AcDbObjectId& layoutId, AcDbObjectId& blockTableRecId,
                                 AcDbDatabase* database = nullptr);
  // Whether a layout of the database (the working one when null) has the name; false for null.
  bool layoutExists(const ACHAR* name, AcDbDatabase* database = nullptr) const;
  // setCurrentLayout by the layout's id, journaled to "host.layout" as "setCurrentLayoutId <name>". The
  // fault point "host.layout.setCurrent" (keyed by the name) answers its status with nothing changed.
  // eNoDatabase, eInvalidInput for an id that is no layout of the working database.
  [[nodiscard]] Acad::ErrorStatus setCurrentLayoutId(AcDbObjectId layoutId);
  // Redraws the layout tabs; journaled to "host.layout" as "updateLayoutTabs".
  void updateLayoutTabs();
  // The floating viewports (paper-space viewports other than number 1) of the working database whose
  // rectangle (centre +- width / 2, +- height / 2, borders included) holds the paper point's X and Y,
  // in the order paper space holds them; none unless a paper layout is shown (TILEMODE 0). ids is
  // emptied first. The fault point "host.layout.viewportsAt" answers its status with ids empty.
  // eNoDatabase without a working database.
  Acad::ErrorStatus kvsViewportsAt(const AcGePoint3d& point, AcDbObjectIdArray& ids) const;

  // Two switches of the host's own for making layouts: whether a new layout, made current for the first
  // time, gets a viewport of its own, and whether the page setup is shown for it. Both are on at first
  // (and before each test); setting one is journaled to "host.layout" as "setCreateViewportForNewLayouts
  // <0|1>" or "setShowPageSetupForNewLayouts <0|1>". Nothing else of the stand-in acts on them.
  bool createViewportForNewLayouts() const;
  void setCreateViewportForNewLayouts(bool on);
  bool showPageSetupForNewLayouts() const;
  void setShowPageSetupForNewLayouts(bool on);

  // Reactors in the order added; adding one twice keeps one entry, removing one that is not there does
  // nothing. Journaled to "host.reactors" as "add layoutManager" and "remove layoutManager".
  void addReactor(AcDbLayoutManagerReactor* reactor);
  void removeReactor(AcDbLayoutManagerReactor* reactor);
};
