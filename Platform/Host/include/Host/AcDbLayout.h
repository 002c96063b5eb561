// The host's layouts: the page a space is shown on, one per space.
#pragma once

#include <Host/AcDb.h>

#include <string>

// Plot settings: nothing of a page's plotting is kept yet; the layout derives from it.
class KVS_HOST_API AcDbPlotSettings : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPlotSettings)
  // "100 AcDbPlotSettings" with a plain page's groups (nothing of plotting is kept); reading skips them.
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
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
  Acad::ErrorStatus setLayoutName(const ACHAR* name);
  AcDbObjectId getBlockTableRecordId() const { return m_data.block; }
  // eInvalidInput for an id that is neither null nor a block record.
  Acad::ErrorStatus setBlockTableRecordId(AcDbObjectId id);
  int getTabOrder() const { return m_data.tabOrder; }
  // eInvalidInput below 0.
  Acad::ErrorStatus setTabOrder(int order);

  // After the object's fields: name, block record (soft pointer), tab order.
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
  Acad::ErrorStatus setCurrentLayout(const ACHAR* name);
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
  Acad::ErrorStatus setCurrentLayoutId(AcDbObjectId layoutId);
  // Redraws the layout tabs; journaled to "host.layout" as "updateLayoutTabs".
  void updateLayoutTabs();
  // The floating viewports (paper-space viewports other than number 1) of the working database whose
  // rectangle (centre +- width / 2, +- height / 2, borders included) holds the paper point's X and Y,
  // in the order paper space holds them; none unless a paper layout is shown (TILEMODE 0). ids is
  // emptied first. The fault point "host.layout.viewportsAt" answers its status with ids empty.
  // eNoDatabase without a working database.
  Acad::ErrorStatus kvsViewportsAt(const AcGePoint3d& point, AcDbObjectIdArray& ids) const;

  // Reactors in the order added; adding one twice keeps one entry, removing one that is not there does
  // nothing. Journaled to "host.reactors" as "add layoutManager" and "remove layoutManager".
  void addReactor(AcDbLayoutManagerReactor* reactor);
  void removeReactor(AcDbLayoutManagerReactor* reactor);
};
