// The current viewport of the working drawing, view records made current in it, and the exchange
// between the live viewports and the viewport table.
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>

#include "entities/EntitySupport.h"
#include "module/HostReset.h"
#include "view/ViewState.h"

#include <Windows/Testing/Journal.h>

using namespace kvs::standin::host;

namespace {

// Finds the current viewport of the working drawing and puts the values of a view into it. The
// database's tilemode picks the source: when it is on, the "*Active" record of the viewport table,
// otherwise the paper space viewport whose number equals CVPORT. acedSetCurrentView prefers a
// viewport handed in by the caller and uses these lookups only without one. The two exchange
// functions at the end raise a counter in the shared ViewState and journal the call.
AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

// Falls back to 0 when CVPORT cannot be read; PaperViewportId then searches for a viewport with
// number 0.
int CurrentViewportNumber() {
  resbuf value{};
  return acedGetVar(u"CVPORT", &value) == RTNORM ? value.resval.rint : 0;
}

AcDbObjectId ActiveRecordId(AcDbDatabase& database) {
  AcDbViewportTable* table = nullptr;
  // A table that cannot be opened gives a null id, which callers must take as "no viewport".
  if (database.getViewportTable(table, AcDb::kForRead) != Acad::eOk) return {};
  AcDbObjectId id;
  table->getAt(u"*Active", id);
  table->close();
  return id;
}

// The viewport entity of the database's paper space numbered CVPORT (found without opening anything).
AcDbObjectId PaperViewportId(AcDbDatabase& database) {
  const auto* space = AcDbBlockTableRecord::cast(Resident(database.paperSpaceId()));
  if (!space) return {};
  const int number = CurrentViewportNumber();
  for (const AcDbObjectId& id : space->kvsEntityIds()) {
    const auto* viewport = AcDbViewport::cast(Resident(id));
    // Erased viewports are passed over so that a leftover with the same number cannot hide the
    // live one; the first match in entity order wins.
    if (viewport && !viewport->isErased() && viewport->number() == number) return id;
  }
  return {};
}

}  // namespace

AcDbObjectId acdbGetCurVportTableRecordId(AcDbDatabase* database) {
  // Answers only while tilemode is on; acedGetCurViewportObjectId covers the opposite case, and
  // acedActiveViewportId covers both.
  if (!database || !database->tilemode()) return {};
  return ActiveRecordId(*database);
}

AcDbObjectId acedGetCurViewportObjectId() {
  AcDbDatabase* database = WorkingDatabase();
  if (!database || database->tilemode()) return {};
  return PaperViewportId(*database);
}

AcDbObjectId acedActiveViewportId() {
  AcDbDatabase* database = WorkingDatabase();
  if (!database) return {};
  return database->tilemode() ? ActiveRecordId(*database) : PaperViewportId(*database);
}

Acad::ErrorStatus acedSetCurrentView(AcDbViewTableRecord* view, AcDbViewport* viewport) {
  if (!view) return Acad::eInvalidInput;
  AcDbDatabase* database = WorkingDatabase();
  if (!database) return Acad::eNoDatabase;
  // Journalled before anything is applied, so the entry appears even if a setter or an open fails
  // later; a null view or a missing database returns earlier and leaves none.
  kvs::testing::record("host.gfx", "setCurrentView",
                       kvs::testing::num(view->centerPoint().x) + "," + kvs::testing::num(view->centerPoint().y) +
                           " " + kvs::testing::num(view->width()) + " " + kvs::testing::num(view->height()));
  // Carries over centre and height, not the width. If the height is refused, the new centre has
  // already been set.
  const auto showIn = [&](AcDbViewport& shown) {
    if (Acad::ErrorStatus status = shown.setViewCenter(view->centerPoint()); status != Acad::eOk) return status;
    return shown.setViewHeight(view->height());
  };
  // The caller's viewport is used in either tilemode and is neither opened nor closed here, so it
  // must already be open for write.
  if (viewport) return showIn(*viewport);
  if (!database->tilemode()) {
    const AcDbObjectId id = PaperViewportId(*database);
    if (id.isNull()) return Acad::eNotApplicable;
    // A view change is no edit of the viewport: a locked layer does not refuse it.
    AcDbObject* current = nullptr;
    if (Acad::ErrorStatus status = ObjectAccess::Open(current, id, AcDb::kForWrite, false, ObjectAccess::Layers::kAny);
        status != Acad::eOk)
      return status;
    auto* paperViewport = AcDbViewport::cast(current);
    // The result is kept rather than returned at once, so that close() also runs after a refused
    // value or a wrong class.
    const Acad::ErrorStatus status = paperViewport ? showIn(*paperViewport) : Acad::eNotThatKindOfClass;
    current->close();
    return status;
  }
  AcDbObject* opened = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(opened, ActiveRecordId(*database), AcDb::kForWrite);
      status != Acad::eOk)
    return status;
  // The view's values passed its own setters, so the record takes them all.
  auto* active = AcDbViewportTableRecord::cast(opened);
  Acad::ErrorStatus status = active ? Acad::eOk : Acad::eNotThatKindOfClass;
  // The first refusal skips the remaining setters but still reaches close(); nothing here takes
  // back the values set before it.
  if (status == Acad::eOk) status = active->setCenterPoint(view->centerPoint());
  if (status == Acad::eOk) status = active->setWidth(view->width());
  if (status == Acad::eOk) status = active->setHeight(view->height());
  if (status == Acad::eOk) status = active->setTarget(view->target());
  opened->close();
  return status;
}

Acad::ErrorStatus acedVports2VportTableRecords() {
  if (!WorkingDatabase()) return Acad::eNoDatabase;
  // Counted only with a working database; viewportWrites() reports this number to tests.
  ++ViewState::Instance().toTable;
  kvs::testing::record("host.gfx", "vports2VportTableRecords", "");
  return Acad::eOk;
}

Acad::ErrorStatus acedVportTableRecords2Vports() {
  if (!WorkingDatabase()) return Acad::eNoDatabase;
  ++ViewState::Instance().toViewports;
  kvs::testing::record("host.gfx", "vportTableRecords2Vports", "");
  return Acad::eOk;
}
