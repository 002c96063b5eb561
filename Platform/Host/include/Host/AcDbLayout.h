// The host's layouts: the page a space is shown on, one per space.
#pragma once

#include <Host/AcDb.h>

#include <string>

// Plot settings: nothing of a page's plotting is kept yet; the layout derives from it.
class KVS_HOST_API AcDbPlotSettings : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPlotSettings)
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

// Receives layout notifications; the stand-in keeps the registrations and sends none yet.
class KVS_HOST_API AcDbLayoutManagerReactor : public AcRxObject {
 public:
  virtual void layoutCreated(const ACHAR* /*newLayoutName*/, const AcDbObjectId& /*layoutId*/) {}
  virtual void layoutToBeRemoved(const ACHAR* /*layoutName*/, const AcDbObjectId& /*layoutId*/) {}
  virtual void layoutRemoved(const ACHAR* /*layoutName*/, const AcDbObjectId& /*layoutId*/) {}
  virtual void layoutSwitched(const ACHAR* /*newLayoutName*/, const AcDbObjectId& /*newLayoutId*/) {}
};

// The host's layout manager (acdbHostApplicationServices()->layoutManager()).
class KVS_HOST_API AcDbLayoutManager {
 public:
  // Reactors in the order added; adding one twice keeps one entry, removing one that is not there does
  // nothing. Journaled to "host.reactors" as "add layoutManager" and "remove layoutManager".
  void addReactor(AcDbLayoutManagerReactor* reactor);
  void removeReactor(AcDbLayoutManagerReactor* reactor);
};
