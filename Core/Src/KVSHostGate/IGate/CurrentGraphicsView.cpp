// The host's graphics-system view of the current viewport.
#include "IGate/CurrentGraphicsView.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcGs.h>

// Finds the active viewport's graphics view in two steps: the viewport id gives a number, and that
// number selects the view.
int KvGetCurrentViewportNumber() {
  const AcDbObjectId id = acedActiveViewportId();
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) == Acad::eOk) {
    const AcDbViewportTableRecord* record = AcDbViewportTableRecord::cast(object);
    const int number = record ? record->number() : -1;
    object->close();
    // An object that opened but is no table record has been closed by now, and its id is tried
    // again as a viewport entity.
    if (record) return number;
  }
  AcDbViewport* viewport = nullptr;
  if (acdbOpenObject(viewport, id, AcDb::kForRead) != Acad::eOk) return -1;
  const int number = viewport->number();
  viewport->close();
  return number;
}

AcGsView* KvGetCurrentGraphicsView() {
  const int number = KvGetCurrentViewportNumber();
  return number < 0 ? nullptr : acgsGetGsView(number, false);
}
